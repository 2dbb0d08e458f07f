/*
 * Tests the runtime's container operations: item lookup and assignment, slicing, iteration,
 * building sets, membership and calling values. Most tests are tables of cases, each run through
 * one runtime call and turned into a string of the form "kind repr" or "error Kind(...)" so
 * expected and actual outcomes compare as text. A case's label names the script expression it
 * stands for and is printed when that case fails. Values come from the shared builders in
 * runtime_values, and each case builds its own containers, so no state is shared between cases.
 */
#include "engine/runtime/containers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/equality.hpp"
#include "engine/runtime/regex_cells.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

using namespace testing;
using testing::outcome;

// Renders a membership answer as "true" or "false", or as "error " followed by the error's debug
// text, for the OpContains table.
std::string outcome(const Fallible<bool>& result) {
  if (!result) return "error " + result.error().debug_text();
  return *result ? "true" : "false";
}
// Gives "ok" or "error ..." for calls that return no value, so SetItem can append the container's
// repr after the outcome.
std::string outcome(const Fallible<void>& result) {
  return result ? "ok" : "error " + result.error().debug_text();
}

// The match of (?P<word>\w+)( x)? against "héllo!": group 1 spans "héllo"
// (bytes 0..6), group 2 took no part.
ScriptValue sample_match() {
  // Spans are byte offsets and the first field says whether the group took part: 'é' takes two
  // bytes, so "héllo!" spans 0..7 and "héllo" spans 0..6.
  auto match = Rc<MatchCell>::make();
  match->text = S("héllo!");
  match->spans = {{true, 0, 7}, {true, 0, 6}, {false, 0, 0}};
  // Group names map to group numbers, so match['word'] reads span 1.
  match->group_names = {{"word", 1}};
  return ScriptValue::from_match(match);
}

// Strings index by code point, negative indices count from the end, and True counts as the integer
// 1 for sequences but not for matches. A key of the wrong kind or an integer too large for 64 bits
// fails before any range check. Dict keys are found by value equality across kinds, and a missing
// key's error shows the key's repr.
TEST(Subscripts, GetItem) {
  const ScriptValue dict = D({{I(1), S("one")}, {S("k2"), I(2)}});
  struct Case {
    const char* what;
    ScriptValue container, key;
    std::string expected;
  };
  const Case cases[] = {
      {"'héllo'[1]", S("héllo"), I(1), "str 'é'"},
      {"'héllo'[-1]", S("héllo"), I(-1), "str 'o'"},
      {"'héllo'[5]", S("héllo"), I(5), "error Index"},
      {"'héllo'[-6]", S("héllo"), I(-6), "error Index"},
      {"'abc'[1.0] (kind before range)", S("abc"), F(1.0), "error Type(\"an integer is required\")"},
      {"'abc'[True]", S("abc"), B(true), "str 'b'"},
      {"[10, 20][-2]", L({I(10), I(20)}), I(-2), "int 10"},
      {"[10, 20][2]", L({I(10), I(20)}), I(2), "error Index"},
      {"[10][2**70] (size before range)", L({I(10)}), Pow(2, 70), "error Unsupported(\"an integer beyond 64 bits\")"},
      {"(1, 2.5)[True]", T({I(1), F(2.5)}), B(true), "float 2.5"},
      {"(1,)['0']", T({I(1)}), S("0"), "error Type(\"an integer is required\")"},
      {"dict[1.0] finds the key 1", dict, F(1.0), "str 'one'"},
      {"dict[True] finds the key 1", dict, B(true), "str 'one'"},
      {"dict['k2']", dict, S("k2"), "int 2"},
      {"dict['k'] is missing", dict, S("k"), "error Key(\"'k'\")"},
      {"dict[(1, 2)] is missing", dict, T({I(1), I(2)}), "error Key(\"(1, 2)\")"},
      {"set[0]", St({I(1)}), I(0), "error Type(\"object is not subscriptable\")"},
      {"5[0]", I(5), I(0), "error Type(\"object is not subscriptable\")"},
      {"None[0]", None(), I(0), "error Type(\"object is not subscriptable\")"},
      {"match[0]", sample_match(), I(0), "str 'héllo!'"},
      {"match['word']", sample_match(), S("word"), "str 'héllo'"},
      {"match[2] took no part", sample_match(), I(2), "NoneType None"},
      {"match[3]", sample_match(), I(3), "error Index"},
      {"match[True]", sample_match(), B(true), "error Index"},
      {"match['nope']", sample_match(), S("nope"), "error Index"},
  };
  // get_item's result goes through the testing outcome overload, which prints the value's kind,
  // then its repr.
  for (const Case& c : cases) EXPECT_EQ(outcome(get_item(c.container, c.key)), c.expected) << c.what;
}

