/*
 * Checks the ordering built-ins against tables of expected outcomes: op_lt and op_le, the
 * three-way compare_values, sorted with and without a key, and min and max with and without a key.
 * Each result is rendered as a short text through the outcome overloads, so a row's expectation is
 * just a string such as "less" or an error's debug text. Key wraps a native callable as a script
 * function and counts its calls through a shared counter, which lets tests check how far a key was
 * applied. Other tests read the global work counter and scoped WorkBudget limits to pin down which
 * calls charge work and when the limit is checked.
 */
#include "engine/runtime/ordering.hpp"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/mpf.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/runtime/work.hpp"
#include "engine/symbolic/expr.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

using namespace testing;
using testing::outcome;

// Renders a three-way result as one of four words, or "error" followed by the error's debug text;
// it joins the outcome overload brought in by the using-declaration, so the tests call outcome on
// either result type.
std::string outcome(const Fallible<Ordering>& result) {
  if (!result) return "error " + result.error().debug_text();
  switch (*result) {
    case Ordering::Less: return "less";
    case Ordering::Equal: return "equal";
    case Ordering::Greater: return "greater";
    case Ordering::Unordered: return "unordered";
  }
  // Reached only if the value is none of the four enumerators; it also gives every path a return
  // value.
  return "?";
}

// Expected texts shared by many rows; op_lt and op_le yield a bool value, so their success renders
// as "bool True" or "bool False".
const std::string True = "bool True";
const std::string False = "bool False";
const std::string not_supported = "error Type(\"'<' not supported\")";
const std::string nan_error = "error Unsupported(\"nan\")";

// A key function and the number of times it was called.
struct Key {
  // Held by shared_ptr so the copy captured in the lambda and every copy of the Key count into the
  // same integer.
  std::shared_ptr<int> calls = std::make_shared<int>(0);
  ScriptValue function;
};
Key key_of(std::function<ScriptResult(const ScriptValue&)> f) {
  Key key;
  // The lambda captures the counter and f by value, so it stays valid after key_of returns; it
  // counts each call before running f, so a call whose key fails is counted too, and it passes on
  // only the first argument.
  key.function = ScriptValue::from_function([calls = key.calls, f](std::span<const ScriptValue> args) {
    ++*calls;
    return f(args[0]);
  });
  return key;
}
Key identity_key() {
  return key_of([](const ScriptValue& v) -> ScriptResult { return v; });
}
Key length_key() {
  // Keys a string by the size of its text, as an Int.
  return key_of([](const ScriptValue& v) -> ScriptResult { return I(static_cast<std::int64_t>(v.as_str().size())); });
}

