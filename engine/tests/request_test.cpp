/*
 * Tests the request layer: how JSON values are sorted into input kinds, what solve_json answers
 * for requests that are malformed, unknown or short of inputs, and how the fast reader
 * read_plain_request compares with parsing a whole document and calling request_of. The fixture
 * engine from test_kb supplies the capabilities plate_stress and gap_check. Every text the plain
 * reader accepts is parsed again as a document and compared through expect_same_request, so
 * acceptance alone never passes a check. Declined texts are never compared against request_of.
 */
#include "engine/core/request.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "engine/core/solve.hpp"
#include "engine/tests/solve_fixture.hpp"

namespace {

using namespace ov::core;
namespace json = ov::json;

// The parse result is dereferenced without a check, so each caller must pass text that parses.
InputValue from_text(const std::string& json_text) { return input_from_json(*json::parse(json_text)); }

TEST(RequestTest, InputFromJson) {
  struct Row {
    const char* json;
    InputValueKind kind;
    double number;  // for Int and Float
  };
  // Integers that fit in int64 stay Int, including -0 (read as 0) and the int64 minimum. One past
  // the maximum, 2^63, becomes Float 9.223372036854776e18. A point or an exponent makes a Float
  // even for a whole value such as 3.0. ±1e400 are expected as NaN and 1e-400 as 0. Quoted text is
  // Str, and true, null, arrays and objects stay Json.
  const Row rows[] = {
      {"3", InputValueKind::Int, 3},
      {"-0", InputValueKind::Int, 0},
      {"-9223372036854775808", InputValueKind::Int, -9223372036854775808.0},
      {"3.0", InputValueKind::Float, 3},
      {"3e0", InputValueKind::Float, 3},
      {"9223372036854775808", InputValueKind::Float, 9.223372036854776e18},
      {"1e400", InputValueKind::Float, NAN},
      {"-1e400", InputValueKind::Float, NAN},
      {"1e-400", InputValueKind::Float, 0},
      {"\"12 mm\"", InputValueKind::Str, 0},
      {"true", InputValueKind::Json, 0},
      {"null", InputValueKind::Json, 0},
      {"[1, \"a\"]", InputValueKind::Json, 0},
      {"{\"re\": 1}", InputValueKind::Json, 0},
  };
  for (const Row& row : rows) {
    InputValue value = from_text(row.json);
    ASSERT_EQ(input_value_kind(value), row.kind) << row.json;
    if (row.kind == InputValueKind::Int) {
      // The int64 is compared with a double, which is exact here because every Int row holds a
      // value a double represents, the int64 minimum included.
      EXPECT_EQ(std::get<std::int64_t>(value), row.number) << row.json;
    }
    if (row.kind == InputValueKind::Float) {
      const double x = std::get<double>(value);
      // NaN never equals itself, so NaN rows are checked with isnan.
      if (std::isnan(row.number)) {
        EXPECT_TRUE(std::isnan(x)) << row.json;
      } else {
        EXPECT_EQ(x, row.number) << row.json;
      }
    }
  }
  // The table holds only numbers, so the content of the Str and Json kinds is checked here.
  EXPECT_EQ(std::get<std::string>(from_text("\"12 mm\"")), "12 mm");
  // The expected document is written with different spacing, so equality is on content, not on
  // text.
  EXPECT_EQ(std::get<json::Value>(from_text("[1, \"a\"]")), *json::parse("[1,\"a\"]"));
}

TEST(RequestTest, SolveJsonResponses) {
  const Engine& engine = test_kb::fixture_engine();
  // A missing or non-string key, or a text that is not an object, is answered as an unknown
  // capability with an empty name.
  const std::string unknown_empty =
      R"({"outcome":"INVALID_INPUT","message":"unknown capability ''","value":null,"unit":null})";
  struct Row {
    const char* request;
    std::string response;
  };
  // Spaces around the object are allowed. In list-form inputs, ["b"] with no value is reported as
  // b=None. A non-string name such as 3 reads as the empty name ''. Inputs given as a string
  // supply nothing, so gap_check answers NEEDS_INPUT.
  const Row rows[] = {
      {R"({"key": 7})", unknown_empty},
      {R"([1, 2])", unknown_empty},
      {R"("plate_stress")", unknown_empty},
      {R"(  {"key": "nope"}  )",
       R"({"outcome":"INVALID_INPUT","message":"unknown capability 'nope'","value":null,"unit":null})"},
      {R"({"key": "gap_check", "inputs": [["a", "1 m"], ["b"], 5, [3, "2 m"]]})",
       R"({"outcome":"INVALID_INPUT","message":"cannot read b=None: give a number and a unit of length )"
       R"((e.g. '3 m').","value":null,"unit":null})"},
      {R"({"key": "gap_check", "inputs": [["a", "1 m"], [3, "2 m"]]})",
       R"({"outcome":"INVALID_INPUT","message":"'' is not an input of gap_check. It takes: a (outer size), )"
       R"(b (inner size), n (count), mode (mode), w (weights).","value":null,"unit":null})"},
      {R"({"key": "gap_check", "inputs": "a=1"})",
       R"({"outcome":"NEEDS_INPUT","message":"gap_check needs a, b (outer size; inner size). Example: )"
       R"(solve('gap_check', a='2 m', b='1 m', n='3').","value":null,"unit":null})"},
  };
  // Whole strings are compared, so member order, spacing and null members are all part of the
  // contract.
  for (const Row& row : rows) EXPECT_EQ(solve_json(engine, row.request), row.response) << row.request;
}

