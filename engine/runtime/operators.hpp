// The arithmetic operators: + - * / // % unary - and **.
//
// Each operator tries a fixed cascade of operand cases; the first case that
// accepts the pair computes the result, and when none does the result is
// Type "unsupported operand for {op}". + - * / count one unit of work before
// they look at their operands; // % ** and unary - count nothing.
#pragma once

#include <gmpxx.h>

#include <span>

#include "engine/runtime/value.hpp"
#include "engine/runtime/work.hpp"

namespace ov::rt {

// The Int or BigInt value of an exact integer: an Int whenever it fits the
// signed 64-bit range.
inline ScriptValue int_value(const mpz_class& n) { return ScriptValue::from_integer(n); }

namespace detail {

// The cascades after the work count; the inline operators below handle the
// common pairs of floats and small integers first.
ScriptResult add_cases(const ScriptValue& a, const ScriptValue& b);
ScriptResult sub_cases(const ScriptValue& a, const ScriptValue& b);
ScriptResult mul_cases(const ScriptValue& a, const ScriptValue& b);
ScriptResult div_cases(const ScriptValue& a, const ScriptValue& b);

// Both operands as doubles when each is a Float or an Int and not both are
// Ints: the pairs every case before the float case passes on unchanged.
[[gnu::always_inline]] inline bool as_double_pair(const ScriptValue& a, const ScriptValue& b, double& x, double& y) {
  if (a.is_float()) {
    x = a.as_float();
  } else if (a.is_int() && b.is_float()) {
    x = static_cast<double>(a.as_int());
  } else {
    return false;
  }
  if (b.is_float()) {
    y = b.as_float();
  } else if (b.is_int()) {
    y = static_cast<double>(b.as_int());
  } else {
    return false;
  }
  return true;
}

}  // namespace detail

// The counted operators compute the common pairs of floats and small
// integers inline and hand everything else to their cascades.
inline ScriptResult op_add(const ScriptValue& a, const ScriptValue& b) {
  OV_TRY_VOID(count_work());
  double x, y;
  if (detail::as_double_pair(a, b, x, y)) return ScriptValue::from_float(x + y);
  std::int64_t r;
  if (a.is_int() && b.is_int() && !__builtin_add_overflow(a.as_int(), b.as_int(), &r)) return ScriptValue::from_int(r);
  return detail::add_cases(a, b);
}

inline ScriptResult op_sub(const ScriptValue& a, const ScriptValue& b) {
  OV_TRY_VOID(count_work());
  double x, y;
  if (detail::as_double_pair(a, b, x, y)) return ScriptValue::from_float(x - y);
  std::int64_t r;
  if (a.is_int() && b.is_int() && !__builtin_sub_overflow(a.as_int(), b.as_int(), &r)) return ScriptValue::from_int(r);
  return detail::sub_cases(a, b);
}

inline ScriptResult op_mul(const ScriptValue& a, const ScriptValue& b) {
  OV_TRY_VOID(count_work());
  double x, y;
  if (detail::as_double_pair(a, b, x, y)) return ScriptValue::from_float(noted_product(x, y));
  std::int64_t r;
  if (a.is_int() && b.is_int() && !__builtin_mul_overflow(a.as_int(), b.as_int(), &r)) return ScriptValue::from_int(r);
  return detail::mul_cases(a, b);
}

inline ScriptResult op_div(const ScriptValue& a, const ScriptValue& b) {
  OV_TRY_VOID(count_work());
  double x, y;
  if (detail::as_double_pair(a, b, x, y) && y != 0.0) return ScriptValue::from_float(noted_quotient(x, y));
  return detail::div_cases(a, b);
}

ScriptResult op_floordiv(const ScriptValue& a, const ScriptValue& b);
ScriptResult op_mod(const ScriptValue& a, const ScriptValue& b);
ScriptResult op_neg(const ScriptValue& a);
ScriptResult op_pow(const ScriptValue& a, const ScriptValue& b);

// q ** e exactly: Unsupported "an exact power beyond 100000" when |e| passes
// 100000, ZeroDivision for a zero q and a negative e.
Fallible<mpq_class> rational_pow(const mpq_class& q, std::int64_t e);

// Complex product and quotient on (real, imaginary) pairs, shared with the
// complex power. The quotient fails with ZeroDivision for a zero divisor.
std::pair<double, double> complex_product(std::pair<double, double> a, std::pair<double, double> b);
Fallible<std::pair<double, double>> complex_quotient(std::pair<double, double> a, std::pair<double, double> b);

// The square root of the sum of the squares of `magnitudes` (each >= 0 or a
// NaN), with scaling and compensated sums; `largest` is their largest
// magnitude (a NaN never chosen) and `nan_seen` tells whether a NaN was among
// them. An infinity wins over a NaN.
double euclidean_norm(std::span<const double> magnitudes, double largest, bool nan_seen);

}  // namespace ov::rt