TEST(Ordering, LessAndLessOrEqual) {
  // One value on both sides, so the row compares a nan with itself rather than with a second nan.
  const ScriptValue shared_nan = F(nan);
  struct Case {
    const char* what;
    ScriptValue a, b;
    std::string lt, le;
  };
  // Worked rows: 2**53 + 1 turns into the double 2**53 when set against a Float, so < is false and
  // <= true; with a 2**70 + 1 BigInt the order stays exact, so 2.0**70 < 2**70 + 1 holds. A nan in
  // a plain two-way order makes both answers false, while a BigInt, Fraction or element-wise
  // comparison with nan fails with nan_error. Sets order by inclusion, so {1, 2} and {2, 3} give
  // false both ways, and a set against a list names the operator in its error.
  const Case cases[] = {
      {"1 < 2.5", I(1), F(2.5), True, True},
      {"2**53 + 1 vs 2.0**53 (the Int becomes the same double)", I(9007199254740993), F(9007199254740992.0), False,
       True},
      {"2.0**70 vs 2**70 + 1 (a BigInt side is exact)", F(1180591620717411303424.0), Pow(2, 70, 1), True, True},
      {"2**70 + 1 vs 2.0**70", Pow(2, 70, 1), F(1180591620717411303424.0), False, False},
      {"nan vs 1.0", F(nan), F(1.0), False, False},
      {"nan vs nan", shared_nan, shared_nan, False, False},
      {"1 vs nan", I(1), F(nan), False, False},
      {"-0.0 vs 0.0", F(-0.0), F(0.0), False, True},
      {"True vs 2", B(true), I(2), True, True},
      {"False vs False", B(false), B(false), False, True},
      {"2**70 vs inf", Pow(2, 70), F(inf), True, True},
      {"-inf vs -2**71", F(-inf), Pow(-2, 71), True, True},
      {"2**70 vs 2**70", Pow(2, 70), Pow(2, 70), False, True},
      {"2**70 vs nan (a three-way order)", Pow(2, 70), F(nan), nan_error, nan_error},
      {"Fraction(1, 2) vs 0.75", Frac(1, 2), F(0.75), True, True},
      {"Fraction(1, 3) vs 1/3", Frac(1, 3), F(1.0 / 3.0), False, False},
      {"Fraction(1, 2) vs nan", Frac(1, 2), F(nan), nan_error, nan_error},
      {"Fraction(1, 2) vs 'a'", Frac(1, 2), S("a"), "error Type(\"unsupported operand for <\")",
       "error Type(\"unsupported operand for <\")"},
      {"[1, nan] vs [1, 2]", L({I(1), F(nan)}), L({I(1), I(2)}), nan_error, nan_error},
      {"[1, 2] vs [1, 2, 0]", L({I(1), I(2)}), L({I(1), I(2), I(0)}), True, True},
      {"[1, 2] vs [1.0, 2.0]", L({I(1), I(2)}), L({F(1.0), F(2.0)}), False, True},
      {"[1, 'a'] vs [1, 'b']", L({I(1), S("a")}), L({I(1), S("b")}), True, True},
      {"[[2]] vs [[1, 5]]", L({L({I(2)})}), L({L({I(1), I(5)})}), False, False},
      {"() vs (0,)", T({}), T({I(0)}), True, True},
      {"(1, 2) vs [1, 3]", T({I(1), I(2)}), L({I(1), I(3)}), not_supported, not_supported},
      {"'ab' vs 'abc'", S("ab"), S("abc"), True, True},
      {"'B' vs 'a'", S("B"), S("a"), True, True},
      {"'é' vs 'z' (code points)", S("é"), S("z"), False, False},
      {"'' vs ''", S(""), S(""), False, True},
      {"{1, 2} vs {1, 2, 3}", St({I(1), I(2)}), St({I(1), I(2), I(3)}), True, True},
      {"{1, 2} vs {1.0, 2}", St({I(1), I(2)}), St({F(1.0), I(2)}), False, True},
      {"{1, 2} vs {2, 3}", St({I(1), I(2)}), St({I(2), I(3)}), False, False},
      {"{1} vs [1]", St({I(1)}), L({I(1)}), "error Type(\"unsupported operand for <\")",
       "error Type(\"unsupported operand for <=\")"},
      {"[1] vs {1}", L({I(1)}), St({I(1)}), "error Type(\"unsupported operand for <\")",
       "error Type(\"unsupported operand for <=\")"},
      {"None vs 1", None(), I(1), not_supported, not_supported},
      {"1j vs 2j", C(0, 1), C(0, 2), not_supported, not_supported},
      {"1j vs 2", C(0, 1), I(2), not_supported, not_supported},
      {"{} vs {}", D({}), D({}), not_supported, not_supported},
      {"'a' vs 1", S("a"), I(1), not_supported, not_supported},
      {"Expr 2 vs 2.5", X(sym::Expr::integer(2)), F(2.5), True, True},
      {"Expr pi vs 3.2", X(sym::Expr::pi()), F(3.2), True, True},
      {"Expr 1 vs Expr 1", X(sym::Expr::integer(1)), X(sym::Expr::integer(1)), False, True},
      {"Expr 1/2 vs Fraction(1, 2)", X(sym::Expr::rational(mpq_class(1, 2))), Frac(1, 2), False, True},
      {"Expr x vs 1", X(sym::Expr::symbol("x")), I(1), "error Type(\"Cannot convert expression to float\")",
       "error Type(\"Cannot convert expression to float\")"},
      {"Expr 1 vs 'a'", X(sym::Expr::integer(1)), S("a"), "error Type(\"a number is required\")",
       "error Type(\"a number is required\")"},
      {"mpf 1.5 vs 2", Mpf(1.5), I(2), True, True},
      {"mpf 2 vs 2**70", Mpf(2), Pow(2, 70), True, True},
      {"mpf nan vs 1", Mpf(nan), I(1), False, False},
  };
  // Every row runs through both operators; the row's label is streamed onto any failure.
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(op_lt(c.a, c.b)), c.lt) << c.what;
    EXPECT_EQ(outcome(op_le(c.a, c.b)), c.le) << c.what;
  }
}

