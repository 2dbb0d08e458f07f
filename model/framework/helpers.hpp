// The helpers every procedure body shares: the input checks it begins with,
// the rounding of its outputs it ends with, the cleaning of round-off noise,
// and a few constants and conversions. Like the bodies, they compute with
// runtime values, so every step follows the runtime's rules and every failure
// is a ScriptError; a Value error becomes the procedure's validation message.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "engine/runtime/val.hpp"

namespace me {

using ov::rt::Fallible;
using ov::rt::Items;
using ov::rt::ScriptError;
using ov::rt::ScriptResult;
using ov::rt::ScriptValue;
using ov::rt::Val;

// The runtime calls procedure bodies make, by their plain names. Most take a
// Val and are found by argument-dependent lookup as well; these are the ones
// whose arguments alone would not find them.
using ov::rt::fail;
using ov::rt::list_of;
using ov::rt::max_of;
using ov::rt::min_of;
using ov::rt::tuple_of;
using ov::rt::value_error;
using ov::rt::zip;

// The float pi, as the bodies' formulas use it.
inline constexpr double pi = 3.141592653589793;

// Fail with "{subject} must be a positive number" at the first value that is
// not a bool, int or float, not finite, or not above zero. The list form
// reads a list by index and any other value by its items. The list forms are
// templates only so that a braced list of one ScriptValue, {x}, always means
// the values form: between two plain overloads, compilers disagree on which
// one such a list picks.
Fallible<void> require_positive(std::string_view subject, std::initializer_list<Val> values);
template <std::same_as<ScriptValue> List>
Fallible<void> require_positive(std::string_view subject, const List& values);
// The same with the test 0 <= value: "{subject} must be zero or positive".
Fallible<void> require_nonnegative(std::string_view subject, std::initializer_list<Val> values);
template <std::same_as<ScriptValue> List>
Fallible<void> require_nonnegative(std::string_view subject, const List& values);
// The same without the sign test: "{subject} must be a finite number".
Fallible<void> require_finite(std::string_view subject, std::initializer_list<Val> values);
template <std::same_as<ScriptValue> List>
Fallible<void> require_finite(std::string_view subject, const List& values);

// factor * scale for a tolerance test such as x <= 1e-12 * scale, on Vals
// or on the doubles of a formula: the product is a bound, not a value of the
// answer, so a bound that leaves the normal doubles raises no range note.
template <class Number>
Number tolerance(const Number& factor, const Number& scale) {
  const ov::rt::RangeNoteKept kept;
  return factor * scale;
}

// The float 0.0 when abs(x) <= 1e-12 * abs(reference), else x unchanged; the
// bound is a tolerance. A reference whose bound is infinite snaps nothing.
// snap_to_zero_steps takes the steps on runtime values; snap_to_zero takes
// them on doubles where it can, inline.
Val snap_to_zero_steps(const Val& x, const Val& reference);
[[gnu::always_inline]] inline Val snap_to_zero(const Val& x, const Val& reference) {
  // The steps for two Floats (a Val that holds an error holds None) while the
  // work limit admits both counted operations: the product, then (unless the
  // bound is infinite) the test.
  if (x.value().is_float() && reference.value().is_float() && ov::rt::work_admits(2)) [[likely]] {
    const double bound = 1e-12 * std::fabs(reference.value().as_float());
    if (std::isinf(bound)) {
      ++ov::rt::work_state.counter;
      return x;
    }
    ov::rt::work_state.counter += 2;
    return std::fabs(x.value().as_float()) <= bound ? Val(0.0) : x;
  }
  return snap_to_zero_steps(x, reference);
}

// (a * b - c * d) / q with the difference of the two products taken whole,
// so that it keeps its digits however nearly the products cancel: each
// product is held with its rounding error (a fused multiply-add gives the
// error exactly), after the factors and q have been brought near 1 by
// powers of two, which change no digit; the quotient is taken back by its
// power of two at the end. No step leaves the doubles unless the result
// itself does: then, like a quotient's, the result is noted for the range
// rule. Within 3 units in the last place of the exact value.
// Like the maths functions, it counts no work. The first argument that holds
// an error is the result; one that is not a number fails as a maths
// function's argument does; a zero q fails with ZeroDivision; a non-finite
// argument gives the formula's own value on the doubles.
Val difference_of_products_over(const Val& a, const Val& b, const Val& c, const Val& d, const Val& q);

// A value rounded for output: floats to 12 significant digits (a negative
// zero made positive), lists element by element; bools, ints and texts as
// they are.
ScriptResult round_output(const ScriptValue& value);
// A new dict of the outputs, each passed through round_output, in order.
ScriptResult finish_outputs(const ScriptValue& outputs);
// The usual last step of a body: the dict of the named outputs, in this order,
// finished as above. The first output that holds an error is the result.
ScriptResult finish_outputs(std::initializer_list<std::pair<std::string_view, Val>> outputs);

// format(v, ""): the text of a value under the empty format specification,
// for the messages that carry values.
Fallible<std::string> plain_text(const Val& v);

// The ints of range(start, stop, step); empty when step is 0.
ScriptValue range_list(std::int64_t start, std::int64_t stop, std::int64_t step);
// 60 / (2 pi), the factor from rad/s to revolutions per minute.
ScriptValue rpm_per_rad_s();
// (degrees * pi) / 180.0: the product first, then the division.
Val to_radians(const Val& degrees);

}  // namespace me
