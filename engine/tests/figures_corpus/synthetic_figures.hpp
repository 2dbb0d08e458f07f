// The figure kinds that no capability of the model reaches, drawn through the
// figure entry on small synthetic capabilities with a scripted solver: one
// request per kind, with the title that kind's figure starts with.
#pragma once

#include <string>
#include <vector>

#include "engine/figures/document.hpp"

namespace ov::fig::testing {

struct SyntheticFigures {
  std::string key;
  std::string expected_title;  // the start of the kind's title
  FigureList figures;
};

std::vector<SyntheticFigures> synthetic_figures();

// Bar charts and bare axes drawn by the shared renderers themselves, with the
// values and ranges that crowd their texts: bars that end at the frame or
// near a grid line, bars too short to hold their value, tick labels of
// ranges too narrow for 4 digits and labels too long for their room.
std::vector<SyntheticFigures> synthetic_axes();

}  // namespace ov::fig::testing
