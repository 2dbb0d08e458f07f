/*
 * Draws the top bar in one row. A brand button leads home, the question field sits next to its Ask
 * button, and the theme switch and About sit against the right edge. Going home and asking are
 * applied only after every widget of the row is drawn.
 */
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "desktop/ui/views.hpp"
#include "desktop/ui/widgets.hpp"
#include "engine/base/chars.hpp"

namespace ov::desktop {
namespace {

float button_width(const char* label) {
  // A button's width is its label plus the frame padding on both sides.
  return ImGui::CalcTextSize(label).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

// The question field and its Ask button; true when the question is asked.
bool draw_question_field(AppState& app) {
  const float available = std::max(ImGui::GetContentRegionAvail().x, 90.0f);
  // Leaves room for the controls on the right. With 800 available the field is 800 − 190 − 70 =
  // 540 wide, and it never drops below 160 − 70 = 90.
  ImGui::SetNextItemWidth(std::max(available - 190.0f, 160.0f) - 70.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.0f, 5.0f));
  ImGui::InputTextWithHint("##ask", "Ask in words, e.g. A 3 kg object moves at 4 m/s. What is its kinetic energy?",
                           &app.ask_text);
  ImGui::PopStyleVar();
  // The field gives up the focus on Enter.
  const bool entered = ImGui::IsItemDeactivated() && enter_pressed();
  ImGui::SameLine();
  // Ask stays disabled while the question holds only blanks.
  ImGui::BeginDisabled(base::trim_white_space(app.ask_text).empty());
  const bool clicked = ImGui::Button("Ask");
  ImGui::EndDisabled();
  return clicked || entered;
}

}  // namespace

bool draw_top_bar(AppState& app, const Palette& palette) {
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(palette.accent));
  ImGui::PushFont(font(Family::Bold, 19.0f));
  const bool home = ImGui::Button("Orvane");
  ImGui::PopFont();
  // Pops the three colours pushed above.
  ImGui::PopStyleColor(3);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Home");

  ImGui::SameLine(0.0f, 10.0f);
  const bool ask = draw_question_field(app);

  // From the right edge leftwards: About, then the theme switch.
  const char* theme_label = app.dark ? "\xE2\x98\x80 Light" : "\xE2\x98\xBE Dark";
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float right = ImGui::GetWindowContentRegionMax().x;
  // Places the theme switch so that it, the item spacing and About together end at the window's
  // right content edge.
  ImGui::SameLine(right - button_width("About") - spacing - button_width(theme_label));
  const bool switch_clicked = ImGui::Button(theme_label);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Switch theme");
  ImGui::SameLine();
  if (ImGui::Button("About")) app.about_open = true;

  if (home) {
    app.view = Start{};
    // Going home also drops the current reading.
    app.reading.reset();
  }
  if (ask) ask_in_app(app);
  return switch_clicked;
}

}  // namespace ov::desktop
