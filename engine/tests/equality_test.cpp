/*
 * Checks `values_equal`, `compare_exact` and `op_is` against tables of operand pairs, each
 * labelled with the script expression it stands for. Each table row holds both operands and the
 * expected answer, and a loop reports a failing row by its label. Tests for functions and for
 * self-referencing lists sit apart from the tables because they need a value built or mutated
 * before the comparison. The equality table covers numeric kinds across int, bool, float,
 * fraction, big powers, complex and symbolic forms, then containers, text, None and polynomials.
 * The identity table pins which equal values also count as the same object.
 */
#include "engine/runtime/equality.hpp"

#include <gtest/gtest.h>

#include "engine/symbolic/expr.hpp"
#include "engine/symbolic/poly.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

using namespace testing;

// Builds a polynomial value from its coefficient list and the generator's name, so two polynomials
// can differ only in that name.
ScriptValue PolyOf(std::vector<mpq_class> coefficients, const char* generator) {
  auto poly = Rc<sym::PolyRecord>::make();
  poly->coefficients = std::move(coefficients);
  poly->generator = Rc<sym::SharedText>::make(generator);
  return ScriptValue::from_poly(poly);
}

TEST(Equality, Table) {
  // Both operands of a case are this same object, so the expected false shows that a list holding
  // nan is unequal even to itself.
  const ScriptValue nan_list = L({F(nan)});
  const ScriptValue shared_nan = F(nan);
  struct Case {
    const char* what;
    ScriptValue a, b;
    bool equal;
  };
  // Rows with large numbers show where precision is lost: 2**53 + 1 matches 2.0**53 as an Int but
  // not as a BigInt. Complex values equal a real only when the imaginary part is zero. A symbolic
  // nan equals another symbolic nan, unlike float nan. A constant polynomial never equals a plain
  // number, in either operand order.
  const Case cases[] = {
      {"1 == 1.0", I(1), F(1.0), true},
      {"1 == True", I(1), B(true), true},
      {"1.0 == True", F(1.0), B(true), true},
      {"False == 0.0", B(false), F(0.0), true},
      {"2 == 2.5", I(2), F(2.5), false},
      {"Fraction(1, 2) == 0.5", Frac(1, 2), F(0.5), true},
      {"Fraction(1, 3) == 1/3", Frac(1, 3), F(1.0 / 3.0), false},
      {"Fraction(2, 1) == 2", Frac(2, 1), I(2), true},
      {"Fraction(1, 2) == inf", Frac(1, 2), F(inf), false},
      {"2**53 + 1 == 2.0**53 (Int rounds to a double)", I(9007199254740993), F(9007199254740992.0), true},
      {"2**70 + 1 == 2.0**70 (BigInt is exact)", Pow(2, 70, 1), F(1180591620717411303424.0), false},
      {"2**70 == 2.0**70", Pow(2, 70), F(1180591620717411303424.0), true},
      {"2**70 == 2**70", Pow(2, 70), Pow(2, 70), true},
      {"nan == nan", shared_nan, shared_nan, false},
      {"[nan] == itself", nan_list, nan_list, false},
      {"complex(1, nan) == itself", C(1, nan), C(1, nan), false},
      {"0.0 == -0.0", F(0.0), F(-0.0), true},
      {"complex(2, 0) == 2", C(2, 0), I(2), true},
      {"complex(2, 1) == 2", C(2, 1), I(2), false},
      {"2 == complex(2, 0)", I(2), C(2, 0), true},
      {"complex(2, 0) == Fraction(2, 1)", C(2, 0), Frac(2, 1), true},
      {"complex(1, 0) == 'a'", C(1, 0), S("a"), false},
      {"Expr 2 == complex(2, 0)", X(sym::Expr::integer(2)), C(2, 0), false},
      {"Expr 1/2 == Fraction(1, 2)", X(sym::Expr::rational(mpq_class(1, 2))), Frac(1, 2), true},
      {"Expr 1/2 == 0.5", X(sym::Expr::rational(mpq_class(1, 2))), F(0.5), true},
      {"0.5 == Expr 1/2", F(0.5), X(sym::Expr::rational(mpq_class(1, 2))), true},
      {"Expr 1/3 == 1/3", X(sym::Expr::rational(mpq_class(1, 3))), F(1.0 / 3.0), false},
      {"Expr nan == Expr nan", X(sym::Expr::nan()), X(sym::Expr::nan()), true},
      {"Expr x == Expr x", X(sym::Expr::symbol("x")), X(sym::Expr::symbol("x")), true},
      {"Expr x == Expr y", X(sym::Expr::symbol("x")), X(sym::Expr::symbol("y")), false},
      {"Expr 1 == inf", X(sym::Expr::integer(1)), F(inf), false},
      {"{1: 2, 3: 4} == {3: 4, 1: 2}", D({{I(1), I(2)}, {I(3), I(4)}}), D({{I(3), I(4)}, {I(1), I(2)}}), true},
      {"{1: 2} == {1.0: 2.0}", D({{I(1), I(2)}}), D({{F(1.0), F(2.0)}}), true},
      {"{1: 2} == {1: 3}", D({{I(1), I(2)}}), D({{I(1), I(3)}}), false},
      {"{1, 2} == {2, 1}", St({I(1), I(2)}), St({I(2), I(1)}), true},
      {"[1, 2] == [2, 1]", L({I(1), I(2)}), L({I(2), I(1)}), false},
      {"[1, 2] == (1, 2)", L({I(1), I(2)}), T({I(1), I(2)}), false},
      {"(1, [2]) == (1.0, [2.0])", T({I(1), L({I(2)})}), T({F(1.0), L({F(2.0)})}), true},
      {"'ab' == 'ab'", S("ab"), S("ab"), true},
      {"'1' == 1", S("1"), I(1), false},
      {"None == None", None(), None(), true},
      {"None == 0", None(), I(0), false},
      {"0 == None", I(0), None(), false},
      {"Poly x vs Poly y", PolyOf({1, 1}, "x"), PolyOf({1, 1}, "y"), false},
      {"Poly x vs Poly x", PolyOf({1, 1}, "x"), PolyOf({1, 1}, "x"), true},
      {"constant Poly vs 1", PolyOf({1}, "x"), I(1), false},
      {"1 vs constant Poly", I(1), PolyOf({1}, "x"), false},
  };
  // Streaming `what` names the failing row, since every row runs through the same line.
  for (const Case& c : cases) {
    EXPECT_EQ(values_equal(c.a, c.b), c.equal) << c.what;
  }
}

