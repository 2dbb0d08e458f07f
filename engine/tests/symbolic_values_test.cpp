// Expr and Poly values in the runtime's operators and the Expr methods that
// substitute, expand, differentiate and evaluate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/methods.hpp"
#include "engine/runtime/operators.hpp"
#include "engine/runtime/symbolic_hook.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/tests/expr_prefix.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

using namespace testing;

// Builds an expression value from prefix notation, as "(sin x)" for sin(x).
ScriptValue E(const char* prefix) { return X(sym::testing::prefix(prefix)); }

// A Poly value of the expression in the generator, with its coefficient
// expressions when they are not all rational.
ScriptValue P(const char* prefix, const char* generator = "x") {
  const sym::Expr e = sym::testing::prefix(prefix);
  // When expr_to_poly forms an all-rational Poly it is used as it is, e.g. x**2 + 1 gives
  // coefficients 1, 0, 1 from the constant term up.
  if (auto p = sym::expr_to_poly(e, generator)) return ScriptValue::from_poly(*p);
  // Otherwise, as for pi*x, the record is built by hand from the generator's text and the
  // coefficient expressions poly_coefficients gives.
  auto record = Rc<sym::PolyRecord>::make();
  record->generator = Rc<sym::SharedText>::make(generator);
  record->irrational_coefficients = Rc<sym::ExprList>::make(*sym::poly_coefficients(e, generator));
  return ScriptValue::from_poly(std::move(record));
}

// Prints a Poly as its generator and rational coefficients, constant term first, so -(x**2 + 1) is
// "Poly[x] -1 0 -1". Errors print as "error " with their debug text; other values use outcome().
std::string poly_text(const ScriptResult& r) {
  if (!r) return "error " + r.error().debug_text();
  if (!r->is_poly()) return outcome(r);
  const sym::PolyRecord& p = r->poly();
  std::string out = "Poly[" + p.generator->text + "]";
  for (const mpq_class& c : p.coefficients) out += " " + c.get_str();
  return out;
}

