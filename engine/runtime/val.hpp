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

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/runtime/builtins.hpp"
#include "engine/runtime/containers.hpp"
#include "engine/runtime/equality.hpp"
#include "engine/runtime/math_kernels.hpp"
#include "engine/runtime/math_module.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/operators.hpp"
#include "engine/runtime/ordering.hpp"
#include "engine/runtime/value.hpp"
#include "engine/runtime/work.hpp"

namespace ov::rt {

class Val {
 public:
  [[gnu::always_inline]] Val(const ScriptValue& value) : value_(value) {}
  [[gnu::always_inline]] Val(ScriptValue&& value) : value_(std::move(value)) {}
  Val(ScriptError error) : error_(new ScriptError(std::move(error))) {}
  // So OV_TRY can return an error from a function that returns a Val.
  Val(std::unexpected<ScriptError> error) : Val(std::move(error.error())) {}
  [[gnu::always_inline]] Val(ScriptResult result) {
    if (result) [[likely]] {
      value_ = *std::move(result);
    } else {
      error_ = new ScriptError(std::move(result.error()));
    }
  }
  [[gnu::always_inline]] Val(double x) : value_(ScriptValue::from_float(x)) {}
  [[gnu::always_inline]] Val(int n) : value_(ScriptValue::from_int(n)) {}
  [[gnu::always_inline]] Val(std::int64_t n) : value_(ScriptValue::from_int(n)) {}
  static Val boolean(bool b) { return ScriptValue::from_bool(b); }

  [[gnu::always_inline]] Val(const Val& other) : value_(other.value_) {
    if (other.error_) [[unlikely]]
      error_ = new ScriptError(*other.error_);
  }
  [[gnu::always_inline]] Val(Val&& other) noexcept
      : value_(std::move(other.value_)), error_(std::exchange(other.error_, nullptr)) {}
  [[gnu::always_inline]] ~Val() {
    if (error_) [[unlikely]]
      delete error_;
  }
  Val& operator=(const Val& other) { return *this = Val(other); }
  [[gnu::always_inline]] Val& operator=(Val&& other) noexcept {
    value_ = std::move(other.value_);
    std::swap(error_, other.error_);
    return *this;
  }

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
  // The error is owned behind a pointer, so a Val is small and a formula's
  // arithmetic stays cheap; the pointer is handled here rather than by a
  // unique_ptr so that every step of it inlines.
  ScriptValue value_;
  ScriptError* error_ = nullptr;

