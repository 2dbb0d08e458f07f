/*
 * Checks expr_str, the printed form of expressions: each input is built with prefix() through the
 * canonical constructors, so a row fixes both the simplification that construction makes and the
 * layout the printer gives, such as term order, signs, parentheses and sqrt for exponent 1/2.
 */
#include "engine/symbolic/expr_print.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/tests/expr_prefix.hpp"

namespace ov::sym {
namespace {

using testing::prefix;

// Rows cover sums, quotients, negative and fractional exponents, and bases or exponents that need
// parentheses. (sin (div pi 4)) prints as sqrt(2)/2, and (div 1 (pow 10 40)) prints its full
// denominator of 41 digits.
TEST(ExprStr, Table) {
  // An unnamed struct, because rows are only read here; both fields are C strings compared as
  // std::string by EXPECT_EQ.
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"(add (pow x 2) (mul 2 x) 1)", "x**2 + 2*x + 1"},
      {"(add x -1)", "x - 1"},
      {"(add 1 (neg x))", "-x + 1"},
      {"(add (sin x) 1)", "sin(x) + 1"},
      {"(add (mul x y) (pow x 2) x)", "x*y + x**2 + x"},
      {"(add (div 1 x) (sqrt x) 3)", "sqrt(x) + 3 + 1/x"},
      {"(mul 2 x)", "2*x"},
      {"(neg x)", "-x"},
      {"(mul x y)", "x*y"},
      {"(div x 2)", "x/2"},
      {"(div (neg x) 2)", "-x/2"},
      {"(mul 2/3 x)", "2*x/3"},
      {"(div 1 x)", "1/x"},
      {"(div -1 x)", "-1/x"},
      {"(div 2 (pow x 2))", "2/x**2"},
      {"(div x (mul y z))", "x/(y*z)"},
      {"(mul y (add x 1))", "y*(x + 1)"},
      {"(div 2 (add x 1))", "2/(x + 1)"},
      {"(div 3 (mul 2 x))", "3/(2*x)"},
      {"(div 2 (sqrt x))", "2/sqrt(x)"},
      {"(div 1 (mul 2 x))", "1/(2*x)"},
      {"(sqrt (add x 1))", "sqrt(x + 1)"},
      {"(sqrt 2)", "sqrt(2)"},
      {"(div 1 (add x 1))", "1/(x + 1)"},
      {"(pow (add x 1) 3)", "(x + 1)**3"},
      {"(pow x -2)", "x**(-2)"},
      {"(pow x 1/3)", "x**(1/3)"},
      {"(pow x -3/2)", "x**(-3/2)"},
      {"(pow x -1/2)", "1/sqrt(x)"},
      {"(pow 2 x)", "2**x"},
      {"(pow x y)", "x**y"},
      {"(pow x pi)", "x**pi"},
      {"(pow x (add y 1))", "x**(y + 1)"},
      {"(pow x (mul 2 y))", "x**(2*y)"},
      {"(pow x (sin y))", "x**(sin(y))"},
      {"(pow x zoo)", "x**(zoo)"},
      {"(pow -8 1/3)", "(-8)**(1/3)"},
      {"(pow 2/3 x)", "(2/3)**x"},
      {"(pow (pow x 3) 1/2)", "sqrt(x**3)"},
      {"(pow (pow pi 2) 1/3)", "(pi**2)**(1/3)"},
      {"(pow (mul x y) 1/2)", "sqrt(x*y)"},
      {"(sin (div pi 4))", "sqrt(2)/2"},
      {"(pow 3/2 1/2)", "sqrt(3)/sqrt(2)"},
      {"(mul x (sqrt (mul x y)) (sqrt (mul x y)))", "x*x*y"},
      {"(sin (add x 1))", "sin(x + 1)"},
      {"(Abs x)", "Abs(x)"},
      {"(exp (mul 2 x))", "exp(2*x)"},
      {"(mul E x)", "E*x"},
      {"-3/4", "-3/4"},
      {"(pow 10 40)", "10000000000000000000000000000000000000000"},
      {"(div 1 (pow 10 40))", "1/10000000000000000000000000000000000000000"},
      {"zoo", "zoo"},
      {"nan", "nan"},
      {"(add (mul 2 y) (mul 3 x))", "2*y + 3*x"},
  };
  // Each failure names its prefix input.
  for (const auto& c : cases) EXPECT_EQ(expr_str(prefix(c.input)), c.expected) << c.input;
}

}  // namespace
}  // namespace ov::sym
