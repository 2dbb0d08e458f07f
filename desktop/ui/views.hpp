// The regions of the window, each drawn afresh every frame from the
// application state. A click raises a request that is carried out after the
// region is drawn.
#pragma once

#include <string_view>

#include "desktop/compute/exchange.hpp"
#include "desktop/state/app_state.hpp"
#include "desktop/style/theme.hpp"
#include "desktop/ui/page_logic.hpp"

namespace ov::desktop {

// The top bar's row: the brand, which leads home, the question field with
// its Ask button, the theme switch and the About button. Returns whether the
// theme switch was clicked: the caller switches once the bar's styles are
// popped, which would otherwise restore colours of the old theme.
bool draw_top_bar(AppState& app, const Palette& palette);

// The side panel: the search box with its hits, or the model tree.
void draw_search_box(AppState& app, const Palette& palette);

// The central page of the current view, in a centred column.
void draw_page(AppState& app, const Palette& palette);

// The model home: its header card and a card per topic with links that open
// a capability. Nothing for a model the catalog lacks.
void draw_model_home(AppState& app, const Palette& palette, std::string_view model);

// The outcome card's content: the banner, then the outputs, the equation,
// the assumptions and the time taken, or the message.
void draw_outcome(const ComputeOutcome& outcome, const Palette& palette);

// The "What this means" card's content.
void draw_explanation(std::string_view explanation);

// The About window's body.
void draw_about(const Palette& palette);

}  // namespace ov::desktop