TEST(RequestTest, UnrecognizedFormat) {
  const Engine& engine = test_kb::fixture_engine();
  // The texts are empty, an unclosed object, not JSON, an object with trailing text, and a lone
  // 0xff byte.
  const char* texts[] = {"", "{\"key\": \"plate_stress\", \"inputs\": {", "key=plate_stress", "{} x", "\xff"};
  for (const char* text : texts) {
    std::string response = solve_json(engine, text);
    auto parsed = json::parse(response);
    ASSERT_TRUE(parsed.has_value()) << response;
    const auto& members = parsed->as_object().members();
    // These answers have exactly two members, outcome then message, unlike the four-member answers
    // of solve_json above.
    ASSERT_EQ(members.size(), 2u) << response;
    EXPECT_EQ(members[0].key, "outcome");
    EXPECT_EQ(members[0].value.as_string(), "UNRECOGNIZED_FORMAT");
    EXPECT_EQ(members[1].key, "message");
    // The message embeds json::parse's own error text, so it follows that parser's wording.
    EXPECT_EQ(members[1].value.as_string(), "not a JSON request: " + json::parse(text).error().text());
  }
}

TEST(RequestTest, TargetIsIgnoredOnTheProcedurePath) {
  const Engine& engine = test_kb::fixture_engine();
  // The closing brace is left off so that each target member can be appended before it.
  const std::string base = R"({"key": "plate_stress", "inputs": {"F": "10 kN", "b": "50 mm", "t": "5 mm"})";
  const std::string plain = solve_json(engine, base + "}");
  EXPECT_TRUE(plain.starts_with(R"({"outcome":"SOLVED")")) << plain;
  // A null target, a named output, an unknown name and a number must all give a byte-identical
  // response.
  for (const char* target : {R"(, "target": null)", R"(, "target": "sigma")", R"(, "target": "nothing")",
                             R"(, "target": 3)"}) {
    EXPECT_EQ(solve_json(engine, base + target + "}"), plain) << target;
  }
}

// The plain reader's request against the one read from the document: the
// same key, target and inputs, values of the same kind with the same content
// (NaN equal to NaN).
void expect_same_request(const Request& plain, const Request& read, const std::string& text) {
  EXPECT_EQ(plain.key, read.key) << text;
  EXPECT_EQ(plain.target, read.target) << text;
  ASSERT_EQ(plain.inputs.size(), read.inputs.size()) << text;
  for (std::size_t i = 0; i < plain.inputs.size(); ++i) {
    // Inputs are matched by position, so order and repeated names must agree as well as content.
    const auto& [name, value] = plain.inputs[i];
    EXPECT_EQ(name, read.inputs[i].first) << text;
    const InputValue& expected = read.inputs[i].second;
    ASSERT_EQ(input_value_kind(value), input_value_kind(expected)) << text;
    // Comparing the bytes makes NaN match NaN of the same bits, and it tells -0.0 apart from 0.0,
    // which == would not.
    if (const double* x = std::get_if<double>(&value)) {
      EXPECT_EQ(std::memcmp(x, &std::get<double>(expected), sizeof *x), 0) << text;
    } else {
      EXPECT_EQ(value, expected) << text;
    }
  }
}

TEST(RequestTest, PlainReaderReadsWhatTheDocumentHolds) {
  struct Row {
    std::string text;
    bool plain;  // read without the document tree
  };
  // Accepted rows cover free whitespace, an empty object, repeated input names, unknown members, a
  // non-object inputs value and non-string keys or targets. Declined rows cover top-level
  // duplicates, list inputs, array values, escapes, non-ASCII bytes, nested unknown members,
  // non-objects, trailing text or commas, malformed numbers, a raw tab and empty text.
  const Row rows[] = {
      {R"({"key":"plate_stress","inputs":{"F":"10 kN","b":"50 mm","t":"5 mm"}})", true},
      {" \t\r\n{ \"key\" : \"k\" , \"inputs\" : { \"a\" : 1 , \"b\" : -2.5e+3 } } \n", true},
      {R"({})", true},
      {R"({"inputs":{}})", true},
      {R"({"inputs":{"n":3,"x":3.0,"big":9223372036854775808,"huge":1e400,"z":-0,"t":true,"f":false,"u":null}})", true},
      {R"({"inputs":{"a":"1 m","b":"2 m","a":"3 m"}})", true},
      {R"({"key":7,"target":null,"other":"x","inputs":"a=1"})", true},
      {R"({"key":"k","target":"sigma","inputs":{"a":"1 m"}})", true},
      {R"({"key":"k","inputs":{"a":"1 m"},"inputs":{"b":"2 m"}})", false},
      {R"({"key":"k","key":"j"})", false},
      {R"({"target":"a","target":3})", false},
      {R"({"key":"k","inputs":[["a","1 m"]]})", false},
      {R"({"key":"k","inputs":{"v":[1,2]}})", false},
      {R"({"key":"k","inputs":{"T":"20 \u00b0C"}})", false},
      {"{\"key\":\"k\",\"inputs\":{\"T\":\"20 \xc2\xb0" "C\"}}", false},
      {R"({"key":"k","extra":{"a":1}})", false},
      {R"([1, 2])", false},
      {R"({"key": "k"} x)", false},
      {R"({"key": "k",})", false},
      {R"({"inputs":{"a":01}})", false},
      {R"({"inputs":{"a":1.}})", false},
      {R"({"inputs":{"a":.5}})", false},
      {R"({"inputs":{"a":1e}})", false},
      {R"({"inputs":{"a":+1}})", false},
      {R"({"inputs":{"a":tru}})", false},
      {"{\"key\":\"a\tb\"}", false},
      {"", false},
  };
  for (const Row& row : rows) {
    const std::optional<Request> plain = read_plain_request(row.text);
    ASSERT_EQ(plain.has_value(), row.plain) << row.text;
    // A declined text is not checked further, since some of them, such as the trailing comma, are
    // not documents at all.
    if (!plain) continue;
    const auto document = json::parse(row.text);
    ASSERT_TRUE(document.has_value()) << row.text;
    expect_same_request(*plain, request_of(*document), row.text);
  }
}

