/*
 * Tests the runtime's regular-expression support: compiling with flags, translating Python pattern
 * syntax into the engine's own syntax, the pattern and match methods, a per-thread compile cache
 * and the limit on runaway backtracking. Hand-written cases send each result through
 * repr_or_error, so a match, a list or an error is compared as one string. The golden tests read
 * JSONL tables of CPython's answers. They convert the engine's byte offsets into code-point
 * positions before comparing spans, so non-ASCII text checks that offsets count characters and not
 * bytes.
 */
#include "engine/runtime/regex.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/json/json.hpp"
#include "engine/runtime/containers.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/tests/runtime_values.hpp"
#include "tests/support/golden.hpp"

namespace ov::rt {
namespace {

using testing::repr_or_error;

// On a compile failure this records a non-fatal failure and returns none instead of aborting, so a
// table loop goes on to its other cases.
ScriptValue compiled(std::string_view pattern, std::int64_t flags = 0) {
  auto record = re_compile_flags(pattern, flags);
  if (!record) ADD_FAILURE() << "pattern " << pattern << ": " << record.error().debug_text();
  return record ? ScriptValue::from_pattern(*record) : ScriptValue::none();
}

// Compiles with flags 0 and dispatches the method by name. A failed compile yields "no pattern",
// which matches no expected text, so the case fails instead of crashing.
std::string call(std::string_view pattern, std::string_view method, std::vector<ScriptValue> args) {
  const ScriptValue p = compiled(pattern);
  if (p.is_none()) return "no pattern";
  return repr_or_error(pattern_method(p, method, args));
}

ScriptValue s(std::string_view text) { return new_str(text); }
ScriptValue i(std::int64_t n) { return ScriptValue::from_int(n); }

// Produces the exact debug text of an Other error whose message starts with "re.error: ", the form
// in which the module reports pattern and template errors.
std::string other(std::string_view inner) { return ScriptError::other("re.error: " + std::string(inner)).debug_text(); }

// ---- behaviour of the pattern methods ----------------------------------------

struct MethodCase {
  const char* pattern;
  // The method is called on the compiled pattern with args in order, as positional arguments.
  const char* method;
  std::vector<ScriptValue> args;
  // The repr of the result, or the debug text of the error it returns.
  std::string expected;
};

// Spans in the expected reprs count code points. For example, "ü" found in "éaü" is at (2, 3),
// even though é takes two bytes.
TEST(Regex, PatternMethods) {
  // In the split of "xyxayxaaayxaay", "xa{,2}y" matches xy at 0..2, xay at 2..5 and xaay at
  // 10..14, leaving '', '', 'xaaay', ''. A pos of -5 clamps to 0 and a pos of 100 clamps to the
  // end, which gives the empty match at (2, 2). For sub, the template errors and the non-string
  // repl are reported only when a match occurs: on "xyz" the text comes back unchanged.
  const std::vector<MethodCase> cases = {
      // $ at the end or before a final line feed; \Z only at the very end
      {"abc$", "search", {s("abc\n")}, "<re.Match object; span=(0, 3), match='abc'>"},
      {"abc$", "search", {s("abc")}, "<re.Match object; span=(0, 3), match='abc'>"},
      {"abc$", "search", {s("abc\nx")}, "None"},
      {"abc\\Z", "search", {s("abc")}, "<re.Match object; span=(0, 3), match='abc'>"},
      {"abc\\Z", "search", {s("abc\n")}, "None"},
      {"(?m)b$", "search", {s("ab\nc")}, "<re.Match object; span=(1, 2), match='b'>"},
      // brackets inside and at the start of classes
      {"[]a]+", "search", {s("x]a")}, "<re.Match object; span=(1, 3), match=']a'>"},
      {"[^]]", "search", {s("]é")}, "<re.Match object; span=(1, 2), match='é'>"},
      {"[[]", "search", {s("a[")}, "<re.Match object; span=(1, 2), match='['>"},
      // braces: repetitions and literal text
      {"xa{,2}y", "split", {s("xyxayxaaayxaay")}, "['', '', 'xaaay', '']"},
      {"a{}", "search", {s("a{}")}, "<re.Match object; span=(0, 3), match='a{}'>"},
      {"a{,}", "search", {s("aa{,}")}, "<re.Match object; span=(1, 5), match='a{,}'>"},
      {"a{x}", "search", {s("a{x}")}, "<re.Match object; span=(0, 4), match='a{x}'>"},
      {"a{1,2,3}", "search", {s("a{1,2,3}")}, "<re.Match object; span=(0, 8), match='a{1,2,3}'>"},
      {"a{2", "search", {s("aa{2")}, "<re.Match object; span=(1, 4), match='a{2'>"},
      // pos counts code points and is clamped
      {"b", "match", {s("ab"), i(1)}, "<re.Match object; span=(1, 2), match='b'>"},
      {"b", "match", {s("ab"), i(0)}, "None"},
      {"^b", "search", {s("ab"), i(1)}, "None"},
      {"\\Ab", "match", {s("ab"), i(1)}, "None"},
      {"(?<=a)b", "match", {s("ab"), i(1)}, "<re.Match object; span=(1, 2), match='b'>"},
      {"a", "search", {s("ab"), i(-5)}, "<re.Match object; span=(0, 1), match='a'>"},
      {"$", "search", {s("ab"), i(100)}, "<re.Match object; span=(2, 2), match=''>"},
      {"ü", "search", {s("éaü"), ScriptValue::from_bool(true)}, "<re.Match object; span=(2, 3), match='ü'>"},
      // split
      {"(\\d)", "split", {s("a1b2c")}, "['a', '1', 'b', '2', 'c']"},
      {"(\\d)", "split", {s("a1b2c"), i(1)}, "['a', '1', 'b2c']"},
      {"(\\d)", "split", {s("a1b2c"), i(0)}, "['a', '1', 'b', '2', 'c']"},
      {"(\\d)", "split", {s("a1b2c"), i(-1)}, "['a', '1', 'b', '2', 'c']"},
      {"(x)?,", "split", {s("a,bx,c")}, "['a', None, 'b', 'x', 'c']"},
      {"[;,]\\s*", "split", {s("1-2, 2-3;;")}, "['1-2', '2-3', '', '']"},
      // empty matches: resume one code point on, skip one that ends where the last ended
      {"a*", "sub", {s("-"), s("baac")}, "'-b-c-'"},
      {"x*", "sub", {s("-"), s("abc")}, "'-a-b-c-'"},
      {"x*", "sub", {s("-"), s("éü")}, "'-é-ü-'"},
      {"", "split", {s("ab")}, "['', 'a', 'b', '']"},
      // templates
      {"(a)(b)?", "sub", {s("[\\0|\\g<0>|\\1|\\g<+1>|\\2]"), s("xa")}, "'x[a|a|a|a|]'"},
      {"(?P<w>\\w)", "sub", {s("\\g<w>\\.\\\\\\n\\"), s("é")}, "'é\\\\.\\\\\\n\\\\'"},
      {"a", "sub", {s("\\12"), s("a")}, other("invalid group reference 12")},
      {"a", "sub", {s("\\g<1>"), s("a")}, other("invalid group reference 1")},
      {"a", "sub", {s("\\g<x>"), s("a")}, other("unknown group name 'x'")},
      {"a", "sub", {s("\\g<-1>"), s("a")}, other("unknown group name '-1'")},
      {"a", "sub", {s("\\g<99999999999999999999>"), s("a")}, other("unknown group name '99999999999999999999'")},
      {"a", "sub", {s("\\g<1"), s("a")}, other("missing >")},
      {"a", "sub", {s("\\g1"), s("a")}, other("missing <")},
      {"a", "sub", {s("\\g"), s("a")}, other("missing <")},
      {"a", "sub", {s("\\g>"), s("a")}, other("missing <")},
      {"a", "sub", {s("\\b"), s("a")}, other("bad escape \\b")},
      {"a", "sub", {s("\\b"), s("xyz")}, "'xyz'"},
      {"a", "sub", {i(5), s("xyz")}, "'xyz'"},
      {"a", "sub", {i(5), s("a")}, "Type(\"repl must be a str or a function\")"},
      // argument errors
      {"a", "sub", {}, "Type(\"sub()\")"},
      {"a", "sub", {s("x")}, "Type(\"sub()\")"},
      {"a", "sub", {s("x"), i(1)}, "Type(\"a str is required\")"},
      {"a", "split", {}, "Type(\"split()\")"},
      {"a", "split", {s("a"), s("1")}, "Type(\"an integer is required\")"},
      {"a", "match", {}, "Type(\"match()\")"},
      {"a", "search", {i(1)}, "Type(\"a str is required\")"},
      {"a", "search", {s("a"), ScriptValue::none()}, "Type(\"an integer is required\")"},
      {"a", "search", {s("a"), ScriptValue::from_integer(mpz_class(1) << 70)},
       "Unsupported(\"an integer beyond 64 bits\")"},
      {"a", "fullmatch", {s("a")}, "Unsupported(\"re.fullmatch\")"},
      {"a", "findall", {s("a")}, "Unsupported(\"re.findall\")"},
  };
  // Streams the pattern and the method, so a failing row names its case.
  for (const MethodCase& c : cases)
    EXPECT_EQ(call(c.pattern, c.method, c.args), c.expected) << c.pattern << " ." << c.method;
}

// Runs re_match_mode directly because the fullmatch method is unsupported through pattern_method.
// With "a|ab", fullmatch must go past the first alternative to reach "ab", while match keeps "a".
// Unlike $, fullmatch does not accept a trailing line feed, so "a" against "a\n" gives None.
TEST(Regex, MatchModes) {
  const ScriptValue p = compiled("a|ab");
  const ScriptValue text = s("ab");
  EXPECT_EQ(repr_or_error(re_match_mode(p.pattern(), "fullmatch", text, 0)), "<re.Match object; span=(0, 2), match='ab'>");
  EXPECT_EQ(repr_or_error(re_match_mode(p.pattern(), "match", text, 0)), "<re.Match object; span=(0, 1), match='a'>");
  EXPECT_EQ(repr_or_error(re_match_mode(compiled("b|ba").pattern(), "fullmatch", s("aba"), 1)),
            "<re.Match object; span=(1, 3), match='ba'>");
  EXPECT_EQ(repr_or_error(re_match_mode(compiled("a").pattern(), "fullmatch", s("a\n"), 0)), "None");
  // A verbose pattern that ends in a comment serves every mode.
  const ScriptValue verbose = compiled("a b  # two letters", re_verbose);
  EXPECT_EQ(repr_or_error(re_match_mode(verbose.pattern(), "fullmatch", s("ab"), 0)),
            "<re.Match object; span=(0, 2), match='ab'>");
}

// The edge texts of the input reader, through the three fixed patterns.
TEST(Regex, EdgeForms) {
  // Two tokens joined by an ASCII hyphen or an en dash, then an optional signed number. The tokens
  // exclude whitespace, hyphens and en dashes, which is why "A-B-C" fails. The minus sign U+2212
  // is accepted only as the sign of the number, so "1−2" matches neither form.
  const std::string dash = "\\s*([^\\s\\-–]+)\\s*[-–]\\s*([^\\s\\-–]+)(?:\\s+([-+−]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";
  // Two or three whitespace-separated tokens. A spaced dash becomes a token of its own: " 1 – 2 "
  // gives ('1', '–', '2').
  const std::string space = "\\s*(\\S+)\\s+(\\S+)(?:\\s+([-+−]?[\\d.]+(?:[eE][-+]?\\d+)?))?\\s*";
  struct Case {
    const char* piece;
    const char* dash_groups;  // groups() of the dash form's full match, or "None"
    // groups() of the space form's full match, or "None".
    const char* space_groups;
  };
  const Case cases[] = {
      {"1-2", "('1', '2', None)", "None"},
      {" 1 – 2 ", "('1', '2', None)", "('1', '–', '2')"},
      {"1−2", "None", "None"},
      {"A-B-C", "None", "None"},
      {"A-B -4", "('A', 'B', '-4')", "('A-B', '-4', None)"},
      {"A-B 1.2.3", "('A', 'B', '1.2.3')", "('A-B', '1.2.3', None)"},
      {"1 - 2", "('1', '2', None)", "('1', '-', '2')"},
      {"1 2 3", "None", "('1', '2', '3')"},
      {"B-C −5e3", "('B', 'C', '−5e3')", "('B-C', '−5e3', None)"},
  };
  for (const Case& c : cases) {
    // Each piece goes through both patterns as a fullmatch from position 0.
    for (const auto& [pattern, expected] : {std::pair{dash, c.dash_groups}, std::pair{space, c.space_groups}}) {
      const ScriptResult m = re_match_mode(compiled(pattern).pattern(), "fullmatch", s(c.piece), 0);
      // A non-matching piece is a successful None result; only an error stops the loop.
      ASSERT_TRUE(m) << m.error().debug_text();
      // A None result is written as "None" so it compares with the table like a groups tuple.
      const std::string groups = m->is_none() ? "None" : repr_or_error(match_method(*m, "groups", {}));
      EXPECT_EQ(groups, expected) << c.piece;
    }
  }
}

TEST(Regex, MatchMethods) {
  // On "aéü" the match covers code points 1..3, and the optional group 2 does not take part.
  const ScriptValue p = compiled("(?P<first>é)(x)?(?P<last>\\w)");
  // The result is dereferenced unchecked, so this search must succeed.
  const ScriptValue m = *re_match_mode(p.pattern(), "search", s("aéü"), 0);
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    std::string expected;
  };
  // The table expects the following. A group that does not take part gives None, or -1 from start,
  // end and span. An index out of range, a negative index, true or an unknown name each give
  // Index. A span call with a second argument, 99, is answered for its first argument alone.
  const std::vector<Case> cases = {
      {"group", {}, "'éü'"},
      {"group", {s("last")}, "'ü'"},
      {"group", {i(2)}, "None"},
      {"group", {i(1), s("last"), i(0)}, "('é', 'ü', 'éü')"},
      {"group", {i(1), i(4)}, "Index"},
      {"group", {i(-1)}, "Index"},
      {"group", {ScriptValue::from_bool(true)}, "Index"},
      {"group", {s("nope")}, "Index"},
      {"groups", {}, "('é', None, 'ü')"},
      {"groups", {s("-")}, "('é', '-', 'ü')"},
      {"start", {}, "1"},
      {"end", {s("first")}, "2"},
      {"span", {i(3), i(99)}, "(2, 3)"},
      {"span", {i(2)}, "(-1, -1)"},
      {"start", {i(2)}, "-1"},
      {"end", {i(2)}, "-1"},
      {"span", {s("x")}, "Index"},
      {"expand", {}, "Unsupported(\"Match.expand\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(repr_or_error(match_method(m, c.name, c.args)), c.expected) << c.name;
  // The free function match_group and indexing with get_item reach the same groups as the group
  // method.
  EXPECT_EQ(repr_or_error(match_group(m.match(), s("first"))), "'é'");
  EXPECT_EQ(repr_or_error(get_item(m, s("last"))), "'ü'");  // match[key]
  EXPECT_EQ(repr_or_error(get_item(m, i(4))), "Index");
}

TEST(Regex, CallableReplacement) {
  std::vector<std::string> seen;
  // The callable receives the match object as its first argument. The vector seen is captured by
  // reference and records each repr in call order.
  const ScriptValue seven = ScriptValue::from_function([&](std::span<const ScriptValue> args) -> ScriptResult {
    seen.push_back(value_repr(args[0]));
    return ScriptValue::from_int(7);
  });
  // The int 7 that the callable returns is written into the text as "7", after the two-byte é as
  // well.
  EXPECT_EQ(call("\\d", "sub", {seven, s("a1é2")}), "'a7é7'");
  EXPECT_EQ(seen, (std::vector<std::string>{"<re.Match object; span=(1, 2), match='1'>",
                                            "<re.Match object; span=(3, 4), match='2'>"}));
  const ScriptValue failing = ScriptValue::from_function(
      [](std::span<const ScriptValue>) -> ScriptResult { return fail(ScriptError::value("inner")); });
  // The callable's error is passed out of sub unchanged. On "ab" there is no match, so the
  // callable is never called and the text returns whole.
  EXPECT_EQ(call("\\d", "sub", {failing, s("a1")}), "Value(\"inner\")");
  EXPECT_EQ(call("\\d", "sub", {failing, s("ab")}), "'ab'");
}

TEST(Regex, CompileFailures) {
  const struct {
    const char* pattern;
    std::int64_t flags;
    // An entry with a prefix covers messages whose detail comes from the underlying engine.
    std::string expected;  // exact, or a prefix ending in ": "
  } cases[] = {
      {"a\\", 0, other("bad escape (end of pattern)")},
      {"[a\\", 0, other("bad escape (end of pattern)")},
      {"(", 0, "Other(\"re.error: "},
      {"a{2,1}", 0, "Other(\"re.error: "},
      {"(?<=a+)b", 0, "Other(\"re.error: "},
      {"a", 1, "Unsupported(\"re flags 1\")"},
      {"a", 0x5a | 0x100, "Unsupported(\"re flags 346\")"},
  };
  for (const auto& c : cases) {
    const auto record = re_compile_flags(c.pattern, c.flags);
    ASSERT_FALSE(record) << c.pattern;
    // starts_with covers both the exact entries and the prefix entries.
    EXPECT_TRUE(record.error().debug_text().starts_with(c.expected)) << c.pattern << ": " << record.error().debug_text();
  }
}

// A pattern that backtracks without end stops at the engine's limit.
TEST(Regex, RunawayBacktrackingIsAnError) {
  // With no b or c in the text, every split of the 60 a's into runs of one and two is tried. That
  // count grows like the Fibonacci numbers, so the search reaches the limit and returns an error
  // instead of None.
  const ScriptValue p = compiled("(a|aa)+(b|c)");
  const ScriptResult m = re_match_mode(p.pattern(), "search", s(std::string(60, 'a')), 0);
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error().debug_text(), other("match limit exceeded"));
}

// The same pattern text with the same flags returns the same cell, while different flags give a
// different cell.
TEST(Regex, PatternCacheIsPerThread) {
  const Rc<PatternCell> first = *re_compile("(?P<k>x)y");
  const Rc<PatternCell> again = *re_compile("(?P<k>x)y");
  EXPECT_EQ(first.get(), again.get());
  EXPECT_NE(first.get(), re_compile_flags("(?P<k>x)y", re_ignorecase)->get());
  EXPECT_EQ(first->group_count, 1u);
  EXPECT_EQ(first->group_names, (GroupNames{{"k", 1}}));
  EXPECT_EQ(value_repr(ScriptValue::from_pattern(first)), "re.compile('(?P<k>x)y')");
  const PatternCell* other_thread = nullptr;
  // The thread is joined before other_thread is read, so the write happens first. Another thread
  // compiling the same text gets a cell of its own.
  std::thread([&] { other_thread = re_compile("(?P<k>x)y")->get(); }).join();
  EXPECT_NE(other_thread, first.get());
  EXPECT_FALSE(re_compile("(").has_value());
  EXPECT_FALSE(re_compile("(").has_value());  // a failure is not cached
}

TEST(Regex, Translation) {
  // \Z becomes \z outside a class and stays as it is inside one. A leading ] or a lone [ in a
  // class is escaped. {,2} gains its 0. Braces that do not form a valid repetition are escaped as
  // literal text. A repetition after é stays as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"a\\Z", "a\\z"},       {"[\\Z]", "[\\Z]"},   {"[]a]", "[\\]a]"},     {"[^]a]", "[^\\]a]"},
      {"[[]", "[\\[]"},       {"a{,2}", "a{0,2}"},  {"a{2,}", "a{2,}"},     {"a{}", "a\\{\\}"},
      {"a{x}", "a\\{x\\}"},   {"a{", "a\\{"},       {"a}", "a\\}"},         {"\\{1}", "\\{1\\}"},
      {"a{1,2,3}", "a\\{1,2,3\\}"}, {"x$", "x$"},   {"[{]", "[{]"},         {"é{2}", "é{2}"},
  };
  // A failed translation becomes the string "failed", which matches no expected text.
  for (const auto& [python, engine] : cases) EXPECT_EQ(re_translate(python).value_or("failed"), engine) << python;
}

// ---- CPython's answers -------------------------------------------------------

std::vector<json::Value> golden_rows(const std::string& table) {
  // A line that does not parse is reported and skipped. An empty table counts as a failure, so a
  // missing or empty file cannot pass silently.
  std::vector<json::Value> rows;
  for (const std::string& line : ov::test::golden_rows("regex/" + table + ".jsonl")) {
    auto row = json::parse(line);
    EXPECT_TRUE(row) << line;
    if (row) rows.push_back(std::move(*row));
  }
  EXPECT_FALSE(rows.empty()) << table;
  return rows;
}

// Counts the bytes before byte_offset that are not UTF-8 continuation bytes (10xxxxxx). In "aéü",
// byte offset 3 gives 2.
std::int64_t code_points(std::string_view text, std::size_t byte_offset) {
  std::int64_t n = 0;
  for (std::size_t k = 0; k < byte_offset; ++k)
    if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) ++n;
  return n;
}

