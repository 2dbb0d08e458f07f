// Solves every worked example with one input at a time scaled by 10^k,
// k = -12..12, and sweeps the time inputs of the vibration capabilities from
// 0 until the response has died out below the smallest double, for the
// example and for variants with one other input scaled; prints every
// answer that is not solved and a count of the outcomes:
//
//   ov-sweep            the summary and every refusal
//   ov-sweep --all      also one line per solved request
//   ov-sweep --json     only the scaled requests, one JSON line each: the
//                       key, the inputs as given, the quantities in SI, the
//                       outcome and the solved values (for an exact check)
//
// An ordinary input that is refused shows up here first.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/number_text.hpp"
#include "engine/core/request.hpp"
#include "engine/json/json.hpp"
#include "model/data/embedded.hpp"
#include "model/framework/model.hpp"
#include "tests/support/worked_examples.hpp"

namespace {

namespace json = ov::json;

struct Outcome {
  std::string code;     // SOLVED, INVALID_INPUT, ...
  std::string message;  // empty when solved
  std::vector<double> numbers;
  std::optional<json::Value> answer;
};

Outcome solve(const std::string& request) {
  auto answer = json::parse(ov::core::solve_json(me::model(), request));
  if (!answer) return {"UNREADABLE", request, {}, {}};
  Outcome out{answer->find("outcome")->as_string(), {}, {}, {}};
  if (const json::Value* values = answer->find("values")) {
    for (const json::Value& entry : values->as_array()) {
      const json::Value& value = entry.as_array()[1];
      if (value.is_array()) {
        for (const json::Value& item : value.as_array())
          if (item.is_number()) out.numbers.push_back(std::strtod(item.number_text().c_str(), nullptr));
      } else if (value.is_number()) {
        out.numbers.push_back(std::strtod(value.number_text().c_str(), nullptr));
      }
    }
  } else if (const json::Value* message = answer->find("message")) {
    out.message = message->as_string();
  }
  out.answer = std::move(*answer);
  return out;
}

// One line of --json: the request's key and inputs with the answer's
// outcome, message, SI list and values.
void print_json_line(const std::string& request, const Outcome& outcome) {
  const auto parsed = json::parse(request);
  json::Object line;
  line.push_back("key", *parsed->find("key"));
  line.push_back("inputs", *parsed->find("inputs"));
  line.push_back("outcome", json::Value::string(outcome.code));
  line.push_back("message", json::Value::string(outcome.message));
  for (const char* member : {"si", "values"})
    if (const json::Value* value = outcome.answer ? outcome.answer->find(member) : nullptr)
      line.push_back(member, *value);
  std::printf("%s\n", json::write(json::Value::object(std::move(line))).c_str());
}

struct Input {
  std::string symbol, type, kind, value, unit;
};

std::string with_unit(const std::string& value, const std::string& unit) {
  return unit.empty() ? value : value + " " + unit;
}

std::string request_with(const std::string& key, const std::vector<Input>& inputs, const std::string& symbol,
                         const std::string& value) {
  json::Object given;
  for (const Input& input : inputs) {
    given.push_back(input.symbol,
                    json::Value::string(with_unit(input.symbol == symbol ? value : input.value, input.unit)));
  }
  return me::test::request_text(key, std::move(given));
}

struct Tally {
  std::map<std::string, int> counts;  // outcome code (range refusals apart) -> count
  bool all = false;

  void record(const std::string& what, const Outcome& outcome) {
    const bool range = outcome.message.find("too large or too small to compute with") != std::string::npos;
    ++counts[range ? "INVALID_INPUT (range)" : outcome.code];
    if (outcome.code != "SOLVED" || all) {
      std::printf("%s  %s %s\n", what.c_str(), range ? "RANGE" : outcome.code.c_str(), outcome.message.c_str());
    }
  }
};

// Solves the system with the time input from 0 to a tenth past the first
// doubling of its example value at which every output is exactly 0, in
// 1,000 even steps.
void sweep_time(const std::string& key, const std::vector<Input>& system, const Input& time, Tally& tally) {
  std::string label = key;
  for (const Input& input : system)
    if (input.symbol != time.symbol) label += " " + input.symbol + "=" + input.value;
  double end = std::strtod(time.value.c_str(), nullptr);
  for (int doubling = 0; doubling < 80; ++doubling, end *= 2) {
    const Outcome outcome = solve(request_with(key, system, time.symbol, ov::base::float_repr(end)));
    bool zero = outcome.code == "SOLVED";
    for (const double x : outcome.numbers) zero = zero && x == 0.0;
    if (zero) break;
  }
  for (int step = 1; step <= 1000; ++step) {
    const std::string value = ov::base::float_repr(1.1 * end * step / 1000);
    tally.record(label + " " + time.symbol + " = " + value, solve(request_with(key, system, time.symbol, value)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Tally scaling, timing;
  scaling.all = timing.all = argc > 1 && std::string_view(argv[1]) == "--all";
  const bool as_json = argc > 1 && std::string_view(argv[1]) == "--json";
  const auto manifest = json::parse(me::data::manifest_text());
  if (!manifest) return 1;
  for (const auto& [key, cap] : manifest->find("caps")->as_object().members()) {
    const ov::core::Procedure* procedure = me::model().find_procedure_by_key(key);
    if (!procedure) continue;
    std::vector<Input> inputs;
    for (const auto& [symbol, pair] : cap.find("example")->as_object().members()) {
      const json::Value& value = pair.as_array()[0];
      Input input{symbol, "number", "", value.is_string() ? value.as_string() : json::write(value),
                  pair.as_array()[1].as_string()};
      for (const ov::core::InputSpec& declared : procedure->inputs) {
        if (declared.symbol != symbol) continue;
        input.type = declared.type.empty() ? "number" : declared.type;
        input.kind = declared.kind;
      }
      inputs.push_back(input);
    }
    for (const Input& input : inputs) {
      if (input.type != "number" && input.type != "vector") continue;
      for (int k = -12; k <= 12; ++k) {
        if (k == 0) continue;
        const std::string value = me::test::scaled_text(input.value, std::pow(10.0, k));
        const std::string request = request_with(key, inputs, input.symbol, value);
        if (as_json) {
          print_json_line(request, solve(request));
          continue;
        }
        scaling.record(key + " " + input.symbol + " x1e" + std::to_string(k) + " = " + value, solve(request));
      }
      // A time of a vibration: from 0 until every output is exactly 0, for
      // the example and for the example with one other input scaled by
      // 10^k, k = -3..3 (damping from light to heavy, stiff and soft).
      if (as_json || input.kind != "time" || !procedure->topic.starts_with("vibrations")) continue;
      std::vector<std::vector<Input>> systems{inputs};
      for (const Input& other : inputs) {
        if (other.symbol == input.symbol || other.type != "number") continue;
        for (int k = -3; k <= 3; ++k) {
          if (k == 0) continue;
          std::vector<Input> system = inputs;
          for (Input& varied : system)
            if (varied.symbol == other.symbol) varied.value = me::test::scaled_text(varied.value, std::pow(10.0, k));
          systems.push_back(std::move(system));
        }
      }
      for (const std::vector<Input>& system : systems) sweep_time(key, system, input, timing);
    }
  }
  if (as_json) return 0;
  for (const auto& [name, tally] : {std::pair{"one input scaled by 10^k", &scaling}, {"time swept", &timing}}) {
    std::printf("\n%s:\n", name);
    for (const auto& [code, count] : tally->counts) std::printf("  %-24s %d\n", code.c_str(), count);
  }
  return 0;
}
