// The figures section at the foot of a capability page: a heading and the
// figures as cards in one or two columns (title, image, caption), or a note
// when a solved answer has no figure.
#pragma once

#include "desktop/state/app_state.hpp"
#include "desktop/style/theme.hpp"

namespace ov::desktop {

void draw_figures(const CapabilityPage& page, const Palette& palette);

// Releases the textures of the figure images that no page holds any more.
void drop_unused_textures();

}  // namespace ov::desktop
