#include "engine/runtime/ordering.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/runtime/containers.hpp"
#include "engine/runtime/mpf.hpp"
#include "engine/runtime/work.hpp"

namespace ov::rt {

namespace {

// Sequences that hold themselves would be ordered forever; past this depth
// of nested sequence comparisons the comparison fails instead.
constexpr int max_order_depth = 1000;
thread_local int order_depth = 0;

class OrderDepthGuard {
 public:
  OrderDepthGuard() { ++order_depth; }
  ~OrderDepthGuard() { --order_depth; }
  OrderDepthGuard(const OrderDepthGuard&) = delete;
  OrderDepthGuard& operator=(const OrderDepthGuard&) = delete;
  bool too_deep() const { return order_depth > max_order_depth; }
};

bool is_small_int(const ScriptValue& v) { return v.is_bool() || v.is_int(); }
bool is_plain_number(const ScriptValue& v) { return is_small_int(v) || v.is_big_int() || v.is_float(); }
std::int64_t small_int(const ScriptValue& v) { return v.is_bool() ? (v.as_bool() ? 1 : 0) : v.as_int(); }

template <class T>
Ordering order_of(const T& x, const T& y) {
  return x < y ? Ordering::Less : y < x ? Ordering::Greater : Ordering::Equal;
}

Ordering order_of(std::strong_ordering o) {
  return o < 0 ? Ordering::Less : o > 0 ? Ordering::Greater : Ordering::Equal;
}

ScriptError not_supported() { return ScriptError::type("'<' not supported"); }

// Texts by their UTF-8 bytes (the order of their code points), then the
// shorter first.
Ordering compare_texts(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  const int c = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (c != 0) return c < 0 ? Ordering::Less : Ordering::Greater;
  return order_of(a.size(), b.size());
}

// Sequences by their first pair of unequal items, else by length.
Fallible<Ordering> compare_sequences(const Items& a, const Items& b) {
  OrderDepthGuard depth;
  if (depth.too_deep()) return fail(ScriptError::unsupported("maximum recursion depth exceeded in comparison"));
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i)
    if (!values_equal(a[i], b[i])) return compare_values(a[i], b[i]);
  return order_of(a.size(), b.size());
}

// Whether every item of `a` equals some item of `b`.
bool all_items_in(const Items& a, const Items& b) {
  return std::all_of(a.begin(), a.end(), [&](const ScriptValue& x) {
    return std::any_of(b.begin(), b.end(), [&](const ScriptValue& y) { return values_equal(x, y); });
  });
}

// The inclusion test of < (proper) and <= on two sets.
bool set_included(const ScriptValue& a, const ScriptValue& b, bool proper) {
  SharedBorrow left(a.set().borrow);
  SharedBorrow right(b.set().borrow);
  const Items& x = a.set().items;
  const Items& y = b.set().items;
  if (!all_items_in(x, y)) return false;
  return !proper || !all_items_in(y, x);
}

// Whether a plain-number pair is compared exactly rather than as doubles:
// whenever a BigInt takes part, or neither side is a Float.
bool exact_number_pair(const ScriptValue& a, const ScriptValue& b) {
  return a.is_big_int() || b.is_big_int() || (!a.is_float() && !b.is_float());
}

ScriptValue truth(bool b) { return ScriptValue::from_bool(b); }

// The ordering test of a sort, with the sort's error slot: a failing
// comparison stores its error there (the last one wins) and counts as not
// less.
struct SortTest {
  std::optional<ScriptError>& error;
  bool reverse = false;

  bool less(const ScriptValue& x, const ScriptValue& y) const {
    auto order = compare_values(x, y);
    if (!order) {
      error = std::move(order.error());
      return false;
    }
    return *order == (reverse ? Ordering::Greater : Ordering::Less);
  }
};

// A stable sort with the test `less`: an insertion sort for 20 items or
// fewer (each item moves left past every neighbour it is less than), a
// library stable sort beyond.
template <class T, class Less>
void stable_sort_items(std::vector<T>& items, Less less) {
  constexpr std::size_t insertion_sort_limit = 20;
  if (items.size() > insertion_sort_limit) {
    std::stable_sort(items.begin(), items.end(), less);
    return;
  }
  for (std::size_t i = 1; i < items.size(); ++i)
    for (std::size_t j = i; j > 0 && less(items[j], items[j - 1]); --j) std::swap(items[j], items[j - 1]);
}

ScriptError empty_sequence() { return value_error("min() arg is an empty sequence"); }

}  // namespace

