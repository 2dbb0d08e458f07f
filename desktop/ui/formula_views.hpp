// The typeset parts of a capability's header: the equation box and the
// conditions under "Holds when".
#pragma once

#include "desktop/app/theme.hpp"
#include "desktop/data/catalog.hpp"

namespace ov::desktop {

// When the capability has an equation: 4 points, then its formula in a frame
// of fill `inset`, a 1-point `border` stroke and corners of 8.
void draw_equation_box(const CapData& cap, const Palette& palette);

// When the capability has conditions: 4 points, the heading "Holds when" and
// one row that wraps per condition, each typeset when its `cond_math` entry is
// a tree that passes the check, else shown as text.
void draw_conditions(const CapData& cap, const Palette& palette);

}  // namespace ov::desktop
