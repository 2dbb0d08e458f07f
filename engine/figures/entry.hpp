// The figure entry: from a computed request and its answer to at most four
// figures, chosen in a fixed order of kinds and built within one budget of
// re-solves. Also the text under which a thread keeps its last solved answer,
// and the JSON entry the desktop and the developer tool call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/answer.hpp"
#include "engine/core/knowledge_base.hpp"
#include "engine/core/solve.hpp"
#include "engine/figures/document.hpp"
#include "engine/figures/sampler.hpp"
#include "engine/figures/texts.hpp"

namespace ov::fig {

struct RegionColours;

// One declared input as the figures see it.
struct ParameterSpec {
  std::string name;
  std::string label;
  std::string type;
  std::vector<std::string> options;
  std::optional<double> lower;
  std::optional<double> upper;
  std::string unit;
  const core::InputSpec* rules = nullptr;  // absent for relation symbols
};

struct FigureContext {
  std::string focus;
  OutputRecords outputs;
  std::vector<ValueRef> focus_group;
  std::string headline;
  std::vector<ParameterSpec> specs;
  std::optional<std::string> text_output;
  const core::RequestInputs* inputs = nullptr;
  RegionColours* regions = nullptr;  // the colours of the page's regions, shared by its figures

  const ParameterSpec* spec(std::string_view name) const;
};

struct CachedAnswer {
  core::Answer answer;
  std::uint64_t work = 0;
};

struct FigureRequest {
  std::string key;
  core::RequestInputs inputs;
  std::optional<std::string> target;
  std::optional<std::uint64_t> budget;
  std::optional<double> ms;
  std::optional<CachedAnswer> cached;
};

FigureList choose_figures(const core::Engine& engine, FigureRequest request, const FigureEnv& env);
FigureList choose_figures(const core::Engine& engine, FigureRequest request);

// The parameter specs of a capability (declared inputs, in order).
std::vector<ParameterSpec> parameter_specs(const core::Engine& engine, std::string_view key);

// The compact JSON text of [key, inputs, target] of a parsed request.
std::string request_cache_key(const json::Value& request);

// The calling thread's last solved answer, kept with its request's cache key
// and the work its solve took; an unsolved computation forgets it.
void remember_answer(std::string key_text, const core::Answer& answer, std::uint64_t work);
std::optional<CachedAnswer> recall_answer(std::string_view key_text);

// Solves a request text as the desktop's compute step does and remembers the
// answer for the figures: the answer's JSON text.
std::string compute_and_remember(const core::Engine& engine, std::string_view request_text);

// The figures of a request text as a JSON array of objects with "slug",
// "title", "svg" and "caption"; "[]" when the text does not read.
std::string figures_request(const core::Engine& engine, std::string_view request_text);

// The figure key of a capability: every "_" becomes "-".
std::string figure_key(std::string_view key);

}  // namespace ov::fig