Fallible<Ordering> compare_values(const ScriptValue& a, const ScriptValue& b) {
  if (is_small_int(a) && is_small_int(b)) return order_of(small_int(a), small_int(b));
  if (a.is_mpf() || b.is_mpf()) {
    auto order = mpf_compare(a, b);
    if (!order) return fail(ScriptError::unsupported("nan or not a number"));
    return order_of(*order);
  }
  if (!a.is_expr() && !b.is_expr()) {
    if (a.is_big_int() || a.is_fraction() || b.is_big_int() || b.is_fraction()) {
      const Ordering order = OV_TRY(compare_exact(a, b));
      if (order == Ordering::Unordered) return fail(ScriptError::unsupported("nan"));
      return order;
    }
    if (!is_plain_number(a) || !is_plain_number(b)) {
      if (a.is_str() && b.is_str()) return compare_texts(a.as_str(), b.as_str());
      if (a.is_list() && b.is_list()) {
        const Items x = OV_TRY(collect_items(a));
        const Items y = OV_TRY(collect_items(b));
        return compare_sequences(x, y);
      }
      if (a.is_tuple() && b.is_tuple()) return compare_sequences(a.tuple().items, b.tuple().items);
      return fail(not_supported());
    }
  }
  // Numbers with a Float, and symbolic values: by their doubles.
  const double x = OV_TRY(value_to_f64(a));
  const double y = OV_TRY(value_to_f64(b));
  if (std::isnan(x) || std::isnan(y)) return fail(ScriptError::unsupported("nan"));
  return order_of(x, y);
}

ScriptResult detail::lt_cases(const ScriptValue& a, const ScriptValue& b) {
  if (a.is_set() || b.is_set()) {
    if (!a.is_set() || !b.is_set()) return fail(ScriptError::type("unsupported operand for <"));
    return truth(set_included(a, b, true));
  }
  if (a.is_mpf() || b.is_mpf()) return truth(mpf_compare(a, b) == std::strong_ordering::less);
  if (is_plain_number(a) && is_plain_number(b) && !exact_number_pair(a, b)) {
    const double x = OV_TRY(value_to_f64(a));
    const double y = OV_TRY(value_to_f64(b));
    return truth(x < y);  // IEEE: a NaN is never less
  }
  return truth(OV_TRY(compare_values(a, b)) == Ordering::Less);
}

ScriptResult detail::le_cases(const ScriptValue& a, const ScriptValue& b) {
  if (a.is_set() || b.is_set()) {
    if (!a.is_set() || !b.is_set()) return fail(ScriptError::type("unsupported operand for <="));
    return truth(set_included(a, b, false));
  }
  // An Mpf counts as a float here: as doubles, except against a BigInt.
  const auto float_like = [](const ScriptValue& v) { return v.is_float() || v.is_mpf(); };
  const auto number = [&](const ScriptValue& v) { return is_plain_number(v) || v.is_mpf(); };
  if (number(a) && number(b) && !a.is_big_int() && !b.is_big_int() && (float_like(a) || float_like(b))) {
    const double x = OV_TRY(value_to_f64(a));
    const double y = OV_TRY(value_to_f64(b));
    return truth(x <= y);
  }
  return truth(OV_TRY(compare_values(a, b)) != Ordering::Greater);
}

ScriptResult builtin_sorted(const ScriptValue& iterable, bool reverse) {
  Items items = OV_TRY(collect_items(iterable));
  std::optional<ScriptError> error;
  const SortTest test{error};
  stable_sort_items(items, [&](const ScriptValue& x, const ScriptValue& y) { return test.less(x, y); });
  if (error) return fail(std::move(*error));
  // Reversing the ascending order puts equal items in the reverse of their
  // input order.
  if (reverse) std::reverse(items.begin(), items.end());
  return new_list(std::move(items));
}

