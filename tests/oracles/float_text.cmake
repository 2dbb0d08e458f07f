# Number texts against CPython: repr(float), '%.*g' and float() of a text.
add_executable(oracle_float_text_check ${CMAKE_CURRENT_LIST_DIR}/float_text_check.cpp)
target_link_libraries(oracle_float_text_check PRIVATE ov_engine)

foreach(mode repr g parse)
  add_test(NAME oracle.float_text.${mode}
    COMMAND sh -c "\"${Python3_EXECUTABLE}\" \"${CMAKE_CURRENT_LIST_DIR}/float_text.py\" ${mode} | \"$<TARGET_FILE:oracle_float_text_check>\"")
  set_tests_properties(oracle.float_text.${mode} PROPERTIES LABELS oracle-seeded)
endforeach()
