// The regions of the window, each drawn afresh every frame from the
// application state. A click raises a request that is carried out after the
// region is drawn.
#pragma once

#include "desktop/app/app_state.hpp"
#include "desktop/app/theme.hpp"

namespace ov::desktop {

// The top bar's row: the brand, which leads home, and the About button.
void draw_top_bar(AppState& app, const Palette& palette);

// The side panel: the model's topics and capabilities.
void draw_side_panel(AppState& app, const Palette& palette);

// The central page of the current view, in a centred column.
void draw_page(AppState& app, const Palette& palette);

// The About window's body.
void draw_about(const Palette& palette);

// The outcome banner's title of an outcome code.
const char* outcome_title(std::string_view outcome);

}  // namespace ov::desktop
