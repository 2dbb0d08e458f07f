/*
 * Dispatches SymPy-like calls by name: sym_call tries S, N and sqrt, then each entry of
 * function_names, then sign, prod, diff and Poly, and reports any other name as unsupported.
 * Arguments pass through the runtime's conversions (first_argument, value_to_expr, value_as_expr),
 * so script values reach the symbolic layer as an Expr or a Poly.
 */
#include "engine/runtime/sym_functions.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "engine/runtime/containers.hpp"
#include "engine/runtime/expr_reader.hpp"
#include "engine/runtime/operators.hpp"
#include "engine/runtime/symbolic_hook.hpp"
#include "engine/symbolic/expr_build.hpp"
#include "engine/symbolic/expr_function.hpp"
#include "engine/symbolic/expr_point.hpp"
#include "engine/symbolic/poly.hpp"

namespace ov::sym {

namespace {

using rt::fail;
using rt::ScriptError;
using rt::ScriptResult;
using rt::ScriptValue;
using Args = std::span<const ScriptValue>;

// A Str is parsed as expression text, and a parse failure becomes a value error carrying the
// reader's message. A Poly is returned unchanged, and any other value goes through value_to_expr.
ScriptResult read_s(Args args) {
  const ScriptValue x = OV_TRY(rt::first_argument("S", args));
  if (x.is_str()) {
    auto e = read_expression(x.as_str());
    if (!e) return fail(ScriptError::value(std::move(e.error())));
    return rt::new_expr_value(*e);
  }
  if (x.is_poly()) return x;
  return rt::new_expr_value(OV_TRY(rt::value_to_expr(x)));
}

// An exact rational gives its sign directly. Any other expression is evaluated by eval_at_point,
// and that number picks the result: a value of -0.3 gives -1, and 0.0 gives 0.
ScriptResult sign(Args args) {
  const std::optional<Expr> e = rt::value_as_expr(OV_TRY(rt::first_argument("sign", args)));
  if (!e) return fail(ScriptError::type("sign() of this value"));
  long s = 0;
  if (e->is_rational()) {
    s = sgn(e->as_rational());
  } else {
    // A NaN (inf - inf on the way) decides nothing, like a failed evaluation.
    const auto v = eval_at_point(*e);
    if (!v || std::isnan(*v)) return fail(ScriptError::unsupported("sign"));
    s = *v > 0 ? 1 : *v < 0 ? -1 : 0;
  }
  return rt::new_expr_value(Expr::integer(s));
}

// Folds op_mul over the collected items, starting from the Expr 1, so an empty iterable gives 1
// and each step uses the runtime's ordinary multiplication.
ScriptResult prod(Args args) {
  ScriptValue acc = rt::new_expr_value(Expr::integer(1));
  const rt::Items items = OV_TRY(rt::collect_items(OV_TRY(rt::first_argument("prod", args))));
  for (const ScriptValue& item : items) acc = OV_TRY(rt::op_mul(acc, item));
  return acc;
}

// The second argument names the generator and must be a Str or a Symbol. A Poly with rational
// coefficients is rebuilt on the new generator from its coefficients. Any other value becomes an
// Expr for expr_to_poly. NotPolynomial fails as PolynomialError; any other failure keeps
// poly_coefficients' list, zeros at its back dropped, as an irrational-coefficient record.
ScriptResult make_poly(Args args) {
  const ScriptValue p = OV_TRY(rt::first_argument("Poly", args));
  if (args.size() < 2) return fail(ScriptError::unsupported("Poly without a generator"));
  const std::string name = OV_TRY(rt::expect_variable(args[1]));
  auto generator = base::Rc<SharedText>::make(name);
  // A Poly with irrational coefficients keeps them by going through its expression.
  if (p.is_poly() && !p.poly().irrational_coefficients)
    return ScriptValue::from_poly(new_poly(p.poly().coefficients, std::move(generator)));
  const Expr e = OV_TRY(rt::value_to_expr(p));
  auto poly = expr_to_poly(e, name);
  if (poly) return ScriptValue::from_poly(*std::move(poly));
  if (poly.error() == NotPoly::NotPolynomial) return fail(ScriptError::other("PolynomialError"));
  // When poly_coefficients fails too, the list is empty.
  std::vector<Expr> coefficients = poly_coefficients(e, name).value_or(std::vector<Expr>{});
  while (!coefficients.empty() && equals_integer(coefficients.back(), 0)) coefficients.pop_back();
  auto record = base::Rc<PolyRecord>::make();
  record->generator = std::move(generator);
  record->irrational_coefficients = base::Rc<ExprList>::make(std::move(coefficients));
  return ScriptValue::from_poly(std::move(record));
}

}  // namespace

ScriptResult sym_call(std::string_view name, Args args) {
  if (name == "S") return read_s(args);
  if (name == "N") return rt::sym_numeric(OV_TRY(rt::first_argument(name, args)));
  if (name == "sqrt") {
    const Expr x = OV_TRY(rt::value_to_expr(OV_TRY(rt::first_argument(name, args))));
    return rt::new_expr_value(sqrt_expr(x));
  }
  // The index of the matching name is cast to FunctionId, so function_names and FunctionId must
  // keep the same order.
  for (std::size_t id = 0; id < function_names.size(); ++id) {
    if (name != function_names[id]) continue;
    const Expr x = OV_TRY(rt::value_to_expr(OV_TRY(rt::first_argument(name, args))));
    return rt::new_expr_value(apply_function(static_cast<FunctionId>(id), x));
  }
  if (name == "sign") return sign(args);
  if (name == "prod") return prod(args);
  if (name == "diff") return rt::sym_diff(args);
  if (name == "Poly") return make_poly(args);
  return fail(ScriptError::unsupported("sympy." + std::string(name)));
}

}  // namespace ov::sym
