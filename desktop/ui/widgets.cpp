#include "desktop/ui/widgets.hpp"

#include <algorithm>
#include <cmath>

namespace ov::desktop {

ImVec4 to_imvec4(Rgba c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }
ImU32 to_imu32(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

void wrapped_text(std::string_view text, ImFont* font, Rgba colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(colour));
  wrapped_text(text, font);
  ImGui::PopStyleColor();
}

void wrapped_text(std::string_view text, ImFont* font) {
  if (font != nullptr) ImGui::PushFont(font);
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  if (font != nullptr) ImGui::PopFont();
}

void section_heading(Rgba colour, std::string_view text) { wrapped_text(text, font(Family::Bold, 11.5f), colour); }

void begin_card(const char* id, const Palette& palette) {
  ImGui::PushID(id);
  const float height = ImGui::GetStateStorage()->GetFloat(ImGui::GetID("height"), 60.0f);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, to_imvec4(palette.card));
  ImGui::PushStyleColor(ImGuiCol_Border, to_imvec4(palette.border));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 10.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16.0f, 16.0f));
  ImGui::BeginChild("card", ImVec2(0.0f, height), true,
                    ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar |
                        ImGuiWindowFlags_NoScrollWithMouse);
}

void end_card() {
  const float content = ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y + 16.0f;
  ImGui::EndChild();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(2);
  // Remembered in the page's storage under the card's id, for the next frame.
  ImGui::GetStateStorage()->SetFloat(ImGui::GetID("height"), std::ceil(content));
  ImGui::PopID();
  ImGui::Dummy(ImVec2(0.0f, 10.0f - ImGui::GetStyle().ItemSpacing.y));
}

void vertical_space(float points) {
  ImGui::Dummy(ImVec2(0.0f, std::max(points - ImGui::GetStyle().ItemSpacing.y, 0.0f)));
}

void spinner(Rgba colour) {
  const float size = ImGui::GetFrameHeight();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size, size));
  const ImVec2 centre(origin.x + size * 0.5f, origin.y + size * 0.5f);
  const float radius = size * 0.35f;
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->PathClear();
  for (int i = 0; i <= 24; ++i) {
    const float angle = start + static_cast<float>(i) / 24.0f * 4.5f;
    draw->PathLineTo(ImVec2(centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius));
  }
  draw->PathStroke(to_imu32(colour), 0, 2.5f);
}

}  // namespace ov::desktop
