// Ordering: the comparison operators < and <=, the three-way order behind
// sorting, sorted() with and without a key, min() and max().
#pragma once

#include <span>

#include "engine/runtime/equality.hpp"
#include "engine/runtime/value.hpp"
#include "engine/runtime/work.hpp"

namespace ov::rt {

namespace detail {
// Every pair but two Floats or two Ints, after the work is counted.
ScriptResult lt_cases(const ScriptValue& a, const ScriptValue& b);
ScriptResult le_cases(const ScriptValue& a, const ScriptValue& b);
}  // namespace detail

// a < b and a <= b as Bool values; both count one unit of work. Two Floats
// compare as doubles (a NaN is never less), two Ints exactly.
inline ScriptResult op_lt(const ScriptValue& a, const ScriptValue& b) {
  OV_TRY_VOID(count_work());
  if (a.is_float() && b.is_float()) return ScriptValue::from_bool(a.as_float() < b.as_float());
  if (a.is_int() && b.is_int()) return ScriptValue::from_bool(a.as_int() < b.as_int());
  return detail::lt_cases(a, b);
}
inline ScriptResult op_le(const ScriptValue& a, const ScriptValue& b) {
  OV_TRY_VOID(count_work());
  if (a.is_float() && b.is_float()) return ScriptValue::from_bool(a.as_float() <= b.as_float());
  if (a.is_int() && b.is_int()) return ScriptValue::from_bool(a.as_int() <= b.as_int());
  return detail::le_cases(a, b);
}

// Less, Equal or Greater (never Unordered: a NaN is Unsupported "nan");
// counts no work.
Fallible<Ordering> compare_values(const ScriptValue& a, const ScriptValue& b);

// sorted(iterable, reverse=...)
ScriptResult builtin_sorted(const ScriptValue& iterable, bool reverse);
// sorted(iterable, key=key, reverse=...)
ScriptResult builtin_sorted_key(const ScriptValue& iterable, const ScriptValue& key, bool reverse);
// min(*arguments) or max(*arguments); one argument is an iterable of candidates.
ScriptResult builtin_min_max(std::span<const ScriptValue> arguments, bool is_max);
// max(iterable, key=key)
ScriptResult builtin_min_max_key(const ScriptValue& iterable, const ScriptValue& key);

}  // namespace ov::rt
