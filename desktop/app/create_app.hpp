// The application creator: prepares the toolkit (fonts, theme), builds the
// application state, starts the warm-up and acts on the start-up options.
#pragma once

#include <memory>

#include "desktop/state/app_state.hpp"

struct ImGuiContext;

namespace ov::desktop {

// Called once on the main thread when the window and the toolkit exist;
// `context` is the window's repaint handle. `system_dark` tells the system's
// theme, asked unless --theme names one.
AppState create_app(ImGuiContext* toolkit, std::shared_ptr<RepaintHandle> context, const StartupOptions& options,
                    bool (*system_dark)());

}  // namespace ov::desktop
