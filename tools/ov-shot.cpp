// ov-shot: runs the application's window for some frames and writes what it
// shows as a PNG.
//
//   ov-shot --out FILE.png [--frames N] [--size WxH] [--key F:KEY]... [--text F:TEXT]...
//           [--click F:X,Y]... [--timing] [-- ARGUMENTS...]
//
// The ARGUMENTS are the program's own start-up options (--open, --theme,
// --ask).
// --key presses a key on frame F and releases it on the next: enter, escape,
// tab, up, down, backspace, or ctrl+ one of k, enter, a. --text types the
// text on frame F. --click presses the left mouse button at the point X,Y
// (in points from the window's top left) on frame F and releases it on the
// next. The picture is taken once N frames (default 30) are drawn
// and no computation is running any more (20 s at most). The tool prints the
// shown view and, for a capability page, its outcome; with --timing also the
// milliseconds from the tool's start to the first frame drawn.
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "desktop/app/window.hpp"
#include "desktop/compute/runner.hpp"
#include "desktop/state/app_state.hpp"

namespace {

using namespace ov::desktop;

struct KeyPress {
  int key = 0;
  bool ctrl = false;
};

std::optional<KeyPress> key_named(std::string_view name) {
  KeyPress press;
  if (name.starts_with("ctrl+")) {
    press.ctrl = true;
    name.remove_prefix(5);
  }
  static const std::map<std::string_view, int> keys = {
      {"enter", GLFW_KEY_ENTER}, {"escape", GLFW_KEY_ESCAPE}, {"tab", GLFW_KEY_TAB},
      {"up", GLFW_KEY_UP},       {"down", GLFW_KEY_DOWN},     {"backspace", GLFW_KEY_BACKSPACE},
      {"k", GLFW_KEY_K},         {"a", GLFW_KEY_A},
  };
  const auto found = keys.find(name);
  if (found == keys.end()) return std::nullopt;
  press.key = found->second;
  return press;
}

int usage() {
  std::fprintf(stderr,
               "usage: ov-shot --out FILE.png [--frames N] [--size WxH] [--key F:KEY]... [--text F:TEXT]... "
               "[--click F:X,Y]... [--timing] [-- ARGUMENTS...]\n");
  return 2;
}

// "F:REST" split at the first colon.
std::optional<std::pair<int, std::string>> frame_and_text(const std::string& value) {
  const std::size_t colon = value.find(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  char* end = nullptr;
  const long frame = std::strtol(value.c_str(), &end, 10);
  if (end != value.c_str() + colon || frame < 0) return std::nullopt;
  return std::pair{static_cast<int>(frame), value.substr(colon + 1)};
}

std::string describe(const AppState& app) {
  if (const CapabilityPage* page = app.page()) {
    std::string text = "page " + page->key + ": ";
    text += page->running ? "running" : page->outcome ? page->outcome->outcome : "not computed";
    return text;
  }
  if (app.closest) return "not read: " + app.closest->message;
  if (std::holds_alternative<ModelHome>(app.view)) return "model home";
  return "start view";
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  std::string out;
  int frames = 30;
  int width = 1320;
  int height = 860;
  bool timing = false;
  std::multimap<int, KeyPress> keys;
  std::multimap<int, std::string> texts;
  std::map<int, ImVec2> clicks;
  std::vector<std::string> app_args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--") {
      app_args.assign(argv + i + 1, argv + argc);
      break;
    } else if (arg == "--out" && has_value) {
      out = argv[++i];
    } else if (arg == "--frames" && has_value) {
      frames = std::atoi(argv[++i]);
    } else if (arg == "--size" && has_value) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return usage();
    } else if (arg == "--timing") {
      timing = true;
    } else if (arg == "--key" && has_value) {
      const auto parsed = frame_and_text(argv[++i]);
      const std::optional<KeyPress> press = parsed ? key_named(parsed->second) : std::nullopt;
      if (!press) return usage();
      keys.emplace(parsed->first, *press);
    } else if (arg == "--click" && has_value) {
      const auto parsed = frame_and_text(argv[++i]);
      float x = 0.0f;
      float y = 0.0f;
      if (!parsed || std::sscanf(parsed->second.c_str(), "%f,%f", &x, &y) != 2) return usage();
      clicks[parsed->first] = ImVec2(x, y);
    } else if (arg == "--text" && has_value) {
      const auto parsed = frame_and_text(argv[++i]);
      if (!parsed) return usage();
      texts.emplace(parsed->first, parsed->second);
    } else {
      return usage();
    }
  }
  if (out.empty()) return usage();

  WindowOptions options = window_options();
  options.width = width;
  options.height = height;
  std::vector<int> held;
  bool written = false;
  FrameHooks hooks;
  hooks.before_frame = [&](int frame) {
    ImGuiIO& io = ImGui::GetIO();
    for (int key : held) io.KeysDown[key] = false;
    held.clear();
    io.KeyCtrl = false;
    for (auto [it, end] = keys.equal_range(frame); it != end; ++it) {
      io.KeysDown[it->second.key] = true;
      io.KeyCtrl = io.KeyCtrl || it->second.ctrl;
      held.push_back(it->second.key);
    }
    for (auto [it, end] = texts.equal_range(frame); it != end; ++it) io.AddInputCharactersUTF8(it->second.c_str());
    if (const auto click = clicks.find(frame); click != clicks.end()) {
      io.MousePos = click->second;
      io.MouseDown[0] = true;
    } else if (const auto pressed = clicks.find(frame - 1); pressed != clicks.end()) {
      io.MousePos = pressed->second;
      io.MouseDown[0] = false;
    }
  };
  hooks.after_render = [&](int frame, const AppState& app) {
    if (frame == 0 && timing) {
      glFinish();
      const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      std::printf("first frame: %.0f ms\n", ms);
    }
    const bool settled = frame + 1 >= frames && (app.page() == nullptr || !app.page()->running);
    const bool late = std::chrono::steady_clock::now() - started > std::chrono::seconds(20);
    if (!settled && !late) return false;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    const int w = static_cast<int>(display.x * scale.x);
    const int h = static_cast<int>(display.y * scale.y);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    stbi_flip_vertically_on_write(1);
    written = stbi_write_png(out.c_str(), w, h, 4, pixels.data(), w * 4) != 0;
    std::printf("%s\n", describe(app).c_str());
    return true;
  };

  const auto shown = run_window(options, read_startup_options(app_args), &hooks);
  if (!shown) {
    std::fprintf(stderr, "ov-shot: the window could not open: %s\n", shown.error().c_str());
    return 1;
  }
  if (!written) {
    std::fprintf(stderr, "ov-shot: cannot write %s\n", out.c_str());
    return 1;
  }
  std::fflush(stdout);
  // A warm-up may still run: end without destroying the records it reads.
  if (live_workers() > 0) std::_Exit(0);
  return 0;
}
