// Subscripts, slices, iteration, membership and calls of function values.
//
// Text positions count code points. Indices are read like to_index: a Bool is
// 0 or 1, an Int its number; a BigInt fails with Unsupported "an integer
// beyond 64 bits", anything else with Type "an integer is required".
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/runtime/value.hpp"

namespace ov::rt {

// container[key]
ScriptResult get_item(const ScriptValue& container, const ScriptValue& key);
// container[key] = value (lists and dicts only; a list never grows this way)
Fallible<void> set_item(const ScriptValue& container, const ScriptValue& key, ScriptValue value);
// value[start:stop] (no step); bounds are clamped, never an error
ScriptResult get_slice(const ScriptValue& value, std::optional<std::int64_t> start, std::optional<std::int64_t> stop);

// The items of any iterable value as a new vector: a text's characters,
// copies of a list's, tuple's or set's elements, a dict's keys.
Fallible<Items> collect_items(const ScriptValue& value);
// set(iterable): the first of equal items stays, in order.
ScriptResult new_set_from(const ScriptValue& value);

// The state of one for loop. A list is read afresh at every step (items
// appended during the loop are visited); a tuple is read in place, as it
// never changes; every other iterable is snapshotted when the loop starts.
class ValueIter {
 public:
  // A List or a Tuple, read by position.
  static ValueIter over_sequence(ScriptValue sequence);
  static ValueIter over_items(Items items);
  // The next item, or nullopt at the end.
  std::optional<ScriptValue> next() {
    ScriptValue item;
    if (!next_into(item)) return std::nullopt;
    return item;
  }
  // The next item written to `item`, or false at the end (`item` unchanged).
  [[gnu::always_inline]] bool next_into(ScriptValue& item) {
    if (sequence_.is_list()) {
      // The list is read as it is now, so a loop body may change it.
      ListCell& list = sequence_.list();
      SharedBorrow borrow(list.borrow);
      if (position_ >= list.items.size()) return false;
      item = list.items[position_++];
      return true;
    }
    if (sequence_.is_tuple()) {
      const Items& items = sequence_.tuple().items;
      if (position_ >= items.size()) return false;
      item = items[position_++];
      return true;
    }
    if (position_ >= items_.size()) return false;
    item = std::move(items_[position_++]);
    return true;
  }

 private:
  ScriptValue sequence_;  // sequence mode when this is a List or a Tuple
  Items items_;           // snapshot mode
  std::size_t position_ = 0;
};

Fallible<ValueIter> iter_value(const ScriptValue& value);
inline std::optional<ScriptValue> value_iter_next(ValueIter& iter) { return iter.next(); }

// item in container
Fallible<bool> op_contains(const ScriptValue& container, const ScriptValue& item);

// function(*arguments)
ScriptResult call_value(const ScriptValue& function, std::span<const ScriptValue> arguments);

}  // namespace ov::rt