// Each row applies a runtime operator to an Expr or Poly operand. Doubles enter as their exact
// binary value (0.1 is 3602879701896397/2**55), and division by zero gives zoo even for 0/0. A
// nan, complex, None or str operand is a Type error, and a Poly meeting a non-polynomial operation
// comes back as an Expr.
TEST(SymbolicValues, Operators) {
  const ScriptValue x = E("x");
  // A nan float cannot enter an expression, so x + nan is a Type error rather than nan.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    ScriptResult result;
    const char* expected;
  } cases[] = {
      {"x + 0.5 takes the double's exact value", op_add(x, F(0.5)), "Expr x + 1/2"},
      {"x * 0.1 carries the binary fraction", op_mul(x, F(0.1)), "Expr 3602879701896397*x/36028797018963968"},
      {"2 - x", op_sub(I(2), x), "Expr -x + 2"},
      {"x / 0 is zoo", op_div(x, I(0)), "Expr zoo"},
      {"x / 0.0 is zoo", op_div(x, F(0.0)), "Expr zoo"},
      {"0 / 0 of Exprs is zoo, not nan", op_div(E("0"), I(0)), "Expr zoo"},
      {"x / 0.5", op_div(x, F(0.5)), "Expr 2*x"},
      {"x ** 2", op_pow(x, I(2)), "Expr x**2"},
      {"x ** 2.5", op_pow(x, F(2.5)), "Expr x**(5/2)"},
      {"Fraction and Bool", op_add(op_mul(x, Frac(1, 3)).value(), B(true)), "Expr x/3 + 1"},
      {"x + None", op_add(x, None()), "error Type(\"unsupported operand for +\")"},
      {"x ** 'a'", op_pow(x, S("a")), "error Type(\"unsupported operand for **\")"},
      {"x + nan", op_add(x, F(nan)), "error Type(\"unsupported operand for +\")"},
      {"x * 1j", op_mul(x, C(0, 1)), "error Type(\"unsupported operand for *\")"},
      {"-x", op_neg(E("(add x 1)")), "Expr -x - 1"},
      {"P / 2 is an Expr", op_div(P("(add (pow x 2) 1)"), I(2)), "Expr x**2/2 + 1/2"},
      {"2 ** P is an Expr", op_pow(I(2), P("(add x 1)")), "Expr 2**(x + 1)"},
      {"P ** 513 is an Expr", op_pow(P("x"), I(513)), "Expr x**513"},
      {"P ** -1 is an Expr", op_pow(P("x"), I(-1)), "Expr 1/x"},
      {"P ** 0.5 is an Expr", op_pow(P("x"), F(0.5)), "Expr sqrt(x)"},
      {"P + sin(x) is an Expr", op_add(P("x"), E("(sin x)")), "Expr x + sin(x)"},
      {"P + 'a'", op_add(P("x"), S("a")), "error Type(\"cannot use str as an expression\")"},
      {"None + P: the left error", op_add(None(), P("x")), "error Type(\"cannot use NoneType as an expression\")"},
      {"P * nan", op_mul(P("x"), F(nan)), "error Type(\"cannot use float as an expression\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.result), c.expected) << c.what;
}

// A Poly is kept under a number, a whole exponent (2.0 counts), or another Poly or polynomial Expr
// in the same generator. A constant Poly in another generator also joins. Coefficients merge index
// by index, so (x**2 + 1) * (x + 1) gives 1 1 1 1, that is x**3 + x**2 + x + 1.
TEST(SymbolicValues, PolyArithmetic) {
  const ScriptValue p = P("(add (pow x 2) 1)");
  const struct {
    const char* what;
    ScriptResult result;
    const char* expected;
  } cases[] = {
      {"P ** 0", op_pow(p, I(0)), "Poly[x] 1"},
      {"P ** 2.0", op_pow(P("(add x 1)"), F(2.0)), "Poly[x] 1 2 1"},
      {"P + 1.5", op_add(p, F(1.5)), "Poly[x] 5/2 0 1"},
      {"1 - P", op_sub(I(1), p), "Poly[x] 0 0 -1"},
      {"P * x-polynomial Expr", op_mul(p, E("(add x 1)")), "Poly[x] 1 1 1 1"},
      {"-P", op_neg(p), "Poly[x] -1 0 -1"},
      {"a constant Poly in t joins P", op_add(p, P("3", "t")), "Poly[x] 4 0 1"},
      // Polynomials in different generators, or with irrational coefficients,
      // meet as expressions: nothing is merged index by index.
      {"P(x) + Q(t)", op_add(p, P("t", "t")), "Expr x**2 + t + 1"},
      {"P + a Poly with irrational coefficients", op_add(P("x"), P("(mul pi x)")), "Expr x + pi*x"},
      {"P ** 2 with irrational coefficients", op_pow(P("(mul pi x)"), I(2)), "Expr pi**2*x**2"},
  };
  for (const auto& c : cases) EXPECT_EQ(poly_text(c.result), c.expected) << c.what;
  // (x**2 + 1)**512 stays a Poly of degree 1024, hence 1025 coefficients, while the Operators
  // table shows x**513 leaving the Poly form.
  EXPECT_EQ(op_pow(p, I(512))->poly().coefficients.size(), 1025u);
}

// Forwards to call_method so that each table row below reads as a method call on its receiver.
ScriptResult method(const ScriptValue& receiver, std::string_view name, const Items& args) {
  return call_method(receiver, name, args);
}

// subs takes a symbol or name with a value, or a dict applied at once, where the first pair for a
// name wins. In diff, 2.9 counts as 2, and 0, negatives and nan leave the expression as it is. 64
// is the largest count accepted (x**3 is 0 by then); anything larger, even 1e19 or inf, is a Value
// error.
TEST(SymbolicValues, ExprMethods) {
  const ScriptValue x = E("x"), y = E("y");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Further rows: expand ignores an argument such as 9 and leaves (x + 1)**65 unexpanded. evalf
  // gives a float, which is nan for a free symbol and inf when exp(1000) overflows, and a complex
  // for log(-2).
  const struct {
    const char* what;
    ScriptResult result;
    const char* expected;
  } cases[] = {
      {"x.subs(x, 2)", method(x, "subs", {x, I(2)}), "Expr 2"},
      {"subs by name, extra arguments ignored", method(E("(add x y)"), "subs", {S("x"), I(1), None()}), "Expr y + 1"},
      {"(x + y).subs({x: 1, y: 2})", method(E("(add x y)"), "subs", {D({{x, I(1)}, {y, I(2)}})}), "Expr 3"},
      {"subs swaps at once", method(E("(add x (mul 2 y))"), "subs", {D({{x, y}, {y, x}})}), "Expr y + 2*x"},
      {"the first pair of a name wins", method(x, "subs", {D({{x, I(1)}, {S("x"), I(2)}})}), "Expr 1"},
      {"x*y + 1 at x = 0", method(E("(add (mul x y) 1)"), "subs", {x, I(0)}), "Expr 1"},
      {"an absent name", method(E("(sin x)"), "subs", {S("w"), I(0)}), "Expr sin(x)"},
      {"x.subs('x', 'a')", method(x, "subs", {S("x"), S("a")}), "error Type(\"cannot use str as an expression\")"},
      {"x.subs(1, 2)", method(x, "subs", {I(1), I(2)}), "error Type(\"a variable is expected\")"},
      {"x.subs(2)", method(x, "subs", {I(2)}), "error Type(\"subs() arguments\")"},
      {"x.subs()", method(x, "subs", {}), "error Type(\".subs() missing an argument\")"},
      {"a bad dict value", method(x, "subs", {D({{x, None()}})}), "error Type(\"cannot use NoneType as an expression\")"},
      {"expand", method(E("(pow (add x 1) 2)"), "expand", {I(9)}), "Expr x**2 + 2*x + 1"},
      {"expand keeps 65", method(E("(pow (add x 1) 65)"), "expand", {}), "Expr (x + 1)**65"},
      {"evalf of pi", method(E("pi"), "evalf", {}), "float 3.141592653589793"},
      {"evalf of a symbol", method(x, "evalf", {}), "float nan"},
      {"evalf of log(-2)", method(E("(log -2)"), "evalf", {}), "complex (nan+nanj)"},
      {"evalf of exp(1000) overflows", method(E("(exp 1000)"), "evalf", {}), "float inf"},
      {"evalf of csc(0*x) at x = 0", method(E("(csc x)"), "subs", {x, I(0)}), "Expr zoo"},
      {"diff", method(E("(pow x 3)"), "diff", {x, I(2)}), "Expr 6*x"},
      {"diff count 0", method(E("(pow x 3)"), "diff", {x, I(0)}), "Expr x**3"},
      {"diff count -1", method(E("(pow x 3)"), "diff", {x, I(-1)}), "Expr x**3"},
      {"diff count 2.9 truncates", method(E("(pow x 3)"), "diff", {x, F(2.9)}), "Expr 6*x"},
      {"diff count nan", method(E("(pow x 3)"), "diff", {x, F(nan)}), "Expr x**3"},
      {"diff in two variables", method(E("(mul (pow x 2) y)"), "diff", {x, S("y")}), "Expr 2*x"},
      {"diff count 64 stops at 0", method(E("(pow x 3)"), "diff", {x, I(64)}), "Expr 0"},
      {"diff count 65", method(E("(pow x 3)"), "diff", {x, I(65)}), "error Value(\"diff() counts are limited to 64\")"},
      {"diff count 1e19", method(E("(exp x)"), "diff", {x, F(1e19)}), "error Value(\"diff() counts are limited to 64\")"},
      {"diff count inf", method(E("(exp x)"), "diff", {x, F(1.0 / 0.0)}), "error Value(\"diff() counts are limited to 64\")"},
      {"diff()", method(x, "diff", {}), "error Type(\"diff() needs a variable\")"},
      {"diff(2)", method(x, "diff", {I(2)}), "error Type(\"a variable is expected\")"},
      {"a Bool is not a count", method(x, "diff", {x, B(true)}), "error Type(\"a variable is expected\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.result), c.expected) << c.what;
}

}  // namespace
}  // namespace ov::rt
