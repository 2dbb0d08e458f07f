// Sweep parameters: the inputs (whole numbers, entries of list and matrix
// inputs) that can be set to trial values, how they are probed and ranked,
// the intervals and sample values they are swept over, and their names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/solve.hpp"
#include "engine/figures/sampler.hpp"
#include "engine/figures/texts.hpp"

namespace ov::fig {

struct FigureContext;

enum class ResponseStyle { None, HalfStep, Wide, Decades, DenseInteger };

struct SweepParameter {
  std::string name;
  std::string label;
  std::string unit;
  std::string written_unit;
  std::optional<std::size_t> entry;  // index into list_values
  // A whole number written inside a text input: the text and the byte range
  // of the number in it.
  struct TextTemplate {
    std::string text;
    std::size_t start = 0;
    std::size_t end = 0;
  };
  std::optional<TextTemplate> text_template;
  std::size_t columns = 0;           // a matrix entry's column count; 0 for a list entry
  std::vector<double> list_values;
  double value = 0;
  bool integer = false;
  std::optional<double> lower;
  std::optional<double> upper;
  std::optional<std::vector<double>> trial_values;
  ResponseStyle style = ResponseStyle::None;
  double half_step = 0;
  std::vector<ValueRef> series;
  std::optional<std::string> watched;
  double score = 0;

  // Neither a list entry nor a number inside a text.
  bool whole() const { return !entry && !text_template; }
};

struct NumberWithUnit {
  double number = 0;
  std::string unit;
};
std::optional<NumberWithUnit> split_number_unit(std::string_view text);

core::RequestInputs with_trial_value(const core::RequestInputs& inputs, const SweepParameter& p, double x);

// The outputs that probing watches: numbers (series) and texts.
struct ProbeTargets {
  std::vector<ValueRef> series;
  std::vector<std::string> watched;
};
std::vector<SweepParameter> rank_parameters(const FigureContext& context, FigureSampler& sampler,
                                            const ProbeTargets& targets);

struct Range {
  double lo = 0;
  double hi = 0;
};
Range sweep_range(const SweepParameter& p);
std::vector<double> sample_values(const SweepParameter& p, std::size_t n);
std::string axis_title(const SweepParameter& p);
std::string parameter_name(const SweepParameter& p);
std::string output_display_name(std::span<const OutputRecord> outputs, std::string_view name);
std::vector<std::size_t> bisection_order(std::size_t n);

}  // namespace ov::fig
