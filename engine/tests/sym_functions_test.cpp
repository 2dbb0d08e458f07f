// The SymPy-like module functions called by name.
#include "engine/runtime/sym_functions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/symbolic/poly.hpp"
#include "engine/tests/expr_prefix.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

using namespace testing;

// Builds an expression value from the prefix notation the tables use, such as "(add (pow x 2) 1)"
// for x**2 + 1.
ScriptValue E(const char* prefix) { return X(sym::testing::prefix(prefix)); }

// Shows a Poly result as its generator's name, then its rational coefficients from the constant
// term up, so x**2 + 1 in x reads "Poly[x] 1 0 1". With irrational coefficients only their count
// is shown, and any other result or error falls back to outcome().
std::string poly_outcome(const ScriptResult& r) {
  if (!r || !r->is_poly()) return outcome(r);
  const sym::PolyRecord& p = r->poly();
  std::string out = "Poly[" + p.generator->text + "]";
  if (p.irrational_coefficients) return out + " irrational " + std::to_string(p.irrational_coefficients->items.size());
  for (const mpq_class& c : p.coefficients) out += " " + c.get_str();
  return out;
}

// Each row calls a module function by name and compares the outcome text, so values and failures
// are both checked. N of a free symbol gives float nan rather than an error, and a missing
// argument is a Type error naming sympy.<name>.
TEST(SymCall, Table) {
  const ScriptValue x = E("x");
  const struct {
    const char* name;
    Items args;
    const char* expected;
  } cases[] = {
      {"S", {S("2*x")}, "Expr 2*x"},
      {"S", {F(0.25)}, "Expr 1/4"},
      {"S", {L({I(1)})}, "error Type(\"cannot use list as an expression\")"},
      {"S", {S("x/0")}, "error Value(\"division by zero in the expression\")"},
      {"S", {}, "error Type(\"sympy.S() missing an argument\")"},
      {"N", {x}, "float nan"},
      {"N", {E("(log -2)")}, "complex (nan+nanj)"},
      {"N", {I(2)}, "float 2.0"},
      {"N", {E("pi")}, "float 3.141592653589793"},
      {"N", {E("(pow 2 1/3)")}, "float 1.2599210498948732"},
      {"N", {S("x")}, "error Type(\"cannot use str as an expression\")"},
      {"sign", {Frac(-3, 4)}, "Expr -1"},
      {"sign", {E("(add pi -3)")}, "Expr 1"},
      {"sign", {x}, "error Unsupported(\"sign\")"},
      // exp(1000) - exp(999) is inf - inf in doubles: undecided, not 0.
      {"sign", {E("(add (exp 1000) (neg (exp 999)))")}, "error Unsupported(\"sign\")"},
      {"sign", {S("a")}, "error Type(\"sign() of this value\")"},
      {"prod", {L({})}, "Expr 1"},
      {"prod", {L({I(2), I(3), x})}, "Expr 6*x"},
      {"prod", {I(3)}, "error Type(\"object is not iterable\")"},
      {"sqrt", {I(8)}, "Expr 2*sqrt(2)"},
      {"sin", {E("pi")}, "Expr 0"},
      {"Abs", {I(-3)}, "Expr 3"},
      {"log", {None()}, "error Type(\"cannot use NoneType as an expression\")"},
      {"cos", {}, "error Type(\"sympy.cos() missing an argument\")"},
      {"diff", {E("(pow x 3)"), x, I(2)}, "Expr 6*x"},
      {"diff", {E("(mul (pow x 2) y)"), x, E("y")}, "Expr 2*x"},
      {"diff", {E("(pow x 2)")}, "error Type(\"diff() needs a variable\")"},
      {"diff", {E("(pow x 2)"), I(2)}, "error Type(\"a variable is expected\")"},
      {"LambertW", {x}, "error Unsupported(\"sympy.LambertW\")"},
      {"pi", {}, "error Unsupported(\"sympy.pi\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(sym::sym_call(c.name, c.args)), c.expected) << c.name;
}

// Whole exponents beyond 32 bits, against mpmath at 50 digits on the double
// the base evaluates to (1 + pi/10**10 is 1.0000000003141593 in doubles).
TEST(SymCall, LargeWholeExponents) {
  // Each row gives a power in prefix form, the double mpmath gives for it, and the expected sign
  // of that power minus 10.
  const struct {
    const char* power;
    double value;
    const char* sign_minus_10;
  } cases[] = {
      {"(pow (add 1 (mul pi 1/10000000000)) 8589934592)", 14.859039461684042166, "Expr 1"},
      {"(pow (add 1 (mul pi 1/10000000000)) -8589934592)", 0.067299101168593671389, "Expr -1"},
      // Past 2**53 the exponent's parity survives: -1 + pi/10**17 is -1.0 in doubles.
      {"(pow (add -1 (mul pi 1/100000000000000000)) 1152921504606846977)", -1.0, "Expr -1"},
      {"(pow (add -1 (mul pi 1/100000000000000000)) 1152921504606846976)", 1.0, "Expr -1"},
  };
  // N must land within a relative 4e-16 of the reference, under two double epsilons. The sign of
  // the power less 10 must also be decided: 14.859... - 10 is positive, while 0.0673..., -1.0 and
  // 1.0 less 10 are all negative.
  for (const auto& c : cases) {
    const Items power = {E(c.power)};
    const ScriptResult n = sym::sym_call("N", power);
    ASSERT_TRUE(n && n->is_float()) << c.power << ": " << outcome(n);
    EXPECT_NEAR(n->as_float(), c.value, 4e-16 * std::fabs(c.value)) << c.power;
    // Builds "(add <power> -10)", so the sign is asked of a difference far from zero for every
    // row.
    const std::string shifted = std::string("(add ") + c.power + " -10)";
    const Items difference = {E(shifted.c_str())};
    EXPECT_EQ(outcome(sym::sym_call("sign", difference)), c.sign_minus_10) << c.power;
  }
}

// The generator may be an expression symbol or a name. A function of the generator, or a number as
// generator, yields no Poly. A coefficient that is not rational, such as y or pi, makes the record
// a list of coefficient expressions: y, 0, 1 for x**2 + y gives a count of 3.
TEST(SymCall, Poly) {
  const ScriptValue x = E("x");
  const struct {
    const char* what;
    Items args;
    const char* expected;
  } cases[] = {
      {"x**2 + 1", {E("(add (pow x 2) 1)"), x}, "Poly[x] 1 0 1"},
      {"by name", {E("(add (pow t 2) 1)"), S("t")}, "Poly[t] 1 0 1"},
      {"a number", {I(3), x}, "Poly[x] 3"},
      {"sin(x)", {E("(sin x)"), x}, "error Other(\"PolynomialError\")"},
      {"x**2 + y", {E("(add (pow x 2) y)"), x}, "Poly[x] irrational 3"},
      {"pi*x", {E("(mul pi x)"), x}, "Poly[x] irrational 2"},
      {"no generator", {x}, "error Unsupported(\"Poly without a generator\")"},
      {"no argument", {}, "error Type(\"sympy.Poly() missing an argument\")"},
      {"a number as generator", {x, I(3)}, "error Type(\"a variable is expected\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(poly_outcome(sym::sym_call("Poly", c.args)), c.expected) << c.what;
  // A Poly is regenerated in the new generator's name; one with irrational
  // coefficients keeps them.
  const ScriptValue p = *sym::sym_call("Poly", Items{E("(add x 1)"), x});
  // Regenerating x + 1 in t keeps the coefficients 1 and 1. S() and prod() pass a Poly through as
  // a Poly, and prod of [2, x + 1] gives 2*x + 2, coefficients 2 2.
  EXPECT_EQ(poly_outcome(sym::sym_call("Poly", Items{p, S("t")})), "Poly[t] 1 1");
  const ScriptValue q = *sym::sym_call("Poly", Items{E("(mul pi x)"), x});
  EXPECT_EQ(poly_outcome(sym::sym_call("Poly", Items{q, x})), "Poly[x] irrational 2");
  EXPECT_EQ(poly_outcome(sym::sym_call("S", Items{p})), "Poly[x] 1 1");
  EXPECT_EQ(poly_outcome(sym::sym_call("prod", Items{L({I(2), p})})), "Poly[x] 2 2");
}

}  // namespace
}  // namespace ov::rt
