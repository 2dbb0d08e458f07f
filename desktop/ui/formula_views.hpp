// The typeset conditions of a capability's header, under "Holds when".
#pragma once

#include "desktop/data/catalog.hpp"
#include "desktop/style/theme.hpp"

namespace ov::desktop {

// When the capability has conditions: 4 points, the heading "Holds when" and
// one row that wraps per condition, each typeset when its `cond_math` entry is
// a tree that passes the check, else shown as text.
void draw_conditions(const CapData& cap, const Palette& palette);

}  // namespace ov::desktop
