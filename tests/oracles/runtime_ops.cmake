# The runtime's operators and built-ins against CPython: runtime_ops.py draws
# a random sample of operands for each group of operations, computes
# CPython's answers (leaving out the deliberate departures, by name) and
# pipes the rows into oracle_runtime_ops_check. The chosen rows
# (golden/runtime_ops/) are read by engine_tests.
add_executable(oracle_runtime_ops_check ${CMAKE_CURRENT_LIST_DIR}/runtime_ops_check.cpp)
target_link_libraries(oracle_runtime_ops_check PRIVATE ov_engine)

foreach(group arith pow compare minmax builtins)
  add_test(NAME oracle.runtime_ops.${group}
    COMMAND sh -c "\"${Python3_EXECUTABLE}\" \"${CMAKE_CURRENT_LIST_DIR}/runtime_ops.py\" ${group} | \"$<TARGET_FILE:oracle_runtime_ops_check>\"")
  set_tests_properties(oracle.runtime_ops.${group} PROPERTIES LABELS oracle-seeded)
endforeach()