ScriptResult builtin_sorted_key(const ScriptValue& iterable, const ScriptValue& key, bool reverse) {
  Items items = OV_TRY(collect_items(iterable));
  std::vector<std::pair<ScriptValue, ScriptValue>> keyed;
  keyed.reserve(items.size());
  for (ScriptValue& item : items) {
    ScriptValue k = OV_TRY(call_value(key, std::span(&item, 1)));
    keyed.emplace_back(std::move(k), std::move(item));
  }
  std::optional<ScriptError> error;
  // With reverse the test itself is reversed, so equal keys keep their
  // input order.
  const SortTest test{error, reverse};
  using Keyed = std::pair<ScriptValue, ScriptValue>;
  stable_sort_items(keyed, [&](const Keyed& x, const Keyed& y) { return test.less(x.first, y.first); });
  if (error) return fail(std::move(*error));
  Items sorted;
  sorted.reserve(keyed.size());
  for (Keyed& pair : keyed) sorted.push_back(std::move(pair.second));
  return new_list(std::move(sorted));
}

namespace {

[[gnu::noinline]] Fallible<bool> less_than_cases(const ScriptValue& x, const ScriptValue& y) {
  return OV_TRY(op_lt(x, y)).as_bool();
}

// x < y as op_lt gives it; two Floats or two Ints that the work limit admits
// are compared here, inline.
[[gnu::always_inline]] inline Fallible<bool> less_than(const ScriptValue& x, const ScriptValue& y) {
  if (work_state.counter < work_state.limit) [[likely]] {
    if (x.is_float() && y.is_float()) {
      ++work_state.counter;
      return x.as_float() < y.as_float();
    }
    if (x.is_int() && y.is_int()) {
      ++work_state.counter;
      return x.as_int() < y.as_int();
    }
  }
  return less_than_cases(x, y);
}

// The first largest (or smallest) of the candidates, by op_lt.
template <bool IsMax>
ScriptResult min_max_of(std::span<const ScriptValue> candidates) {
  if (candidates.empty()) return fail(empty_sequence());
  std::size_t best = 0;
  std::size_t i = 1;
  // A run of Floats, as many as the work limit admits comparisons for, with
  // the best held as a double and the count stored once: the comparisons
  // less_than makes of two Floats.
  if (candidates[0].is_float() && work_state.counter < work_state.limit) {
    const std::uint64_t room = work_state.limit - work_state.counter;
    const std::size_t end = room >= candidates.size() ? candidates.size() : static_cast<std::size_t>(room) + 1;
    double best_value = candidates[0].as_float();
    for (; i < end && candidates[i].is_float(); ++i) {
      const double x = candidates[i].as_float();
      const bool better = IsMax ? best_value < x : x < best_value;
      best = better ? i : best;
      best_value = better ? x : best_value;
    }
    work_state.counter += i - 1;
  }
  for (; i < candidates.size(); ++i) {
    const bool better = IsMax ? OV_TRY(less_than(candidates[best], candidates[i]))
                              : OV_TRY(less_than(candidates[i], candidates[best]));
    if (better) best = i;
  }
  return candidates[best];
}
ScriptResult min_max_of(std::span<const ScriptValue> candidates, bool is_max) {
  return is_max ? min_max_of<true>(candidates) : min_max_of<false>(candidates);
}

}  // namespace

ScriptResult builtin_min_max(std::span<const ScriptValue> arguments, bool is_max) {
  if (arguments.size() != 1) return min_max_of(arguments, is_max);
  // One list or tuple is read in place: comparing values only reads them, so
  // a shared borrow of the list can be held throughout.
  const ScriptValue& iterable = arguments[0];
  if (iterable.is_tuple()) return min_max_of(iterable.tuple().items, is_max);
  if (iterable.is_list()) {
    SharedBorrow borrow(iterable.list().borrow);
    return min_max_of(iterable.list().items, is_max);
  }
  const Items collected = OV_TRY(collect_items(iterable));
  return min_max_of(collected, is_max);
}

ScriptResult builtin_min_max_key(const ScriptValue& iterable, const ScriptValue& key) {
  Items items = OV_TRY(collect_items(iterable));
  if (items.empty()) return fail(empty_sequence());
  std::size_t best = 0;
  ScriptValue best_key = OV_TRY(call_value(key, std::span(&items[0], 1)));
  for (std::size_t i = 1; i < items.size(); ++i) {
    ScriptValue k = OV_TRY(call_value(key, std::span(&items[i], 1)));
    if (OV_TRY(less_than(best_key, k))) {
      best = i;
      best_key = std::move(k);
    }
  }
  return std::move(items[best]);
}

}  // namespace ov::rt
