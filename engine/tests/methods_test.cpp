/*
 * Checks how call_method dispatches on the receiver's kind and the method name, and checks the
 * helpers that methods use to read their arguments. Each Dispatch row turns the call's result into
 * one outcome string and compares it with the expected text. This pins down how the error messages
 * are named for each kind: a plain ".name" for kinds without methods, and a kind prefix such as
 * "set." or "polynomial method ." for kinds that have methods. The helper tests cover reading an
 * argument by position, extracting text, and taking a suffix from a start offset counted in code
 * points.
 */
#include "engine/runtime/methods.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/regex_cells.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/symbolic/poly.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

using namespace testing;

// Builds a fresh polynomial value with coefficients {1, 1} and generator "x". The case labels
// write this value as Poly(x + 1).
ScriptValue poly_x_plus_1() {
  auto record = Rc<sym::PolyRecord>::make();
  record->coefficients = {1, 1};
  record->generator = Rc<sym::SharedText>::make("x");
  return ScriptValue::from_poly(std::move(record));
}

// Builds a compiled-pattern value whose source is "a", which the labels write as re.compile('a').
ScriptValue pattern_cell() {
  auto cell = Rc<PatternCell>::make();
  cell->source = "a";
  return ScriptValue::from_pattern(std::move(cell));
}

// Each case carries a readable label that is printed on failure, so a failing row can be found
// without counting through the array.
TEST(CallMethod, Dispatch) {
  struct Case {
    const char* what;
    ScriptValue receiver;
    const char* name;
    Items args;
    std::string expected;
  };
  // index and count are tried before the kind's own methods. A dict, an int or a polynomial
  // therefore reports them as unsupported, even where a method of the same name might exist
  // elsewhere.
  const Case cases[] = {
      // index and count: sequences and texts only, before any other method.
      {"[1, 2, 1].count(1)", L({I(1), I(2), I(1)}), "count", {I(1)}, "int 2"},
      {"(1, 2).index(2)", T({I(1), I(2)}), "index", {I(2)}, "int 1"},
      {"'abca'.count('a')", S("abca"), "count", {S("a")}, "int 2"},
      {"{1: 2}.index(1)", D({{I(1), I(2)}}), "index", {I(1)}, "error Unsupported(\"method .index\")"},
      {"{1: 2}.count(1)", D({{I(1), I(2)}}), "count", {I(1)}, "error Unsupported(\"method .count\")"},
      {"(5).count(5)", I(5), "count", {I(5)}, "error Unsupported(\"method .count\")"},
      // The kind's own methods.
      {"'a b'.split()", S("a b"), "split", {}, "list ['a', 'b']"},
      {"'abc'.swapcase()", S("abc"), "swapcase", {}, "error Unsupported(\"str.swapcase\")"},
      {"{1: 2}.get(1)", D({{I(1), I(2)}}), "get", {I(1)}, "int 2"},
      {"[].append(1)", L({}), "append", {I(1)}, "NoneType None"},
      {"[].frobnicate()", L({}), "frobnicate", {}, "error Unsupported(\"method .frobnicate\")"},
      {"{}.frobnicate()", D({}), "frobnicate", {}, "error Unsupported(\"method .frobnicate\")"},
      {"(1,).append(2)", T({I(1)}), "append", {I(2)}, "error Unsupported(\"method .append\")"},
      {"set().frobnicate()", St({}), "frobnicate", {}, "error Unsupported(\"method set.frobnicate\")"},
      {"{1}.index([])", St({I(1)}), "index", {L({})}, "error Unsupported(\"method set.index\")"},
      {"x.frobnicate()", X(sym::Expr::symbol("x")), "frobnicate", {},
       "error Unsupported(\"expression method .frobnicate\")"},
      {"Poly(x + 1).frobnicate()", poly_x_plus_1(), "frobnicate", {},
       "error Unsupported(\"polynomial method .frobnicate\")"},
      {"Poly(x + 1).count(1)", poly_x_plus_1(), "count", {I(1)}, "error Unsupported(\"polynomial method .count\")"},
      {"re.compile('a').frobnicate()", pattern_cell(), "frobnicate", {}, "error Unsupported(\"re.frobnicate\")"},
      // Kinds without methods name the method alone.
      {"None.upper()", None(), "upper", {}, "error Unsupported(\"method .upper\")"},
      {"True.conjugate()", B(true), "conjugate", {}, "error Unsupported(\"method .conjugate\")"},
      {"(2.5).is_integer()", F(2.5), "is_integer", {}, "error Unsupported(\"method .is_integer\")"},
      {"(2**70).bit_length()", Pow(2, 70), "bit_length", {}, "error Unsupported(\"method .bit_length\")"},
      {"(1j).conjugate()", C(0, 1), "conjugate", {}, "error Unsupported(\"method .conjugate\")"},
      {"Fraction(1, 2).limit_denominator()", Frac(1, 2), "limit_denominator", {},
       "error Unsupported(\"method .limit_denominator\")"},
      {"mpf(1).index(1)", Mpf(1.0), "index", {I(1)}, "error Unsupported(\"method .index\")"},
      {"f.upper()", ScriptValue::from_function([](std::span<const ScriptValue>) -> ScriptResult { return None(); }),
       "upper", {}, "error Unsupported(\"method .upper\")"},
  };
  // outcome flattens a result to "<kind> <repr>" or "error <variant>(<message>)", as the expected
  // strings show, so one string comparison covers both success and failure.
  for (const Case& c : cases) EXPECT_EQ(outcome(call_method(c.receiver, c.name, c.args)), c.expected) << c.what;
}

