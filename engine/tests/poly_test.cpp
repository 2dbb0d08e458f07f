/*
 * Tests the rational polynomial helpers: arithmetic on coefficient vectors, conversion to
 * expressions and text, extraction of coefficients from expressions, and the reasons expr_to_poly
 * refuses one. Coefficients are stored lowest degree first, and coefficients_of prints them in
 * that order in GMP's text form.
 */
#include "engine/symbolic/poly.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/symbolic/expr_print.hpp"
#include "engine/tests/expr_prefix.hpp"

namespace ov::sym {
namespace {

using testing::prefix;

// Builds a polynomial from coefficients, lowest degree first, in the named generator.
Poly poly_of(std::vector<mpq_class> coefficients, const char* generator = "x") {
  return new_poly(std::move(coefficients), base::Rc<SharedText>::make(generator));
}

std::string coefficients_of(const PolyRecord& p) {
  std::string out;
  for (const mpq_class& c : p.coefficients) out += (out.empty() ? "" : " ") + c.get_str();
  return "[" + out + "]";
}

TEST(Poly, Arithmetic) {
  const Poly p = poly_of({-1, 0, 1});   // x**2 - 1
  const Poly q = poly_of({1, 0, -1});   // 1 - x**2
  const Poly r = poly_of({1, 1}, "t");  // t + 1
  // Trailing zeros are dropped, so this zero polynomial has no coefficients at all.
  const Poly zero = poly_of({0, 0});
  EXPECT_EQ(coefficients_of(*zero), "[]");
  EXPECT_EQ(coefficients_of(*poly_add(*p, *q)), "[]");
  EXPECT_EQ(coefficients_of(*poly_add(*p, *r)), "[0 1 1]");
  // The sum of an x and a t polynomial keeps the left operand's generator.
  EXPECT_EQ(poly_add(*p, *r)->generator->text, "x");
  EXPECT_EQ(coefficients_of(*poly_negate(*p)), "[1 0 -1]");
  EXPECT_EQ(coefficients_of(*poly_mul(*p, *r)), "[-1 -1 1 1]");
  EXPECT_EQ(coefficients_of(*poly_mul(*p, *zero)), "[]");
  EXPECT_EQ(coefficients_of(*poly_pow(*r, 0)), "[1]");
  EXPECT_EQ(coefficients_of(*poly_pow(*r, 4)), "[1 4 6 4 1]");
  // A power of max_poly_power gives 513 coefficients, since (t + 1)**n has n + 1 of them.
  EXPECT_EQ(poly_pow(*r, max_poly_power)->coefficients.size(), 513u);
  EXPECT_EQ(coefficients_of(*poly_monic(*poly_of({1, 2}))), "[1/2 1]");
  EXPECT_EQ(coefficients_of(*poly_monic(*zero)), "[]");
  // 5 + x/2 + 3x**3 differentiates to 1/2 + 9x**2.
  EXPECT_EQ(coefficients_of(*poly_derivative(*poly_of({5, mpq_class(1, 2), 0, 3}))), "[1/2 0 9]");
  EXPECT_EQ(coefficients_of(*poly_derivative(*poly_of({5}))), "[]");
  // (1/2)**2 - 1 = -3/4.
  EXPECT_EQ(poly_eval_exact(*p, mpq_class(1, 2)), mpq_class(-3, 4));
  EXPECT_EQ(poly_eval_exact(*zero, 5), 0);
}

TEST(Poly, ToExprAndText) {
  EXPECT_EQ(expr_str(poly_to_expr(*poly_of({1, 2, 1}))), "x**2 + 2*x + 1");
  EXPECT_EQ(expr_str(poly_to_expr(*poly_of({}))), "0");
  const Poly cubic = poly_of({mpq_class(-1, 2), 0, 0, -3}, "t");
  EXPECT_EQ(expr_str(poly_to_expr(*cubic)), "-3*t**3 - 1/2");
}

// Rows give the coefficients of x lowest degree first, which may themselves be expressions in
// other symbols, or none when the input isn't a polynomial in x with a natural power up to the
// limit: power 513 fails while 512 succeeds.
TEST(PolyCoefficients, Table) {
  const struct {
    const char* input;
    const char* expected;  // coefficient texts, or "none"
  } cases[] = {
      {"(pow (add x 1) 3)", "1 3 3 1"},
      {"(pow (add x 1) 513)", "none"},
      {"(pow x 1/2)", "none"},
      {"(pow x -1)", "none"},
      {"(pow x y)", "none"},
      {"(add (sin x) 1)", "none"},
      {"(mul (sin y) x)", "0 sin(y)"},
      {"(add (mul y (pow x 2)) (mul 2 x) y)", "y 2 y"},
      {"(mul (add x 1) (add x -1))", "-1 0 1"},
      {"(pow (add x y) 2)", "y**2 2*y 1"},
      {"y", "y"},
      {"x", "0 1"},
      {"(pow (mul 2 x) 512)", "none-check"},
  };
  for (const auto& c : cases) {
    const std::optional<std::vector<Expr>> coefficients = poly_coefficients(prefix(c.input), "x");
    // This row checks only the count, since the coefficients are far too long to spell out.
    if (std::string(c.expected) == "none-check") {
      ASSERT_TRUE(coefficients) << c.input;
      EXPECT_EQ(coefficients->size(), 513u);
      continue;
    }
    std::string text = coefficients ? "" : "none";
    if (coefficients)
      for (const Expr& e : *coefficients) text += (text.empty() ? "" : " ") + expr_str(e);
    EXPECT_EQ(text, c.expected) << c.input;
  }
}

TEST(ExprToPoly, ReasonsAndResult) {
  const auto ok = expr_to_poly(prefix("(pow (add (mul 2 x) 1) 2)"), "x");
  ASSERT_TRUE(ok);
  EXPECT_EQ(coefficients_of(**ok), "[1 4 4]");
  EXPECT_EQ((*ok)->generator->text, "x");
  EXPECT_EQ(coefficients_of(**expr_to_poly(prefix("(add (pow x 2) (neg (pow x 2)))"), "x")), "[]");
  EXPECT_EQ(expr_to_poly(prefix("(sin x)"), "x").error(), NotPoly::NotPolynomial);
  EXPECT_EQ(expr_to_poly(prefix("(mul pi x)"), "x").error(), NotPoly::IrrationalCoefficients);
  // In y, 3*x is a coefficient that is not a rational number, so it reports IrrationalCoefficients
  // rather than NotPolynomial.
  EXPECT_EQ(expr_to_poly(prefix("(mul 3 x)"), "y").error(), NotPoly::IrrationalCoefficients);
}

}  // namespace
}  // namespace ov::sym
