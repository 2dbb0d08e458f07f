/*
 * Draws a model's home: a header card with its counts, then its topics as a grid of cards whose
 * capability links choose one to open. Rows are laid out by hand at fixed x positions. Each row's
 * card height is stored in ImGui's state storage, so every card in the row matches the tallest
 * card of the previous frame. The clicked capability is opened only after the grid is drawn.
 */
#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>

#include "desktop/ui/views.hpp"
#include "desktop/ui/widgets.hpp"

namespace ov::desktop {
namespace {

void draw_model_header(const IndexModel& model, const Palette& palette) {
  wrapped_text(model.field, font(Family::Bold, 11.5f), palette.muted);
  wrapped_text(model.display, font(Family::Bold, 26.0f), palette.text);
  wrapped_text(model.summary, nullptr, palette.muted);
  wrapped_text(std::to_string(capability_count(model)) + " capabilities in " + std::to_string(model.topics.size()) +
                   " topics \xC2\xB7 version " + model.version,
               font(TextStyle::Small), palette.accent);
}

void draw_topic_card(const IndexTopic& topic, const Palette& palette, std::optional<std::string>& chosen) {
  wrapped_text(topic.name, font(Family::Bold, 15.0f), palette.text);
  vertical_space(2.0f);
  for (const CatalogCapability& cap : topic.caps) {
    // Each link's ID is scoped by the capability key, so equal names in a topic stay distinct.
    ImGui::PushID(cap.key.c_str());
    if (link(cap.name, palette.accent)) chosen = cap.key;
    ImGui::PopID();
  }
}

}  // namespace

void draw_model_home(AppState& app, const Palette& palette, std::string_view model_name) {
  const IndexModel* model = find_model(load_catalog(), model_name);
  // An unknown model draws nothing.
  if (model == nullptr) return;
  {
    Card card(palette);
    draw_model_header(*model, palette);
  }

  std::optional<std::string> chosen;
  const float available = ImGui::GetContentRegionAvail().x;
  const std::size_t columns = static_cast<std::size_t>(grid_columns(available, home_cell_width));
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Example: 1000 points and 8 of spacing give 2 columns of (1000 - 8) / 2 = 496 points.
  const float width = (available - spacing * static_cast<float>(columns - 1)) / static_cast<float>(columns);
  const float left = ImGui::GetCursorScreenPos().x;
  ImGuiStorage* storage = ImGui::GetStateStorage();
  for (std::size_t first = 0; first < model->topics.size(); first += columns) {
    // The cards of a row are as tall as the tallest was on the last frame.
    const ImGuiID row_id = ImGui::GetID(model->topics[first].name.c_str());
    const float top = ImGui::GetCursorScreenPos().y;
    float bottom = top;
    for (std::size_t i = first; i < std::min(first + columns, model->topics.size()); ++i) {
      const float x = left + static_cast<float>(i - first) * (width + spacing);
      ImGui::SetCursorScreenPos(ImVec2(x, top));
      RightEdge edge(x + width);
      {
        // The stored height is 0 on the first frame, letting each card take its own height.
        Card card(palette, storage->GetFloat(row_id, 0.0f), 0.0f);
        draw_topic_card(model->topics[i], palette, chosen);
      }
      bottom = std::max(bottom, ImGui::GetItemRectMax().y);
    }
    storage->SetFloat(row_id, bottom - top);
    ImGui::SetCursorScreenPos(ImVec2(left, bottom + ImGui::GetStyle().ItemSpacing.y));
    vertical_space(6.0f);
  }
  // Opened only after the grid is drawn, so the page does not switch while its cards are still
  // being laid out.
  if (chosen) open_capability(app, model->id, *chosen, true);
}

}  // namespace ov::desktop
