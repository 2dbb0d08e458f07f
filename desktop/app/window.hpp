// The window shell: opens the one application window with its OpenGL
// context, hands the toolkit to the application creator and runs the frame
// loop until the window closes.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "desktop/state/startup_options.hpp"

struct ImGuiContext;

namespace ov::desktop {

struct AppState;

// An icon decoded to 8-bit RGBA pixels.
struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

struct WindowOptions {
  std::string title;
  std::string app_id;
  int width = 1320;  // inner size, points
  int height = 860;
  int min_width = 760;
  int min_height = 520;
  std::optional<IconImage> icon;
};

// The embedded window icon, decoded; none when it does not decode.
std::optional<IconImage> decode_icon();

// The window options of the program.
WindowOptions window_options();

// What a developer tool adds to the frame loop: it renders without waiting
// for input, may feed input before each frame, and ends the loop.
struct FrameHooks {
  std::function<void(int frame)> before_frame;  // after the platform's input, before the toolkit's frame
  // After the frame is rendered and before it is shown; true ends the loop.
  std::function<bool(int frame, const AppState& app)> after_render;
};

// Runs the window until it is closed. The error is the reason the window or
// its rendering context could not be made.
std::expected<void, std::string> run_window(const WindowOptions& options, const StartupOptions& startup,
                                            const FrameHooks* hooks = nullptr);

}  // namespace ov::desktop
