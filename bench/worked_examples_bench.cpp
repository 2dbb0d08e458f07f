// A whole computation of each worked example of the model through the
// engine's JSON entry: request parsing, input coercion, the procedure body,
// its check run and the answer's JSON text. The examples come from the
// embedded manifest, so every capability with a built body is measured.
//
// Target: the whole solve of each closed-form example at or under 5 µs on one
// quiet core (taskset -c N ... --benchmark_repetitions=5, medians); compare
// before and after a change in the same minute, the machine being shared.
//
// For a profiler, OV_BENCH_PROFILE=<key>:<count> solves one example count
// times and exits; the solves are in profile_solves, so
//   OV_BENCH_PROFILE=thick_walled_cylinder:1000 valgrind --tool=callgrind
//     --toggle-collect='*profile_solves*' build/bench/worked_examples_bench
// (one command line)
// counts the instructions of 1000 whole solves and nothing else.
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

[[gnu::noinline]] void profile_solves(const ov::core::Engine& engine, const std::string& request, int count) {
  for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(ov::core::solve_json(engine, request));
}

const int registered = [] {
  static const std::vector<me::test::WorkedExample> examples = me::test::worked_examples();
  if (const char* profile = std::getenv("OV_BENCH_PROFILE")) {
    const std::string spec(profile);
    const std::string key = spec.substr(0, spec.find(':'));
    const int count = spec.find(':') == std::string::npos ? 1000 : std::stoi(spec.substr(spec.find(':') + 1));
    for (const auto& example : examples) {
      if (example.key != key) continue;
      const ov::core::Engine& engine = me::model();
      benchmark::DoNotOptimize(ov::core::solve_json(engine, example.request));  // warm the caches
      profile_solves(engine, example.request, count);
      std::exit(0);
    }
    std::cerr << "no worked example " << key << '\n';
    std::exit(1);
  }
  for (const auto& example : examples) benchmark::RegisterBenchmark(example.key.c_str(), solve_example, example);
  return 0;
}();

}  // namespace
