// Re-solving for figures: one sampler per figure request bounds every
// re-solve by a count, a work allowance in counted runtime operations and a
// window of 250 ms. The solver and the clock are injectable so that every
// builder can be tested deterministically; production uses core::solve and
// the steady clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/answer.hpp"
#include "engine/core/knowledge_base.hpp"
#include "engine/core/solve.hpp"
#include "engine/figures/texts.hpp"

namespace ov::fig {

using SolveFunction = std::function<core::Answer(const core::Engine&, std::string_view key,
                                                 const core::RequestInputs& inputs,
                                                 const std::optional<std::string>& target)>;
// A monotonic reading; only differences between readings are used.
using MonotonicClock = std::function<std::chrono::nanoseconds()>;

// How the figures solve and read the time.
struct FigureEnv {
  SolveFunction solve;
  MonotonicClock clock;
};
// core::solve and the steady clock.
FigureEnv production_env();

inline constexpr std::uint64_t figure_window_us = 250000;
inline constexpr std::uint64_t max_figure_budget = 400;

struct FigureSampler {
  const FigureEnv* env = nullptr;
  const core::Engine* engine = nullptr;
  std::string key;
  std::optional<std::string> target;
  std::optional<double> ms;
  std::optional<std::uint64_t> cost;
  std::chrono::nanoseconds start{};
  std::uint64_t count = 0;
  std::uint64_t budget = max_figure_budget;
  std::uint64_t work_sampled = 0;
  std::uint64_t limited_solves = 0;
  std::uint64_t work_used = 0;
  bool exceeded = false;

  std::uint64_t count_cap() const;
  std::uint64_t allowance() const;  // only with a known cost
  std::uint64_t remaining() const;
  std::uint64_t elapsed_us() const;
  // Whether a re-solve would be refused now (count, allowance, window).
  bool gate_holds() const;
};

// A sampler that starts now.
FigureSampler make_sampler(const FigureEnv& env, const core::Engine& engine, std::string key,
                           std::optional<std::string> target, std::uint64_t budget, std::optional<double> ms);

// One guarded re-solve: the answer only when it solved within its work limit.
std::optional<core::Answer> sample_solve(FigureSampler& sampler, const core::RequestInputs& inputs);
// How many more re-solves may still succeed.
std::uint64_t evaluations_left(const FigureSampler& sampler);
// The outputs of an answer with their declared meanings.
OutputRecords answer_outputs(const core::Engine& engine, std::string_view key, const core::Answer& answer);
// The finite number one re-solve gives for a whole output or a list entry.
std::optional<double> sampled_number(FigureSampler& sampler, const core::RequestInputs& inputs, const ValueRef& ref);

}  // namespace ov::fig
