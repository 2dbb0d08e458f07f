/*
 * Tests the set methods reached through set_method and call_method on sets built by St. Each call
 * is checked by its outcome line and by the receiver's repr afterwards. A table covers methods
 * that make new sets, tests, in-place changes and unknown names. Further tests cover a receiver
 * held by several handles or passed to itself, that results are separate cells that can change
 * independently, and dispatch through call_method.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/methods.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

using namespace testing;

// Any argument a method collects that is not iterable gives this error. It also comes before an
// unknown name is refused, so frobnicate(5) gives this while frobnicate([1]) gives Unsupported.
const std::string not_iterable = "error Type(\"object is not iterable\")";

// Each call runs on a fresh set; `after` is the receiver's repr afterwards.
// The results agree with CPython's (order aside: these sets keep insertion
// order) except where a row says otherwise.
TEST(SetMethods, Table) {
  struct Case {
    const char* what;
    Items receiver;
    std::string name;
    Items args;
    std::string result;
    std::string after;
  };
  // 1, 1.0 and True count as one member, and the one already present is kept. Unhashable lists are
  // accepted as members. union, intersection and difference with no arguments return a copy, while
  // the tests and symmetric_difference need one. add uses its first argument and ignores the rest.
  // remove reports the repr as a Key error. update collects every argument before changing
  // anything.
  const Case cases[] = {
      // New sets.
      {"{1, 2}.union([2, 3], (4,))", {I(1), I(2)}, "union", {L({I(2), I(3)}), T({I(4)})}, "set {1, 2, 3, 4}", "{1, 2}"},
      {"{1, 2}.union()", {I(1), I(2)}, "union", {}, "set {1, 2}", "{1, 2}"},
      {"{1}.union([1.0, True, 2.0]): 1, 1.0 and True are one member", {I(1)}, "union",
       {L({F(1.0), B(true), F(2.0)})}, "set {1, 2.0}", "{1}"},
      {"{1}.union('ab')", {I(1)}, "union", {S("ab")}, "set {1, 'a', 'b'}", "{1}"},
      {"{[1]}.union([[1], [2]]): unhashable members", {L({I(1)})}, "union", {L({L({I(1)}), L({I(2)})})},
       "set {[1], [2]}", "{[1]}"},
      {"{1, 2, 3}.intersection([1, 2], [2, 3])", {I(1), I(2), I(3)}, "intersection",
       {L({I(1), I(2)}), L({I(2), I(3)})}, "set {2}", "{1, 2, 3}"},
      {"{1, 2}.intersection()", {I(1), I(2)}, "intersection", {}, "set {1, 2}", "{1, 2}"},
      // CPython answers {2.0} here, taking the argument's item.
      {"{1, 2}.intersection([2.0]) keeps the receiver's item", {I(1), I(2)}, "intersection", {L({F(2.0)})}, "set {2}",
       "{1, 2}"},
      {"{1, 2, 3}.difference([1], [3])", {I(1), I(2), I(3)}, "difference", {L({I(1)}), L({I(3)})}, "set {2}",
       "{1, 2, 3}"},
      {"{1, 2}.difference()", {I(1), I(2)}, "difference", {}, "set {1, 2}", "{1, 2}"},
      {"{1, 2}.symmetric_difference([2, 3, 3])", {I(1), I(2)}, "symmetric_difference", {L({I(2), I(3), I(3)})},
       "set {1, 3}", "{1, 2}"},
      {"{1}.symmetric_difference([1.0, 2.0, 2])", {I(1)}, "symmetric_difference", {L({F(1.0), F(2.0), I(2)})},
       "set {2.0}", "{1}"},
      {"{1}.symmetric_difference()", {I(1)}, "symmetric_difference", {}, "error Type(\"symmetric_difference() missing an argument\")",
       "{1}"},
      {"{1, 2}.copy()", {I(1), I(2)}, "copy", {}, "set {1, 2}", "{1, 2}"},
      {"set().copy()", {}, "copy", {}, "set set()", "set()"},

      // Tests.
      {"set().issubset([])", {}, "issubset", {L({})}, "bool True", "set()"},
      {"{1, 2}.issubset([2, 1, 5])", {I(1), I(2)}, "issubset", {L({I(2), I(1), I(5)})}, "bool True", "{1, 2}"},
      {"{1, 2}.issubset([1])", {I(1), I(2)}, "issubset", {L({I(1)})}, "bool False", "{1, 2}"},
      {"{1}.issubset()", {I(1)}, "issubset", {}, "error Type(\"issubset() missing an argument\")", "{1}"},
      // CPython refuses the second argument itself; here it is collected first.
      {"{1}.issubset([1], 5)", {I(1)}, "issubset", {L({I(1)}), I(5)}, not_iterable, "{1}"},
      {"{1, 2}.issuperset([1])", {I(1), I(2)}, "issuperset", {L({I(1)})}, "bool True", "{1, 2}"},
      {"{1}.issuperset([1, 2])", {I(1)}, "issuperset", {L({I(1), I(2)})}, "bool False", "{1}"},
      {"{1}.issuperset()", {I(1)}, "issuperset", {}, "error Type(\"issuperset() missing an argument\")", "{1}"},
      {"{1}.isdisjoint([2])", {I(1)}, "isdisjoint", {L({I(2)})}, "bool True", "{1}"},
      {"{1}.isdisjoint([True])", {I(1)}, "isdisjoint", {L({B(true)})}, "bool False", "{1}"},
      {"{1}.isdisjoint()", {I(1)}, "isdisjoint", {}, "error Type(\"isdisjoint() missing an argument\")", "{1}"},

      // Changes in place.
      {"{1}.add(1.0)", {I(1)}, "add", {F(1.0)}, "NoneType None", "{1}"},
      {"{1}.add('1')", {I(1)}, "add", {S("1")}, "NoneType None", "{1, '1'}"},
      {"{1}.add(5, 6): add collects nothing", {I(1)}, "add", {I(5), I(6)}, "NoneType None", "{1, 5}"},
      {"{1}.add()", {I(1)}, "add", {}, "error Type(\"add() missing an argument\")", "{1}"},
      {"{1, 2}.remove(2.0)", {I(1), I(2)}, "remove", {F(2.0)}, "NoneType None", "{1}"},
      {"{1}.remove(2)", {I(1)}, "remove", {I(2)}, "error Key(\"2\")", "{1}"},
      {"{1}.remove('a')", {I(1)}, "remove", {S("a")}, "error Key(\"'a'\")", "{1}"},
      {"{1}.remove()", {I(1)}, "remove", {}, "error Type(\"remove() missing an argument\")", "{1}"},
      {"{1}.discard(2)", {I(1)}, "discard", {I(2)}, "NoneType None", "{1}"},
      {"{1, 2}.discard(True)", {I(1), I(2)}, "discard", {B(true)}, "NoneType None", "{2}"},
      {"{1}.discard()", {I(1)}, "discard", {}, "error Type(\"discard() missing an argument\")", "{1}"},
      {"set().pop()", {}, "pop", {}, "error Key(\"'pop from an empty set'\")", "set()"},
      // CPython's order is by hash and pops 1.
      {"{3, 1}.pop() takes the oldest", {I(3), I(1)}, "pop", {}, "int 3", "{1}"},
      {"{3}.pop(5): pop collects its arguments", {I(3)}, "pop", {I(5)}, not_iterable, "{3}"},
      {"{1, 2}.clear()", {I(1), I(2)}, "clear", {}, "NoneType None", "set()"},
      {"{1}.update([2], [1, 3])", {I(1)}, "update", {L({I(2)}), L({I(1), I(3)})}, "NoneType None", "{1, 2, 3}"},
      {"{1}.update([2], 5) fails before any change", {I(1)}, "update", {L({I(2)}), I(5)}, not_iterable, "{1}"},
      {"{1, 2, 3}.intersection_update([3, 1])", {I(1), I(2), I(3)}, "intersection_update", {L({I(3), I(1)})},
       "NoneType None", "{1, 3}"},
      {"{1, 2, 3}.difference_update('x', [2])", {I(1), I(2), I(3)}, "difference_update", {S("x"), L({I(2)})},
       "NoneType None", "{1, 3}"},

      // Names sets lack.
      {"{1}.frobnicate([1])", {I(1)}, "frobnicate", {L({I(1)})}, "error Unsupported(\"method set.frobnicate\")", "{1}"},
      {"{1}.frobnicate(5)", {I(1)}, "frobnicate", {I(5)}, not_iterable, "{1}"},
  };
  for (const Case& c : cases) {
    // Each row builds a fresh set, so an in-place change in one row never reaches the next.
    const ScriptValue set = St(c.receiver);
    EXPECT_EQ(outcome(set_method(set, c.name, c.args)), c.result) << c.what;
    EXPECT_EQ(value_repr(set), c.after) << c.what;
  }
}

// A set changed in place is changed for every holder, and a call whose
// argument is the receiver reads a copy taken before the change.
TEST(SetMethods, ReceiverSharedAndPassedToItself) {
  struct Case {
    const char* what;
    std::string name;
    std::string result;
    std::string after;
  };
  // With itself as argument, update and intersection_update leave {1, 2}, difference_update
  // empties the set, and symmetric_difference gives a new empty set. add(s) puts the set inside
  // itself, shown as {...}.
  const Case cases[] = {
      {"s.update(s)", "update", "NoneType None", "{1, 2}"},
      {"s.difference_update(s)", "difference_update", "NoneType None", "set()"},
      {"s.intersection_update(s)", "intersection_update", "NoneType None", "{1, 2}"},
      {"s.symmetric_difference(s)", "symmetric_difference", "set set()", "{1, 2}"},
      {"s.issubset(s)", "issubset", "bool True", "{1, 2}"},
      {"s.add(s)", "add", "NoneType None", "{1, 2, {...}}"},
  };
  for (const Case& c : cases) {
    const ScriptValue s = St({I(1), I(2)});
    // t is a second handle on the same set. The call goes through t while the repr is read through
    // s, which shows the change is shared.
    const ScriptValue t = s;
    // The argument is a third handle on that set, which makes the receiver its own argument.
    const ScriptValue arg[] = {s};
    EXPECT_EQ(outcome(set_method(t, c.name, arg)), c.result) << c.what;
    EXPECT_EQ(value_repr(s), c.after) << c.what;
    // No borrow of the set may remain once the call returns, or a later use of the set would find
    // it still held.
    EXPECT_TRUE(s.set().borrow.is_free()) << c.what;
    // A set that holds itself would never be freed.
    ASSERT_TRUE(set_method(s, "clear", {}));
  }
}

TEST(SetMethods, ResultsAreNewSets) {
  const ScriptValue s = St({I(1)});
  for (const char* name : {"copy", "union", "intersection", "difference"}) {
    // All four calls are made with no arguments, and each returns a copy of the receiver.
    const ScriptResult result = set_method(s, name, {});
    ASSERT_TRUE(result) << name;
    // The result must be a new cell, not the receiver returned again.
    EXPECT_NE(result->cell(), s.cell()) << name;
    // Changing the result leaves the receiver alone.
    const ScriptValue two[] = {I(2)};
    ASSERT_TRUE(set_method(*result, "add", two)) << name;
    EXPECT_EQ(value_repr(s), "{1}") << name;
  }
}

TEST(SetMethods, ThroughCallMethod) {
  const ScriptValue s = St({I(1)});
  const ScriptValue two[] = {I(2)};
  // call_method on a set reaches the same add as set_method, and it changes the receiver in place.
  EXPECT_EQ(outcome(call_method(s, "add", two)), "NoneType None");
  EXPECT_EQ(value_repr(s), "{1, 2}");
}

}  // namespace
}  // namespace ov::rt
