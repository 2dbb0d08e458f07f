# The formula tokenizer and parser against CPython's ast module:
# expr_syntax.py writes a random and mutated corpus with CPython's verdict
# and tree shape (mode numbers: decimal literals only), and
# oracle_expr_syntax_check parses each text.
add_executable(oracle_expr_syntax_check ${CMAKE_CURRENT_LIST_DIR}/expr_syntax_check.cpp)
target_link_libraries(oracle_expr_syntax_check PRIVATE ov_engine)

add_test(NAME oracle.expr_syntax.check
  COMMAND sh -c "\"${Python3_EXECUTABLE}\" \"${CMAKE_CURRENT_LIST_DIR}/expr_syntax.py\" check | \"$<TARGET_FILE:oracle_expr_syntax_check>\"")
add_test(NAME oracle.expr_syntax.numbers
  COMMAND sh -c "\"${Python3_EXECUTABLE}\" \"${CMAKE_CURRENT_LIST_DIR}/expr_syntax.py\" numbers | \"$<TARGET_FILE:oracle_expr_syntax_check>\"")
set_tests_properties(oracle.expr_syntax.check oracle.expr_syntax.numbers PROPERTIES LABELS oracle-seeded)
