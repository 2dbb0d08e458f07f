/*
 * Evaluates an expression at a point in doubles, as expr_eval_f64 does, but lets infinities
 * through as values and reports division by zero as a failure of its own. A rational beyond the
 * doubles becomes NaN rather than a failure. Sums and products fold their parts; powers and
 * functions evaluate their operands and then check the domain.
 */
#include "engine/symbolic/expr_point.hpp"

#include <cmath>
#include <limits>

#include "engine/base/exact.hpp"

namespace ov::sym {

namespace {

using Result = std::expected<double, EvalFailure>;

Result failure(EvalFailure why) { return std::unexpected(why); }

// The base is evaluated before the exponent, so a failing base is returned first.
Result power_value(const Expr& e, const SymbolLookup& symbol_lookup) {
  const Result base = eval_at_point(e.base(), symbol_lookup);
  if (!base) return base;
  const double t = *base;
  const Expr& x = e.exponent();
  if (x.is_rational() && x.as_rational().get_den() == 1) {
    // The whole exponent as the nearest double, however large: (1 + 1e-10)**(2**33)
    // is about e**0.86, not its power 2**31 - 1. Past 2**53 the double may lose the
    // parity, so a negative base takes its sign from the exact exponent.
    const mpz_class& n = x.as_rational().get_num();
    const double u = base::nearest_double(x.as_rational());
    if (t == 0 && n < 0) return failure(EvalFailure::DivisionByZero);
    // For example, (-2)**(2**53 + 1): pow(2, u) is inf, and the odd exact exponent makes the
    // result -inf.
    if (t < 0 && std::fabs(u) >= 0x1p53) {
      const double magnitude = std::pow(-t, u);
      return mpz_odd_p(n.get_mpz_t()) ? -magnitude : magnitude;
    }
    return std::pow(t, u);
  }
  // An exponent of exactly 1/2 takes sqrt, which fails on a negative base.
  if (x.is_rational() && x.as_rational() == mpq_class(1, 2)) {
    if (t < 0) return failure(EvalFailure::NotReal);
    return std::sqrt(t);
  }
  const Result exponent = eval_at_point(x, symbol_lookup);
  if (!exponent) return exponent;
  const double u = *exponent;
  if (t == 0 && u < 0) return failure(EvalFailure::DivisionByZero);
  // A non-finite exponent skips the NotReal test, so (-2)**inf goes to pow.
  if (t < 0 && std::isfinite(u) && u != std::trunc(u)) return failure(EvalFailure::NotReal);
  return std::pow(t, u);
}

Result function_value(FunctionId id, double t) {
  switch (id) {
    case FunctionId::Sin: return std::sin(t);
    case FunctionId::Cos: return std::cos(t);
    case FunctionId::Tan: return std::tan(t);
    case FunctionId::Sec: return 1 / std::cos(t);
    // csc and cot fail only where sin is exactly 0; sec divides without a check.
    case FunctionId::Csc: return std::sin(t) == 0 ? failure(EvalFailure::DivisionByZero) : Result(1 / std::sin(t));
    case FunctionId::Cot:
      return std::sin(t) == 0 ? failure(EvalFailure::DivisionByZero) : Result(std::cos(t) / std::sin(t));
    case FunctionId::Asin: return std::fabs(t) > 1 ? failure(EvalFailure::NotReal) : Result(std::asin(t));
    case FunctionId::Acos: return std::fabs(t) > 1 ? failure(EvalFailure::NotReal) : Result(std::acos(t));
    case FunctionId::Atan: return std::atan(t);
    case FunctionId::Sinh: return std::sinh(t);
    case FunctionId::Cosh: return std::cosh(t);
    case FunctionId::Tanh: return std::tanh(t);
    case FunctionId::Exp: return std::exp(t);
    case FunctionId::Log:
      if (t < 0) return failure(EvalFailure::NotReal);
      // log(0) is -inf as a value, not a failure.
      return t == 0 ? -std::numeric_limits<double>::infinity() : std::log(t);
    case FunctionId::Abs: return std::fabs(t);
  }
  // Reached only for an id outside the listed enumerators.
  return failure(EvalFailure::NoValue);
}

}  // namespace

std::expected<double, EvalFailure> eval_at_point(const Expr& e, const SymbolLookup& symbol_lookup) {
  switch (e.kind()) {
    case ExprKind::Rational: {
      const double value = base::nearest_double(e.as_rational());
      // NaN is returned as a value, not as a failure.
      return std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
    }
    case ExprKind::Pi: return 3.141592653589793;
    case ExprKind::E: return 2.718281828459045;
    case ExprKind::Symbol: {
      const std::optional<double> known = symbol_lookup ? symbol_lookup(e.symbol_name()) : std::nullopt;
      // No lookup, or an unknown name, gives NoValue.
      if (!known) return failure(EvalFailure::NoValue);
      return *known;
    }
    case ExprKind::Sum:
    case ExprKind::Product: {
      const bool sum = e.kind() == ExprKind::Sum;
      std::optional<double> total;
      for (const Expr& part : e.terms()) {
        const Result v = eval_at_point(part, symbol_lookup);
        if (!v) return v;
        // The first part starts the total instead of 0 or 1, so a sum of the single part -0.0
        // stays -0.0. An empty list gives 0 for a sum and 1 for a product.
        total = !total ? *v : sum ? *total + *v : *total * *v;
      }
      return total.value_or(sum ? 0.0 : 1.0);
    }
    case ExprKind::Power: return power_value(e, symbol_lookup);
    case ExprKind::Function: {
      const Result argument = eval_at_point(e.argument(), symbol_lookup);
      if (!argument) return argument;
      return function_value(e.function(), *argument);
    }
    case ExprKind::ComplexInfinity:
    // zoo and nan fall through to NoValue.
    case ExprKind::NaN: break;
  }
  return failure(EvalFailure::NoValue);
}

}  // namespace ov::sym
