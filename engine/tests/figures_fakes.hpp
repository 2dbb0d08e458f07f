// A fake world for the figures: a clock the test moves and a solver it
// scripts, with small builders of engines, answers and contexts.
#pragma once

#include <chrono>
#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/figures/entry.hpp"
#include "engine/figures/params.hpp"
#include "engine/runtime/work.hpp"

namespace ov::fig::testing {

using json::Value;

inline std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct FakeWorld {
  std::chrono::nanoseconds now{1'000'000'000};
  std::uint64_t work_per_solve = 1000;
  std::uint64_t solves = 0;
  std::function<core::Answer(const core::RequestInputs&)> body;
  std::chrono::nanoseconds tick{0};  // added to the clock by each solve

  FigureEnv env() {
    return {[this](const core::Engine&, std::string_view, const core::RequestInputs& inputs,
                   const std::optional<std::string>&) {
              ++solves;
              now += tick;
              for (std::uint64_t i = 0; i < work_per_solve; ++i)
                if (!rt::count_work()) return core::failed_answer("INVALID_INPUT", "work limit");
              return body(inputs);
            },
            [this] { return now; }};
  }
};

inline core::Answer solved(std::vector<std::pair<std::string, Value>> values, std::string unit = "MPa") {
  core::Answer answer;
  answer.outcome = "SOLVED";
  for (auto& [name, value] : values) answer.values.push_back({name, std::move(value), unit});
  return answer;
}

inline double input_number(const core::RequestInputs& inputs, std::string_view name) {
  for (const auto& [n, v] : inputs)
    if (n == name) {
      if (const auto* text = std::get_if<std::string>(&v)) return split_number_unit(*text)->number;
      if (const auto* x = std::get_if<double>(&v)) return *x;
      if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    }
  return std::nan("");
}

inline core::InputSpec input(std::string symbol, std::string type, std::vector<std::string> choices = {}) {
  core::InputSpec spec;
  spec.symbol = std::move(symbol);
  spec.kind = "number";
  spec.type = std::move(type);
  spec.choices = std::move(choices);
  return spec;
}

inline core::Engine engine_with(std::string key, std::vector<core::InputSpec> inputs, std::vector<std::string> outputs,
                                std::string primary) {
  core::Engine engine;
  core::Procedure procedure;
  procedure.key = std::move(key);
  procedure.primary = std::move(primary);
  procedure.inputs = std::move(inputs);
  for (std::string& symbol : outputs) procedure.outputs.push_back({symbol, "number", "", std::nullopt});
  engine.procedures.push_back(std::move(procedure));
  return engine;
}

inline FigureContext context_of(const OutputRecords& outputs, const core::RequestInputs& inputs,
                                const std::vector<ParameterSpec>& specs = {}) {
  FigureContext context;
  context.outputs = outputs;
  context.inputs = &inputs;
  context.specs = specs;
  return context;
}

// The ellipses of a text: "…" and runs of two or more dots.
inline std::size_t ellipses(const std::string& text) {
  static const std::regex mark("\\.\\.+|\u2026");
  return static_cast<std::size_t>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), mark), std::sregex_iterator()));
}

}  // namespace ov::fig::testing
