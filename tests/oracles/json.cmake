# The JSON reader and writer against CPython's json module: random documents,
# valid and broken, drawn and judged by json_corpus.py and compared by
# oracle_json_check. The hand-picked golden table (golden/json/) is read by
# engine_tests.
add_executable(oracle_json_check ${CMAKE_CURRENT_LIST_DIR}/json_check.cpp)
target_link_libraries(oracle_json_check PRIVATE ov_engine)
add_test(NAME oracle.json.random
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/json_corpus.py random
          --checker $<TARGET_FILE:oracle_json_check>)
set_tests_properties(oracle.json.random PROPERTIES LABELS oracle-seeded)
