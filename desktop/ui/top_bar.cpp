#include "desktop/ui/views.hpp"
#include "desktop/ui/widgets.hpp"

namespace ov::desktop {

void draw_top_bar(AppState& app, const Palette& palette) {
  const std::string brand = product_name();
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(palette.accent));
  ImGui::PushFont(font(Family::Bold, 17.0f));
  const bool home = ImGui::Button(brand.c_str());
  ImGui::PopFont();
  ImGui::PopStyleColor(3);

  const float about_width = ImGui::CalcTextSize("About").x + ImGui::GetStyle().FramePadding.x * 2.0f;
  ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - about_width);
  if (ImGui::Button("About")) app.about_open = true;

  if (home) app.view = StartView{};
}

}  // namespace ov::desktop
