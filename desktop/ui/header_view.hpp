// The header card of a capability page: where the capability belongs, its
// name, its formula, its purpose and the conditions under which it holds.
#pragma once

#include "desktop/state/app_state.hpp"
#include "desktop/style/theme.hpp"

namespace ov::desktop {

void draw_page_header(const CapabilityPage& page, const Palette& palette);

}  // namespace ov::desktop
