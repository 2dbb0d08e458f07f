# The symbolic core against mpmath: symbolic.py draws random expression trees
# with values for their symbols, computes mpmath's values and pipes the rows
# into oracle_symbolic_check, which builds each tree through the canonical
# constructors (twice, with the arguments of sums and products permuted) and
# evaluates it in doubles. The SymPy tables (golden/symbolic/) are read by
# engine_tests.
add_executable(oracle_symbolic_check ${CMAKE_CURRENT_LIST_DIR}/symbolic_check.cpp)
target_link_libraries(oracle_symbolic_check PRIVATE ov_engine)

add_test(NAME oracle.symbolic.eval
  COMMAND sh -c "\"${Python3_EXECUTABLE}\" \"${CMAKE_CURRENT_LIST_DIR}/symbolic.py\" eval | \"$<TARGET_FILE:oracle_symbolic_check>\"")
set_tests_properties(oracle.symbolic.eval PROPERTIES LABELS oracle-seeded)
