// Python's == and `is` on runtime values, and the exact comparison of
// numbers that equality and ordering use when a big integer or a fraction
// takes part.
#pragma once

#include <cstdint>

#include "engine/runtime/value.hpp"

namespace ov::rt {

// The one equality of the runtime (==, dict keys, set members, membership,
// list searches). Never fails: errors met on the way count as unequal.
bool values_equal(const ScriptValue& a, const ScriptValue& b);

// The identity test of `is`.
bool op_is(const ScriptValue& a, const ScriptValue& b);

enum class Ordering : std::int8_t { Less = -1, Equal = 0, Greater = 1, Unordered = 2 };

// Exact ordering of two numbers among Bool, Int, BigInt, Float and Fraction
// (finite floats by their binary value; infinities beyond every rational; a
// NaN unordered). Type "unsupported operand for <" for any other operand.
Fallible<Ordering> compare_exact(const ScriptValue& a, const ScriptValue& b);

}  // namespace ov::rt
