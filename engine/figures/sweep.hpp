// The sweep figure.
#pragma once

#include <cstddef>

#include "engine/figures/document.hpp"
#include "engine/figures/params.hpp"
#include "engine/figures/sampler.hpp"

namespace ov::fig {

// Builds the sweep figure; n sets how many values are sampled, and an empty result means nothing
// worth drawing.
FigureContent sweep_figure(FigureSampler& sampler, const FigureContext& context, const SweepParameter& p,
                           std::size_t n);

}  // namespace ov::fig