// Texts near plain requests, changed a few characters at a time: whatever
// the plain reader takes is a document that reads to the same request.
TEST(RequestTest, PlainReaderTakesOnlyDocuments) {
  const std::string bases[] = {
      R"({"key":"plate_stress","inputs":{"F":"10 kN","b":50,"t":-5e-3,"x":true,"y":null},"target":"s"})",
      R"({ "inputs" : { "a" : 0.5 , "a" : "1 m" } , "key" : false })",
  };
  // The alphabet holds JSON punctuation, digits and the letters of true, false and null, together
  // with a backslash, control bytes, DEL and non-ASCII bytes.
  const std::string_view alphabet = "{}[]:,\" -+.0123456789eEtrufalsn\\\t\n\x7f\xc3\x01";
  // The fixed seed makes every run try the same 40000 texts.
  std::mt19937 random(12);
  int taken = 0;
  for (const std::string& base : bases) {
    for (int round = 0; round < 20000; ++round) {
      std::string text = base;
      const int edits = 1 + static_cast<int>(random() % 3);
      for (int e = 0; e < edits; ++e) {
        // at may equal the size, so an insert can append at the end. Erase and replace skip that
        // position.
        const std::size_t at = random() % (text.size() + 1);
        const char c = alphabet[random() % alphabet.size()];
        switch (random() % 3) {
          case 0:
            text.insert(at, 1, c);
            break;
          case 1:
            if (at < text.size()) text.erase(at, 1);
            break;
          default:
            if (at < text.size()) text[at] = c;
            break;
        }
      }
      const std::optional<Request> plain = read_plain_request(text);
      // Declining a text proves nothing, so only accepted texts are compared.
      if (!plain) continue;
      ++taken;
      const auto document = json::parse(text);
      ASSERT_TRUE(document.has_value()) << text;
      expect_same_request(*plain, request_of(*document), text);
    }
  }
  // Without this floor, edits that always broke the text would let the test pass with no
  // comparison made.
  EXPECT_GT(taken, 1000);
}

// Strings are scanned several characters at a time: a character that ends a
// string or is refused in one is seen wherever it stands in a long string.
TEST(RequestTest, PlainReaderSeesEveryCharacterOfALongString) {
  // Inserting at each of the 30 positions of this 29-character value places the special character
  // at every offset of whatever block the reader scans.
  const std::string value = "0123456789 abcdefghij klmnopq";
  for (const char special : {'"', '\\', '\x1f', '\t', '\x7f', '\x80', '\xc3', '\0', ' ', '~'}) {
    for (std::size_t at = 0; at <= value.size(); ++at) {
      std::string changed = value;
      changed.insert(at, 1, special);
      // Each change is tried in the key and in both an input name and its value.
      for (const std::string& text : {R"({"key":")" + changed + R"(","inputs":{"a":1}})",
                                      R"({"key":"k","inputs":{")" + changed + R"(":")" + changed + R"("}})"}) {
        const std::optional<Request> plain = read_plain_request(text);
        const auto document = json::parse(text);
        // Any byte from space up to 0x7f other than quote and backslash is expected to be
        // accepted. For example, '~' and DEL are accepted, while '\x1f', '\t', '\0', 0x80 and 0xc3
        // are declined. A quote also ends the string early, which leaves text the reader declines.
        const bool plain_character = special >= ' ' && special != '"' && special != '\\' &&
                                     static_cast<unsigned char>(special) < 0x80;
        EXPECT_EQ(plain.has_value(), plain_character) << text;
        if (plain) {
          ASSERT_TRUE(document.has_value()) << text;
          expect_same_request(*plain, request_of(*document), text);
        }
      }
    }
  }
}

}  // namespace
