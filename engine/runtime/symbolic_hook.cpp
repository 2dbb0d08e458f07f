/*
 * Connects script values to the symbolic layer. sym_binary_op decides whether an arithmetic
 * operator is applied symbolically, trying polynomial arithmetic first when either operand is a
 * Poly and otherwise lowering both operands to Expr. The conversion helpers (value_to_expr,
 * value_to_poly, expect_variable, first_argument) serve both that path and the sympy functions.
 * sym_numeric and sym_diff implement N and diff on top of the same conversions.
 */
#include "engine/runtime/symbolic_hook.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/symbolic/expr_build.hpp"
#include "engine/symbolic/expr_calculus.hpp"
#include "engine/symbolic/expr_point.hpp"
#include "engine/symbolic/expr_power.hpp"

namespace ov::rt {

namespace {

using sym::Expr;

// Subtraction is addition of the negation. Division by an exact zero yields complex infinity
// instead of reaching div_expr. Any other operator text, including "**", is taken as a power.
Expr expr_op(Expr a, Expr b, std::string_view op) {
  if (op == "+") return sym::add_exprs(std::move(a), std::move(b));
  if (op == "-") return sym::add_exprs(std::move(a), sym::neg_expr(std::move(b)));
  if (op == "*") return sym::mul_expr(std::move(a), std::move(b));
  if (op == "/") {
    if (sym::equals_integer(b, 0)) return Expr::complex_infinity();
    return sym::div_expr(std::move(a), std::move(b));
  }
  return sym::pow_expr(std::move(a), std::move(b));
}

// The rational-coefficient form is usable only while irrational_coefficients is empty.
bool has_rational_coefficients(const sym::PolyRecord& p) { return !p.irrational_coefficients; }

// A Poly operand in + - * **: its polynomial arithmetic, or nullopt to fall
// back to expressions.
std::optional<ScriptValue> poly_op(const ScriptValue& left, const ScriptValue& right, std::string_view op) {
  // The generator comes from whichever operand is a Poly, the left one first. So an x-Poly plus a
  // y-Poly is tried over x, and it falls back when the right side does not convert.
  const std::string& generator = (left.is_poly() ? left.poly() : right.poly()).generator->text;
  // A power stays polynomial only for a left Poly with rational coefficients and an integer
  // exponent from 0 to max_poly_power. So p**3 uses poly_pow, while p**-1 or p**(1/2) falls back
  // to expressions.
  if (op == "**") {
    if (!left.is_poly() || !has_rational_coefficients(left.poly())) return std::nullopt;
    const std::optional<Expr> n = value_as_expr(right);
    if (!n || !n->is_rational() || n->as_rational().get_den() != 1 || n->as_rational() < 0 ||
        n->as_rational() > sym::max_poly_power)
      return std::nullopt;
    return ScriptValue::from_poly(sym::poly_pow(left.poly(), static_cast<int>(n->as_rational().get_num().get_si())));
  }
  // Division never stays polynomial.
  if (op == "/") return std::nullopt;
  // Both sides must convert to a Poly over the same generator, or the whole operation falls back.
  const std::optional<sym::Poly> p = value_to_poly(left, generator);
  if (!p) return std::nullopt;
  const std::optional<sym::Poly> q = value_to_poly(right, generator);
  if (!q) return std::nullopt;
  if (op == "+") return ScriptValue::from_poly(sym::poly_add(**p, **q));
  if (op == "-") return ScriptValue::from_poly(sym::poly_add(**p, *sym::poly_negate(**q)));
  return ScriptValue::from_poly(sym::poly_mul(**p, **q));
}

}  // namespace

// Returns nullopt when neither operand is symbolic, so the caller keeps its own operator. With an
// Expr but no Poly, both sides must read as Expr, or the result is a type error. With a Poly,
// poly_op is tried first; otherwise both sides go through value_to_expr, whose errors are passed
// on.
std::optional<ScriptResult> sym_binary_op(const ScriptValue& left, const ScriptValue& right, std::string_view op) {
  if (!left.is_poly() && !right.is_poly()) {
    if (!left.is_expr() && !right.is_expr()) return std::nullopt;
    std::optional<Expr> a = value_as_expr(left);
    std::optional<Expr> b = value_as_expr(right);
    if (!a || !b) return fail(ScriptError::type("unsupported operand for " + std::string(op)));
    return new_expr_value(expr_op(*std::move(a), *std::move(b), op));
  }
  if (std::optional<ScriptValue> result = poly_op(left, right, op)) return *std::move(result);
  auto a = value_to_expr(left);
  if (!a) return fail(std::move(a.error()));
  auto b = value_to_expr(right);
  if (!b) return fail(std::move(b.error()));
  return new_expr_value(expr_op(*std::move(a), *std::move(b), op));
}

// Expects a Poly or an Expr; a Poly stays a Poly.
ScriptResult symbolic_negate(const ScriptValue& x) {
  if (x.is_poly()) return ScriptValue::from_poly(sym::poly_negate(x.poly()));
  return new_expr_value(sym::neg_expr(x.as_expr()));
}

// A Poly becomes its expression. Other values go through value_as_expr, and anything it rejects is
// a type error naming the value's type.
Fallible<Expr> value_to_expr(const ScriptValue& value) {
  if (value.is_poly()) return sym::poly_to_expr(value.poly());
  if (std::optional<Expr> e = value_as_expr(value)) return *std::move(e);
  return fail(ScriptError::type("cannot use " + std::string(value.type_name()) + " as an expression"));
}

// A Poly on the same generator with rational coefficients is rebuilt from its coefficients. Any
// other Poly is first turned into an expression, so a Poly in y can still become a Poly in x when
// expr_to_poly accepts it. Gives nullopt when no polynomial form exists.
std::optional<sym::Poly> value_to_poly(const ScriptValue& value, const std::string& generator) {
  std::optional<Expr> e;
  if (value.is_poly()) {
    const sym::PolyRecord& p = value.poly();
    if (p.generator->text == generator && has_rational_coefficients(p))
      return sym::new_poly(p.coefficients, p.generator);
    e = sym::poly_to_expr(p);
  } else {
    e = value_as_expr(value);
  }
  if (!e) return std::nullopt;
  auto p = sym::expr_to_poly(*e, generator);
  if (!p) return std::nullopt;
  return *std::move(p);
}

ScriptResult first_argument(std::string_view name, std::span<const ScriptValue> args) {
  if (args.empty()) return fail(ScriptError::type("sympy." + std::string(name) + "() missing an argument"));
  return args[0];
}

// A Str is taken as the variable name without checking. An Expr counts only when it is a bare
// Symbol.
Fallible<std::string> expect_variable(const ScriptValue& value) {
  if (value.is_str()) return std::string(value.as_str());
  if (value.is_expr()) {
    const Expr e = value.as_expr();
    if (e.kind() == sym::ExprKind::Symbol) return e.symbol_name();
  }
  return fail(ScriptError::type("a variable is expected"));
}

// Ints and floats convert straight to a float. Other values are evaluated as expressions, and a
// failed evaluation gives NaN: a complex NaN when the failure is NotReal, a float NaN otherwise.
ScriptResult sym_numeric(const ScriptValue& x) {
  if (x.is_int() || x.is_float()) return ScriptValue::from_float(OV_TRY(value_to_f64(x)));
  const Expr e = OV_TRY(value_to_expr(x));
  const auto value = sym::eval_at_point(e);
  if (value) return ScriptValue::from_float(*value);
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  if (value.error() == sym::EvalFailure::NotReal) return ScriptValue::from_complex(nan, nan);
  return ScriptValue::from_float(nan);
}

// The arguments after the first are variables, each optionally followed by an int or float count,
// so diff(f, x, 2, y) differentiates twice in x and then once in y. A count is truncated toward
// zero, and a NaN or negative count becomes 0.
ScriptResult sym_diff(std::span<const ScriptValue> args) {
  Expr f = OV_TRY(value_to_expr(OV_TRY(first_argument("diff", args))));
  if (args.size() < 2) return fail(ScriptError::type("diff() needs a variable"));
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string name = OV_TRY(expect_variable(args[i]));
    double count = 1;
    if (i + 1 < args.size() && (args[i + 1].is_int() || args[i + 1].is_float())) {
      const double given = std::trunc(OV_TRY(value_to_f64(args[i + 1])));
      count = std::isnan(given) || given < 0 ? 0 : given;
      ++i;
    }
    // Each differentiation can multiply the size of the expression, so the
    // count is bounded; a zero result ends the repetition early.
    if (count > max_diff_count)
      return fail(ScriptError::value("diff() counts are limited to 64"));
    // Stops early once f is exactly zero, since any further derivative stays zero.
    for (int k = 0; k < static_cast<int>(count) && !sym::equals_integer(f, 0); ++k) f = sym::diff_expr(f, name);
  }
  return new_expr_value(f);
}

}  // namespace ov::rt