TEST(Equality, FunctionsAreNeverEqual) {
  // The lambda's argument is never read, so the function's behaviour plays no part in the result.
  const ScriptValue f = ScriptValue::from_function([](auto) -> ScriptResult { return None(); });
  // The same function value compares unequal to itself.
  EXPECT_FALSE(values_equal(f, f));
}

TEST(Equality, SelfContainingListsTerminate) {
  ScriptValue a = L({});
  ScriptValue b = L({});
  // Each list now holds itself, so a comparison that recursed without a guard would never end; the
  // expected result for this cycle is false.
  a.list().items.push_back(a);
  b.list().items.push_back(b);
  EXPECT_FALSE(values_equal(a, b));
  // Clearing the items removes each self-reference before `a` and `b` go out of scope.
  a.list().items.clear();
  b.list().items.clear();
}

TEST(Equality, CompareExact) {
  EXPECT_EQ(compare_exact(Pow(2, 70), F(inf)), Ordering::Less);
  EXPECT_EQ(compare_exact(F(-inf), Frac(1, 2)), Ordering::Less);
  EXPECT_EQ(compare_exact(Frac(1, 2), F(nan)), Ordering::Unordered);
  // The double nearest 1/3 is about 0.333333333333333315, just below the exact fraction, so the
  // fraction compares Greater.
  EXPECT_EQ(compare_exact(Frac(1, 3), F(1.0 / 3.0)), Ordering::Greater);
  EXPECT_EQ(compare_exact(Pow(-2, 71), I(5)), Ordering::Less);
  // The fraction 4/2 is 2 and the boolean counts as 1, hence Greater.
  EXPECT_EQ(compare_exact(Frac(4, 2), B(true)), Ordering::Greater);
  // Comparing a number with text gives an error, not an ordering, and its message names the `<`
  // operator.
  EXPECT_EQ(compare_exact(Frac(1, 2), S("a")).error(), ScriptError::type("unsupported operand for <"));
}

TEST(Identity, OpIs) {
  const ScriptValue list = L({});
  const ScriptValue text = S("a");
  const ScriptValue f = F(1.5);
  struct Case {
    const char* what;
    ScriptValue a, b;
    bool same;
  };
  // According to this table, ints from -5 through 256 are identical to equal ints and ints outside
  // that range are not. A float is not identical even to itself. A list or text is identical only
  // to the very same object.
  const Case cases[] = {
      {"100 is 100", I(100), I(100), true},
      {"1000 is 1000", I(1000), I(1000), false},
      {"-5 is -5", I(-5), I(-5), true},
      {"-6 is -6", I(-6), I(-6), false},
      {"256 is 256", I(256), I(256), true},
      {"257 is 257", I(257), I(257), false},
      {"True is True", B(true), B(true), true},
      {"1 is True", I(1), B(true), false},
      {"1.5 is itself", f, f, false},
      {"None is None", None(), None(), true},
      {"a list and its copy", list, list, true},
      {"two lists of the same items", L({}), L({}), false},
      {"a text and its copy", text, text, true},
      {"two equal texts", S("a"), S("a"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(op_is(c.a, c.b), c.same) << c.what;
}

}  // namespace
}  // namespace ov::rt