TEST(Subscripts, SetItem) {
  struct Case {
    const char* what;
    ScriptValue container, key, value;
    std::string expected;  // the outcome, then the container's repr
  };
  // On failure the container must be unchanged, which the repr after the outcome shows. An equal
  // dict key of another kind replaces the value but keeps the stored key and its position.
  const Case cases[] = {
      {"list[-1] = 9", L({I(1), I(2), I(3)}), I(-1), I(9), "ok [1, 2, 9]"},
      {"list[True] = 9", L({I(1), I(2)}), B(true), I(9), "ok [1, 9]"},
      {"list[len] = 9 never grows", L({I(1), I(2)}), I(2), I(9), "error Index [1, 2]"},
      {"list[-3] = 9", L({I(1), I(2)}), I(-3), I(9), "error Index [1, 2]"},
      {"list[1.0] = 9", L({I(1), I(2)}), F(1.0), I(9), "error Type(\"an integer is required\") [1, 2]"},
      {"list[2**70] = 9", L({I(1)}), Pow(2, 70), I(9), "error Unsupported(\"an integer beyond 64 bits\") [1]"},
      {"dict[1.0] = 'x' keeps the key 1 and its place", D({{I(1), S("a")}, {I(2), S("b")}}), F(1.0), S("x"),
       "ok {1: 'x', 2: 'b'}"},
      {"dict[3] = 'c' appends", D({{I(1), S("a")}}), I(3), S("c"), "ok {1: 'a', 3: 'c'}"},
      {"tuple[0] = 9", T({I(1)}), I(0), I(9), "error Type(\"object does not support item assignment\") (1,)"},
      {"'ab'[0] = 'x'", S("ab"), I(0), S("x"), "error Type(\"object does not support item assignment\") 'ab'"},
      {"set item", St({I(1)}), I(0), I(9), "error Type(\"object does not support item assignment\") {1}"},
  };
  for (const Case& c : cases) {
    const std::string got = outcome(set_item(c.container, c.key, c.value));
    // The repr is read after set_item, so it shows the state the call left behind, whether it
    // succeeded or failed.
    EXPECT_EQ(got + " " + value_repr(c.container), c.expected) << c.what;
  }
}

TEST(Subscripts, AssignmentIsSeenByEveryHolder) {
  // The tuple holds the same list cell, not a copy, so assigning through the list changes what the
  // tuple shows.
  const ScriptValue list = L({I(1)});
  const ScriptValue holder = T({list});
  ASSERT_TRUE(set_item(list, I(0), S("new")));
  EXPECT_EQ(value_repr(holder), "(['new'],)");
}

// Looking up a key may read the dict that is being assigned to (a key that
// holds it is compared with a stored dict key); the dict is only written
// once the key has been found.
TEST(Subscripts, DictKeyThatReadsTheDict) {
  const ScriptValue other = D({});
  const ScriptValue dict = D({{T({other}), I(1)}});
  const ScriptValue key = T({dict});
  // Comparing the new key (dict,) with the stored key (other,) compares dict with other, and so
  // reads dict during the lookup; they differ (one pair against none), so the key is added as a
  // second pair.
  ASSERT_TRUE(set_item(dict, key, I(2)));
  EXPECT_EQ(dict.dict().pairs.size(), 2u);
  // The first pair must still be reachable, so the add did not disturb the stored entry.
  EXPECT_EQ(outcome(get_item(dict, T({other}))), "int 1");
  dict.dict().pairs.clear();  // the dict now holds itself; break the cycle
}

