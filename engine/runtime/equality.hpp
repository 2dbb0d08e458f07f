// Python's == and `is` on runtime values, and the exact comparison of
// numbers that equality and ordering use when a big integer or a fraction
// takes part.
#pragma once

#include <cstdint>

#include "engine/runtime/value.hpp"

namespace ov::rt {

namespace detail {
// Every pair but two Ints or two Floats.
bool equal_cases(const ScriptValue& a, const ScriptValue& b);
}  // namespace detail

// The one equality of the runtime (==, dict keys, set members, membership,
// list searches). Never fails: errors met on the way count as unequal.
[[gnu::always_inline]] inline bool values_equal(const ScriptValue& a, const ScriptValue& b) {
  if (a.is_int() && b.is_int()) return a.as_int() == b.as_int();
  if (a.is_float() && b.is_float()) return a.as_float() == b.as_float();
  // A Float and an Int that a double holds exactly compare as doubles.
  constexpr std::int64_t exact = std::int64_t{1} << 53;
  if (a.is_float() && b.is_int() && -exact <= b.as_int() && b.as_int() <= exact) {
    return a.as_float() == static_cast<double>(b.as_int());
  }
  if (a.is_int() && b.is_float() && -exact <= a.as_int() && a.as_int() <= exact) {
    return static_cast<double>(a.as_int()) == b.as_float();
  }
  return detail::equal_cases(a, b);
}

// The identity test of `is`.
bool op_is(const ScriptValue& a, const ScriptValue& b);

enum class Ordering : std::int8_t { Less = -1, Equal = 0, Greater = 1, Unordered = 2 };

// Exact ordering of two numbers among Bool, Int, BigInt, Float and Fraction
// (finite floats by their binary value; infinities beyond every rational; a
// NaN unordered). Type "unsupported operand for <" for any other operand.
Fallible<Ordering> compare_exact(const ScriptValue& a, const ScriptValue& b);

}  // namespace ov::rt
