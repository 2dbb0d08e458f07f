// The figures that re-solve the capability beyond the sweep: the two-input
// heat map, the roots and the loci they trace, the genotype bars and grid,
// and the plots over the prefixes of a text.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/figures/document.hpp"
#include "engine/figures/params.hpp"
#include "engine/figures/sampler.hpp"
#include "engine/figures/texts.hpp"

namespace ov::fig {

struct FigureContext;

// The values thinned to count, first and last kept, in list order.
std::vector<double> pick_evenly(std::span<const double> values, std::size_t count);
// The short text of the output of that name.
std::optional<std::string> named_output_text(std::span<const OutputRecord> outputs,
                                             const std::optional<std::string>& name);
// The watched text of x over a grid of values of x and y.
FigureContent heat_map_figure(FigureSampler& sampler, const FigureContext& context, const SweepParameter& x,
                              const SweepParameter& y);

// The complex outputs in the complex plane, with their loci as p varies.
FigureContent roots_figure(FigureSampler& sampler, const FigureContext& context, const SweepParameter* p);

// The focus value over the genotypes of each gene of one input (bars) and
// over the first genes of two inputs (grid).
std::vector<FigureText> genotype_figure(FigureSampler& sampler, const FigureContext& context);

// The request's inputs declared as text that have a value text, as (name,
// text), in request order.
std::vector<std::pair<std::string, std::string>> text_inputs(const FigureContext& context);
// The text inputs made of letters and spaces, as (name, text), at most count.
std::vector<std::pair<std::string, std::string>> letter_text_inputs(const FigureContext& context, std::size_t count);
std::vector<std::size_t> prefix_lengths(std::size_t n, std::size_t k);
std::vector<std::string> prefix_labels(std::span<const std::size_t> lengths, std::span<const char32_t> chars);
// The focus value over the growing prefixes of one letter text, or over the
// prefixes of two.
FigureContent text_prefix_figure(FigureSampler& sampler, const FigureContext& context);

}  // namespace ov::fig
