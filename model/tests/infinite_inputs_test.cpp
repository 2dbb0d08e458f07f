// Inputs that read as no finite double ("1e999", "-1e999") in every number
// of every input of every worked example, each entry of a list alone: the
// engine refuses each by its name before any body runs, so no body meets an
// infinity and no answer is an internal error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.hpp"
#include "model/framework/model.hpp"
#include "model/tests/solve_outcome.hpp"
#include "tests/support/worked_examples.hpp"

namespace {

namespace json = ov::json;
using namespace me::test;

// The value text once for each of its numbers (at the start or after a
// separator), that number replaced by `number` and the rest kept: "2 kN"
// gives "1e999 kN", "1, 2" gives "1e999, 2" and "1, 1e999".
std::vector<std::string> each_number_replaced(const std::string& text, std::string_view number) {
  std::vector<std::string> out;
  const char* start = text.c_str();
  for (const char* p = start; *p; ++p) {
    if (p != start && !std::strchr(", ;[", p[-1])) continue;
    char* end = nullptr;
    std::strtod(p, &end);
    if (end == p) continue;
    out.push_back(text.substr(0, static_cast<std::size_t>(p - start)) + std::string(number) + end);
    p = end - 1;
  }
  return out;
}

TEST(InfiniteInputs, AreRefusedByNameInEveryWorkedExample) {
  int replaced = 0;
  for (const auto& example : worked_examples()) {
    const ov::core::Procedure* procedure = me::model().find_procedure_by_key(example.key);
    ASSERT_NE(procedure, nullptr) << example.key;
    for (const auto& input : procedure->inputs) {
      // Node names of an edge list are no numbers.
      const json::Value* given = example.inputs.find(input.symbol);
      if (!given || input.type == "edges") continue;
      for (const std::string_view infinite : {"1e999", "-1e999"}) {
        const std::vector<std::string> values = given->is_number() ? std::vector{std::string(infinite)}
                                                : given->is_string() ? each_number_replaced(given->as_string(), infinite)
                                                                     : std::vector<std::string>{};
        for (const std::string& value : values) {
          ++replaced;
          json::Object inputs = example.inputs;
          inputs.insert(input.symbol, json::Value::string(value));
          const std::string got = solve_outcome(request_text(example.key, std::move(inputs)));
          const bool named = got.starts_with("INVALID_INPUT " + input.symbol + "=") ||
                             got.starts_with("INVALID_INPUT " + input.symbol + ": ");
          EXPECT_TRUE(named) << example.key << " " << input.symbol << " = " << value << "\n" << got;
        }
      }
    }
  }
  EXPECT_GT(replaced, 800);  // both signs in each of the ~400 numbers the examples' inputs hold
}

}  // namespace