// A group that did not take part becomes null; a group that did becomes [start, end] in code
// points.
json::Value span_json(std::string_view text, const GroupSpan& span) {
  if (!span.participated) return json::Value::null();
  return json::Value::array({json::Value::integer(code_points(text, span.start)),
                             json::Value::integer(code_points(text, span.end))});
}

json::Value spans_json(std::string_view text, const Captures& spans) {
  json::Array out;
  for (const GroupSpan& span : spans) out.push_back(span_json(text, span));
  return json::Value::array(std::move(out));
}

// Reads the number from its text, so integers are taken as written and not through a double.
std::int64_t as_int(const json::Value& v) { return std::stoll(v.number_text()); }

struct GoldenPattern {
  std::string text;
  std::int64_t flags;
  // Left empty when the compile fails; callers skip such rows.
  Rc<PatternCell> record;
};

GoldenPattern golden_pattern(const json::Array& row) {
  // Each row starts with the pattern text and then its flags.
  GoldenPattern p{row[0].as_string(), as_int(row[1]), {}};
  auto record = re_compile_flags(p.text, p.flags);
  if (record) p.record = *record;
  else ADD_FAILURE() << "pattern " << p.text << ": " << record.error().debug_text();
  return p;
}

TEST(RegexGolden, Compile) {
  for (const json::Value& row_value : golden_rows("compile")) {
    const json::Array& row = row_value.as_array();
    const auto record = re_compile_flags(row[0].as_string(), as_int(row[1]));
    const json::Value& expected = row[2];
    // An error row checks only the variant and the "re.error: " prefix, not CPython's wording.
    if (expected.find("error")) {
      ASSERT_FALSE(record) << row[0].as_string();
      EXPECT_EQ(record.error().variant, ScriptError::Variant::Other);
      EXPECT_TRUE(record.error().message.starts_with("re.error: ")) << record.error().message;
      continue;
    }
    ASSERT_TRUE(record) << row[0].as_string() << ": " << record.error().debug_text();
    json::Array names;
    // The names are compared as [name, index] pairs, in the order in which group_names iterates.
    for (const auto& [name, group] : (*record)->group_names)
      names.push_back(json::Value::array({json::Value::string(name), json::Value::integer(static_cast<std::int64_t>(group))}));
    EXPECT_EQ(as_int(*expected.find("groups")), static_cast<std::int64_t>((*record)->group_count)) << row[0].as_string();
    EXPECT_EQ(*expected.find("names"), json::Value::array(std::move(names))) << row[0].as_string();
  }
}

