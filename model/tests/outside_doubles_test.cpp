// Every quantity and plain-number input of every capability (the worked
// example's and the optional ones) given alone a value outside the normal
// doubles: 1e999, -1e999, 1e999/1e999 (a plain number's NaN), -1e-310 and
// 1e-310, and -1 beside them. The body sees the value: where it refuses it in
// its own words, the answer is that refusal, as recorded in
// tests/oracles/golden/body_refusals.txt by trees that ran every body on such
// values. Any other answer is the refusal of the input by name for an
// infinite or NaN value, or the range message for a subnormal one; never
// SOLVED, never an internal error. -1 is answered as recorded, or solved.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/answer.hpp"
#include "engine/json/json.hpp"
#include "model/framework/model.hpp"
#include "model/tests/solve_outcome.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/text_fields.hpp"
#include "tests/support/worked_examples.hpp"

namespace {

namespace json = ov::json;
using namespace me::test;

// "key symbol value" -> the body's own refusal, or "-".
std::map<std::string, std::string> recorded_refusals() {
  std::map<std::string, std::string> recorded;
  for (const std::string& row : ov::test::golden_rows("body_refusals.txt")) {
    const auto fields = ov::test::split_fields(row);
    EXPECT_EQ(fields.size(), 2u) << row;
    if (fields.size() == 2) recorded.emplace(fields[0], fields[1]);
  }
  return recorded;
}

// The answer when the body gives no refusal of its own.
std::string refusal_of(const std::string& name, const std::string& symbol, const std::string& value) {
  if (value == "-1") return "SOLVED";
  if (value.ends_with("e-310")) return "INVALID_INPUT " + name + ": " + std::string(ov::core::range_message) + ".";
  if (value == "1e999/1e999") return "INVALID_INPUT " + symbol + "='" + value + "' is not a number.";
  return "INVALID_INPUT " + symbol + "='" + value + "' lies beyond the range of double-precision numbers (about 1.8e308).";
}

TEST(InputsOutsideTheDoubles, AreRefusedByTheBodyInItsOwnWordsOrByName) {
  const std::map<std::string, std::string> recorded = recorded_refusals();
  for (const auto& example : worked_examples()) {
    const ov::core::Procedure* procedure = me::model().find_procedure_by_key(example.key);
    ASSERT_NE(procedure, nullptr) << example.key;
    for (const auto& input : procedure->inputs) {
      if (!input.type.empty() && input.type != "number") continue;
      std::vector<std::string> values = {"1e999", "-1e999", "-1e-310", "1e-310", "-1"};
      if (input.kind == "number") values.push_back("1e999/1e999");
      for (const std::string& value : values) {
        const std::string row = example.key + " " + input.symbol + " " + value;
        const auto found = recorded.find(row);
        ASSERT_NE(found, recorded.end()) << "no recorded row for " << row;
        const std::string& own = found->second;
        const std::string expected = own != "-" ? "INVALID_INPUT " + own : refusal_of(procedure->name, input.symbol, value);
        json::Object inputs = example.inputs;
        inputs.insert(input.symbol, json::Value::string(value));
        const std::string got = solve_outcome(request_text(example.key, std::move(inputs)));
        EXPECT_EQ(expected == "SOLVED" ? got.substr(0, got.find(' ')) : got, expected) << row;
        // A negative value next to zero is refused as -1 is, where the body
        // refuses it at all.
        if (value == "-1e-310" && own != "-") {
          EXPECT_EQ(own, recorded.at(example.key + " " + input.symbol + " -1")) << row;
        }
      }
    }
  }
}

}  // namespace
