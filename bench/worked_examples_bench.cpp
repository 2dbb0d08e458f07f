// A whole computation of each worked example of the model through the
// engine's JSON entry: request parsing, input coercion, the procedure body,
// its check run and the answer's JSON text. The examples come from the
// embedded manifest, so every capability with a built body is measured.
//
// Target: the whole solve of each closed-form example at or under 5 µs on one
// quiet core (taskset -c N ... --benchmark_repetitions=5, medians); compare
// before and after a change in the same minute, the machine being shared.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/request.hpp"
#include "model/framework/model.hpp"
#include "tests/support/worked_examples.hpp"

namespace {

void solve_example(benchmark::State& state, const me::test::WorkedExample& example) {
  const ov::core::Engine& engine = me::model();
  const std::string first = ov::core::solve_json(engine, example.request);
  if (first.find("\"outcome\":\"SOLVED\"") == std::string::npos) {
    std::cerr << example.key << ": " << first << '\n';
    std::abort();
  }
  for (auto _ : state) benchmark::DoNotOptimize(ov::core::solve_json(engine, example.request));
}

const int registered = [] {
  static const std::vector<me::test::WorkedExample> examples = me::test::worked_examples();
  for (const auto& example : examples) benchmark::RegisterBenchmark(example.key.c_str(), solve_example, example);
  return 0;
}();

}  // namespace
