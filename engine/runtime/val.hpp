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
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/runtime/builtins.hpp"
#include "engine/runtime/containers.hpp"
#include "engine/runtime/equality.hpp"
#include "engine/runtime/math_module.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/operators.hpp"
#include "engine/runtime/ordering.hpp"
#include "engine/runtime/value.hpp"
#include "engine/runtime/work.hpp"

namespace ov::rt {

class Val {
 public:
  Val(ScriptValue value) : value_(std::move(value)) {}
  Val(ScriptError error) : error_(std::make_unique<ScriptError>(std::move(error))) {}
  Val(ScriptResult result) {
    if (result) {
      value_ = *std::move(result);
    } else {
      error_ = std::make_unique<ScriptError>(std::move(result.error()));
    }
  }
  Val(double x) : value_(ScriptValue::from_float(x)) {}
  Val(int n) : value_(ScriptValue::from_int(n)) {}
  Val(std::int64_t n) : value_(ScriptValue::from_int(n)) {}
  static Val boolean(bool b) { return ScriptValue::from_bool(b); }

  Val(const Val& other)
      : value_(other.value_), error_(other.error_ ? std::make_unique<ScriptError>(*other.error_) : nullptr) {}
  Val(Val&&) noexcept = default;
  Val& operator=(const Val& other) { return *this = Val(other); }
  Val& operator=(Val&&) noexcept = default;

  bool ok() const { return !error_; }
  const ScriptValue& value() const { return value_; }
  const ScriptError& error() const { return *error_; }
  ScriptResult result() const& {
    if (error_) return std::unexpected(*error_);
    return value_;
  }
  ScriptResult result() && {
    if (error_) return std::unexpected(std::move(*error_));
    return std::move(value_);
  }

 private:
  // A value, or the error of the step that failed (then value_ is None).
  // Keeping the error behind a pointer keeps a Val small, so the arithmetic
  // of a formula stays cheap.
  ScriptValue value_;
  std::unique_ptr<ScriptError> error_;
};

namespace detail {

template <class Operation>
inline Val apply(const Val& a, const Val& b, Operation operation) {
  if (!a.ok()) return a;
  if (!b.ok()) return b;
  return operation(a.value(), b.value());
}

// The counted operators: a pair of floats and small integers that the work
// limit admits is computed here (the same steps as the runtime operator's
// first case), everything else goes to the runtime operator.
[[gnu::always_inline]] inline bool counted_doubles(const Val& a, const Val& b, double& x, double& y) {
  return a.ok() && b.ok() && as_double_pair(a.value(), b.value(), x, y) && work_state.counter < work_state.limit;
}

}  // namespace detail

inline Val operator+(const Val& a, const Val& b) {
  double x, y;
  if (detail::counted_doubles(a, b, x, y)) [[likely]] {
    ++work_state.counter;
    return x + y;
  }
  return detail::apply(a, b, op_add);
}
inline Val operator-(const Val& a, const Val& b) {
  double x, y;
  if (detail::counted_doubles(a, b, x, y)) [[likely]] {
    ++work_state.counter;
    return x - y;
  }
  return detail::apply(a, b, op_sub);
}
inline Val operator*(const Val& a, const Val& b) {
  double x, y;
  if (detail::counted_doubles(a, b, x, y)) [[likely]] {
    ++work_state.counter;
    return x * y;
  }
  return detail::apply(a, b, op_mul);
}
inline Val operator/(const Val& a, const Val& b) {
  double x, y;
  if (detail::counted_doubles(a, b, x, y) && y != 0.0) [[likely]] {
    ++work_state.counter;
    return x / y;
  }
  return detail::apply(a, b, op_div);
}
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

// Calls a runtime operation on the operands' values; the first operand that
// holds an error is the result instead, and the operation does not run.
template <class Operation, class... Operands>
inline Val lift(Operation operation, const Operands&... operands) {
  const Val* failed = nullptr;
  ((failed || operands.ok() || (failed = &operands)), ...);
  if (failed) return *failed;
  return Val(operation(operands.value()...));
}

// The runtime operations bodies call most, in the same calling style.
inline Val math(std::string_view name, const Val& x) {
  return lift([name](const ScriptValue& v) { return math_call(name, v); }, x);
}
inline Val hypot(const Val& x, const Val& y) { return lift(math_hypot, x, y); }
inline Val atan2(const Val& y, const Val& x) { return lift(math_atan2, y, x); }
inline Val fsum(const Val& items) { return lift(math_fsum, items); }
inline Val abs(const Val& x) { return lift(builtin_abs, x); }
inline Val len(const Val& x) { return lift(builtin_len, x); }
inline Val item(const Val& container, const Val& key) { return lift(get_item, container, key); }

namespace detail {

// The values of the arguments, or the first error among them.
inline Fallible<Items> argument_values(std::initializer_list<Val> arguments) {
  Items values;
  values.reserve(arguments.size());
  for (const Val& argument : arguments) {
    if (!argument.ok()) return std::unexpected(argument.error());
    values.push_back(argument.value());
  }
  return values;
}

template <class Operation>
inline Val with_arguments(std::initializer_list<Val> arguments, Operation operation) {
  Fallible<Items> values = argument_values(arguments);
  if (!values) return std::move(values.error());
  return operation(std::span<const ScriptValue>(*values));
}

}  // namespace detail

// Python's max(...) and min(...): one argument is an iterable, several are
// the candidates themselves; the first of equal candidates is kept.
inline Val max_of(std::initializer_list<Val> arguments) {
  return detail::with_arguments(arguments, [](std::span<const ScriptValue> values) {
    return builtin_min_max(values, true);
  });
}
inline Val min_of(std::initializer_list<Val> arguments) {
  return detail::with_arguments(arguments, [](std::span<const ScriptValue> values) {
    return builtin_min_max(values, false);
  });
}

// f(arguments...): a call of a function value.
inline Val call(const Val& function, std::initializer_list<Val> arguments) {
  if (!function.ok()) return function;
  return detail::with_arguments(arguments, [&](std::span<const ScriptValue> values) {
    return call_value(function.value(), values);
  });
}

// receiver.name(arguments...)
inline Val method(const Val& receiver, std::string_view name, std::initializer_list<Val> arguments) {
  if (!receiver.ok()) return receiver;
  return detail::with_arguments(arguments, [&](std::span<const ScriptValue> values) {
    return call_method(receiver.value(), name, values);
  });
}

// The truth value of a condition, or the error it holds.
inline Fallible<bool> truthy(const Val& v) {
  if (!v.ok()) return std::unexpected(v.error());
  return is_truthy(v.value());
}

}  // namespace ov::rt