TEST(RegexGolden, Match) {
  for (const json::Value& row_value : golden_rows("match")) {
    const json::Array& row = row_value.as_array();
    const GoldenPattern p = golden_pattern(row);
    if (!p.record) continue;
    const ScriptValue text = s(row[3].as_string());
    // Row layout: pattern, flags, mode, text, pos, then the expected spans or null.
    const ScriptResult m = re_match_mode(*p.record, row[2].as_string(), text, as_int(row[4]));
    ASSERT_TRUE(m) << json::write(row_value) << ": " << m.error().debug_text();
    const json::Value got = m->is_none() ? json::Value::null() : spans_json(row[3].as_string(), m->match().spans);
    EXPECT_EQ(json::write(got), json::write(row[5])) << json::write(row_value);
  }
}

TEST(RegexGolden, AllMatches) {
  for (const json::Value& row_value : golden_rows("finditer")) {
    const json::Array& row = row_value.as_array();
    const GoldenPattern p = golden_pattern(row);
    if (!p.record) continue;
    const std::string& text = row[2].as_string();
    // Row layout: pattern, flags, text, then one list of spans per match. re_captures_all takes
    // the raw UTF-8 text, not a script string.
    const auto matches = re_captures_all(*p.record, text);
    ASSERT_TRUE(matches) << json::write(row_value);
    json::Array got;
    for (const Captures& match : *matches) got.push_back(spans_json(text, match));
    EXPECT_EQ(json::write(json::Value::array(std::move(got))), json::write(row[3])) << json::write(row_value);
  }
}

