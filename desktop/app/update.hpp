// The per-frame update: takes in the workers' results, handles the window's
// keyboard shortcuts and lays out the top bar, the side panel, the central
// page and the About window. Called between the toolkit's NewFrame and Render.
#pragma once

#include "desktop/state/app_state.hpp"

namespace ov::desktop {

// The window shell's key code of K: the shell uses GLFW's key codes, where a
// letter is its upper-case ASCII code.
inline constexpr int native_key_k = 'K';

void update(AppState& app);

}  // namespace ov::desktop
