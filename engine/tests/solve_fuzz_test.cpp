// Mutated and hostile requests through the JSON entry: every one must come
// back as a well-formed answer with an outcome code and a message.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/request.hpp"
#include "engine/tests/relation_fixture.hpp"
#include "engine/tests/solve_fixture.hpp"

namespace {

using namespace ov::core;
namespace json = ov::json;

// The seven outcome codes a response may carry. An outcome that is missing or not a string becomes
// the empty string, which is not in this set, so check_response fails it.
const std::set<std::string> outcome_codes = {"SOLVED",         "NEEDS_INPUT", "INVALID_INPUT",
                                             "OUT_OF_SCOPE",   "INTERNAL_ERROR", "AMBIGUOUS",
                                             "UNRECOGNIZED_FORMAT"};

// Checks the shape of one response and gives its outcome.
std::string check_response(const std::string& request, const std::string& response) {
  // Only the first 200 characters of the request go into a failure message, which keeps the log
  // readable when a request is ten megabytes long.
  auto parsed = json::parse(response);
  EXPECT_TRUE(parsed.has_value()) << request.substr(0, 200);
  // The empty return is not an outcome code, so callers that collect outcomes can never count a
  // malformed response as having reached one.
  if (!parsed || !parsed->is_object()) return {};
  const auto& members = parsed->as_object().members();
  // The check is by position: "outcome" must be the first member and "message" the second, so the
  // member order of the serializer is part of what is tested.
  EXPECT_GE(members.size(), 2u);
  if (members.size() < 2) return {};
  EXPECT_EQ(members[0].key, "outcome");
  EXPECT_EQ(members[1].key, "message");
  EXPECT_TRUE(members[1].value.is_string());
  const std::string outcome = members[0].value.is_string() ? members[0].value.as_string() : std::string();
  EXPECT_TRUE(outcome_codes.contains(outcome)) << outcome;
  // A relation that does not hold at its value is refused without a
  // message, with the relation's name and equation beside it.
  const bool relation_refusal = outcome == "INTERNAL_ERROR" && parsed->find("equation") != nullptr;
  // A SOLVED answer may carry an empty message. Every other outcome needs a non-empty message,
  // except an INTERNAL_ERROR whose response has an "equation" member.
  if (outcome != "SOLVED" && !relation_refusal && members[1].value.is_string()) {
    EXPECT_FALSE(members[1].value.as_string().empty()) << request.substr(0, 200);
  }
  // The outcome is returned so that RelationRequests can check which codes the requests reached,
  // and MutatedBytes can count the requests that got past the JSON reader.
  return outcome;
}

// nested_list(3, "1") gives "[[[1]]]". With an empty leaf it gives only brackets, as the
// 100000-deep request uses.
std::string nested_list(std::size_t depth, const std::string& leaf) {
  return std::string(depth, '[') + leaf + std::string(depth, ']');
}

// Well-formed requests that MutatedBytes starts from. Between them they give inputs both as an
// object and as a list of pairs, include a target member, and include a key without a native
// procedure.
const std::vector<std::string> base_requests = {
    R"({"key": "plate_stress", "inputs": {"F": "10 kN", "b": "50 mm", "t": "5 mm", "k": "2"}})",
    R"({"key": "gap_check", "inputs": [["a", "2 m"], ["b", 1], ["n", 3], ["mode", "fast"], ["w", [1, "2", 3.5]]]})",
    R"({"key": "heating", "inputs": {"T1": "20 °C", "dT": 5}, "target": "T2"})",
    R"({"key": "formula_only", "inputs": {"x": "1/4", "mode": "slow"}})",
};

// Values that stress the readers: wrong kinds, extreme numbers, odd texts.
std::vector<std::string> hostile_values() {
  // Each entry is raw JSON text spliced straight after an input name. There are 35 here and 2 deep
  // lists below, 37 in all. They cover numbers beyond the double range, integers past 64 bits, an
  // escaped NUL, a surrogate pair, unit powers that overflow or divide by zero, and containers of
  // every kind.
  std::vector<std::string> values = {
      "null", "true", "false", "0", "-0", "1e400", "-1e400", "1e-400", "123456789012345678901234567890",
      "9223372036854775807", "-9223372036854775809", "3.0e308", "\"NaN\"", "\"nan/0\"", "\"inf/inf\"",
      "\"1e400 m\"", "\"\"", "\" \"", "\"\\u0000\"", "\"1 \\u00b0C\"", "\"3 kg\"", "\"3 m^99999999999999999999\"",
      "\"3 m^(1/0)\"", "\"((((((m))))))\"", "\"1/\"", "\"/\"", "\"e\"", "\"\\ud83d\\ude00\"", "[]", "{}",
      "[[1, 2], [3]]", "{\"re\": 1, \"im\": 2}", "[null, true, \"x\", {}]", "\"fast\"", "\"FAST\"",
  };
  // Deep nesting tests the parser's depth handling: 500 levels around a number and 100 levels
  // around a string.
  values.push_back(nested_list(500, "1"));
  values.push_back(nested_list(100, "\"x\""));
  return values;
}

// 7 keys × 14 names × 37 values gives 3626 requests. The keys include the empty key and one that
// is not in the knowledge base, and the names include the empty name and names that the
// capabilities do not take.
TEST(SolveFuzzTest, HostileValuesInEveryInput) {
  const Engine& engine = test_kb::fixture_engine();
  const std::vector<std::string> keys = {"plate_stress", "gap_check", "heating", "formula_only", "no_inputs", "",
                                         "nope"};
  const std::vector<std::string> names = {"F", "b", "t", "k", "a", "n", "mode", "w", "T1", "dT", "x", "v", "zz", ""};
  std::size_t count = 0;
  for (const std::string& key : keys) {
    for (const std::string& name : names) {
      for (const std::string& value : hostile_values()) {
        // The key and name are pasted in without escaping. This works only because every chosen
        // key and name is plain text with no quote or backslash.
        std::string request = "{\"key\":\"" + key + "\",\"inputs\":{\"" + name + "\":" + value + "}}";
        std::string response;
        EXPECT_NO_THROW(response = solve_json(engine, request)) << request;
        check_response(request, response);
        ++count;
      }
    }
  }
  // The count guards against the loops quietly running fewer times than intended, for instance if
  // hostile_values were to shrink.
  EXPECT_GT(count, 3000u);
}

TEST(SolveFuzzTest, RelationRequests) {
  const Engine& engine = test_kb::relation_engine();
  const std::vector<std::string> keys = {"plate_force", "throw_height", "growth", "warming", "rough_scale", "empty",
                                         "rect", "tiny"};
  // Some names contain a slash or a space, or match no symbol at all, so name lookup meets odd
  // text as well as the values.
  const std::vector<std::string> names = {"F", "sigma", "A", "h", "v", "t", "g", "P", "i", "n", "T1", "T2", "dT",
                                          "x", "a", "b", "force/plain", "applied force", "Loaded Area", "/", ""};
  const std::vector<std::string> targets = {"", ",\"target\":\"t\"", ",\"target\":\"A\"", ",\"target\":\"T1\"",
                                            ",\"target\":\"n\"", ",\"target\":\"length/inner\"",
                                            ",\"target\":null", ",\"target\":\"zz\""};
  // A second input from a small set of plausible values, so that the
  // hostile value meets the solver and not only the input reader.
  const std::vector<std::string> partners = {"", ",\"v\":\"20 m/s\"", ",\"P\":1", ",\"A\":\"2 m^2\"",
                                             ",\"T1\":\"300 K\"", ",\"i\":\"0.05\""};
  // A fixed seed gives the same request sequence on every run, so a failing request can be
  // reproduced. The order of the random() calls below is part of that sequence.
  std::mt19937_64 random(20261213);
  std::set<std::string> outcomes;
  for (const std::string& key : keys) {
    for (const std::string& name : names) {
      for (const std::string& value : hostile_values()) {
        const std::string request = "{\"key\":\"" + key + "\",\"inputs\":{\"" + name + "\":" + value +
                                    partners[random() % partners.size()] + "}" + targets[random() % targets.size()] +
                                    "}";
        std::string response;
        EXPECT_NO_THROW(response = solve_json(engine, request)) << request;
        outcomes.insert(check_response(request, response));
      }
    }
  }
  // Random magnitudes across the double range in every relation input.
  const std::vector<std::string> magnitudes = {"0", "-0", "1e-320", "1e-300", "-1e-300", "1e-16", "1", "-1",
                                               "1e16", "1e300", "-1e300", "1.7976931348623157e308", "5e-324"};
  const std::vector<std::pair<std::string, std::vector<std::string>>> symbols = {
      {"plate_force", {"F", "sigma", "A"}}, {"throw_height", {"h", "v", "t", "g"}}, {"growth", {"A", "P", "i", "n"}},
      {"warming", {"T2", "T1", "dT"}},      {"rough_scale", {"y", "x"}}};
  // Each round picks a relation and 1 to N of its symbols at random. A symbol may be drawn twice,
  // which also exercises a name repeated in one request.
  for (int round = 0; round < 3000; ++round) {
    const auto& [key, key_symbols] = symbols[random() % symbols.size()];
    std::string inputs;
    const int count = 1 + static_cast<int>(random() % key_symbols.size());
    for (int k = 0; k < count; ++k) {
      if (k) inputs += ",";
      inputs += "\"" + key_symbols[random() % key_symbols.size()] + "\":" + magnitudes[random() % magnitudes.size()];
    }
    const std::string request =
        "{\"key\":\"" + key + "\",\"inputs\":{" + inputs + "}" + targets[random() % targets.size()] + "}";
    std::string response;
    EXPECT_NO_THROW(response = solve_json(engine, request)) << request;
    outcomes.insert(check_response(request, response));
  }
  // The requests reach every outcome of the relation path.
  for (const char* outcome : {"SOLVED", "NEEDS_INPUT", "INVALID_INPUT", "OUT_OF_SCOPE", "AMBIGUOUS", "INTERNAL_ERROR"}) {
    EXPECT_TRUE(outcomes.contains(outcome)) << outcome;
  }
}

// 9 × 9 × 9 = 729 requests, each giving key, inputs and target a value of the wrong kind. The last
// loop sends each filler as the whole request, so the top level is not an object.
TEST(SolveFuzzTest, WrongMemberTypes) {
  const Engine& engine = test_kb::fixture_engine();
  const std::vector<std::string> fillers = {"null", "1", "\"x\"", "[]", "{}", "[[]]", "[[1]]", "[[\"F\"]]", "true"};
  for (const std::string& key : fillers) {
    for (const std::string& inputs : fillers) {
      for (const std::string& target : fillers) {
        std::string request = "{\"key\":" + key + ",\"inputs\":" + inputs + ",\"target\":" + target + "}";
        check_response(request, solve_json(engine, request));
      }
    }
  }
  for (const std::string& whole : fillers) check_response(whole, solve_json(engine, whole));
}

TEST(SolveFuzzTest, MutatedBytes) {
  const Engine& engine = test_kb::fixture_engine();
  std::mt19937_64 random(20261213);
  // Besides JSON punctuation and digits, the alphabet holds bytes that are not valid UTF-8 on
  // their own (\x80, \xc3, \xff, \xe2), so the edits can break the text encoding as well as the
  // syntax.
  const std::string alphabet = "{}[]\":,0123456789.eE+-/ abcFbtkmnN\\\x80\xc3\xff\xe2";
  std::size_t parsed = 0;
  for (int round = 0; round < 6000; ++round) {
    std::string request = base_requests[random() % base_requests.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    // Truncating at position 0 can leave the request empty. The emptiness check stops the loop
    // before random() % request.size() would divide by zero.
    for (int e = 0; e < edits && !request.empty(); ++e) {
      const std::size_t at = random() % request.size();
      switch (random() % 4) {
        case 0:
          request[at] = alphabet[random() % alphabet.size()];
          break;
        case 1:
          request.insert(at, 1, alphabet[random() % alphabet.size()]);
          break;
        case 2:
          // Erasing one to three bytes; std::string::erase clamps a count that runs past the end.
          request.erase(at, 1 + random() % 3);
          break;
        default:
          request.resize(at);
          break;
      }
    }
    std::string response;
    EXPECT_NO_THROW(response = solve_json(engine, request));
    // Any response other than UNRECOGNIZED_FORMAT came from a request that the reader accepted.
    if (check_response(request, response) != "UNRECOGNIZED_FORMAT") ++parsed;
  }
  EXPECT_GT(parsed, 100u);  // the mutations reach solve, not only the reader
}

TEST(SolveFuzzTest, HugeAndDeepRequests) {
  const Engine& engine = test_kb::fixture_engine();
  // Ten MiB of the digit '7': as a number text, an input name's value, a choice and a key.
  const std::string ten_mb(10 * 1024 * 1024, '7');
  std::string spaced = ten_mb;
  // The space at index 5 splits the text into the number 77777 followed by a ten-megabyte run of
  // digits where the unit should be.
  spaced[5] = ' ';
  const std::vector<std::string> requests = {
      "{\"key\":\"plate_stress\",\"inputs\":{\"k\":\"" + ten_mb + "\"}}",
      "{\"key\":\"plate_stress\",\"inputs\":{\"b\":\"" + spaced + "\"}}",
      "{\"key\":\"gap_check\",\"inputs\":{\"mode\":\"" + ten_mb + "\"}}",
      "{\"key\":\"" + ten_mb + "\"}",
      "{\"key\":\"gap_check\",\"inputs\":{\"w\":" + nested_list(509, "1") + "}}",
      "{\"key\":\"gap_check\",\"inputs\":{\"w\":" + nested_list(5000, "1") + "}}",
      nested_list(100000, ""),
      "{\"key\":\"plate_stress\",\"inputs\":{\"F\":\"1 N\",\"b\":\"\xff\xfe\"}}",
      std::string("{\"key\":\"plate_stress\",\"inputs\":{\"F\":\"1 N\xc3\"}}"),
  };
  for (const std::string& request : requests) {
    std::string response;
    EXPECT_NO_THROW(response = solve_json(engine, request));
    // Only the first 100 characters are passed as the request, since it is used only in failure
    // messages.
    check_response(request.substr(0, 100), response);
  }
}

}  // namespace
