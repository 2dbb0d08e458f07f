# The relation solver against mpmath: relation_roots.py draws well-conditioned
# instances of the test knowledge base's relations with mpmath's roots at 50
# digits, oracle_relation_roots_check solves them through the JSON entry.
add_executable(oracle_relation_roots_check ${CMAKE_CURRENT_LIST_DIR}/relation_roots_check.cpp)
target_link_libraries(oracle_relation_roots_check PRIVATE ov_engine)
add_test(NAME oracle.relation_roots
  COMMAND sh -c "\"${Python3_EXECUTABLE}\" \"${CMAKE_CURRENT_LIST_DIR}/relation_roots.py\" | \"$<TARGET_FILE:oracle_relation_roots_check>\" \"${PROJECT_SOURCE_DIR}/engine/tests/fixtures/relation_kb.json\"")
set_tests_properties(oracle.relation_roots PROPERTIES LABELS oracle-seeded)
