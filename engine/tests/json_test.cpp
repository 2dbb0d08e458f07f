#include "engine/json/json.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/oracles/json_record.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/numbers.hpp"

namespace {

using namespace std::string_literals;
using ov::json::Object;
using ov::json::parse;
using ov::json::RepeatedKeys;
using ov::json::Value;
using ov::json::write;
using ov::json::write_string;

std::string nested(std::size_t depth, bool objects, bool closed = true) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += objects ? "{\"a\":" : "[";
  text += "1";
  if (closed) text.append(depth, objects ? '}' : ']');
  return text;
}

std::string error_text(std::string_view document) {
  auto parsed = parse(document);
  return parsed ? "accepted: " + write(*parsed) : parsed.error().text();
}

std::vector<std::string> keys_of(const Value& value) {
  std::vector<std::string> keys;
  for (const auto& member : value.as_object().members()) keys.push_back(member.key);
  return keys;
}

TEST(JsonReader, ObjectsKeepDocumentOrder) {
  auto parsed = parse(R"({"b":1,"a":{"z":true,"y":null},"c":[3]})");
  ASSERT_TRUE(parsed) << parsed.error().text();
  EXPECT_EQ(keys_of(*parsed), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(keys_of(*parsed->find("a")), (std::vector<std::string>{"z", "y"}));
  EXPECT_EQ(parsed->find("c")->as_array().at(0).number_text(), "3");
  EXPECT_EQ(parsed->find("missing"), nullptr);
}

// A repeated key keeps the place of its first appearance and the value of its
// last, both in the reader and in Object::insert. The wide object passes the
// size at which the reader switches from pairwise key comparison to a hash
// index.
TEST(JsonReader, RepeatedKeyKeepsFirstPlaceAndLastValue) {
  std::string wide = "{";
  std::string wide_expected = "{";
  for (int i = 0; i < 40; ++i) {
    const std::string key = "\"k" + std::to_string(i) + "\":";
    wide += key + std::to_string(i) + ",";
    wide_expected += key + (i == 5 ? "\"last\"" : i == 30 ? "[]" : std::to_string(i)) + (i < 39 ? "," : "}");
  }
  wide += R"("k5":0,"k30":1,"k5":"last","k30":[]})";

  struct Case {
    std::string document;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"a":1,"a":2})", R"({"a":2})"},
      {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
      {R"({"x":1,"y":2,"x":3,"z":4,"x":[5]})", R"({"x":[5],"y":2,"z":4})"},
      {R"({"a":1,"\u0061":2})", R"({"a":2})"},
      {wide, wide_expected},
  };
  for (const Case& c : cases) {
    auto parsed = parse(c.document);
    ASSERT_TRUE(parsed) << parsed.error().text();
    EXPECT_EQ(write(*parsed), c.expected) << c.document;
  }
  // Asked to, the reader leaves every member as written.
  EXPECT_EQ(write(*parse(R"({"a":1,"b":{"c":2,"c":3},"a":[4]})", RepeatedKeys::Keep)),
            R"({"a":1,"b":{"c":2,"c":3},"a":[4]})");

  Object object;
  object.insert("a", Value::integer(1));
  object.insert("b", Value::integer(2));
  object.insert("a", Value::string("last"));
  EXPECT_EQ(write(Value::object(object)), R"({"a":"last","b":2})");
  object.push_back("a", Value());
  EXPECT_EQ(write(Value::object(object)), R"({"a":"last","b":2,"a":null})");
  EXPECT_EQ(object.find("a")->as_string(), "last");
}

TEST(JsonReader, NumbersKeepTheirLiteralText) {
  const std::string five_thousand_digits = "7" + std::string(4999, '3');
  const std::string literals[] = {
      "1.50", "-0", "-0.0", "12345678901234567890", "1e400", "-1.5E-400", "2E+2", "1e007", five_thousand_digits,
  };
  for (const std::string& literal : literals) {
    auto parsed = parse(" " + literal + "\n");
    ASSERT_TRUE(parsed) << literal << ": " << parsed.error().text();
    EXPECT_EQ(parsed->number_text(), literal);
    EXPECT_EQ(write(*parsed), literal);
  }
}

TEST(JsonReader, EscapesDecodeToUtf8) {
  auto parsed = parse(R"("\u0041\u00e9\u20AC\ud83d\ude00\udbff\udfff\/\"\\\b\f\n\r\t\u0000")");
  ASSERT_TRUE(parsed) << parsed.error().text();
  EXPECT_EQ(parsed->as_string(), "A\u00e9\u20ac\U0001F600\U0010FFFF/\"\\\b\f\n\r\t\0"s);
}

