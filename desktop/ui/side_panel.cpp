#include <optional>
#include <string>

#include "desktop/ui/views.hpp"
#include "desktop/ui/widgets.hpp"

namespace ov::desktop {

void draw_side_panel(AppState& app, const Palette& palette) {
  const IndexModel* model = find_model(load_catalog(), model_id);
  section_heading(palette.muted, "MODELS");
  if (model == nullptr) return;
  wrapped_text(model->display, font(Family::Bold, 14.0f), palette.text);
  wrapped_text(std::to_string(capability_count(*model)) + " capabilities in " + std::to_string(model->topics.size()) +
                   " topics",
               font(TextStyle::Small), palette.muted);
  ImGui::Spacing();

  const CapabilityPage* shown = app.page();
  std::optional<std::string> chosen;
  ImGui::BeginChild("tree", ImVec2(0, 0), false);
  for (const IndexTopic& topic : model->topics) {
    bool reveal = false;
    if (app.tree_reveal) {
      for (const CatalogCapability& cap : topic.caps) reveal = reveal || cap.key == app.tree_reveal->second;
    }
    if (reveal) ImGui::SetNextItemOpen(true);
    if (!ImGui::TreeNodeEx(topic.name.c_str(), ImGuiTreeNodeFlags_SpanAvailWidth)) continue;
    for (const CatalogCapability& cap : topic.caps) {
      const bool selected = shown != nullptr && shown->key == cap.key;
      ImGui::PushID(cap.key.c_str());
      if (ImGui::Selectable(cap.name.c_str(), selected)) chosen = cap.key;
      if (reveal && app.tree_reveal->second == cap.key) ImGui::SetScrollHereY(0.3f);
      ImGui::PopID();
    }
    ImGui::TreePop();
  }
  app.tree_reveal.reset();
  ImGui::EndChild();

  if (chosen) open_capability(app, model_id, *chosen, true);
}

}  // namespace ov::desktop
