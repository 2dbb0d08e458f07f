# format(value, spec) against CPython: the output rounding ".12g" over a
# large sample of doubles, the other float specifications, and integers.
add_executable(oracle_format_spec_check ${CMAKE_CURRENT_LIST_DIR}/format_spec_check.cpp)
target_link_libraries(oracle_format_spec_check PRIVATE ov_engine)

foreach(mode g12 float int)
  add_test(NAME oracle.format_spec.${mode}
    COMMAND sh -c "\"${Python3_EXECUTABLE}\" \"${CMAKE_CURRENT_LIST_DIR}/format_spec.py\" ${mode} | \"$<TARGET_FILE:oracle_format_spec_check>\"")
  set_tests_properties(oracle.format_spec.${mode} PROPERTIES LABELS oracle-seeded)
endforeach()