TEST(JsonReader, CompactDocumentsRoundTrip) {
  const char* documents[] = {
      "null",
      "true",
      R"("")",
      "[]",
      "{}",
      R"([null,true,false,0,-0,1.50,1e400,"a",[],{}])",
      R"({"b":{"a":[1,{"c":"\"\\\n\u001f"}]},"":"\u0000"})",
      "{\"\xc3\xa9\":\"\xe2\x82\xac \xf0\x9f\x98\x80 \x7f\"}",
      R"([[[[[]]]],{"a":{"b":{}}}])",
  };
  for (const char* document : documents) {
    auto parsed = parse(document);
    ASSERT_TRUE(parsed) << document << ": " << parsed.error().text();
    EXPECT_EQ(write(*parsed), document);
  }
}

// The message and its position: line and column are 1-based, the column
// counts code points up to and including the offending character, and an
// error at the end of the text points just after the last character.
TEST(JsonReader, ErrorTextsCarryThePosition) {
  struct Case {
    std::string document;
    std::string text;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 1"},
      {"[1,\n", "EOF while parsing a value at line 2 column 1"},
      {"[1", "EOF while parsing a list at line 1 column 3"},
      {R"({"a":1)", "EOF while parsing an object at line 1 column 7"},
      {R"("abc)", "EOF while parsing a string at line 1 column 5"},
      {"tru", "EOF while parsing a value at line 1 column 4"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {R"({"a":1 , })", "trailing comma at line 1 column 10"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {"[1,\n  2 x]", "expected `,` or `]` at line 2 column 5"},
      {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1] x", "trailing characters at line 1 column 5"},
      {"NaN", "expected value at line 1 column 1"},
      {"[-Infinity]", "invalid number at line 1 column 3"},
      {"01", "invalid number at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"\"\xc3\xa9\\q\"", "invalid escape at line 1 column 4"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {R"("\u12")", "unexpected end of hex escape at line 1 column 6"},
      {R"("\ud800x")", "lone leading surrogate in hex escape at line 1 column 8"},
      {R"("\ud800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {R"("\udc00")", "invalid unicode code point at line 1 column 7"},
      {"\"\xff\"", "invalid UTF-8 at line 1 column 2"},
      {"[\"\xc3\xa9\",\n\xe2\x82]", "invalid UTF-8 at line 2 column 1"},
      {nested(513, false), "recursion limit exceeded at line 1 column 513"},
      {nested(513, true), "recursion limit exceeded at line 1 column 2561"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_text(c.document), c.text) << c.document;
}

// CPython's reader accepts all of these; ours does not (NaN and the
// infinities are not JSON numbers, a lone surrogate has no UTF-8 form, and
// nesting is bounded).
TEST(JsonReader, RejectsWhatCPythonAcceptsBeyondTheStandard) {
  const std::string documents[] = {
      "NaN", "Infinity", "-Infinity", "[1,NaN]", R"("\ud800")", R"("\udc00")", R"({"\udfff":1})",
      R"("\ud800\ud800")", R"("\udc00\ud800")", nested(513, false), nested(513, true),
  };
  for (const std::string& document : documents) EXPECT_FALSE(parse(document)) << document;
}

TEST(JsonReader, DeepNestingIsBounded) {
  for (bool objects : {false, true}) {
    auto deepest = parse(nested(ov::json::max_depth, objects));
    ASSERT_TRUE(deepest) << deepest.error().text();
    EXPECT_EQ(write(*deepest), nested(ov::json::max_depth, objects));
    for (bool closed : {true, false}) {
      auto parsed = parse(nested(100000, objects, closed));
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error().message, "recursion limit exceeded");
    }
  }
}

TEST(JsonReader, RejectsInvalidUtf8) {
  const std::string documents[] = {
      "\"\x80\"",             // lone continuation byte
      "\"\xc0\xaf\"",         // overlong "/"
      "\"\xe0\x80\xaf\"",     // overlong, three bytes
      "\"\xed\xa0\x80\"",     // encoded surrogate
      "\"\xf4\x90\x80\x80\"", // above U+10FFFF
      "\"\xf5\x80\x80\x80\"",
      "\"\xe2\x82\"",         // truncated sequence
      "\"\xe2\x82",           // truncated at the end of the text
      "{\"\xfe\":1}",
      "[1]\xff",
      "\xef\xbb",
  };
  for (const std::string& document : documents) {
    auto parsed = parse(document);
    ASSERT_FALSE(parsed) << document;
    EXPECT_EQ(parsed.error().message, "invalid UTF-8") << document;
  }
  EXPECT_TRUE(parse("\"\xf4\x8f\xbf\xbf \xed\x9f\xbf \xee\x80\x80\""));
}

TEST(JsonWriter, EscapesStrings) {
  struct Case {
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"\"\\/", R"("\"\\/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"\0\x01\x1a\x1f"s, R"("\u0000\u0001\u001a\u001f")"},
      {"\x7f \xc3\xa9 \xe2\x80\xa8 \xf0\x9f\x98\x80", "\"\x7f \xc3\xa9 \xe2\x80\xa8 \xf0\x9f\x98\x80\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(write(Value::string(c.text)), c.written);
    Object object;
    object.push_back(c.text, Value::boolean(true));
    EXPECT_EQ(write(Value::object(object)), "{" + c.written + ":true}");
  }
}

// Strings are scanned eight bytes at a time: each byte that needs an escape,
// and the bytes next to those values, at every place in a long text, written
// and read back.
TEST(JsonWriter, EscapesAtEveryPlaceOfALongString) {
  struct Case {
    std::string piece;
    std::string written;
  };
  const Case cases[] = {
      {"\0"s, "\\u0000"}, {"\x1f", "\\u001f"}, {"\n", "\\n"},       {"\"", "\\\""},
      {"\\", "\\\\"},    {" ", " "},            {"!#", "!#"},         {"[]", "[]"},
      {"\x7f", "\x7f"},     {"\xc2\xa2", "\xc2\xa2"}, {"\xdc\x9c", "\xdc\x9c"}, {"\xef\xbf\xbf", "\xef\xbf\xbf"},
  };
  const std::string filler(20, 'a');
  for (const Case& c : cases) {
    for (std::size_t at = 0; at <= 17; ++at) {
      const std::string text = filler.substr(0, at) + c.piece + filler.substr(at);
      const std::string written = "\"" + filler.substr(0, at) + c.written + filler.substr(at) + "\"";
      EXPECT_EQ(write(Value::string(text)), written) << at;
      auto parsed = parse(written);
      ASSERT_TRUE(parsed) << written << ": " << parsed.error().text();
      EXPECT_EQ(parsed->as_string(), text) << at;
    }
  }
  // A raw control character is refused wherever it stands.
  for (std::size_t at = 0; at <= 17; ++at) {
    const auto parsed = parse("\"" + filler.substr(0, at) + "\x01" + filler.substr(at) + "\"");
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().column, at + 2);
  }
}

// Short texts go by in overlapping pieces and long ones in blocks with an
// overlapping last block: a byte that needs an escape, or one next to those
// values, at every place of texts of every length up to three blocks.
TEST(JsonWriter, EscapesInTextsOfEveryLength) {
  struct Case {
    char byte;
    std::string written;
  };
  const Case cases[] = {{'\0', "\\u0000"}, {'\x1f', "\\u001f"}, {'\t', "\\t"}, {'"', "\\\""},
                        {'\\', "\\\\"},  {' ', " "},          {'!', "!"},      {'#', "#"},
                        {'[', "["},        {']', "]"},          {'\x7f', "\x7f"}, {'\xc3', "\xc3"}};
  for (const Case& c : cases) {
    for (std::size_t size = 1; size <= 48; ++size) {
      for (std::size_t at = 0; at < size; ++at) {
        std::string text(size, 'a');
        text[at] = c.byte;
        std::string written = "\"" + text + "\"";
        written.replace(at + 1, 1, c.written);
        std::string out = "<";
        write_string(out, text);
        EXPECT_EQ(out, "<" + written) << size << " " << at;
      }
    }
  }
  std::string out;
  write_string(out, "");
  EXPECT_EQ(out, "\"\"");
}

TEST(JsonWriter, NumbersFromDoublesAndIntegers) {
  struct Case {
    Value value;
    std::string written;
  };
  const double infinity = ov::test::inf;
  const Case cases[] = {
      {Value::number(0.5), "0.5"},
      {Value::number(250.0), "250.0"},
      {Value::number(1e16), "1e+16"},
      {Value::number(1.5e-5), "1.5e-05"},
      {Value::number(-0.0), "-0.0"},
      {Value::number(ov::test::nan), "null"},
      {Value::number(infinity), "null"},
      {Value::number(-infinity), "null"},
      {Value::integer(0), "0"},
      {Value::integer(-42), "-42"},
      {Value::integer(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(write(c.value), c.written);
    // Every number text the writer produces reads back as the same JSON.
    auto again = parse(c.written);
    ASSERT_TRUE(again) << c.written;
    EXPECT_EQ(*again, c.value);
  }
}

// Hand-picked documents with CPython's verdicts and compact texts, written by
// tests/oracles/json_corpus.py.
TEST(JsonOracle, AgreesWithCPythonOnGoldenCorpus) {
  std::size_t count = 0;
  for (const std::string& line : ov::test::golden_rows("json/corpus.tsv")) {
    auto record = ov::json::oracle::read_record(line);
    ASSERT_TRUE(record) << "malformed line: " << line;
    ++count;
    auto problem = ov::json::oracle::disagreement(*record);
    EXPECT_FALSE(problem) << record->name << ": " << *problem;
  }
  EXPECT_GT(count, 0u);
}

}  // namespace
