// Solves the rows of vessel_scaling.py (the pressure vessel procedures with
// their lengths scaled by 10**-k) and compares each answer with the exact
// outputs: a solved answer must give every value to 12 significant digits,
// a refusal (INVALID_INPUT) is accepted for k > 0, anything else is a
// mismatch. Prints the first mismatches and a count of refusals.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "engine/core/request.hpp"
#include "engine/json/json.hpp"
#include "model/framework/model.hpp"
#include "tests/oracles/oracle_check.hpp"
#include "tests/support/text_fields.hpp"

namespace {

namespace json = ov::json;

long refusals = 0;

std::string check_row(const std::string& line) {
  const auto fields = ov::test::split_fields(line, '\t');
  if (fields.size() != 4) return "malformed row";
  const auto expected = json::parse(fields[3]);
  if (!expected) return "malformed expected outputs";
  const std::string request = R"({"key": ")" + fields[0] + R"(", "inputs": )" + fields[2] + "}";
  const std::string text = ov::core::solve_json(me::model(), request);
  const auto answer = json::parse(text);
  if (!answer) return "unreadable answer " + text;
  const std::string outcome = answer->find("outcome")->as_string();
  if (outcome == "INVALID_INPUT" && fields[1] != "0") {
    ++refusals;
    return "";
  }
  if (outcome != "SOLVED") return text;
  for (const json::Value& row : answer->find("values")->as_array()) {
    const std::string& name = row.as_array()[0].as_string();
    const json::Value* exact = expected->find(name);
    if (!exact) return "unexpected output " + name;
    const double want = std::strtod(exact->number_text().c_str(), nullptr);
    const double got = std::strtod(row.as_array()[1].number_text().c_str(), nullptr);
    if (want == 0 ? got != 0 : !(std::abs(got - want) <= 1e-11 * std::abs(want))) {
      return name + " = " + json::write(row.as_array()[1]) + ", exact " + std::string(json::write(*exact));
    }
  }
  return "";
}

}  // namespace

int main() {
  const int status = ov::oracle::check_sample(check_row);
  std::cout << refusals << " refusals\n";
  return status;
}
