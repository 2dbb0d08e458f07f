// One computation through the engine's JSON entry: a four-input request with
// units on a small knowledge base whose native procedure is a stand-in, and
// the response read back as JSON; and the request alone read both ways.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/core/knowledge_base.hpp"
#include "engine/core/request.hpp"
#include "engine/json/json.hpp"

namespace {

using namespace ov::core;
namespace json = ov::json;

// The four inputs and two outputs declared here are the symbols stand_in reads and writes.
constexpr const char* knowledge_base = R"kb({
  "kinds": {
    "length": {"dim": ["0", "1", "0", "0", "0", "0", "0", "0"], "unit": "m"},
    "force": {"dim": ["1", "1", "-2", "0", "0", "0", "0", "0"], "unit": "N"},
    "stress": {"dim": ["1", "-1", "-2", "0", "0", "0", "0", "0"], "unit": "Pa"}
  },
  "relations": [],
  "procedures": [{
    "key": "plate_stress", "name": "Plate stress", "method": "sigma = F/(b*t)", "primary": "sigma_max",
    "assumptions": ["linear elastic"], "native": true,
    "inputs": [
      {"symbol": "F", "kind": "force", "meaning": "axial force"},
      {"symbol": "b", "kind": "length", "meaning": "plate width"},
      {"symbol": "t", "kind": "length", "meaning": "plate thickness"},
      {"symbol": "d", "kind": "length", "meaning": "hole diameter"}
    ],
    "outputs": [
      {"symbol": "sigma", "kind": "stress", "meaning": "nominal stress"},
      {"symbol": "sigma_max", "kind": "stress", "meaning": "peak stress"}
    ]
  }]
})kb";

// at throws std::out_of_range for a missing symbol, and std::get throws std::bad_variant_access
// when the value holds another alternative.
double input(const InputMap& inputs, const char* symbol) { return std::get<double>(inputs.at(symbol)); }

NativeResult stand_in(std::string_view, const InputMap& inputs) {
  // Divides the force by the net section (b - d) * t; in one unit, b = 60 and d = 12 leave a width
  // of 48, and b equal to d divides by zero.
  const double sigma = input(inputs, "F") / ((input(inputs, "b") - input(inputs, "d")) * input(inputs, "t"));
  // Both declared outputs are filled, sigma_max being three times sigma.
  return {NativeResult::Ok{{{"sigma", json::Value::number(sigma)}, {"sigma_max", json::Value::number(3 * sigma)}},
                           0.0}};
}

const Engine& engine() {
  // A function-local static, so the pack is loaded once, on the first call, and the hook is in
  // place before any solve.
  static const Engine loaded = [] {
    auto result = load_model_pack(knowledge_base);
    if (!result) {
      std::cerr << "knowledge base does not load: " << result.error() << '\n';
      // A pack that does not load stops the whole run.
      std::abort();
    }
    Engine e = std::move(*result);
    e.native_hook = stand_in;
    return e;
  }();
  return loaded;
}

constexpr const char* four_inputs =
    R"({"key": "plate_stress", "inputs": {"F": "12 kN", "b": "60 mm", "t": "8 mm", "d": "12 mm"}})";

void BM_SolveJsonFourInputs(benchmark::State& state) {
  const std::string request = four_inputs;
  // This untimed solve also loads the engine, keeping the load out of the loop; the response must
  // begin with exactly this text to pass.
  if (!solve_json(engine(), request).starts_with(R"({"outcome":"SOLVED")")) {
    state.SkipWithError("the request does not solve");
    return;
  }
  for (auto _ : state) {
    std::string response = solve_json(engine(), request);
    // Parsing the response is timed with each solve.
    auto parsed = json::parse(response);
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(BM_SolveJsonFourInputs);

// The same request read in one pass, and read as a document first.
void BM_ReadRequestPlain(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(read_plain_request(four_inputs));
}
BENCHMARK(BM_ReadRequestPlain);

void BM_ReadRequestDocument(benchmark::State& state) {
  // A full JSON parse followed by request_of, set against the single pass above.
  for (auto _ : state) benchmark::DoNotOptimize(request_of(*json::parse(four_inputs)));
}
BENCHMARK(BM_ReadRequestDocument);

}  // namespace