  friend class Each;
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
// first cases), everything else goes to the runtime operator, out of line so
// that the common case inlines into the body.
[[gnu::always_inline]] inline bool counted(const Val& a, const Val& b) {
  return a.ok() && b.ok() && work_state.counter < work_state.limit;
}
[[gnu::always_inline]] inline bool counted_doubles(const Val& a, const Val& b, double& x, double& y) {
  return counted(a, b) && as_double_pair(a.value(), b.value(), x, y);
}
[[gnu::always_inline]] inline bool counted_ints(const Val& a, const Val& b) {
  return counted(a, b) && a.value().is_int() && b.value().is_int();
}

template <ScriptResult (*Operation)(const ScriptValue&, const ScriptValue&)>
[[gnu::noinline]] Val apply_cases(const Val& a, const Val& b) {
  return apply(a, b, Operation);
}

}  // namespace detail

[[gnu::always_inline]] inline Val operator+(const Val& a, const Val& b) {
  double x, y;
  if (detail::counted_doubles(a, b, x, y)) [[likely]] {
    ++work_state.counter;
    return x + y;
  }
  std::int64_t r;
  if (detail::counted_ints(a, b) && !__builtin_add_overflow(a.value().as_int(), b.value().as_int(), &r)) {
    ++work_state.counter;
    return r;
  }
  return detail::apply_cases<op_add>(a, b);
}
[[gnu::always_inline]] inline Val operator-(const Val& a, const Val& b) {
  double x, y;
  if (detail::counted_doubles(a, b, x, y)) [[likely]] {
    ++work_state.counter;
    return x - y;
  }
  std::int64_t r;
  if (detail::counted_ints(a, b) && !__builtin_sub_overflow(a.value().as_int(), b.value().as_int(), &r)) {
    ++work_state.counter;
    return r;
  }
  return detail::apply_cases<op_sub>(a, b);
}
[[gnu::always_inline]] inline Val operator*(const Val& a, const Val& b) {
  double x, y;
  if (detail::counted_doubles(a, b, x, y)) [[likely]] {
    ++work_state.counter;
    return noted_product(x, y);
  }
  std::int64_t r;
  if (detail::counted_ints(a, b) && !__builtin_mul_overflow(a.value().as_int(), b.value().as_int(), &r)) {
    ++work_state.counter;
    return r;
  }
  return detail::apply_cases<op_mul>(a, b);
}
[[gnu::always_inline]] inline Val operator/(const Val& a, const Val& b) {
  double x, y;
  if (detail::counted_doubles(a, b, x, y) && y != 0.0) [[likely]] {
    ++work_state.counter;
    return noted_quotient(x, y);
  }
  return detail::apply_cases<op_div>(a, b);
}
inline Val operator%(const Val& a, const Val& b) { return detail::apply(a, b, op_mod); }
inline Val floordiv(const Val& a, const Val& b) { return detail::apply(a, b, op_floordiv); }
namespace detail {

// The library's pow(x, y), which op_pow computes x ** y with. With a constant
// exponent the compiler would put x * x in the place of pow(x, 2.0), and that
// is not always what pow gives.
[[gnu::always_inline]] inline double library_pow(double x, double y) {
  __asm__("" : "+x"(y));
  return std::pow(x, y);
}

}  // namespace detail

// a ** b: a Float to a Float or Int power whose result pow() gives directly
// (a finite base: above zero, zero with an exponent of at least zero, or
// below zero with an integral exponent; a finite exponent; a finite result)
// here, everything else (zero to a negative power, infinities and NaNs,
// complex results, overflow) through op_pow. Like op_pow it counts nothing.
[[gnu::always_inline]] inline Val pow(const Val& a, const Val& b) {
  if (a.ok() && b.ok() && a.value().is_float() && (b.value().is_float() || b.value().is_int())) [[likely]] {
    const double x = a.value().as_float();
    const double y = b.value().is_float() ? b.value().as_float() : static_cast<double>(b.value().as_int());
    if (std::isfinite(x) && std::isfinite(y) &&
        (x > 0.0 || (x == 0.0 && y >= 0.0) || (x < 0.0 && std::trunc(y) == y))) {
      const double r = detail::library_pow(x, y);
      if (!std::isinf(r)) return note_range(x, y, r);
    }
  }
  return detail::apply_cases<op_pow>(a, b);
}
// -a: a Float, or an Int whose negation fits, here; anything else through op_neg.
[[gnu::always_inline]] inline Val operator-(const Val& a) {
  if (a.ok() && a.value().is_float()) [[likely]]
    return -a.value().as_float();
  if (a.ok() && a.value().is_int() && a.value().as_int() != std::numeric_limits<std::int64_t>::min()) {
    return -a.value().as_int();
  }
  return a.ok() ? Val(op_neg(a.value())) : a;
}

namespace detail {

// The counted comparisons: two Floats, a Float and an Int (as doubles) or two
// Ints (exactly) that the work limit admits are compared here, as the
// runtime's operator compares them; everything else goes to the operator.
template <bool OrEqual>
[[gnu::always_inline]] inline bool counted_order(const Val& a, const Val& b, bool& result) {
  if (!a.ok() || !b.ok() || work_state.counter >= work_state.limit) return false;
  const ScriptValue& x = a.value();
  const ScriptValue& y = b.value();
  double u, v;
  if (as_double_pair(x, y, u, v)) {
    result = OrEqual ? u <= v : u < v;
  } else if (x.is_int() && y.is_int()) {
    result = OrEqual ? x.as_int() <= y.as_int() : x.as_int() < y.as_int();
  } else {
    return false;
  }
  ++work_state.counter;
  return true;
}

// a > b and a >= b with the operands swapped.
inline ScriptResult op_gt(const ScriptValue& x, const ScriptValue& y) { return op_lt(y, x); }
inline ScriptResult op_ge(const ScriptValue& x, const ScriptValue& y) { return op_le(y, x); }

}  // namespace detail

// Python's a < b and a <= b; a > b is b < a and a >= b is b <= a, as the
// runtime has only the two operators.
[[gnu::always_inline]] inline Val operator<(const Val& a, const Val& b) {
  bool result;
  if (detail::counted_order<false>(a, b, result)) [[likely]]
    return Val::boolean(result);
  return detail::apply_cases<op_lt>(a, b);
}
[[gnu::always_inline]] inline Val operator<=(const Val& a, const Val& b) {
  bool result;
  if (detail::counted_order<true>(a, b, result)) [[likely]]
    return Val::boolean(result);
  return detail::apply_cases<op_le>(a, b);
}
[[gnu::always_inline]] inline Val operator>(const Val& a, const Val& b) {
  bool result;
  if (detail::counted_order<false>(b, a, result)) [[likely]]
    return Val::boolean(result);
  return detail::apply_cases<detail::op_gt>(a, b);
}
[[gnu::always_inline]] inline Val operator>=(const Val& a, const Val& b) {
  bool result;
  if (detail::counted_order<true>(b, a, result)) [[likely]]
    return Val::boolean(result);
  return detail::apply_cases<detail::op_ge>(a, b);
}

// Python's == and !=: they count no work and fail only through an operand.
[[gnu::always_inline]] inline Val operator==(const Val& a, const Val& b) {
  if (!a.ok()) return a;
  if (!b.ok()) return b;
  return Val::boolean(values_equal(a.value(), b.value()));
}
[[gnu::always_inline]] inline Val operator!=(const Val& a, const Val& b) {
  if (!a.ok()) return a;
  if (!b.ok()) return b;
  return Val::boolean(!values_equal(a.value(), b.value()));
}

// v == "text", the test of a choice: a Str is compared by its text without
// making the Str to compare with; any other value goes through ==.
inline Fallible<bool> equals_text(const Val& v, std::string_view text) {
  if (!v.ok()) return std::unexpected(v.error());
  if (v.value().is_str()) [[likely]]
    return v.value().as_str() == text;
  return values_equal(v.value(), new_str(text));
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

// A math function named in the code, resolved while compiling (a name the
// math module lacks does not compile).
struct MathName {
  template <std::size_t N>
  consteval MathName(const char (&name)[N]) : function(math_function(std::string_view(name, N - 1)).value()) {}
  MathFunction function;
};

namespace detail {

// math.<f>(x) of a Float x for the functions whose result is the library's
// value of x wherever x is in their domain: whether x is, and the value.
[[gnu::always_inline]] inline bool math_of_float(MathFunction f, double x, double& result) {
  // The library's functions even for a constant argument, as math_apply
  // computes them (the compiler's own values may round differently).
  __asm__("" : "+x"(x));
  switch (f) {
    case MathFunction::Sqrt:
      if (x < 0.0) return false;
      result = std::sqrt(x);
      return true;
    case MathFunction::Log:
      if (x <= 0.0) return false;
      result = std::log(x);
      return true;
    case MathFunction::Sin:
    case MathFunction::Cos:
    case MathFunction::Tan:
      if (std::isinf(x)) return false;
      result = f == MathFunction::Sin ? std::sin(x) : f == MathFunction::Cos ? std::cos(x) : std::tan(x);
      return true;
    case MathFunction::Atan:
      result = std::atan(x);
      return true;
    case MathFunction::Fabs:
      result = std::fabs(x);
      return true;
    default:
      return false;
  }
}

[[gnu::noinline]] inline Val math_cases(MathFunction f, const Val& x) {
  return lift([f](const ScriptValue& v) { return math_apply(f, v); }, x);
}

}  // namespace detail

// math.sqrt(x), written math("sqrt", x): the name is resolved once, when the
// body is compiled.
[[gnu::always_inline]] inline Val math(MathName name, const Val& x) {
  double result;
  if (x.ok() && x.value().is_float() && detail::math_of_float(name.function, x.value().as_float(), result)) [[likely]]
    return result;
  return detail::math_cases(name.function, x);
}
// math.<name>(x) for a name known only when the body runs; an unknown name
// fails with Unsupported "math.<name>" (after an error that x holds).
template <std::same_as<std::string_view> Name>
inline Val math(Name name, const Val& x) {
  return lift([name](const ScriptValue& v) { return math_call(name, v); }, x);
}
inline Val hypot(const Val& x, const Val& y) { return lift(math_hypot, x, y); }
inline Val atan2(const Val& y, const Val& x) { return lift(math_atan2, y, x); }
inline Val fsum(const Val& items) { return lift(math_fsum, items); }
inline Val abs(const Val& x) {
  if (x.ok() && x.value().is_float()) [[likely]]
    return std::fabs(x.value().as_float());
  return lift(builtin_abs, x);
}
inline Val len(const Val& x) { return lift(builtin_len, x); }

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

// operation(the values of the arguments), or the first error among them; a
// few arguments are passed without a vector.
template <class Operation>
inline Val with_arguments(std::initializer_list<Val> arguments, Operation operation) {
  constexpr std::size_t few = 4;
  if (arguments.size() == 1) {
    // One argument is passed where it stands.
    const Val& only = *arguments.begin();
    if (!only.ok()) return only;
    return operation(std::span<const ScriptValue>(&only.value(), 1));
  }
  if (arguments.size() <= few) {
    std::array<ScriptValue, few> held;
    std::size_t count = 0;
    for (const Val& argument : arguments) {
      if (!argument.ok()) return argument;
      held[count++] = argument.value();
    }
    return operation(std::span<const ScriptValue>(held.data(), count));
  }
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
[[gnu::always_inline]] inline Fallible<bool> truthy(const Val& v) {
  if (!v.ok()) return std::unexpected(v.error());
  const ScriptValue& x = v.value();
  if (x.is_bool()) [[likely]]
    return x.as_bool();
  if (x.is_float()) return x.as_float() != 0.0;
  if (x.is_int()) return x.as_int() != 0;
  return is_truthy(x);
}

// ---- Formulas on doubles ------------------------------------------------------

namespace detail {

// Set when a step of a formula on doubles is not what the Val step does.
inline constinit thread_local bool formula_abandoned = false;

// The number type of a formula that formula() runs on doubles. + - * / count
// one unit of work each, as the Val operators do on two Floats (formula()
// checks the count against the limit at the end); a zero divisor, which the
// Val operator refuses, abandons the evaluation. Unary minus counts nothing,
// as on a Val.
class Real {
 public:
  Real(double x) : x_(x) {}
  Real(int n) : x_(n) {}  // a constant of the formula, as Python's int op float reads it
  double value() const { return x_; }

  friend Real operator+(Real a, Real b) { return count(a.x_ + b.x_); }
  friend Real operator-(Real a, Real b) { return count(a.x_ - b.x_); }
  friend Real operator*(Real a, Real b) { return count(noted_product(a.x_, b.x_)); }
  friend Real operator/(Real a, Real b) {
    if (b.x_ == 0.0) [[unlikely]]
      formula_abandoned = true;
    return count(noted_quotient(a.x_, b.x_));
  }
  friend Real operator-(Real a) { return -a.x_; }

 private:
  [[gnu::always_inline]] static Real count(double x) {
    ++work_state.counter;
    return x;
  }
  double x_;
};

}  // namespace detail

// A formula of + - * / over Vals, written once for both number types with
// `auto` parameters:
//   const Val v = formula([](auto ax, auto ay, auto bx, auto by) { return (bx - ax) * (by - ay); },
//                         a.x, a.y, b.x, b.y);
// When every argument is a Float every step is a Float operation, and the
// formula runs on doubles, counting as the Val operators count. Otherwise,
// or when the doubles met a zero divisor or passed the work limit, the count
// is taken back and the formula runs on the Vals from the start: the result,
// the error and the count are always those of the Val formula.
template <class F, std::same_as<Val>... Args>
[[gnu::always_inline]] inline Val formula(F f, const Args&... args) {
  // A Val that holds an error holds None, so this also asks for no errors.
  if ((... && args.value().is_float())) [[likely]] {
    const std::uint64_t start = work_state.counter;
    const std::uint8_t noted = range_left;
    detail::formula_abandoned = false;
    const detail::Real result = f(detail::Real(args.value().as_float())...);
    if (!detail::formula_abandoned && work_state.counter <= work_state.limit) [[likely]]
      return result.value();
    work_state.counter = start;
    range_left = noted;
  }
  return f(args...);
}

namespace detail {

// x ** n in a formula on doubles, n an int constant of the formula:
//   formula([](auto b, auto h) { return (b * pow(h, 3)) / 12; }, b, h)
// The float power of a Float base and an Int exponent, which counts no work;
// an exponent below zero on a zero base (ZeroDivision) or a finite base whose
// power overflows (Overflow), errors of the Val step, abandon the evaluation.
inline Real pow(Real x, int n) {
  const double base = x.value();
  if (n == 0) return 1.0;
  if (std::isnan(base)) return base;
  if (base == 0.0 && n < 0) {
    formula_abandoned = true;
    return 0.0;
  }
  const double power = library_pow(base, n);
  if (std::isfinite(base) && std::isinf(power)) [[unlikely]]
    formula_abandoned = true;
  return note_range(base, n, power);
}

}  // namespace detail

// ---- Items, lists and loops -------------------------------------------------
//
// The fast paths below read and write the items of lists and tuples in place
// when the key is an Int in range and the list's borrow admits the access;
// they give exactly what the runtime operation gives, and like it they count
// no work. Everything else goes to the runtime operation.

namespace detail {

// The slot of sequence[key] for a List or Tuple and an Int key in range
// (negative from the end), or null. A List is read only while no writer
// holds it; `for_write` asks for a List that nobody borrows.
[[gnu::always_inline]] inline ScriptValue* sequence_slot(const ScriptValue& sequence, const ScriptValue& key, bool for_write) {
  if (!key.is_int()) return nullptr;
  Items* items;
  if (sequence.is_list()) {
    ListCell& list = sequence.list();
    if (for_write ? !list.borrow.is_free() : !list.borrow.readable()) return nullptr;
    items = &list.items;
  } else if (sequence.is_tuple() && !for_write) {
    items = const_cast<Items*>(&sequence.tuple().items);
  } else {
    return nullptr;
  }
  std::int64_t i = key.as_int();
  const auto n = static_cast<std::int64_t>(items->size());
  if (i < 0) i += n;
  if (i < 0 || i >= n) return nullptr;
  return &(*items)[static_cast<std::size_t>(i)];
}

}  // namespace detail

namespace detail {
[[gnu::noinline]] inline Val item_cases(const Val& container, const Val& key) { return lift(get_item, container, key); }
[[gnu::noinline]] inline Fallible<void> set_item_cases(const ScriptValue& container, const ScriptValue& key,
                                                       const ScriptValue& value) {
  return set_item(container, key, value);
}
}  // namespace detail

// container[key]
[[gnu::always_inline]] inline Val item(const Val& container, const Val& key) {
  if (container.ok() && key.ok()) [[likely]] {
    if (const ScriptValue* slot = detail::sequence_slot(container.value(), key.value(), false)) return *slot;
  }
  return detail::item_cases(container, key);
}

// container[key][inner]: the inner container is read where it stands, not
// copied out first; otherwise item(item(container, key), inner).
[[gnu::always_inline]] inline Val item(const Val& container, const Val& key, const Val& inner) {
  if (container.ok() && key.ok() && inner.ok()) [[likely]] {
    if (const ScriptValue* row = detail::sequence_slot(container.value(), key.value(), false)) {
      if (const ScriptValue* slot = detail::sequence_slot(*row, inner.value(), false)) return *slot;
    }
  }
  return detail::item_cases(detail::item_cases(container, key), inner);
}

// container[key] = value. As Python evaluates an assignment, the value's
// error comes first, then the container's, then the key's.
[[gnu::always_inline]] inline Fallible<void> set_item(const Val& container, const Val& key, const Val& value) {
  if (!value.ok()) return std::unexpected(value.error());
  if (!container.ok()) return std::unexpected(container.error());
  if (!key.ok()) return std::unexpected(key.error());
  if (ScriptValue* slot = detail::sequence_slot(container.value(), key.value(), true)) [[likely]] {
    *slot = value.value();  // the value held before is released after the write
    return {};
  }
  return detail::set_item_cases(container.value(), key.value(), value.value());
}

// target += operand (a list extended in place, anything else target + operand):
//   set_item(R, k, iadd(item(R, k), VL))    is    R[k] += VL
inline Val iadd(const Val& target, const Val& operand) { return lift(op_iadd, target, operand); }

// [a, b, c]: a new list of the values; the first error among them instead.
inline Val list_of(std::initializer_list<Val> values) { return new_list(OV_TRY(detail::argument_values(values))); }

// (a, b, c): a new tuple of the values; the first error among them instead.
inline Val tuple_of(std::initializer_list<Val> values) { return new_tuple(OV_TRY(detail::argument_values(values))); }

// A list built item by item, as a body writes
//   out = []
//   for ...: out.append(v)
// The list value is made once at the end, by list(); until then nothing can
// see it, so building it aside is the same as appending to it.
class ListBuilder {
 public:
  ListBuilder() = default;
  // Room for `expected` items up front (more may still be appended).
  explicit ListBuilder(std::size_t expected) { items_.reserve(expected); }

  // out.append(v), or v's error.
  [[gnu::always_inline]] Fallible<void> append(const Val& v) {
    if (!v.ok()) return std::unexpected(v.error());
    if (items_.capacity() == 0) items_.reserve(first_room);
    items_.push_back(v.value());
    return {};
  }
  Val list() && { return new_list(std::move(items_)); }

 private:
  // Most lists a body builds are short: one allocation holds them.
  static constexpr std::size_t first_room = 16;
  Items items_;
};

// for x in xs: the items of an iterable as a C++ range of Vals,
//   for (const Val& x : OV_TRY(each(xs))) ...
// A list is read afresh at every step (a body that appends to it while it
// loops visits the new items), a tuple in place; any other iterable is
// taken as it stands when the loop begins. Fails as iter() does.
class Each {
 public:
  explicit Each(ValueIter iter) : iter_(std::move(iter)) {}

  // Each step writes the next item over the one before, in place.
  class iterator {
   public:
    using value_type = Val;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(ValueIter* iter) : iter_(iter) { ++*this; }
    [[gnu::always_inline]] const Val& operator*() const { return current_; }
    [[gnu::always_inline]] iterator& operator++() {
      done_ = !iter_->next_into(current_.value_);
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return done_; }

   private:
    ValueIter* iter_ = nullptr;
    Val current_ = Val(ScriptValue());
    bool done_ = true;
  };

  iterator begin() { return iterator(&iter_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  ValueIter iter_;
};

inline Fallible<Each> each(const Val& iterable) {
  if (!iterable.ok()) return std::unexpected(iterable.error());
  return Each(OV_TRY(iter_value(iterable.value())));
}

// for i, x in enumerate(xs): each item with its position, as enumerate
// gives them lazily, without a tuple per item:
//   for (const auto& [i, x] : OV_TRY(enumerated(xs))) ...
class Enumerated {
 public:
  explicit Enumerated(Each items) : items_(std::move(items)) {}

  class iterator {
   public:
    using value_type = std::pair<Val, const Val&>;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(Each::iterator items) : items_(std::move(items)) {}
    std::pair<Val, const Val&> operator*() const { return {Val(position_), *items_}; }
    iterator& operator++() {
      ++items_;
      ++position_;
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t end) const { return items_ == end; }

   private:
    Each::iterator items_;
    std::int64_t position_ = 0;
  };

  iterator begin() { return iterator(items_.begin()); }
  std::default_sentinel_t end() const { return {}; }

 private:
  Each items_;
};

inline Fallible<Enumerated> enumerated(const Val& iterable) { return Enumerated(OV_TRY(each(iterable))); }

// range(start, stop, step) as a C++ range of Int Vals,
//   for (const Val& i : OV_TRY(range(Val(1), n))) ...
// Empty when step is 0. Steps are taken on unsigned distances, so no step
// overflows near the ends of the 64-bit range.
class Range {
 public:
  Range(std::int64_t start, std::int64_t stop, std::int64_t step) : start_(start), step_(step) {
    if (step > 0 && start < stop) {
      count_ = (static_cast<std::uint64_t>(stop) - static_cast<std::uint64_t>(start) - 1) /
                   static_cast<std::uint64_t>(step) + 1;
    } else if (step < 0 && start > stop) {
      count_ = (static_cast<std::uint64_t>(start) - static_cast<std::uint64_t>(stop) - 1) /
                   (0 - static_cast<std::uint64_t>(step)) + 1;
    }
  }
  std::uint64_t size() const { return count_; }
  // list(range(...)): a new list of its Ints.
  Val list() const {
    Items items;
    items.reserve(count_);
    for (std::uint64_t i = 0; i < count_; ++i) items.push_back(ScriptValue::from_int(at(i)));
    return new_list(std::move(items));
  }
  // The i-th number of the range.
  std::int64_t at(std::uint64_t i) const {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(start_) + i * static_cast<std::uint64_t>(step_));
  }

  class iterator {
   public:
    using value_type = Val;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const Range* range, std::uint64_t i) : range_(range), i_(i) {}
    Val operator*() const { return Val(range_->at(i_)); }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(const iterator& other) const { return i_ == other.i_; }

   private:
    const Range* range_ = nullptr;
    std::uint64_t i_ = 0;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, count_}; }

 private:
  std::int64_t start_;
  std::int64_t step_;
  std::uint64_t count_ = 0;
};

namespace detail {

// A range bound: a Bool or Int, read as to_index reads it.
inline Fallible<std::int64_t> range_bound(const Val& v) {
  if (!v.ok()) return std::unexpected(v.error());
  if (v.value().is_int()) [[likely]]
    return v.value().as_int();
  return to_index(v.value());
}

}  // namespace detail

// range(stop), range(start, stop) and range(start, stop, step); the bounds
// are read in order and the first that is not an integer fails.
inline Fallible<Range> range(const Val& stop) { return Range(0, OV_TRY(detail::range_bound(stop)), 1); }
inline Fallible<Range> range(const Val& start, const Val& stop, const Val& step = Val(1)) {
  const std::int64_t first = OV_TRY(detail::range_bound(start));
  const std::int64_t last = OV_TRY(detail::range_bound(stop));
  return Range(first, last, OV_TRY(detail::range_bound(step)));
}

// a, b = pair: the N items of an iterable, or the Value error "unpack" when
// it holds another number of items.
//   const auto [i, row] = OV_TRY(unpack<2>(pair));
template <std::size_t N>
inline Fallible<std::array<Val, N>> unpack(const Val& v) {
  if (!v.ok()) return std::unexpected(v.error());
  const auto take = [](const Items& items) -> Fallible<std::array<Val, N>> {
    if (items.size() != N) return fail(value_error("unpack"));
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return std::array<Val, N>{Val(items[I])...};
    }(std::make_index_sequence<N>());
  };
  // A list or tuple is read in place.
  if (v.value().is_tuple()) return take(v.value().tuple().items);
  if (v.value().is_list()) {
    SharedBorrow borrow(v.value().list().borrow);
    return take(v.value().list().items);
  }
  return take(OV_TRY(collect_items(v.value())));
}

// sequence[start:stop]; an absent bound is left out, as in row[:] or x[:m]:
//   slice(row)    slice(x, {}, m)
inline Val slice(const Val& sequence, const std::optional<Val>& start = {}, const std::optional<Val>& stop = {}) {
  if (!sequence.ok()) return sequence;
  std::optional<std::int64_t> from;
  std::optional<std::int64_t> to;
  if (start) {
    Fallible<std::int64_t> bound = detail::range_bound(*start);
    if (!bound) return std::move(bound.error());
    from = *bound;
  }
  if (stop) {
    Fallible<std::int64_t> bound = detail::range_bound(*stop);
    if (!bound) return std::move(bound.error());
    to = *bound;
  }
  return get_slice(sequence.value(), from, to);
}

// for k in ks: target[k] = target[k] - f * source[k]
// (the row operation of an elimination), step by step as written. While f
// and both items are Floats at indices in range, the lists are free to read
// and write and the work limit admits both operations, a step runs on the
// doubles in place: the same product, difference and counts as the step
// through Vals, which takes over from the first step that is not so.
inline Fallible<void> subtract_scaled(const Val& target, const Val& f, const Val& source, const Range& ks) {
  std::uint64_t i = 0;
  if (target.ok() && f.ok() && source.ok() && f.value().is_float() && target.value().is_list() &&
      source.value().is_list() && target.value().list().borrow.is_free() && source.value().list().borrow.readable()) {
    const double m = f.value().as_float();
    Items& written = target.value().list().items;
    const Items& read = source.value().list().items;
    const auto limit = static_cast<std::int64_t>(std::min(written.size(), read.size()));
    // The count is kept here and stored once, after the loop.
    std::uint64_t counter = work_state.counter;
    for (; i < ks.size(); ++i) {
      const std::int64_t k = ks.at(i);
      if (k < 0 || k >= limit) break;
      ScriptValue& x = written[static_cast<std::size_t>(k)];
      const ScriptValue& y = read[static_cast<std::size_t>(k)];
      if (!x.is_float() || !y.is_float() || counter + 1 >= work_state.limit) break;
      counter += 2;
      const double product = noted_product(m, y.as_float());
      x = ScriptValue::from_float(x.as_float() - product);
    }
    work_state.counter = counter;
  }
  for (; i < ks.size(); ++i) {
    const Val k(ks.at(i));
    OV_TRY_VOID(set_item(target, k, item(target, k) - f * item(source, k)));
  }
  return {};
}

// The built-ins bodies call on whole iterables.
// enumerate(xs)
inline Val enumerate(const Val& iterable) { return lift(builtin_enumerate, iterable); }
// zip(xs, ys, ...)
inline Val zip(std::initializer_list<Val> iterables) { return detail::with_arguments(iterables, builtin_zip); }
// x is None
inline Fallible<bool> is_none(const Val& x) {
  if (!x.ok()) return std::unexpected(x.error());
  return op_is(x.value(), ScriptValue::none());
}
// sorted(xs)
inline Val sorted(const Val& iterable) {
  return lift([](const ScriptValue& v) { return builtin_sorted(v, false); }, iterable);
}
// sum(xs)
inline Val sum(const Val& iterable) {
  return lift([](const ScriptValue& v) { return builtin_sum(v); }, iterable);
}
// set(xs)
inline Val set_of(const Val& iterable) { return lift(new_set_from, iterable); }
// tuple(xs)
inline Val to_tuple(const Val& iterable) {
  return lift([](const ScriptValue& v) -> ScriptResult { return new_tuple(OV_TRY(collect_items(v))); }, iterable);
}
// max(xs, key=f)
inline Val max_by(const Val& iterable, const Val& key) { return lift(builtin_min_max_key, iterable, key); }

namespace detail {

// The first of `count` candidates with the largest key: the key of each in
// order, best_key < key deciding, as max(xs, key=...) does; the index of the
// winner, or the first error.
template <class Candidate, class Key>
[[gnu::flatten]] inline Fallible<std::uint64_t> index_of_max(std::uint64_t count, Candidate candidate, Key key) {
  std::uint64_t best = 0;
  Val best_key = key(candidate(0));
  if (!best_key.ok()) return std::unexpected(best_key.error());
  for (std::uint64_t i = 1; i < count; ++i) {
    Val k = key(candidate(i));
    if (!k.ok()) return std::unexpected(k.error());
    if (OV_TRY(truthy(best_key < k))) {
      best = i;
      best_key = std::move(k);
    }
  }
  return best;
}

// max()'s error for no candidates.
inline Val max_of_nothing() {
  const ScriptValue nothing = new_list({});
  return builtin_min_max(std::span(&nothing, 1), true);
}

}  // namespace detail

// max(xs, key=lambda x: ...) with the key written in C++ and taking a Val:
// the same steps as with a function value (the items collected, the key of
// each in order, best_key < key deciding), without the call through a value.
template <class Key>
  requires std::invocable<Key, const Val&>
inline Val max_by(const Val& iterable, Key key) {
  if (!iterable.ok()) return iterable;
  const Items items = OV_TRY(collect_items(iterable.value()));
  if (items.empty()) return detail::max_of_nothing();
  const auto candidate = [&](std::uint64_t i) { return Val(items[i]); };
  return items[OV_TRY(detail::index_of_max(items.size(), candidate, key))];
}
// max(range(...), key=lambda i: ...): the numbers of the range are the
// candidates, in order, without a list of them.
template <class Key>
  requires std::invocable<Key, const Val&>
inline Val max_by(const Range& numbers, Key key) {
  if (numbers.size() == 0) return detail::max_of_nothing();
  const auto candidate = [&](std::uint64_t i) { return Val(numbers.at(i)); };
  return Val(numbers.at(OV_TRY(detail::index_of_max(numbers.size(), candidate, key))));
}
// int(x) and float(x)
inline Val to_int(const Val& x) { return lift(builtin_int, x); }
inline Val to_float(const Val& x) { return lift(builtin_float, x); }

// [f(x) for x in xs]
template <class F>
inline Val map_list(const Val& iterable, F f) {
  ListBuilder out;
  for (const Val& x : OV_TRY(each(iterable))) OV_TRY_VOID(out.append(f(x)));
  return std::move(out).list();
}

// [x for x in xs if keep(x)]; keep returns the condition as a Val.
template <class F>
inline Val filter_list(const Val& iterable, F keep) {
  ListBuilder out;
  for (const Val& x : OV_TRY(each(iterable))) {
    if (OV_TRY(truthy(keep(x)))) OV_TRY_VOID(out.append(x));
  }
  return std::move(out).list();
}

// math.sqrt(x), abs(x) and math.copysign(1.0, x) in a formula(), for either
// number type (none of them counts work):
//   formula([](auto t) { return sign_of(t) / (abs(t) + sqrt_of(t * t + 1)); }, t)
// On doubles the square root of a negative number, which the Val step
// refuses, abandons the evaluation.
inline Val sqrt_of(const Val& x) { return math("sqrt", x); }
inline Val sign_of(const Val& x) { return lift(sign_as_float, x); }

namespace detail {

inline Real sqrt_of(Real x) {
  if (x.value() < 0.0) [[unlikely]]
    formula_abandoned = true;
  return std::sqrt(x.value());
}
inline Real abs(Real x) { return std::fabs(x.value()); }
inline Real sign_of(Real x) { return std::copysign(1.0, x.value()); }

// sum([x ** 2 for x in xs]) through ** and sum(), out of line.
template <class Terms>
[[gnu::noinline]] Val sum_of_squares_cases(const Terms& terms) {
  ListBuilder squares;
  std::optional<Val> failed;
  terms([&](const Val& term) {
    if (failed) return;
    if (Fallible<void> appended = squares.append(pow(term, Val(2))); !appended) failed = Val(appended.error());
  });
  if (failed) return *std::move(failed);
  return sum(std::move(squares).list());
}

}  // namespace detail

// sum([x ** 2 for x in xs]), the terms handed over in order by a C++ loop:
//   sum_of_squares([&](auto&& term) { for (...) term(item(a, i, j)); })
// Neither ** nor sum() of Floats counts work. While every term is a Float the
// squares are taken and added here on doubles, as float ** 2 (libm's pow,
// OverflowError for a finite x whose square is not) and sum() (the
// compensated sum of its Floats, from 0) take and add them; no terms sum to
// the Int 0. Otherwise the terms are handed over again and go through ** and
// sum(), the first error among them being the result; the terms must be read
// without counted work, as items of lists are.
template <class Terms>
inline Val sum_of_squares(const Terms& terms) {
  bool on_doubles = true;
  bool empty = true;
  CompensatedSum total;
  terms([&](const Val& term) {
    if (!on_doubles) return;
    if (!term.ok() || !term.value().is_float()) {
      on_doubles = false;
      return;
    }
    empty = false;
    const double x = term.value().as_float();
    const double square = std::isnan(x) ? x : note_range(x, 2.0, detail::library_pow(x, 2.0));
    if (std::isinf(square) && std::isfinite(x)) {
      on_doubles = false;
      return;
    }
    total.add(square);
  });
  if (on_doubles && empty) return Val(0);  // sum([]) is the Int 0
  if (on_doubles) [[likely]]
    return total.total();

  return detail::sum_of_squares_cases(terms);
}

namespace detail {

// x[i], y[j] = c * x[i] - s * y[j], s * x[i] + c * y[j] step by step, out of line.
[[gnu::noinline]] inline Fallible<void> rotate_cases(const Val& x, const Val& i, const Val& y, const Val& j,
                                                     const Val& c, const Val& s) {
  const Val old_x = item(x, i);
  const Val old_y = item(y, j);
  OV_TRY_VOID(set_item(x, i, (c * old_x) - (s * old_y)));
  return set_item(y, j, (s * old_x) + (c * old_y));
}

// x, y = c * x - s * y, s * x + c * y through the Vals, out of line.
[[gnu::noinline]] inline void rotate_cases(Val& x, Val& y, const Val& c, const Val& s) {
  Val new_x = (c * x) - (s * y);
  Val new_y = (s * x) + (c * y);
  x = std::move(new_x);
  y = std::move(new_y);
}

}  // namespace detail

// x[i], y[j] = c * x[i] - s * y[j], s * x[i] + c * y[j]: the plane rotation
// of a pair of items, both new values from the old pair. While c, s and both
// items are Floats at indices in range, the lists are free to write and the
// work limit admits the six operations, it runs on the doubles in place: the
// same products, sum, difference and counts as the steps through Vals, which
// run otherwise.
[[gnu::always_inline]] inline Fallible<void> rotate(const Val& x, const Val& i, const Val& y, const Val& j,
                                                    const Val& c, const Val& s) {
  if (x.ok() && i.ok() && y.ok() && j.ok() && c.ok() && s.ok() && c.value().is_float() && s.value().is_float() &&
      work_admits(6)) {
    ScriptValue* xi = detail::sequence_slot(x.value(), i.value(), true);
    ScriptValue* yj = detail::sequence_slot(y.value(), j.value(), true);
    if (xi && yj && xi->is_float() && yj->is_float()) [[likely]] {
      const double cos = c.value().as_float();
      const double sin = s.value().as_float();
      const double old_x = xi->as_float();
      const double old_y = yj->as_float();
      work_state.counter += 6;
      *xi = ScriptValue::from_float((cos * old_x) - (sin * old_y));
      *yj = ScriptValue::from_float((sin * old_x) + (cos * old_y));
      return {};
    }
  }
  return detail::rotate_cases(x, i, y, j, c, s);
}

// x, y = c * x - s * y, s * x + c * y for two values a body holds, in the
// same way: on the doubles while c, s, x and y are Floats (a Val that holds
// an error holds None) and the work limit admits the six operations, through
// the Vals otherwise.
[[gnu::always_inline]] inline void rotate(Val& x, Val& y, const Val& c, const Val& s) {
  if (c.value().is_float() && s.value().is_float() && x.value().is_float() && y.value().is_float() &&
      work_admits(6)) [[likely]] {
    const double cos = c.value().as_float();
    const double sin = s.value().as_float();
    const double old_x = x.value().as_float();
    const double old_y = y.value().as_float();
    work_state.counter += 6;
    x = Val((cos * old_x) - (sin * old_y));
    y = Val((sin * old_x) + (cos * old_y));
    return;
  }
  detail::rotate_cases(x, y, c, s);
}


// for x, y in zip(xs, ys): the pairs as zip gives them lazily, without a
// tuple per pair:
//   for (const auto& [x, y] : OV_TRY(zipped(xs, ys))) ...
// iter() of xs, then of ys, when the loop begins (the first failure is the
// error); each step takes the next item of xs, then of ys, and the loop ends
// at the first that has none. Lists are read afresh at every step, as in
// for x in xs.
class Zipped {
 public:
  Zipped(ValueIter first, ValueIter second) : first_(std::move(first)), second_(std::move(second)) {}