// compare_values gives a three-way answer, so a nan fails rather than yielding Unordered, and
// sets, which have only an inclusion order, are not supported.
TEST(Ordering, CompareValues) {
  struct Case {
    const char* what;
    ScriptValue a, b;
    std::string expected;
  };
  const Case cases[] = {
      {"1 vs True", I(1), B(true), "equal"},
      {"-3 vs 2", I(-3), I(2), "less"},
      {"-0.0 vs 0.0", F(-0.0), F(0.0), "equal"},
      {"2.5 vs 2", F(2.5), I(2), "greater"},
      {"nan vs 1.0", F(nan), F(1.0), nan_error},
      {"1 vs nan", I(1), F(nan), nan_error},
      {"2**70 vs 2**70", Pow(2, 70), Pow(2, 70), "equal"},
      {"Fraction(1, 2) vs Expr 1/2", Frac(1, 2), X(sym::Expr::rational(mpq_class(1, 2))), "equal"},
      {"'é' vs 'z'", S("é"), S("z"), "greater"},
      {"[1, 2] vs [1, 2]", L({I(1), I(2)}), L({I(1), I(2)}), "equal"},
      {"(1, nan) vs (1, 2)", T({I(1), F(nan)}), T({I(1), I(2)}), nan_error},
      {"{1} vs {1}", St({I(1)}), St({I(1)}), not_supported},
      {"mpf nan vs 1", Mpf(nan), I(1), "error Unsupported(\"nan or not a number\")"},
      {"mpf 1 vs 'a'", Mpf(1), S("a"), "error Unsupported(\"nan or not a number\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(compare_values(c.a, c.b)), c.expected) << c.what;
}

// Each list holds itself, so comparing element by element would never end without the depth limit
// that turns it into an error.
TEST(Ordering, SequencesHoldingThemselvesFailInsteadOfRecursingForever) {
  const ScriptValue a = L({});
  const ScriptValue b = L({});
  a.list().items.push_back(a);
  b.list().items.push_back(b);
  EXPECT_EQ(outcome(compare_values(a, b)), "error Unsupported(\"maximum recursion depth exceeded in comparison\")");
  // Emptying both lists removes each self-reference before the values leave scope.
  a.list().items.clear();
  b.list().items.clear();
}

// Each row runs once and the change in the global counter is compared: op_lt and op_le charge one
// unit even when the pair is unsupported, compare_values and both sorts charge none, and min or
// max over five items charges four, one per comparison.
TEST(Ordering, WorkIsCountedByTheOperatorsOnly) {
  const std::vector<ScriptValue> five = {I(5), I(3), I(4), I(1), I(2)};
  const ScriptValue list = L(five);
  const Key key = identity_key();
  struct Case {
    const char* what;
    std::function<void()> run;
    std::uint64_t work;
  };
  const Case cases[] = {
      {"op_lt", [] { (void)op_lt(I(1), I(2)); }, 1},
      {"op_le on an unsupported pair", [] { (void)op_le(St({}), I(2)); }, 1},
      {"compare_values", [] { (void)compare_values(I(1), I(2)); }, 0},
      {"sorted", [&] { (void)builtin_sorted(list, false); }, 0},
      {"sorted with a key", [&] { (void)builtin_sorted_key(list, key.function, true); }, 0},
      {"min of five arguments", [&] { (void)builtin_min_max(five, false); }, 4},
      {"max of a five-item list", [&] { (void)builtin_min_max(std::span(&list, 1), true); }, 4},
      {"max of five with a key", [&] { (void)builtin_min_max_key(list, key.function); }, 4},
  };
  for (const Case& c : cases) {
    const std::uint64_t before = work_counter();
    c.run();
    EXPECT_EQ(work_counter() - before, c.work) << c.what;
  }
}

// With a budget of zero, each operator fails on the limit before looking at its operands, so a set
// against an Int gives the work-limit error instead of a type error; compare_values charges
// nothing and still answers.
TEST(Ordering, WorkLimitComesBeforeTheOperands) {
  {
    WorkBudget budget(0);
    EXPECT_EQ(outcome(op_lt(St({}), I(1))), "error Unsupported(\"work limit\")");
    EXPECT_EQ(outcome(op_le(I(1), I(2))), "error Unsupported(\"work limit\")");
    EXPECT_EQ(outcome(compare_values(I(1), I(2))), "less");
    EXPECT_EQ(outcome(builtin_min_max(std::vector<ScriptValue>{I(1), I(2)}, true)), "error Unsupported(\"work limit\")");
  }
  // Read after the budget's scope ends; it reports that the limit was hit inside that scope.
  EXPECT_TRUE(take_work_exceeded());
}

// A sort of 25 mixed ints and floats, with its ascending order and the
// reverse orders with and without a key (Python's sorted; without a key the
// reverse puts equal items in reverse input order).
struct MixedSort {
  // The 25 input values, Floats at even indices and Ints at odd ones.
  Items items;
  const char* ascending;
  const char* reversed_without_key;
  const char* reversed_with_key;
};
MixedSort mixed_sort() {
  MixedSort m;
  // n = 7i mod 5 runs 0, 2, 4, 1, 3 and repeats, so each of 0 to 4 appears five times; for example
  // i = 0 gives F(0.0), i = 1 gives I(2) and i = 3 gives I(1).
  for (std::int64_t i = 0; i < 25; ++i) {
    const std::int64_t n = (i * 7) % 5;
    m.items.push_back(i % 2 ? I(n) : F(static_cast<double>(n)));
  }
  // Equal values keep input order: the five zeros come from i = 0, 5, 10, 15 and 20, alternating
  // Float and Int, hence 0.0, 0, 0.0, 0, 0.0.
  m.ascending =
      "[0.0, 0, 0.0, 0, 0.0, 1, 1.0, 1, 1.0, 1, 2, 2.0, 2, 2.0, 2, 3.0, 3, 3.0, 3, 3.0, 4.0, 4, 4.0, 4, 4.0]";
  // Each group of five equal values alternates Float and Int symmetrically, so it reads the same
  // in either order and the two reversed texts are identical.
  m.reversed_without_key =
      "[4.0, 4, 4.0, 4, 4.0, 3.0, 3, 3.0, 3, 3.0, 2, 2.0, 2, 2.0, 2, 1, 1.0, 1, 1.0, 1, 0.0, 0, 0.0, 0, 0.0]";
  m.reversed_with_key =
      "[4.0, 4, 4.0, 4, 4.0, 3.0, 3, 3.0, 3, 3.0, 2, 2.0, 2, 2.0, 2, 1, 1.0, 1, 1.0, 1, 0.0, 0, 0.0, 0, 0.0]";
  return m;
}

// Sorting without a key: a reversed sort puts equal items in reverse input order, strings order by
// code point, a dict contributes its keys, and when several comparisons fail the reported error is
// from the last one made.
TEST(Sorting, WithoutKey) {
  const MixedSort mixed = mixed_sort();
  struct Case {
    const char* what;
    ScriptValue iterable;
    bool reverse;
    std::string expected;
  };
  const Case cases[] = {
      {"[3, 1, 2]", L({I(3), I(1), I(2)}), false, "list [1, 2, 3]"},
      {"[3, 1, 2] reversed", L({I(3), I(1), I(2)}), true, "list [3, 2, 1]"},
      {"[1, 1.0] reversed puts equal items in reverse order", L({I(1), F(1.0)}), true, "list [1.0, 1]"},
      {"[1, 1.0] keeps equal items in order", L({I(1), F(1.0)}), false, "list [1, 1.0]"},
      {"[]", L({}), false, "list []"},
      {"'bca'", S("bca"), false, "list ['a', 'b', 'c']"},
      {"'éza' by code point", S("éza"), false, "list ['a', 'z', 'é']"},
      {"a dict sorts its keys", D({{S("b"), I(1)}, {S("a"), I(2)}}), false, "list ['a', 'b']"},
      {"lists", L({L({I(2)}), L({I(1), I(5)}), L({})}), false, "list [[], [1, 5], [2]]"},
      {"tuples", L({T({I(1), S("b")}), T({I(1), S("a")})}), false, "list [(1, 'a'), (1, 'b')]"},
      {"[2, None, 1]", L({I(2), None(), I(1)}), false, not_supported},
      {"[3, nan, 1]", L({I(3), F(nan), I(1)}), false, nan_error},
      {"[None, 1, nan]: the last failing comparison wins", L({None(), I(1), F(nan)}), false, nan_error},
      {"[nan, 1, None]: the last failing comparison wins", L({F(nan), I(1), None()}), false, not_supported},
      {"5", I(5), false, "error Type(\"object is not iterable\")"},
      {"25 mixed", L(mixed.items), false, std::string("list ") + mixed.ascending},
      {"25 mixed reversed", L(mixed.items), true, std::string("list ") + mixed.reversed_without_key},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(builtin_sorted(c.iterable, c.reverse)), c.expected) << c.what;
}

// sorted returns a fresh list cell and leaves the input list in its original order.
TEST(Sorting, SortedMakesANewList) {
  const ScriptValue list = L({I(2), I(1)});
  const ScriptValue sorted = *builtin_sorted(list, false);
  EXPECT_NE(sorted.cell(), list.cell());
  EXPECT_EQ(value_repr(list), "[2, 1]");
}

// With a key, reverse keeps equal keys in input order, the callable is checked only when there is
// an item to key, and keys with no order fail like unkeyed values.
TEST(Sorting, WithKey) {
  const MixedSort mixed = mixed_sort();
  // A key that maps every item to None, whose values can't be ordered.
  const ScriptValue none_key = key_of([](const ScriptValue&) -> ScriptResult { return None(); }).function;
  struct Case {
    const char* what;
    ScriptValue iterable, key;
    bool reverse;
    std::string expected;
  };
  const Case cases[] = {
      {"[1, 1.0] by identity, reversed", L({I(1), F(1.0)}), identity_key().function, true, "list [1, 1.0]"},
      {"by length", L({S("bb"), S("a"), S("ccc")}), length_key().function, false, "list ['a', 'bb', 'ccc']"},
      {"by length, reversed", L({S("bb"), S("a"), S("ccc")}), length_key().function, true,
       "list ['ccc', 'bb', 'a']"},
      {"equal lengths keep their order, reversed too", L({S("b"), S("a"), S("cc")}), length_key().function, true,
       "list ['cc', 'b', 'a']"},
      {"[] with the key 5", L({}), I(5), false, "list []"},
      {"[1] with the key 5", L({I(1)}), I(5), false, "error Type(\"object is not callable\")"},
      {"keys without an order", L({I(1), I(2)}), none_key, false, not_supported},
      {"5", I(5), identity_key().function, false, "error Type(\"object is not iterable\")"},
      {"25 mixed by identity", L(mixed.items), identity_key().function, false, std::string("list ") + mixed.ascending},
      {"25 mixed by identity, reversed", L(mixed.items), identity_key().function, true,
       std::string("list ") + mixed.reversed_with_key},
  };
  for (const Case& c : cases)
    EXPECT_EQ(outcome(builtin_sorted_key(c.iterable, c.key, c.reverse)), c.expected) << c.what;
}

// The key fails on the second item, and the count of two shows that keys are computed in input
// order and the third item is never keyed.
TEST(Sorting, FailingKeyStopsAtItsItem) {
  const Key key = key_of([](const ScriptValue& v) -> ScriptResult {
    if (v.as_int() == 2) return fail(ScriptError::value("bad key"));
    return v;
  });
  EXPECT_EQ(outcome(builtin_sorted_key(L({I(1), I(2), I(3)}), key.function, false)), "error Value(\"bad key\")");
  EXPECT_EQ(*key.calls, 2);
}

// One argument is taken as an iterable and several are compared directly; an empty input gives the
// same empty-sequence error for min and max. With nan, a candidate replaces the best only when
// strictly better: max([nan, 1.0]) keeps nan because nan < 1.0 is false, and max([1.0, nan]) keeps
// 1.0 because 1.0 < nan is false.
TEST(MinMax, Arguments) {
  const std::string empty = "error Value(\"min() arg is an empty sequence\")";
  struct Case {
    const char* what;
    std::vector<ScriptValue> arguments;
    bool is_max;
    std::string expected;
  };
  const Case cases[] = {
      {"min(3, 1, 2)", {I(3), I(1), I(2)}, false, "int 1"},
      {"max([1, 3, 3.0]) keeps the first maximum", {L({I(1), I(3), F(3.0)})}, true, "int 3"},
      {"min([2, 1, 1.0]) keeps the first minimum", {L({I(2), I(1), F(1.0)})}, false, "int 1"},
      {"min([])", {L({})}, false, empty},
      {"max([])", {L({})}, true, empty},
      {"max() of nothing", {}, true, empty},
      {"max([nan, 1.0])", {L({F(nan), F(1.0)})}, true, "float nan"},
      {"max([1.0, nan])", {L({F(1.0), F(nan)})}, true, "float 1.0"},
      {"min([nan, 1.0])", {L({F(nan), F(1.0)})}, false, "float nan"},
      {"min(5)", {I(5)}, false, "error Type(\"object is not iterable\")"},
      {"min('b', 'a')", {S("b"), S("a")}, false, "str 'a'"},
      {"max('abc')", {S("abc")}, true, "str 'c'"},
      {"min({3, 1})", {St({I(3), I(1)})}, false, "int 1"},
      {"max(2**70, 3.5)", {Pow(2, 70), F(3.5)}, true, "int 1180591620717411303424"},
      {"max(1, 'a')", {I(1), S("a")}, true, not_supported},
      {"min([1], (2,))", {L({I(1)}), T({I(2)})}, false, not_supported},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(builtin_min_max(c.arguments, c.is_max)), c.expected) << c.what;
}

// Runs of floats against op_lt candidate by candidate: the same winner
// (the first of equal ones), error and count, whatever the work budget.
TEST(MinMax, FloatRunsCompareAsTheOperatorDoes) {
  const std::vector<std::vector<ScriptValue>> lists = {
      {F(1.0), F(3.0), F(-2.0), F(3.0), F(0.5)},
      {F(0.0), F(-0.0), F(nan), F(2.0), F(-inf), F(inf)},
      {F(nan), F(1.0), F(2.0)},
      {F(2.0), F(1.0), I(7), F(7.0), I(-3)},
      {F(2.0), F(9.0), S("a"), F(1.0)},
      {I(1), F(2.5), F(0.5)},
      {F(4.0)},
  };
  // Reference min and max built from op_lt: the best index moves only on a strict less, which
  // keeps the first of equal items, and OV_TRY returns the first error unchanged.
  const auto by_operator = [](const std::vector<ScriptValue>& items, bool is_max) -> ScriptResult {
    std::size_t best = 0;
    for (std::size_t i = 1; i < items.size(); ++i) {
      // For max the question is best < item, for min it is item < best.
      const ScriptValue less = is_max ? OV_TRY(op_lt(items[best], items[i])) : OV_TRY(op_lt(items[i], items[best]));
      if (less.as_bool()) best = i;
    }
    return items[best];
  };
  for (const auto& items : lists) {
    for (bool is_max : {true, false}) {
      // Budgets of 0, 1 and 3 cut the run off at different comparisons, and 100 lets every list
      // finish.
      for (std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{3}, std::uint64_t{100}}) {
        // Renders the result, the work charged and the exceeded flag as one text, so both runs
        // must agree on all three.
        const auto run = [&](bool reference) {
          const ScriptValue list = L(items);
          const std::uint64_t before = work_counter();
          ScriptResult result = ScriptValue();
          {
            // The budget's scope closes before the flag is read.
            WorkBudget limit(budget);
            result = reference ? by_operator(items, is_max) : builtin_min_max(std::span(&list, 1), is_max);
          }
          return outcome(result) + " counted " + std::to_string(work_counter() - before) + " exceeded " +
                 std::to_string(take_work_exceeded());
        };
        // builtin_min_max over the list must match the operator-by-operator reference exactly.
        EXPECT_EQ(run(false), run(true)) << value_repr(L(items)) << (is_max ? " max" : " min") << ", budget " << budget;
      }
    }
  }
}

// The key fails on "cc", the third item; other strings are keyed by length.
TEST(MinMax, WithKey) {
  const Key fails_on_third = key_of([](const ScriptValue& v) -> ScriptResult {
    if (v.as_str() == "cc") return fail(ScriptError::value("bad key"));
    return I(static_cast<std::int64_t>(v.as_str().size()));
  });
  struct Case {
    const char* what;
    ScriptValue iterable, key;
    std::string expected;
  };
  // An empty list with the key 5 reports the empty sequence, not the key, since no item is ever
  // keyed.
  const Case cases[] = {
      {"max by length", L({S("a"), S("bbb"), S("cc")}), length_key().function, "str 'bbb'"},
      {"ties keep the first", L({S("aa"), S("bb")}), length_key().function, "str 'aa'"},
      {"a key failing on the third item", L({S("a"), S("bbb"), S("cc"), S("dddd")}), fails_on_third.function,
       "error Value(\"bad key\")"},
      {"the key 5", L({S("a")}), I(5), "error Type(\"object is not callable\")"},
      {"[] with the key 5", L({}), I(5), "error Value(\"min() arg is an empty sequence\")"},
      {"5", I(5), length_key().function, "error Type(\"object is not iterable\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(builtin_min_max_key(c.iterable, c.key)), c.expected) << c.what;
  // Only one row uses this key; three calls mean keying stopped at the failing item and "dddd" was
  // never keyed.
  EXPECT_EQ(*fails_on_third.calls, 3);
}

}  // namespace
}  // namespace ov::rt
