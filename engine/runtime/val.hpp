// Val: the value type procedure bodies are written in.
//
// A Val holds a runtime value or the error of the step that failed, so a
// formula reads as it does in a textbook:
//
//   const Val tau = Val(16) * T / (pi * pow(d, 3));
//   if (OV_TRY(truthy(tau <= 0))) ...
//
// Each operator performs exactly one runtime operation. An operand that holds
// an error passes through, the left one first, and no operation runs. On every
// success path the runtime operations are those Python performs; the C++
// order of the two operand expressions is unspecified, which no success path
// can observe (the operations are pure and each counts one unit of work
// whatever its place). Where Python would not evaluate the right side at all
// (and, or, chained comparisons, conditional expressions), the body sequences
// the steps itself with OV_TRY and truthy().
#pragma once

#include <cstdint>
#include <utility>

#include "engine/runtime/equality.hpp"
#include "engine/runtime/operators.hpp"
#include "engine/runtime/ordering.hpp"
#include "engine/runtime/value.hpp"

namespace ov::rt {

class Val {
 public:
  Val(ScriptResult result) : result_(std::move(result)) {}
  Val(ScriptValue value) : result_(std::move(value)) {}
  Val(ScriptError error) : result_(std::unexpected(std::move(error))) {}
  Val(double x) : result_(ScriptValue::from_float(x)) {}
  Val(int n) : result_(ScriptValue::from_int(n)) {}
  Val(std::int64_t n) : result_(ScriptValue::from_int(n)) {}
  static Val boolean(bool b) { return ScriptValue::from_bool(b); }

  bool ok() const { return result_.has_value(); }
  const ScriptValue& value() const { return *result_; }
  const ScriptError& error() const { return result_.error(); }
  const ScriptResult& result() const& { return result_; }
  ScriptResult result() && { return std::move(result_); }

 private:
  ScriptResult result_;
};

namespace detail {

template <class Operation>
inline Val apply(const Val& a, const Val& b, Operation operation) {
  if (!a.ok()) return a;
  if (!b.ok()) return b;
  return operation(a.value(), b.value());
}

}  // namespace detail

inline Val operator+(const Val& a, const Val& b) { return detail::apply(a, b, op_add); }
inline Val operator-(const Val& a, const Val& b) { return detail::apply(a, b, op_sub); }
inline Val operator*(const Val& a, const Val& b) { return detail::apply(a, b, op_mul); }
inline Val operator/(const Val& a, const Val& b) { return detail::apply(a, b, op_div); }
inline Val operator%(const Val& a, const Val& b) { return detail::apply(a, b, op_mod); }
inline Val floordiv(const Val& a, const Val& b) { return detail::apply(a, b, op_floordiv); }
inline Val pow(const Val& a, const Val& b) { return detail::apply(a, b, op_pow); }
inline Val operator-(const Val& a) { return a.ok() ? Val(op_neg(a.value())) : a; }

// Python's a < b and a <= b; a > b is b < a and a >= b is b <= a, as the
// runtime has only the two operators.
inline Val operator<(const Val& a, const Val& b) { return detail::apply(a, b, op_lt); }
inline Val operator<=(const Val& a, const Val& b) { return detail::apply(a, b, op_le); }
inline Val operator>(const Val& a, const Val& b) {
  return detail::apply(a, b, [](const ScriptValue& x, const ScriptValue& y) { return op_lt(y, x); });
}
inline Val operator>=(const Val& a, const Val& b) {
  return detail::apply(a, b, [](const ScriptValue& x, const ScriptValue& y) { return op_le(y, x); });
}

// Python's == and !=: they count no work and fail only through an operand.
inline Val operator==(const Val& a, const Val& b) {
  return detail::apply(a, b, [](const ScriptValue& x, const ScriptValue& y) -> ScriptResult {
    return ScriptValue::from_bool(values_equal(x, y));
  });
}
inline Val operator!=(const Val& a, const Val& b) {
  return detail::apply(a, b, [](const ScriptValue& x, const ScriptValue& y) -> ScriptResult {
    return ScriptValue::from_bool(!values_equal(x, y));
  });
}

// The truth value of a condition, or the error it holds.
inline Fallible<bool> truthy(const Val& v) {
  if (!v.ok()) return std::unexpected(v.error());
  return is_truthy(v.value());
}

}  // namespace ov::rt
