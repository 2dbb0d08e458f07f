// Ordering: the comparison operators < and <=, the three-way order behind
// sorting, sorted() with and without a key, min() and max().
#pragma once

#include <span>

#include "engine/runtime/equality.hpp"
#include "engine/runtime/value.hpp"

namespace ov::rt {

// a < b and a <= b as Bool values; both count one unit of work.
ScriptResult op_lt(const ScriptValue& a, const ScriptValue& b);
ScriptResult op_le(const ScriptValue& a, const ScriptValue& b);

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
