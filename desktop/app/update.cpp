#include "desktop/app/update.hpp"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "desktop/data/product.hpp"
#include "desktop/ui/figures_view.hpp"
#include "desktop/ui/views.hpp"
#include "desktop/ui/widgets.hpp"

namespace ov::desktop {
namespace {

constexpr float top_bar_height = 26.0f + 2.0f * 9.0f;

// A key press (or auto-repeat) in this frame.
bool native_key_pressed(int key) { return key >= 0 && ImGui::IsKeyPressed(key, true); }

// Takes a key press away from the widgets drawn after this point in the
// frame; a key that stays down counts its auto-repeat from here on.
void consume_key(int key) {
  if (key >= 0) ImGui::GetIO().KeysDownDuration[key] = FLT_MIN;
}

void consume_enter() {
  consume_key(ImGui::GetKeyIndex(ImGuiKey_Enter));
  consume_key(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter));
}

// A borderless window that never moves and is never brought to the front.
constexpr ImGuiWindowFlags panel_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;

void begin_panel(const char* id, Rgba fill, Rgba outline, ImVec2 padding, ImGuiWindowFlags flags) {
  ImGui::PushStyleColor(ImGuiCol_WindowBg, to_imvec4(fill));
  ImGui::PushStyleColor(ImGuiCol_Border, to_imvec4(outline));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  ImGui::Begin(id, nullptr, panel_flags | flags);
}

void end_panel() {
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(2);
}

}  // namespace

void update(AppState& app) {
  // Results first, under the generation rule.
  receive_messages(app);
  drop_unused_textures();
  ImGuiIO& io = ImGui::GetIO();

  if (io.KeyCtrl && native_key_pressed(native_key_k)) {
    consume_key(native_key_k);
    app.focus_search = true;
  }
  // Whether a text field holds the keyboard focus, as the last frame left it.
  const bool no_focus = !io.WantTextInput;
  if (io.KeyCtrl && enter_pressed()) {
    consume_enter();
    start_compute(app);
  } else if (app.page() != nullptr && no_focus && enter_pressed()) {
    start_compute(app);
  }

  const ImVec2 display = io.DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(ImVec2(display.x, top_bar_height));
  const Palette& bar_palette = desktop::palette(app.dark);
  begin_panel("##top-bar", bar_palette.surface, bar_palette.border, ImVec2(14.0f, 9.0f),
              ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar);
  const bool switch_theme_clicked = draw_top_bar(app, bar_palette);
  end_panel();
  if (switch_theme_clicked) {
    switch_theme(app);
    apply_theme(ImGui::GetCurrentContext(), app.dark);
  }
  // The rest of the frame in the theme now on.
  const Palette& palette = desktop::palette(app.dark);

  const float below = std::max(display.y - top_bar_height, 1.0f);
  ImGui::SetNextWindowPos(ImVec2(0.0f, top_bar_height));
  ImGui::SetNextWindowSize(ImVec2(330.0f, below), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(250.0f, below), ImVec2(560.0f, below));
  begin_panel("##side-panel", palette.surface, palette.border, ImVec2(12.0f, 12.0f), ImGuiWindowFlags_NoScrollbar);
  const float side_width = ImGui::GetWindowWidth();
  draw_search_box(app, palette);
  end_panel();

  ImGui::SetNextWindowPos(ImVec2(side_width, top_bar_height));
  ImGui::SetNextWindowSize(ImVec2(std::max(display.x - side_width, 1.0f), below));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  begin_panel("##central-page", palette.background, palette.border, ImVec2(20.0f, 14.0f), ImGuiWindowFlags_NoResize);
  draw_page(app, palette);
  end_panel();
  ImGui::PopStyleVar();

  bool about_open = app.about_open;
  if (about_open) {
    const std::string title = "About " + product_name();
    ImGui::SetNextWindowSize(ImVec2(420.0f, 0.0f), ImGuiCond_Always);
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.4f), ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
    if (ImGui::Begin(title.c_str(), &about_open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                                     ImGuiWindowFlags_NoSavedSettings)) {
      draw_about(palette);
    }
    ImGui::End();
  }
  app.about_open = about_open;
}

}  // namespace ov::desktop
