// The figure set of three worked examples, from the remembered answer as the
// desktop's figure step gets it. Counters: the re-solves one set made, the
// milliseconds of one plain solve, and how many of the 400 re-solves of the
// budget fit into the 250 ms window at that speed on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/request.hpp"
#include "engine/figures/entry.hpp"
#include "engine/json/json.hpp"
#include "engine/runtime/work.hpp"
#include "model/framework/model.hpp"
#include "tests/support/worked_examples.hpp"

namespace {

void figure_set(benchmark::State& state, const me::test::WorkedExample& example) {
  const ov::core::Engine& engine = me::model();
  const auto parsed = ov::json::parse(example.request).value();
  const ov::core::RequestInputs inputs = ov::core::request_inputs(parsed);

  // One plain solve, timed over many runs.
  constexpr int runs = 200;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) benchmark::DoNotOptimize(ov::core::solve(engine, example.key, inputs, std::nullopt));
  const double solve_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;

  std::uint64_t resolves = 0;
  ov::fig::FigureEnv env = ov::fig::production_env();
  const ov::fig::SolveFunction solve = env.solve;
  env.solve = [&](const ov::core::Engine& e, std::string_view key, const ov::core::RequestInputs& in,
                  const std::optional<std::string>& target) {
    ++resolves;
    return solve(e, key, in, target);
  };
  const std::uint64_t before = ov::rt::work_counter();
  const ov::core::Answer answer = ov::core::solve(engine, example.key, inputs, std::nullopt);
  const std::uint64_t work = ov::rt::work_counter() - before;
  if (answer.outcome != "SOLVED") {
    std::cerr << example.key << ": " << answer.outcome << '\n';
    std::abort();
  }
  std::size_t figures = 0;
  for (auto _ : state) {
    resolves = 0;
    ov::fig::FigureRequest request{example.key, inputs, std::nullopt, std::nullopt, std::nullopt,
                                   ov::fig::CachedAnswer{answer, work}};
    figures = ov::fig::choose_figures(engine, std::move(request), env).size();
  }
  state.counters["figures"] = static_cast<double>(figures);
  state.counters["resolves"] = static_cast<double>(resolves);
  state.counters["solve_ms"] = solve_ms;
  state.counters["fit_of_400"] = std::min(400.0, std::floor(250.0 / solve_ms));
}

const int registered = [] {
  static const std::vector<me::test::WorkedExample> examples = me::test::worked_examples();
  for (const char* key : {"truss_member_forces", "thin_walled_pressure_vessel", "mdof_spring_mass_chain"})
    for (const auto& example : examples)
      if (example.key == key) benchmark::RegisterBenchmark(key, figure_set, example)->Unit(benchmark::kMillisecond);
  return 0;
}();

}  // namespace
