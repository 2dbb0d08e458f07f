/*
 * Checks numeric evaluation of expressions to doubles. `outcome` turns each result or failure into
 * text so one table can hold both. A result fails with NoValue or NotReal. The second test
 * supplies symbol values through a `SymbolLookup`.
 */
#include "engine/symbolic/expr_eval.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/tests/expr_prefix.hpp"

namespace ov::sym {
namespace {

using testing::prefix;

// Seventeen significant digits are enough to write any double so that it reads back exactly.
std::string outcome(const std::expected<double, EvalFailure>& v) {
  if (!v) return v.error() == EvalFailure::NoValue ? "NoValue" : "NotReal";
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", *v);
  return text;
}

TEST(ExprEvalF64, Table) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"1/3", "0.33333333333333331"},
      {"(add pi 1)", "4.1415926535897931"},
      {"E", "2.7182818284590451"},
      {"(add x 1)", "NoValue"},
      {"(sqrt 2)", "1.4142135623730951"},
      {"(sqrt -2)", "NotReal"},
      {"(pow -8 1/3)", "NotReal"},
      {"(asin 2)", "NotReal"},
      {"(acos -3/2)", "NotReal"},
      {"(log -2)", "NotReal"},
      {"(pow 10 400)", "NoValue"},
      {"(neg (pow 10 400))", "NoValue"},
      {"(pow pi 1000)", "inf"},
      {"(add 1 (pow pi 1000))", "NoValue"},
      {"(pow pi 1/3)", "1.4645918875615231"},
      {"zoo", "NoValue"},
      {"nan", "NoValue"},
      {"(sec (div pi 2))", "NoValue"},
      {"(Abs (neg pi))", "3.1415926535897931"},
      {"(pow pi 2147483648)", "NoValue"},
      {"(pow pi -2147483649)", "NoValue"},
      {"(pow pi -2147483648)", "0"},
      {"(pow (neg pi) 3)", "-31.006276680299816"},
      {"(pow (neg pi) 1/2)", "NotReal"},
      {"(pow (neg pi) pi)", "NotReal"},
      {"(pow (add pi -3) (neg pi))", "464.6053797373948"},
      {"(exp 1000)", "NoValue"},
      {"(log (add E -2))", "-0.33089326820405474"},
      {"(csc pi)", "NoValue"},
      {"(mul 2 (cot (div pi 5)))", "2.7527638409423472"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(expr_eval_f64(prefix(c.input))), c.expected) << c.input;
}

TEST(ExprEvalF64, SymbolsComeFromTheLookup) {
  // Names the lookup does not know return nullopt, so an expression using them has no value.
  const SymbolLookup lookup = [](std::string_view name) -> std::optional<double> {
    if (name == "x") return 0.0;
    if (name == "y") return -2.0;
    return std::nullopt;
  };
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"(add x 1)", "1"},       {"(pow x -1)", "NoValue"},   {"(pow x -1/3)", "NoValue"}, {"(log x)", "NoValue"},
      {"(pow y 1/2)", "NotReal"}, {"(pow y 3)", "-8"},        {"(add z 1)", "NoValue"},    {"(pow y x)", "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(expr_eval_f64(prefix(c.input), lookup)), c.expected) << c.input;
}

}  // namespace
}  // namespace ov::sym
