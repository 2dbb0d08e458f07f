// The header card of a capability page: where the capability belongs, its
// name, its formula, its purpose and the conditions under which it holds.
#pragma once

#include "desktop/app/app_state.hpp"
#include "desktop/app/theme.hpp"

namespace ov::desktop {

void draw_page_header(const CapabilityPage& page, const Palette& palette);

// The capability's formula inside the equation box: its plain runs, with
// superscripts raised and subscripts lowered.
void draw_equation(const CapData& cap, const Palette& palette);

// One condition row: a bullet, then the condition's text. The condition's
// maths tree, when it has one, is passed in `tree`.
void draw_condition(const json::Value& condition, const json::Value* tree, const Palette& palette);

}  // namespace ov::desktop
