// Whole computations through the engine's JSON entry: the outcome with the
// values or the message, tables of requests with their answers
// (check_requests), and a check that scaling some inputs by a factor scales
// every output by its power of that factor, or is refused, and never gives
// other numbers (expect_scales, check_scaling for a table).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/number_text.hpp"
#include "engine/core/request.hpp"
#include "engine/json/json.hpp"
#include "model/framework/model.hpp"
#include "tests/support/worked_examples.hpp"

namespace me::test {

// "SOLVED " + the values, or the outcome and its message.
inline std::string solve_outcome(const ov::core::Engine& engine, std::string_view request) {
  const auto answer = ov::json::parse(ov::core::solve_json(engine, request));
  if (!answer) return "unreadable answer";
  std::string out = answer->find("outcome")->as_string() + " ";
  if (const ov::json::Value* values = answer->find("values")) return out + ov::json::write(*values);
  return out + answer->find("message")->as_string();
}
inline std::string solve_outcome(std::string_view request) { return solve_outcome(me::model(), request); }

// A request and its answer as solve_outcome writes it.
struct RequestCase {
  const char* request;
  const char* expected;  // "SOLVED " + the values, or the outcome and message
};

// Solves each row's request and compares the answer with the row's. A row
// that gives the outcome alone ("INTERNAL_ERROR") checks the outcome only:
// the engine words its internal failures itself.
template <std::size_t Rows>
void check_requests(const RequestCase (&cases)[Rows]) {
  for (const RequestCase& c : cases) {
    const std::string got = solve_outcome(c.request);
    const std::string_view expected = c.expected;
    if (expected.find(' ') == std::string_view::npos) {
      EXPECT_EQ(got.substr(0, got.find(' ')), expected) << c.request << "\n" << got;
    } else {
      EXPECT_EQ(got, expected) << c.request;
    }
  }
}

// One input in SI: a number, a list of numbers or rows of numbers.
struct Input {
  std::string symbol;
  std::vector<double> values;  // one entry for a number; rows one after the other
  bool list = false;
  std::string text;            // a choice, given as text
  std::size_t columns = 0;     // the length of a row, for rows
};

inline Input number(std::string symbol, double value) { return {std::move(symbol), {value}, false, {}}; }
inline Input numbers(std::string symbol, std::vector<double> values) {
  return {std::move(symbol), std::move(values), true, {}};
}
inline Input choice(std::string symbol, std::string text) { return {std::move(symbol), {}, false, std::move(text)}; }
inline Input number_rows(std::string symbol, const std::vector<std::vector<double>>& rows) {
  Input input{std::move(symbol), {}, true, {}, rows.empty() ? 0 : rows.front().size()};
  for (const std::vector<double>& row : rows) input.values.insert(input.values.end(), row.begin(), row.end());
  return input;
}

inline std::string number_text(double x) { return ov::base::float_repr(x); }

// The request for the key with the inputs, those named in `scaled` multiplied
// by the factor.
inline std::string scaled_request(const std::string& key, const std::vector<Input>& inputs,
                                  const std::vector<std::string>& scaled, double factor) {
  ov::json::Object given;
  for (const Input& input : inputs) {
    const bool scale = std::find(scaled.begin(), scaled.end(), input.symbol) != scaled.end();
    std::string text = input.text;
    for (std::size_t i = 0; i < input.values.size(); ++i) {
      const char* separator = !i ? "" : !input.columns ? ", " : i % input.columns ? " " : "; ";
      text += separator + number_text(scale ? input.values[i] * factor : input.values[i]);
    }
    given.push_back(input.symbol, ov::json::Value::string(text));
  }
  return request_text(key, std::move(given));
}

// The solved values by output name, each a list of numbers; empty when the
// answer is not SOLVED.
inline std::map<std::string, std::vector<double>> solved_values(const std::string& request) {
  std::map<std::string, std::vector<double>> values;
  const auto answer = ov::json::parse(ov::core::solve_json(me::model(), request));
  if (!answer || answer->find("outcome")->as_string() != "SOLVED") return values;
  for (const ov::json::Value& entry : answer->find("values")->as_array()) {
    const ov::json::Value& value = entry.as_array()[1];
    std::vector<double>& numbers = values[entry.as_array()[0].as_string()];
    if (value.is_array()) {
      for (const ov::json::Value& item : value.as_array()) numbers.push_back(std::stod(item.number_text()));
    } else {
      numbers.push_back(std::stod(value.number_text()));
    }
  }
  return values;
}

// Scaling the named inputs by 1e-100 and by 1e+100 scales each output by the
// factor to the power given for it: the same numbers to 12 digits, or a
// refusal, never other numbers reported as solved.
struct Scaling {
  std::string key;
  std::vector<Input> inputs;
  std::vector<std::string> scaled;
  std::map<std::string, int> powers;  // output -> power of the factor
};

inline void expect_scales(const Scaling& s) {
  const auto base = solved_values(scaled_request(s.key, s.inputs, s.scaled, 1.0));
  ASSERT_FALSE(base.empty()) << s.key;
  for (const double factor : {1e-100, 1e100}) {
    const std::string request = scaled_request(s.key, s.inputs, s.scaled, factor);
    const auto got = solved_values(request);
    if (got.empty()) {
      const std::string outcome = solve_outcome(request);
      EXPECT_TRUE(outcome.starts_with("INVALID_INPUT") || outcome.starts_with("INTERNAL_ERROR")) << outcome;
      continue;
    }
    ASSERT_EQ(got.size(), base.size()) << request;
    for (const auto& [name, numbers] : base) {
      ASSERT_TRUE(s.powers.contains(name)) << s.key << " " << name;
      const double scale = std::pow(factor, s.powers.at(name));
      ASSERT_EQ(got.at(name).size(), numbers.size()) << request << " " << name;
      for (std::size_t i = 0; i < numbers.size(); ++i) {
        const double expected = numbers[i] * scale;
        EXPECT_NEAR(got.at(name)[i], expected, 1e-11 * std::abs(expected)) << request << " " << name;
      }
    }
  }
}

// Each row of a table of scalings, as expect_scales checks it.
template <std::size_t Rows>
void check_scaling(const Scaling (&cases)[Rows]) {
  for (const Scaling& s : cases) expect_scales(s);
}

// Each number among the inputs replaced in turn by each extreme value: the
// answer is solved, refused or withheld, never anything else, and never
// solved with a missing (non-finite) value.
inline void expect_extremes(const std::string& key, const std::vector<Input>& inputs,
                            const std::vector<double>& extremes) {
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    for (std::size_t i = 0; i < inputs[k].values.size(); ++i) {
      for (const double x : extremes) {
        std::vector<Input> changed = inputs;
        changed[k].values[i] = x;
        const std::string request = scaled_request(key, changed, {}, 1.0);
        const std::string answer = ov::core::solve_json(me::model(), request);
        const auto parsed = ov::json::parse(answer);
        const std::string outcome = parsed ? parsed->find("outcome")->as_string() : "unreadable answer";
        EXPECT_TRUE(outcome == "SOLVED" || outcome == "INVALID_INPUT" || outcome == "INTERNAL_ERROR")
            << request << "\n" << answer;
        if (outcome == "SOLVED") {
          EXPECT_EQ(answer.find("null"), std::string::npos) << request << "\n" << answer;
        }
      }
    }
  }
}

}  // namespace me::test
