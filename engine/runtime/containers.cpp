#include "engine/runtime/containers.hpp"

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/chars.hpp"
#include "engine/runtime/equality.hpp"
#include "engine/runtime/regex.hpp"
#include "engine/runtime/regex_cells.hpp"
#include "engine/runtime/text_forms.hpp"

namespace ov::rt {

namespace {

// A position read as an index into a sequence of n items: a negative one
// counts from the end; outside 0..n-1 is Index.
Fallible<std::size_t> sequence_position(const ScriptValue& key, std::size_t n) {
  std::int64_t i = OV_TRY(to_index(key));
  const auto length = static_cast<std::int64_t>(n);
  if (i < 0) i += length;
  if (i < 0 || i >= length) return fail(ScriptError::index());
  return static_cast<std::size_t>(i);
}

// A slice bound: absent gives `absent`; a negative one counts from the end;
// then clamped to 0..n.
std::size_t slice_bound(std::optional<std::int64_t> bound, std::size_t n, std::size_t absent) {
  if (!bound) return absent;
  const auto length = static_cast<std::int64_t>(n);
  std::int64_t b = *bound;
  if (b < 0) b += length;
  return static_cast<std::size_t>(std::clamp<std::int64_t>(b, 0, length));
}

// The text of one group of a match, or None when the group took no part.
ScriptResult match_group_item(const MatchCell& match, const ScriptValue& key) { return match_group(match, key); }

bool contains_equal(const Items& items, const ScriptValue& wanted) {
  return std::any_of(items.begin(), items.end(), [&](const ScriptValue& item) { return values_equal(item, wanted); });
}

// The position of the first key equal to `key`, or none.
std::optional<std::size_t> find_key(const Pairs& pairs, const ScriptValue& key) {
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (values_equal(pairs[i].first, key)) return i;
  return std::nullopt;
}

}  // namespace

ScriptResult get_item(const ScriptValue& container, const ScriptValue& key) {
  switch (container.kind()) {
    case Kind::Str: {
      const std::vector<char32_t> chars = base::collect_chars(container.as_str());
      const std::size_t i = OV_TRY(sequence_position(key, chars.size()));
      std::string one;
      base::append_utf8(one, chars[i]);
      return new_str(one);
    }
    case Kind::List: {
      SharedBorrow borrow(container.list().borrow);
      const Items& items = container.list().items;
      const std::size_t i = OV_TRY(sequence_position(key, items.size()));
      return items[i];
    }
    case Kind::Tuple: {
      const Items& items = container.tuple().items;
      const std::size_t i = OV_TRY(sequence_position(key, items.size()));
      return items[i];
    }
    case Kind::Dict: {
      {
        SharedBorrow borrow(container.dict().borrow);
        const Pairs& pairs = container.dict().pairs;
        if (auto found = find_key(pairs, key)) return pairs[*found].second;
      }
      return fail(ScriptError::key(value_repr(key)));
    }
    case Kind::Match: return match_group_item(container.match(), key);
    default: return fail(ScriptError::type("object is not subscriptable"));
  }
}

Fallible<void> set_item(const ScriptValue& container, const ScriptValue& key, ScriptValue value) {
  if (container.is_list()) {
    ListCell& list = container.list();
    std::size_t i = 0;
    {
      SharedBorrow borrow(list.borrow);
      i = OV_TRY(sequence_position(key, list.items.size()));
    }
    ScriptValue old;  // released after the borrow ends
    {
      ExclusiveBorrow borrow(list.borrow);
      old = std::exchange(list.items[i], std::move(value));
    }
    return {};
  }
  if (container.is_dict()) {
    DictCell& dict = container.dict();
    // The key is looked for under a shared borrow: comparing keys may read
    // this very dict (a key that holds it), which a writer would forbid.
    std::optional<std::size_t> found;
    {
      SharedBorrow borrow(dict.borrow);
      found = find_key(dict.pairs, key);
    }
    ScriptValue old;  // released after the borrow ends
    {
      ExclusiveBorrow borrow(dict.borrow);
      if (found)
        old = std::exchange(dict.pairs[*found].second, std::move(value));
      else
        dict.pairs.emplace_back(key, std::move(value));
    }
    return {};
  }
  return fail(ScriptError::type("object does not support item assignment"));
}

ScriptResult get_slice(const ScriptValue& value, std::optional<std::int64_t> start, std::optional<std::int64_t> stop) {
  if (value.is_str()) {
    // Cut the code points directly rather than through one-character texts.
    const std::vector<char32_t> chars = base::collect_chars(value.as_str());
    const std::size_t n = chars.size();
    const std::size_t from = slice_bound(start, n, 0);
    const std::size_t to = slice_bound(stop, n, n);
    if (from >= to) return new_str("");
    return new_str(base::string_from_chars(std::span(chars).subspan(from, to - from)));
  }
  // A list or tuple gives only the items of the slice; other iterables are
  // taken whole first.
  const auto cut = [&](const Items& items) {
    const std::size_t n = items.size();
    const std::size_t from = slice_bound(start, n, 0);
    const std::size_t to = slice_bound(stop, n, n);
    if (from >= to) return Items();
    return Items(items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(to));
  };
  if (value.is_tuple()) return new_tuple(cut(value.tuple().items));
  if (value.is_list()) {
    Items selected;
    {
      SharedBorrow borrow(value.list().borrow);
      selected = cut(value.list().items);
    }
    return new_list(std::move(selected));
  }
  return new_list(cut(OV_TRY(collect_items(value))));
}

Fallible<Items> collect_items(const ScriptValue& value) {
  switch (value.kind()) {
    case Kind::Str: {
      Items items;
      const std::vector<char32_t> chars = base::collect_chars(value.as_str());
      items.reserve(chars.size());
      std::string one;
      for (char32_t c : chars) {
        one.clear();
        base::append_utf8(one, c);
        items.push_back(new_str(one));
      }
      return items;
    }
    case Kind::List: {
      SharedBorrow borrow(value.list().borrow);
      return value.list().items;
    }
    case Kind::Set: {
      SharedBorrow borrow(value.set().borrow);
      return value.set().items;
    }
    case Kind::Tuple: return value.tuple().items;
    case Kind::Dict: {
      SharedBorrow borrow(value.dict().borrow);
      Items keys;
      keys.reserve(value.dict().pairs.size());
      for (const auto& pair : value.dict().pairs) keys.push_back(pair.first);
      return keys;
    }
    default: return fail(ScriptError::type("object is not iterable"));
  }
}

namespace {

// A hash that values equal by values_equal share, for the kinds whose
// equality is plain: None, Bool, Int and Float (all by their double, as they
// compare), Str, and tuples of these. None for every other value, which may
// equal values of other kinds in other ways.
std::optional<std::uint64_t> plain_hash(const ScriptValue& v, int depth = 0) {
  const auto mixed = [](std::uint64_t h, std::uint64_t x) { return (h ^ x) * 0x100000001b3ULL + (h >> 29); };
  const auto number = [](double x) {
    if (x == 0.0) x = 0.0;  // -0.0 equals 0.0
    return std::bit_cast<std::uint64_t>(x);
  };
  switch (v.kind()) {
    case Kind::None: return 1;
    case Kind::Bool: return number(v.as_bool() ? 1.0 : 0.0);
    case Kind::Int: return number(static_cast<double>(v.as_int()));
    case Kind::Float: return number(v.as_float());
    case Kind::Str: return std::hash<std::string_view>()(v.as_str());
    case Kind::Tuple: {
      if (depth > 8) return std::nullopt;
      std::uint64_t h = 0xcbf29ce484222325ULL;
      for (const ScriptValue& item : v.tuple().items) {
        const std::optional<std::uint64_t> part = plain_hash(item, depth + 1);
        if (!part) return std::nullopt;
        h = mixed(h, *part);
      }
      return h;
    }
    default: return std::nullopt;
  }
}

}  // namespace

ScriptResult new_set_from(const ScriptValue& value) {
  // The first of equal items stays. Items whose plain hashes differ are
  // unequal and are not compared.
  Items items = OV_TRY(collect_items(value));
  Items kept;
  std::vector<std::optional<std::uint64_t>> kept_hashes;
  for (ScriptValue& item : items) {
    const std::optional<std::uint64_t> hash = plain_hash(item);
    bool seen = false;
    for (std::size_t i = 0; i < kept.size() && !seen; ++i) {
      if (hash && kept_hashes[i] && *hash != *kept_hashes[i]) continue;
      seen = values_equal(kept[i], item);
    }
    if (seen) continue;
    kept.push_back(std::move(item));
    kept_hashes.push_back(hash);
  }
  return new_set(std::move(kept));
}

ValueIter ValueIter::over_sequence(ScriptValue sequence) {
  ValueIter iter;
  iter.sequence_ = std::move(sequence);
  return iter;
}

ValueIter ValueIter::over_items(Items items) {
  ValueIter iter;
  iter.items_ = std::move(items);
  return iter;
}

Fallible<ValueIter> iter_value(const ScriptValue& value) {
  if (value.is_list() || value.is_tuple()) return ValueIter::over_sequence(value);
  return ValueIter::over_items(OV_TRY(collect_items(value)));
}

Fallible<bool> op_contains(const ScriptValue& container, const ScriptValue& item) {
  switch (container.kind()) {
    case Kind::Str:
      if (!item.is_str()) return fail(ScriptError::type("a str is required"));
      return container.as_str().find(item.as_str()) != std::string_view::npos;
    case Kind::Dict: {
      SharedBorrow borrow(container.dict().borrow);
      const Pairs& pairs = container.dict().pairs;
      return std::any_of(pairs.begin(), pairs.end(), [&](const auto& pair) { return values_equal(pair.first, item); });
    }
    default: {
      const Items items = OV_TRY(collect_items(container));
      return contains_equal(items, item);
    }
  }
}

ScriptResult call_value(const ScriptValue& function, std::span<const ScriptValue> arguments) {
  if (!function.is_function()) return fail(ScriptError::type("object is not callable"));
  return function.function().call(arguments);
}

}  // namespace ov::rt