TEST(RegexGolden, Split) {
  for (const json::Value& row_value : golden_rows("split")) {
    const json::Array& row = row_value.as_array();
    const GoldenPattern p = golden_pattern(row);
    if (!p.record) continue;
    // Row layout: pattern, flags, text, maxsplit, then the pieces. A None piece is a group that
    // did not take part and is written as null.
    const ScriptResult pieces = re_split(*p.record, s(row[2].as_string()), as_int(row[3]));
    ASSERT_TRUE(pieces) << json::write(row_value);
    json::Array got;
    for (const ScriptValue& piece : pieces->list().items)
      got.push_back(piece.is_none() ? json::Value::null() : json::Value::string(std::string(piece.as_str())));
    EXPECT_EQ(json::write(json::Value::array(std::move(got))), json::write(row[4])) << json::write(row_value);
  }
}

TEST(RegexGolden, Sub) {
  for (const json::Value& row_value : golden_rows("sub")) {
    const json::Array& row = row_value.as_array();
    const GoldenPattern p = golden_pattern(row);
    if (!p.record) continue;
    // Row layout: pattern, flags, repl, text, then the result, or an object holding the error.
    const ScriptResult result = re_sub(*p.record, s(row[2].as_string()), s(row[3].as_string()));
    if (const json::Value* error = row[4].find("error")) {
      ASSERT_FALSE(result) << json::write(row_value);
      EXPECT_EQ(result.error().variant, ScriptError::Variant::Other);
      // CPython adds a few words after some messages.
      const std::string inner = result.error().message.substr(std::string_view("re.error: ").size());
      // CPython's message must begin with the engine's message, once the "re.error: " prefix is
      // removed.
      EXPECT_TRUE(error->as_string().starts_with(inner))
          << json::write(row_value) << " vs " << result.error().message;
      continue;
    }
    ASSERT_TRUE(result) << json::write(row_value) << ": " << result.error().debug_text();
    EXPECT_EQ(result->as_str(), row[4].as_string()) << json::write(row_value);
  }
}

}  // namespace
}  // namespace ov::rt
