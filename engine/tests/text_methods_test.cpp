/*
 * Tests the str methods in two ways. Golden tables of CPython's answers, one JSON row per call,
 * are rebuilt into runtime values and run through call_method. They are compared in outcome()
 * form, with any Type error cut to its class on both sides. Hand-written tables then check,
 * through str_method, the rules where the runtime departs, the names it does not implement, and
 * that a result gets its own cell.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/json/json.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/tests/runtime_values.hpp"
#include "tests/support/golden.hpp"

namespace ov::rt {
namespace {

using namespace testing;

ScriptResult str_call(std::string_view receiver, std::string_view name, Items args) {
  return str_method(S(receiver), name, args);
}

// ---- CPython's answers (tests/oracles/text_methods.py) ----

// The runtime value of a golden-table argument.
ScriptValue from_json(const json::Value& v) {
  // A JSON number with '.', 'e' or 'E' becomes a float, so 1e3 is 1000.0; any other is an
  // arbitrary-size integer, so digits past 64 bits survive. An object is either {"tuple": [...]}
  // or {"dict": [[key, value], ...]}, the latter kept in order.
  switch (v.type()) {
    case json::Value::Type::Null: return None();
    case json::Value::Type::Bool: return B(v.as_bool());
    case json::Value::Type::String: return S(v.as_string());
    case json::Value::Type::Number: {
      const std::string& text = v.number_text();
      if (text.find_first_of(".eE") != std::string::npos) return F(std::stod(text));
      return ScriptValue::from_integer(mpz_class(text));
    }
    case json::Value::Type::Array: {
      Items items;
      for (const json::Value& item : v.as_array()) items.push_back(from_json(item));
      return L(std::move(items));
    }
    case json::Value::Type::Object: {
      if (const json::Value* tuple = v.find("tuple")) return T(from_json(*tuple).list().items);
      Pairs pairs;
      for (const json::Value& pair : v.find("dict")->as_array())
        pairs.emplace_back(from_json(pair.as_array()[0]), from_json(pair.as_array()[1]));
      return D(std::move(pairs));
    }
  }
  return None();
}

// CPython's outcome in the form of outcome(): a TypeError keeps its class
// only, since the runtime's Type messages are its own.
std::string expected_outcome(const json::Value& result) {
  // A value prints as its type name and repr, e.g. int 2, the form outcome() gives.
  if (const json::Value* value = result.find("value")) {
    const ScriptValue v = from_json(*value);
    return std::string(v.type_name()) + " " + value_repr(v);
  }
  // Every error kind but TypeError compares as a Value error carrying CPython's message, e.g.
  // error Value("substring not found").
  const std::string& kind = result.find("error")->as_string();
  if (kind == "TypeError") return "error Type";
  return "error " + ScriptError::value(result.find("message")->as_string()).debug_text();
}

class GoldenTable : public ::testing::TestWithParam<const char*> {};

// Each row is an array of method name, receiver text, argument list and CPython's result object.
TEST_P(GoldenTable, MatchesCPython) {
  int rows = 0;
  for (const std::string& line : ov::test::golden_rows(std::string("text_methods/") + GetParam() + ".jsonl")) {
    const auto row = json::parse(line);
    ASSERT_TRUE(row) << line;
    const json::Array& fields = row->as_array();
    const std::string& name = fields[0].as_string();
    Items args;
    for (const json::Value& a : fields[2].as_array()) args.push_back(from_json(a));
    const ScriptResult result = call_method(S(fields[1].as_string()), name, args);
    std::string actual = outcome(result);
    // A runtime Type error is cut to its class, as expected_outcome does with TypeError.
    if (!result && result.error().variant == ScriptError::Variant::Type) actual = "error Type";
    EXPECT_EQ(actual, expected_outcome(fields[3])) << line;
    ++rows;
  }
  // A table yielding no rows fails instead of passing with nothing checked.
  EXPECT_GT(rows, 0);
}

INSTANTIATE_TEST_SUITE_P(TextMethods, GoldenTable, ::testing::Values("search", "split", "strip", "case", "pad", "join"));

// ---- the runtime's own rules, where they depart from CPython ----

struct Case {
  const char* receiver;
  const char* name;
  Items args;
  std::string expected;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(outcome(str_call(c.receiver, c.name, c.args)), c.expected) << "'" << c.receiver << "'." << c.name;
}

// A start past the end gives -1 or 0. An empty needle counts len + 1 places (4 in "abc", 1 from 3,
// 0 from 4). Positions count code points, so 😀 is found at 4, and the smallest int64 start reads
// as 0.
TEST(TextMethods, Search) {
  check({
      {"abc", "find", {S("c"), I(-1)}, "int 2"},
      {"abc", "find", {S("a"), I(5)}, "int -1"},
      {"abc", "index", {S("a"), I(5)}, "error Value(\"substring not found\")"},
      {"abc", "count", {S("a"), I(5)}, "int 0"},
      {"abcabc", "find", {S("c"), I(0), I(2)}, "int 2"},  // an end position is not read
      {"abcabc", "count", {S("c"), I(0), I(2)}, "int 2"},
      {"aaaa", "count", {S("aa")}, "int 2"},
      {"abc", "count", {S("")}, "int 4"},
      {"abc", "count", {S(""), I(3)}, "int 1"},
      {"abc", "count", {S(""), I(4)}, "int 0"},
      {"abc", "find", {S(""), I(3)}, "int 3"},
      {"abc", "find", {S("b"), None()}, "int 1"},
      {"éa", "find", {S("a")}, "int 1"},
      {"日本😀語😀", "find", {S("😀"), I(3)}, "int 4"},
      {"日本😀語😀", "rfind", {S("😀")}, "error Unsupported(\"str.rfind\")"},
      {"abc", "find", {S("a"), Pow(2, 70)}, "error Unsupported(\"an integer beyond 64 bits\")"},
      {"abc", "find", {S("a"), F(1.0)}, "error Type(\"an integer is required\")"},
      {"abc", "index", {}, "error Type(\"missing argument\")"},
      {"abc", "count", {I(1)}, "error Type(\"a str is required\")"},
      {"abc", "find", {S("a"), I(std::numeric_limits<std::int64_t>::min())}, "int 0"},
  });
}

// Full Unicode mappings apply (ß to SS, ﬁ to FI), and lower() makes a word's last sigma final.
// title() starts a word only after a space, so hyphens and tabs do not start one, and the first
// letter takes its upper form: ǆ becomes Ǆ.
TEST(TextMethods, CaseMapping) {
  check({
      {"straße", "upper", {}, "str 'STRASSE'"},
      {"ΟΔΟΣ ΣΑΣ.", "lower", {}, "str 'οδος σας.'"},
      {"ﬁŉ", "upper", {}, "str 'FIʼN'"},
      {"İ", "lower", {}, "str 'i̇'"},
      {"x", "upper", {I(1), I(2)}, "str 'X'"},  // arguments are ignored
      {"hello  world", "title", {}, "str 'Hello  World'"},
      {"ßa b", "title", {}, "str 'SSa B'"},
      {"hELLO", "title", {}, "str 'Hello'"},
      {"1st place", "title", {}, "str '1st Place'"},
      {"hello-world", "title", {}, "str 'Hello-world'"},
      {"x\ty", "title", {}, "str 'X\\ty'"},
      {" ǆemal  ", "title", {}, "str ' Ǆemal  '"},
      // The rest of a word is lower-cased within the word: its last sigma is final.
      {"ΑΣ ΣΑΣ", "title", {}, "str 'Ας Σας'"},
      {"Σ", "title", {}, "str 'Σ'"},
  });
}

// Unicode spaces such as U+00A0, U+0085 and U+3000 count as whitespace, but \x1c does not. An
// empty separator splits between code points, giving ['', ''] for empty text, and a maxsplit of 0
// still splits.
TEST(TextMethods, StripAndSplit) {
  check({
      {"\x1c" "a\x1c", "strip", {}, "str '\\x1ca\\x1c'"},
      {"\u00a0a\u2003", "strip", {}, "str 'a'"},
      {"\u0085a\u3000", "lstrip", {}, "str 'a\u3000'"},
      {"xyaxy", "strip", {S("xy")}, "str 'a'"},
      {"xy", "lstrip", {S("xy")}, "str ''"},
      {"ab", "strip", {S("")}, "str 'ab'"},
      {"😀a😀", "rstrip", {S("😀")}, "str '😀a'"},
      {"ab", "strip", {None()}, "error Type(\"a str is required\")"},
      {"  a\u3000b  ", "split", {}, "list ['a', 'b']"},
      {"\x1c" "a b", "split", {}, "list ['\\x1ca', 'b']"},
      {"", "split", {}, "list []"},
      {"\n", "split", {}, "list []"},
      {"a b", "split", {S(" "), I(0)}, "list ['a', 'b']"},
      {"ab", "split", {S("")}, "list ['', 'a', 'b', '']"},
      {"é😀", "split", {S("")}, "list ['', 'é', '😀', '']"},
      {"", "split", {S("")}, "list ['', '']"},
      {"a,,b", "split", {S(",")}, "list ['a', '', 'b']"},
      {",a,", "split", {S(",")}, "list ['', 'a', '']"},
      {"a b", "split", {None()}, "error Type(\"a str is required\")"},
  });
}

// A fill contributes its first code point, and an empty fill pads with spaces. A negative or short
// width leaves the text as it is. A width too large to build is an Overflow error.
TEST(TextMethods, Padding) {
  check({
      {"-7", "zfill", {I(4)}, "str '-007'"},
      {"+7", "zfill", {I(2)}, "str '+7'"},
      {"abc", "zfill", {I(-1)}, "str 'abc'"},
      {"7", "zfill", {B(true)}, "str '7'"},
      {"ß", "zfill", {I(3)}, "str '00ß'"},
      {"7", "zfill", {}, "error Type(\"zfill\")"},
      {"7", "zfill", {Pow(2, 70)}, "error Unsupported(\"an integer beyond 64 bits\")"},
      {"7", "zfill", {I(std::numeric_limits<std::int64_t>::max())}, "error Overflow"},
      {"ab", "ljust", {I(-3)}, "str 'ab'"},
      {"ab", "rjust", {I(4), S("")}, "str '  ab'"},
      {"ab", "ljust", {I(4), S("xy")}, "str 'abxx'"},
      {"ab", "ljust", {I(4), S("😀x")}, "str 'ab😀😀'"},
      {"ab", "ljust", {I(4), I(1)}, "error Type(\"a str is required\")"},
      {"ab", "center", {}, "error Type(\"width\")"},
      {"ab", "center", {I(5)}, "str '  ab '"},
      {"ab", "center", {I(5), S("*")}, "str '**ab*'"},
      {"abc", "center", {I(6)}, "str ' abc  '"},
      {"ab", "rjust", {F(4.0)}, "error Type(\"an integer is required\")"},
      {"ab", "center", {I(std::numeric_limits<std::int64_t>::max()), S("语")}, "error Overflow"},
  });
}

// join reads text one code point at a time and a dict by its keys, in order. A non-str item or a
// non-iterable argument is a Type error.
TEST(TextMethods, Join) {
  check({
      {",", "join", {L({})}, "str ''"},
      {",", "join", {S("ab")}, "str 'a,b'"},
      {"ß", "join", {T({S("x"), S("😀")})}, "str 'xß😀'"},
      {",", "join", {D({{S("k"), I(1)}, {S("j"), I(2)}})}, "str 'k,j'"},
      {",", "join", {L({S("a"), I(1)})}, "error Type(\"a str is required\")"},
      {",", "join", {}, "error Type(\"join\")"},
      {",", "join", {I(5)}, "error Type(\"object is not iterable\")"},
  });
}

// Names the runtime lacks, Upper among them, are Unsupported errors naming str.<name>.
TEST(TextMethods, NamesWithoutAMethod) {
  for (const char* name : {"replace", "startswith", "endswith", "format", "isdigit", "rsplit", "swapcase", "Upper"})
    EXPECT_EQ(outcome(str_call("abc", name, {S("a")})), "error Unsupported(\"str." + std::string(name) + "\")");
}

// Even when strip removes nothing, the result has a cell of its own with equal text.
TEST(TextMethods, ResultIsANewText) {
  const ScriptValue s = S("abc");
  const ScriptResult copy = str_method(s, "strip", {});
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->cell(), s.cell());
  EXPECT_EQ(copy->as_str(), "abc");
}

}  // namespace
}  // namespace ov::rt
