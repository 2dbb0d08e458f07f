# Substitution, expansion and differentiation against mpmath: calculus.py
# draws random trees, a transformation and a point, computes mpmath's value
# and pipes the rows into oracle_calculus_check, which transforms the tree
# and evaluates the result in doubles. The SymPy table (golden/calculus/) is
# read by engine_tests.
add_executable(oracle_calculus_check ${CMAKE_CURRENT_LIST_DIR}/calculus_check.cpp)
target_link_libraries(oracle_calculus_check PRIVATE ov_engine)

add_test(NAME oracle.calculus.check
  COMMAND sh -c "\"${Python3_EXECUTABLE}\" \"${CMAKE_CURRENT_LIST_DIR}/calculus.py\" check | \"$<TARGET_FILE:oracle_calculus_check>\"")
set_tests_properties(oracle.calculus.check PROPERTIES LABELS oracle-seeded)