// An absent bound leaves that end open, and out-of-range bounds are clamped rather than rejected:
// 10: gives '', and -100:2 clamps the start to 0 and gives 'he'. Even INT64_MIN:INT64_MAX gives
// the whole string. Strings slice by code point, lists and tuples keep their kind, and dicts and
// sets give a list of their items in order. A non-iterable reports "not iterable".
TEST(Slices, GetSlice) {
  using Bound = std::optional<std::int64_t>;
  const Bound none;
  struct Case {
    const char* what;
    ScriptValue value;
    Bound start, stop;
    std::string expected;
  };
  const Case cases[] = {
      {"'hello'[1:3]", S("hello"), 1, 3, "str 'el'"},
      {"'hello'[-3:]", S("hello"), -3, none, "str 'llo'"},
      {"'hello'[10:]", S("hello"), 10, none, "str ''"},
      {"'hello'[3:1]", S("hello"), 3, 1, "str ''"},
      {"'hello'[-100:2]", S("hello"), -100, 2, "str 'he'"},
      {"'hello'[:-1]", S("hello"), none, -1, "str 'hell'"},
      {"'héllo'[1:3] by code points", S("héllo"), 1, 3, "str 'él'"},
      {"'hello'[min:max]", S("hello"), INT64_MIN, INT64_MAX, "str 'hello'"},
      {"[1, 2, 3][:]", L({I(1), I(2), I(3)}), none, none, "list [1, 2, 3]"},
      {"[1, 2, 3][1:]", L({I(1), I(2), I(3)}), 1, none, "list [2, 3]"},
      {"(1, 2, 3)[0:2]", T({I(1), I(2), I(3)}), 0, 2, "tuple (1, 2)"},
      {"(1, 2, 3)[2:0]", T({I(1), I(2), I(3)}), 2, 0, "tuple ()"},
      {"dict[1:] gives keys", D({{S("a"), I(1)}, {S("b"), I(2)}, {S("c"), I(3)}}), 1, none, "list ['b', 'c']"},
      {"set[0:1] gives a list", St({I(7), I(8)}), 0, 1, "list [7]"},
      {"5[0:1]", I(5), 0, 1, "error Type(\"object is not iterable\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(get_slice(c.value, c.start, c.stop)), c.expected) << c.what;
}

TEST(Slices, ListSliceIsANewListOfTheSameItems) {
  const ScriptValue inner = L({});
  const ScriptValue outer = L({inner, I(1)});
  // Both bounds open, so the slice covers the whole list.
  const ScriptValue slice = *get_slice(outer, std::nullopt, std::nullopt);
  // The slice is a distinct list cell, but its items are the same cells as the original's.
  EXPECT_NE(slice.cell(), outer.cell());
  EXPECT_EQ(slice.list().items[0].cell(), inner.cell());
}

// Values equal across kinds collapse onto the first one seen, so [1, 1.0, True, 2] keeps 1 and
// [2.0, 2] keeps 2.0. Dict keys keep their insertion order, and an empty set prints as set().
TEST(Iteration, NewSetFrom) {
  struct Case {
    const char* what;
    ScriptValue value;
    std::string expected;
  };
  const Case cases[] = {
      {"[1, 1.0, True, 2]", L({I(1), F(1.0), B(true), I(2)}), "set {1, 2}"},
      {"[2.0, 2]", L({F(2.0), I(2)}), "set {2.0}"},
      {"'abca'", S("abca"), "set {'a', 'b', 'c'}"},
      {"dict keys", D({{I(3), I(0)}, {I(1), I(0)}}), "set {3, 1}"},
      {"[]", L({}), "set set()"},
      {"5", I(5), "error Type(\"object is not iterable\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(new_set_from(c.value)), c.expected) << c.what;
}

// Whatever the kinds, set() keeps the items that comparing every pair keeps.
TEST(Iteration, NewSetFromKeepsWhatComparingEveryPairKeeps) {
  // The same NaN object appears twice next to a separately made NaN, so the table covers NaN both
  // shared and not shared.
  const ScriptValue nan_value = F(std::nan(""));
  // The items mix kinds whose equality crosses over: signed zeros, ints beside floats, fractions
  // and complex numbers, big ints beside floats, and nested tuples and lists of mixed numbers.
  const Items items = {
      I(1), F(1.0), B(true), F(-0.0), I(0), B(false), nan_value, nan_value, F(std::nan("")), None(), None(),
      S("a"), S("a"), S("b"), T({I(1), F(2.0)}), T({F(1.0), I(2)}), T({I(1), T({S("x"), I(3)})}),
      T({F(1.0), T({S("x"), F(3.0)})}), T({}), T({}), Pow(2, 53, 1), F(9007199254740992.0), Big("2**70"),
      F(1180591620717411303424.0), Frac(1, 2), F(0.5), C(1.0, 0.0), C(2.0, 1.0), C(2.0, 1.0), L({I(1)}),
      L({F(1.0)}), T({Frac(3, 1)}), T({I(3)}), T({L({I(1)})}), T({L({F(1.0)})}), F(inf), F(-inf), F(inf),
  };
  Items expected;
  for (const ScriptValue& item : items) {
    bool seen = false;
    // Each item is compared with every item kept so far, so the first item of each equal group is
    // the one kept.
    for (const ScriptValue& earlier : expected) seen = seen || values_equal(earlier, item);
    if (!seen) expected.push_back(item);
  }
  // Both sides are rendered as text, so the kept items and their order must match exactly.
  EXPECT_EQ(outcome(new_set_from(L(items))), outcome(new_set(expected)));
}

std::string visit_all(const ScriptValue& iterable, const std::function<void(const ScriptValue&)>& body) {
  // Iteration errors surface here, from iter_value, before any item is read.
  auto iter = iter_value(iterable);
  if (!iter) return "error " + iter.error().debug_text();
  std::string seen;
  while (auto item = value_iter_next(*iter)) {
    // The item is recorded before the body runs, so a body that changes the container affects only
    // the later steps.
    seen += value_repr(*item) + ";";
    body(*item);
  }
  return seen;
}

TEST(Iteration, KindsAndSnapshots) {
  const auto nothing = [](const ScriptValue&) {};
  // A string iterates by code point, so the two-byte 'é' is a single item.
  EXPECT_EQ(visit_all(S("hé"), nothing), "'h';'é';");
  EXPECT_EQ(visit_all(T({I(1), None()}), nothing), "1;None;");
  EXPECT_EQ(visit_all(St({I(1), I(2)}), nothing), "1;2;");
  EXPECT_EQ(visit_all(L({}), nothing), "");
  EXPECT_EQ(visit_all(I(5), nothing), "error Type(\"object is not iterable\")");
  EXPECT_EQ(visit_all(None(), nothing), "error Type(\"object is not iterable\")");
}

TEST(Iteration, ListGrowingDuringTheLoopIsFollowed) {
  const ScriptValue list = L({I(0)});
  const std::string seen = visit_all(list, [&](const ScriptValue& item) {
    // Each step reads the live list, so items appended by the body are visited too; the loop ends
    // after 4 because nothing more is appended.
    if (item.as_int() < 4) list.list().items.push_back(I(item.as_int() + 1));
  });
  EXPECT_EQ(seen, "0;1;2;3;4;");
}

TEST(Iteration, ListChangedDuringTheLoopIsReadAtEachStep) {
  // Assigning ahead is seen; removing an earlier item skips the one that
  // moves into its place; shortening ends the loop.
  const ScriptValue list = L({I(1), I(2), I(3), I(4), I(5)});
  // Trace: on 1, list[1] becomes 20; the second step reads 20 and erases the head, giving [20, 3,
  // 4, 5]; the third step reads index 2, which is 4, and pops the tail, giving [20, 3, 4]; index 3
  // is then past the end, so the loop stops.
  const std::string seen = visit_all(list, [&](const ScriptValue& item) {
    Items& items = list.list().items;
    if (item.as_int() == 1) {
      ASSERT_TRUE(set_item(list, I(1), I(20)));
    }
    if (item.as_int() == 20) items.erase(items.begin());
    if (item.as_int() == 4) items.pop_back();
  });
  EXPECT_EQ(seen, "1;20;4;");
}

TEST(Iteration, DictChangedDuringTheLoopIsNotSeen) {
  const ScriptValue dict = D({{S("a"), I(1)}, {S("b"), I(2)}});
  int added = 0;
  const std::string seen = visit_all(dict, [&](const ScriptValue&) {
    // Keys 0 and 1 are added during the loop but never visited, so dict iteration walks the keys
    // present when it began, while the writes still take effect.
    ASSERT_TRUE(set_item(dict, I(added++), None()));
  });
  EXPECT_EQ(seen, "'a';'b';");
  EXPECT_EQ(dict.dict().pairs.size(), 4u);
}

// A string searches for a substring, and the empty string is in every string, even ''. Dicts
// search only their keys. Other containers compare items by value across kinds. The same NaN
// object is still not found.
TEST(Membership, OpContains) {
  const ScriptValue shared_nan = F(nan);
  struct Case {
    const char* what;
    ScriptValue container, item;
    std::string expected;
  };
  const Case cases[] = {
      {"'' in 'abc'", S("abc"), S(""), "true"},
      {"'' in ''", S(""), S(""), "true"},
      {"'bc' in 'abc'", S("abc"), S("bc"), "true"},
      {"'ca' in 'abc'", S("abc"), S("ca"), "false"},
      {"'é' in 'héllo'", S("héllo"), S("é"), "true"},
      {"1 in 'abc'", S("abc"), I(1), "error Type(\"a str is required\")"},
      {"2 in {2: 0}", D({{I(2), I(0)}}), I(2), "true"},
      {"0 in {2: 0} (values are not searched)", D({{I(2), I(0)}}), I(0), "false"},
      {"True in {1: 'a'}", D({{I(1), S("a")}}), B(true), "true"},
      {"1.0 in [1, 2]", L({I(1), I(2)}), F(1.0), "true"},
      {"'1' in [1]", L({I(1)}), S("1"), "false"},
      {"[1] in [[1]]", L({L({I(1)})}), L({I(1)}), "true"},
      {"None in (None,)", T({None()}), None(), "true"},
      {"2.0 in {1, 2}", St({I(1), I(2)}), F(2.0), "true"},
      {"nan in [that nan]", L({shared_nan}), shared_nan, "false"},
      {"1 in 5", I(5), I(1), "error Type(\"object is not iterable\")"},
      {"1 in None", None(), I(1), "error Type(\"object is not iterable\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(op_contains(c.container, c.item)), c.expected) << c.what;
}

TEST(Calls, CallValue) {
  const ScriptValue count = ScriptValue::from_function(
      [](std::span<const ScriptValue> args) -> ScriptResult { return I(static_cast<std::int64_t>(args.size())); });
  const ScriptValue failing = ScriptValue::from_function(
      [](std::span<const ScriptValue>) -> ScriptResult { return fail(ScriptError::value("bad input")); });
  const std::vector<ScriptValue> two = {I(1), S("a")};
  EXPECT_EQ(outcome(call_value(count, two)), "int 2");
  EXPECT_EQ(outcome(call_value(count, {})), "int 0");
  // An error returned by the called function comes back unchanged.
  EXPECT_EQ(outcome(call_value(failing, two)), "error Value(\"bad input\")");
  EXPECT_EQ(outcome(call_value(S("f"), two)), "error Type(\"object is not callable\")");
  EXPECT_EQ(outcome(call_value(None(), {})), "error Type(\"object is not callable\")");
}

}  // namespace
}  // namespace ov::rt