// strip with an explicit argument must leave both the receiver and the argument list exactly as
// they were. A method that edited either in place would fail the two checks below.
TEST(CallMethod, ReceiverAndArgumentsUnchanged) {
  const ScriptValue text = S("  ab  ");
  const Items args = {S(" ")};
  // The assertion stops the test if the call failed, because the checks after it only mean
  // something after a successful call.
  ASSERT_TRUE(call_method(text, "strip", args));
  EXPECT_EQ(text.as_str(), "  ab  ");
  EXPECT_EQ(args[0].as_str(), " ");
}

// method_arg fetches the argument at a position. Past the end, including on an empty list, it
// gives a Type error built from the method name and "() missing an argument".
TEST(MethodArguments, MethodArg) {
  const Items args = {I(7)};
  EXPECT_EQ(outcome(method_arg(args, 0, "append")), "int 7");
  EXPECT_EQ(outcome(method_arg(args, 1, "append")), "error Type(\"append() missing an argument\")");
  EXPECT_EQ(outcome(method_arg({}, 0, "get")), "error Type(\"get() missing an argument\")");
}

// text_arg returns the str at a position and gives back the non-ASCII "é" unchanged. It reports "a
// str is required" for another kind and "missing argument" past the end.
TEST(MethodArguments, TextArg) {
  const Items args = {S("é"), I(1)};
  EXPECT_EQ(text_arg(args, 0), "é");
  EXPECT_EQ(text_arg(args, 1).error(), ScriptError::type("a str is required"));
  EXPECT_EQ(text_arg(args, 2).error(), ScriptError::type("missing argument"));
}

// text_from_start reads an optional start index from args[1] and ignores args[0]. It returns the
// suffix of the text from that code point together with its offset, or an empty optional when the
// start lies past the end.
TEST(MethodArguments, TextFromStart) {
  struct Case {
    std::string_view text;
    Items args;
    // The suffix and its offset, or nullopt for "empty".
    std::optional<std::pair<std::string_view, std::int64_t>> expected;
  };
  // The text "aé😀b" has 4 code points. None counts as no start, and true counts as 1. A start of 4
  // equals the length and gives "" at offset 4, while 5 gives nothing. A start of -1 counts from
  // the end to offset 3, giving "b", and -9 clamps to 0.
  const std::vector<Case> cases = {
      {"aé😀b", {S("x")}, std::pair{"aé😀b", 0}},
      {"aé😀b", {S("x"), None()}, std::pair{"aé😀b", 0}},
      {"aé😀b", {S("x"), B(true)}, std::pair{"é😀b", 1}},
      {"aé😀b", {S("x"), I(2)}, std::pair{"😀b", 2}},
      {"aé😀b", {S("x"), I(4)}, std::pair{"", 4}},
      {"aé😀b", {S("x"), I(5)}, std::nullopt},
      {"aé😀b", {S("x"), I(-1)}, std::pair{"b", 3}},
      {"aé😀b", {S("x"), I(-9)}, std::pair{"aé😀b", 0}},
      {"", {S("x"), I(0)}, std::pair{"", 0}},
      {"", {S("x"), I(1)}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto result = text_from_start(c.text, c.args);
    ASSERT_TRUE(result);
    // The outer result must succeed in every row. Only the inner optional separates a start past
    // the end from a valid one.
    ASSERT_EQ(result->has_value(), c.expected.has_value()) << c.text;
    if (!c.expected) continue;
    EXPECT_EQ((*result)->text, c.expected->first);
    EXPECT_EQ((*result)->offset, c.expected->second);
  }
  // 2^64 does not fit in 64 bits, so this start is refused as Unsupported rather than clamped. A
  // str start is refused as a Type error.
  const Items big = {S("x"), Pow(2, 64)};
  EXPECT_EQ(text_from_start("a", big).error(), ScriptError::unsupported("an integer beyond 64 bits"));
  const Items text_start = {S("x"), S("1")};
  EXPECT_EQ(text_from_start("a", text_start).error(), ScriptError::type("an integer is required"));
}

}  // namespace
}  // namespace ov::rt