  class iterator {
   public:
    using value_type = std::pair<Val, Val>;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(Zipped* zipped) : zipped_(zipped) { ++*this; }
    std::pair<Val, Val> operator*() const { return {Val(x_), Val(y_)}; }
    iterator& operator++() {
      done_ = !zipped_->first_.next_into(x_) || !zipped_->second_.next_into(y_);
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return done_; }

   private:
    Zipped* zipped_ = nullptr;
    ScriptValue x_;
    ScriptValue y_;
    bool done_ = true;
  };

  iterator begin() { return iterator(this); }
  std::default_sentinel_t end() const { return {}; }

 private:
  ValueIter first_;
  ValueIter second_;
};

inline Fallible<Zipped> zipped(const Val& xs, const Val& ys) {
  if (!xs.ok()) return std::unexpected(xs.error());
  if (!ys.ok()) return std::unexpected(ys.error());
  ValueIter first = OV_TRY(iter_value(xs.value()));
  return Zipped(std::move(first), OV_TRY(iter_value(ys.value())));
}

// ---- math.hypot and math.atan2 of two Floats ---------------------------------

namespace detail {

// The library's atan2 even for constant arguments, as math_atan2 computes it
// (the compiler's own value may round differently).
[[gnu::always_inline]] inline double library_atan2(double y, double x) {
  __asm__("" : "+x"(y), "+x"(x));
  return std::atan2(y, x);
}

}  // namespace detail

// math.hypot(x, y) and math.atan2(y, x), named like sqrt_of: two Floats are
// taken here on their doubles, as the runtime's functions take them (neither
// counts work or fails on doubles); anything else, an error among them
// included, goes to hypot() and atan2().
[[gnu::always_inline]] inline Val hypot_of(const Val& x, const Val& y) {
  if (x.value().is_float() && y.value().is_float()) [[likely]]
    return euclidean_norm_f64(x.value().as_float(), y.value().as_float());
  return hypot(x, y);
}
[[gnu::always_inline]] inline Val atan2_of(const Val& y, const Val& x) {
  if (y.value().is_float() && x.value().is_float()) [[likely]]
    return detail::library_atan2(y.value().as_float(), x.value().as_float());
  return atan2(y, x);
}

}  // namespace ov::rt
