/*
 * Checks the exact forms that function application produces for known arguments. It covers special
 * values at 0, 1 and pi multiples, and sign rules for odd and even functions. It also checks
 * `sin_pi_multiple` for residues that have, or lack, an exact value. Results are compared as
 * stored text of expressions built from prefix notation.
 */
#include "engine/symbolic/expr_function.hpp"

#include <gtest/gtest.h>

#include "engine/tests/expr_prefix.hpp"

namespace ov::sym {
namespace {

using testing::prefix;
using testing::stored;

struct StoredCase {
  const char* input;  // prefix notation
  const char* expected;
};

TEST(ApplyFunction, ExactValues) {
  const StoredCase cases[] = {
      {"(sin 0)", "0"},      {"(tan 0)", "0"},      {"(asin 0)", "0"},   {"(atan 0)", "0"},
      {"(sinh 0)", "0"},     {"(tanh 0)", "0"},     {"(cos 0)", "1"},    {"(sec 0)", "1"},
      {"(cosh 0)", "1"},     {"(exp 0)", "1"},      {"(csc 0)", "zoo"},  {"(cot 0)", "zoo"},
      {"(acos 0)", "[* 1/2 pi]"},                   {"(acos -1)", "pi"}, {"(acos 1)", "0"},
      {"(asin 1)", "[* 1/2 pi]"},                   {"(asin -1)", "[* -1/2 pi]"},
      {"(atan 1)", "[* 1/4 pi]"},                   {"(atan -1)", "[* -1/4 pi]"},
      {"(log 1)", "0"},      {"(log 0)", "zoo"},    {"(log E)", "1"},    {"(exp 1)", "E"},
      {"(exp (log x))", "x"},                       {"(log (exp x))", "x"},
      {"(log -2)", "log(-2)"},                      {"(acos 1/2)", "acos(1/2)"},
      {"(sin zoo)", "nan"},  {"(exp zoo)", "nan"},  {"(log zoo)", "zoo"}, {"(Abs zoo)", "zoo"},
      {"(cos nan)", "nan"},
  };
  for (const StoredCase& c : cases) EXPECT_EQ(stored(prefix(c.input)), c.expected) << c.input;
}

TEST(ApplyFunction, MultiplesOfPi) {
  const StoredCase cases[] = {
      {"(sin (div pi 6))", "1/2"},
      {"(sin (div pi 4))", "[* 1/2 [^ 2 1/2]]"},
      {"(sin (div pi 3))", "[* 1/2 [^ 3 1/2]]"},
      {"(cos (div pi 3))", "1/2"},
      {"(sin (neg (div pi 6)))", "-1/2"},
      {"(cos (neg (div pi 4)))", "[* 1/2 [^ 2 1/2]]"},
      {"(sin (div pi 5))", "sin([* 1/5 pi])"},
      {"(sin (neg (div pi 5)))", "[* -1 sin([* 1/5 pi])]"},
      {"(sin (mul 7/6 pi))", "-1/2"},
      {"(cos pi)", "-1"},
      {"(cos (div pi 6))", "[* 1/2 [^ 3 1/2]]"},
      {"(tan (div pi 4))", "1"},
      {"(tan (div pi 6))", "[* 1/3 [^ 3 1/2]]"},
      {"(tan (div pi 2))", "zoo"},
      {"(sec (div pi 2))", "zoo"},
      {"(csc pi)", "zoo"},
      {"(cot (div pi 4))", "1"},
      {"(sec (div pi 4))", "[^ 2 1/2]"},
      {"(sin (mul 2 pi))", "0"},
      {"(sin (mul -13/6 pi))", "-1/2"},
      {"(cos (mul 2/3 pi))", "-1/2"},
      {"(cos (mul 1000001/4 pi))", "[* 1/2 [^ 2 1/2]]"},
  };
  for (const StoredCase& c : cases) EXPECT_EQ(stored(prefix(c.input)), c.expected) << c.input;
}

TEST(ApplyFunction, Symmetry) {
  const StoredCase cases[] = {
      {"(sin (neg x))", "[* -1 sin(x)]"},
      {"(cos (neg x))", "cos(x)"},
      {"(tan (mul -2 x))", "[* -1 tan([* 2 x])]"},
      {"(acos (neg x))", "acos([* -1 x])"},
      {"(asin (neg x))", "[* -1 asin(x)]"},
      {"(Abs (neg x))", "Abs(x)"},
      {"(Abs -3)", "3"},
      {"(Abs (pow x 2))", "[^ x 2]"},
      {"(Abs (Abs x))", "Abs(x)"},
      {"(Abs pi)", "Abs(pi)"},
      {"(Abs (neg pi))", "Abs(pi)"},
      {"(cosh (add 1 (neg x)))", "cosh([+ -1 x])"},
      {"(sin (add -1 x))", "sin([+ -1 x])"},
      {"(sin (add 1 (neg x)))", "[* -1 sin([+ -1 x])]"},
      // Both -2x + 3y and 2x - 3y look negative; only the one that sorts
      // after its negation is negated.
      {"(sin (add (mul -2 x) (mul 3 y)))", "[* -1 sin([+ [* -3 y] [* 2 x]])]"},
      {"(sin (add (mul 2 x) (mul -3 y)))", "sin([+ [* -3 y] [* 2 x]])"},
  };
  for (const StoredCase& c : cases) EXPECT_EQ(stored(prefix(c.input)), c.expected) << c.input;
}

TEST(SinPiMultiple, ResiduesWithoutAnExactValue) {
  // Fifths, twelfths, sevenths and eighths of pi have no exact sine here. -7/4 plus a whole turn
  // of 2 is 1/4, so the result is sin(pi/4).
  for (const char* m : {"1/5", "1/12", "2/7", "-1/8"}) EXPECT_FALSE(sin_pi_multiple(mpq_class(m))) << m;
  EXPECT_EQ(stored(*sin_pi_multiple(mpq_class(-7, 4))), "[* 1/2 [^ 2 1/2]]");
}

}  // namespace
}  // namespace ov::sym
