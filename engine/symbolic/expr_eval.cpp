/*
 * Computes a double for an expression by a recursive walk, or says why it has none. Symbols get
 * their values from the lookup. Sums and products fold their parts in stored order, and powers and
 * functions evaluate their operands before checking the domain. power_value clears the flag
 * `tested` on its integer and square-root branches, and that flag decides whether the finiteness
 * test at the end applies.
 */
#include "engine/symbolic/expr_eval.hpp"

#include <cmath>
#include <limits>

#include "engine/base/exact.hpp"

namespace ov::sym {

namespace {

using Result = std::expected<double, EvalFailure>;

Result no_value() { return std::unexpected(EvalFailure::NoValue); }
Result not_real() { return std::unexpected(EvalFailure::NotReal); }

// The base is evaluated first, so a failing base is returned before the exponent is looked at; the
// exponent is evaluated only on the last branch.
Result power_value(const Expr& e, const SymbolLookup& lookup, bool& tested) {
  const Result base = expr_eval_f64(e.base(), lookup);
  if (!base) return base;
  const double t = *base;
  const Expr& x = e.exponent();
  // An integer exponent must fit in 32 bits, or the result is NoValue; x**(2**40) has no value
  // even when x is 1.
  if (x.is_rational() && x.as_rational().get_den() == 1) {
    const mpz_class& n = x.as_rational().get_num();
    if (!n.fits_sint_p() || n < std::numeric_limits<std::int32_t>::min() ||
        n > std::numeric_limits<std::int32_t>::max())
      return no_value();
    // 0 to a negative integer power is NoValue rather than the infinity pow would give.
    if (t == 0 && n < 0) return no_value();
    tested = false;
    return std::pow(t, static_cast<double>(n.get_si()));
  }
  if (x.is_rational() && x.as_rational() == mpq_class(1, 2)) {
    if (t < 0) return not_real();
    tested = false;
    return std::sqrt(t);
  }
  const Result exponent = expr_eval_f64(x, lookup);
  if (!exponent) return exponent;
  const double u = *exponent;
  // A negative base needs a whole exponent here: (-8)**(1/3) reaches this branch with u =
  // 0.333..., so it is NotReal.
  if (t < 0 && u != std::trunc(u)) return not_real();
  if (t == 0 && u < 0) return no_value();
  return std::pow(t, u);
}

// Only asin, acos and log check their domain; sec, csc and cot divide as they are, and an infinite
// quotient becomes NoValue through the finiteness test in expr_eval_f64.
Result function_value(FunctionId id, double t) {
  switch (id) {
    case FunctionId::Sin: return std::sin(t);
    case FunctionId::Cos: return std::cos(t);
    case FunctionId::Tan: return std::tan(t);
    case FunctionId::Sec: return 1 / std::cos(t);
    case FunctionId::Csc: return 1 / std::sin(t);
    case FunctionId::Cot: return std::cos(t) / std::sin(t);
    case FunctionId::Asin: return std::fabs(t) > 1 ? not_real() : Result(std::asin(t));
    case FunctionId::Acos: return std::fabs(t) > 1 ? not_real() : Result(std::acos(t));
    case FunctionId::Atan: return std::atan(t);
    case FunctionId::Sinh: return std::sinh(t);
    case FunctionId::Cosh: return std::cosh(t);
    case FunctionId::Tanh: return std::tanh(t);
    case FunctionId::Exp: return std::exp(t);
    case FunctionId::Log: return t < 0 ? not_real() : t == 0 ? no_value() : Result(std::log(t));
    case FunctionId::Abs: return std::fabs(t);
  }
  return no_value();
}

}  // namespace

std::expected<double, EvalFailure> expr_eval_f64(const Expr& e, const SymbolLookup& lookup) {
  // Stays true unless power_value clears it.
  bool tested = true;
  Result value = no_value();
  switch (e.kind()) {
    case ExprKind::Rational: value = base::nearest_double(e.as_rational()); break;
    case ExprKind::Pi: return 3.141592653589793;
    case ExprKind::E: return 2.718281828459045;
    case ExprKind::Symbol: {
      // No lookup at all, or a name the lookup does not know, both give NoValue.
      const std::optional<double> known = lookup ? lookup(e.symbol_name()) : std::nullopt;
      if (!known) return no_value();
      value = *known;
      break;
    }
    case ExprKind::Sum:
    case ExprKind::Product: {
      const bool sum = e.kind() == ExprKind::Sum;
      // An empty sum is 0 and an empty product is 1; the first failing part ends the walk.
      double total = sum ? 0.0 : 1.0;
      for (const Expr& part : e.terms()) {
        const Result v = expr_eval_f64(part, lookup);
        if (!v) return v;
        total = sum ? total + *v : total * *v;
      }
      value = total;
      break;
    }
    case ExprKind::Power: value = power_value(e, lookup, tested); break;
    case ExprKind::Function: {
      const Result argument = expr_eval_f64(e.argument(), lookup);
      if (!argument) return argument;
      value = function_value(e.function(), *argument);
      break;
    }
    case ExprKind::ComplexInfinity:
    case ExprKind::NaN: return no_value();
  }
  // exp(1000) is inf and so becomes NoValue, and a general power such as 2**x with a large x goes
  // the same way; only the two branches that clear `tested` pass inf through.
  if (value && tested && !std::isfinite(*value)) return no_value();
  return value;
}

}  // namespace ov::sym
