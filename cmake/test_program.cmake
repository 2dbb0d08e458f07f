# ov_test_program(<target>)
#
# Build settings of a GoogleTest program. The libraries under test keep the
# build's own flags; the test code compiles without optimisation, which
# halves its build time and changes no result (floating point follows the
# same SSE2 rules at every level, and -ffp-contract=off holds throughout).
# GoogleTest's header is parsed once per program.
function(ov_test_program target)
  target_compile_options(${target} PRIVATE -O0)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
endfunction()
