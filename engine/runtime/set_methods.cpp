// The methods of sets.
//
// A set is an insertion-ordered vector of distinct values. Every call first
// copies the receiver's items under a shared borrow that is released at
// once, computes from that snapshot, and takes the exclusive borrow only for
// the final change. So a call whose argument is the receiver itself
// (s.update(s), s.difference_update(s)) reads a stable copy, and a failing
// call leaves the set as it was. Membership is values_equal by linear scan:
// no hashing, so 1, 1.0 and True are one member and any value can be one.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/runtime/containers.hpp"
#include "engine/runtime/equality.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/text_forms.hpp"

namespace ov::rt {
namespace {

std::optional<std::size_t> position_of(const Items& items, const ScriptValue& wanted) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (values_equal(items[i], wanted)) return i;
  return std::nullopt;
}

bool has_equal(const Items& items, const ScriptValue& wanted) { return position_of(items, wanted).has_value(); }

Items snapshot_of(const ScriptValue& set) {
  SharedBorrow borrow(set.set().borrow);
  return set.set().items;
}

// The receiver's new items replace the old ones in one exclusive step.
ScriptValue replace_items(const ScriptValue& set, Items items) {
  ExclusiveBorrow borrow(set.set().borrow);
  set.set().items = std::move(items);
  return ScriptValue::none();
}

// The snapshot, then every item of the others not taken already.
Items union_of(const Items& snapshot, const std::vector<Items>& others) {
  Items result = snapshot;
  for (const Items& other : others)
    for (const ScriptValue& item : other)
      if (!has_equal(result, item)) result.push_back(item);
  return result;
}

// The snapshot's items that equal an item of every other.
Items intersection_of(const Items& snapshot, const std::vector<Items>& others) {
  Items result;
  for (const ScriptValue& item : snapshot)
    if (std::all_of(others.begin(), others.end(), [&](const Items& other) { return has_equal(other, item); }))
      result.push_back(item);
  return result;
}

// The snapshot's items that equal no item of any other.
Items difference_of(const Items& snapshot, const std::vector<Items>& others) {
  Items result;
  for (const ScriptValue& item : snapshot)
    if (std::none_of(others.begin(), others.end(), [&](const Items& other) { return has_equal(other, item); }))
      result.push_back(item);
  return result;
}

// The snapshot's items missing from the other (first of equal items kept),
// then the other's items missing from the snapshot.
Items symmetric_difference_of(const Items& snapshot, const Items& other) {
  Items distinct;
  for (const ScriptValue& item : other)
    if (!has_equal(distinct, item)) distinct.push_back(item);
  Items result;
  for (const ScriptValue& item : snapshot)
    if (!has_equal(distinct, item)) result.push_back(item);
  for (const ScriptValue& item : distinct)
    if (!has_equal(snapshot, item)) result.push_back(item);
  return result;
}

// add, remove and discard: one value, no collections.
ScriptResult member_method(const ScriptValue& set, const Items& snapshot, std::string_view name, Args args) {
  const ScriptValue x = OV_TRY(method_arg(args, 0, name));
  const std::optional<std::size_t> found = position_of(snapshot, x);
  if (name == "add") {
    if (!found) {
      ExclusiveBorrow borrow(set.set().borrow);
      set.set().items.push_back(x);
    }
    return ScriptValue::none();
  }
  if (!found) {
    if (name == "remove") return fail(ScriptError::key(value_repr(x)));
    return ScriptValue::none();
  }
  ExclusiveBorrow borrow(set.set().borrow);
  Items& items = set.set().items;
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(*found));
  return ScriptValue::none();
}

}  // namespace

ScriptResult set_method(const ScriptValue& set, std::string_view name, Args args) {
  const Items snapshot = snapshot_of(set);
  if (name == "add" || name == "remove" || name == "discard") return member_method(set, snapshot, name, args);

  // Every argument must be iterable, also one the method does not read.
  std::vector<Items> others;
  others.reserve(args.size());
  for (const ScriptValue& arg : args) others.push_back(OV_TRY(collect_items(arg)));

  if (name == "pop") {
    if (snapshot.empty()) return fail(ScriptError::key("'pop from an empty set'"));
    ExclusiveBorrow borrow(set.set().borrow);
    Items& items = set.set().items;
    ScriptValue first = std::move(items.front());
    items.erase(items.begin());
    return first;
  }
  if (name == "clear") return replace_items(set, {});
  if (name == "copy") return new_set(snapshot);
  if (name == "union") return new_set(union_of(snapshot, others));
  if (name == "update") return replace_items(set, union_of(snapshot, others));
  if (name == "intersection") return new_set(intersection_of(snapshot, others));
  if (name == "intersection_update") return replace_items(set, intersection_of(snapshot, others));
  if (name == "difference") return new_set(difference_of(snapshot, others));
  if (name == "difference_update") return replace_items(set, difference_of(snapshot, others));

  if (name == "symmetric_difference" || name == "issubset" || name == "issuperset" || name == "isdisjoint") {
    OV_TRY_VOID(method_arg(args, 0, name));
    const Items& other = others.front();
    if (name == "symmetric_difference") return new_set(symmetric_difference_of(snapshot, other));
    bool answer = false;
    if (name == "issubset") {
      answer = std::all_of(snapshot.begin(), snapshot.end(), [&](const ScriptValue& x) { return has_equal(other, x); });
    } else if (name == "issuperset") {
      answer = std::all_of(other.begin(), other.end(), [&](const ScriptValue& x) { return has_equal(snapshot, x); });
    } else {
      answer = std::none_of(snapshot.begin(), snapshot.end(), [&](const ScriptValue& x) { return has_equal(other, x); });
    }
    return ScriptValue::from_bool(answer);
  }
  return fail(ScriptError::unsupported("method set." + std::string(name)));
}

}  // namespace ov::rt
