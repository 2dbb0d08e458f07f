/*
 * Draws the side panel: a search field over a scrolling child. The child lists search hits while
 * the text holds anything but blanks, and otherwise shows the model tree. The field and the hit
 * list share AppState: hit_index marks the highlighted hit, the arrow keys move it and every edit
 * resets it, and Enter or a click opens a hit through open_capability. The tree reads tree_reveal
 * once to open and scroll to a capability. Clicks in either list are acted on only after the whole
 * list is drawn.
 */
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "desktop/search/question_bridge.hpp"
#include "desktop/ui/views.hpp"
#include "desktop/ui/widgets.hpp"

namespace ov::desktop {
namespace {

// A hit's row: the name, then the model and the topic; the highlighted row
// has a fill. Returns whether it was clicked.
bool draw_hit_row(const ask::SearchHit& hit, bool highlighted, bool dark, const Palette& palette) {
  const std::string meta = hit.model_display + " \xC2\xB7 " + hit.topic;
  const ImVec2 margin(8.0f, 5.0f);
  const float width = ImGui::GetContentRegionAvail().x;
  // The text area is kept at least 1 wide, so wrapping never gets a zero or negative width.
  const float inner = std::max(width - 2.0f * margin.x, 1.0f);
  ImFont* small = font(TextStyle::Small);
  ImFont* body = ImGui::GetFont();
  const ImVec2 name_size = body->CalcTextSizeA(body->FontSize, FLT_MAX, inner, hit.name.c_str());
  const ImVec2 meta_size = small->CalcTextSizeA(small->FontSize, FLT_MAX, inner, meta.c_str());
  // The row holds both text blocks, a 2-point gap between them, and the margins above and below.
  const ImVec2 size(width, name_size.y + 2.0f + meta_size.y + 2.0f * margin.y);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // The invisible button takes the whole row for clicks and hover. The fill and the text are drawn
  // over it afterwards through the draw list.
  const bool clicked = ImGui::InvisibleButton("hit", size);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 corner(origin.x + size.x, origin.y + size.y);
  if (highlighted) {
    const float factor = dark ? 0.22f : 0.10f;
    const Rgba a = palette.accent;
    // Scaling every channel, alpha included, by factor gives a premultiplied colour. In the dark
    // theme an opaque accent with red 200 becomes red 44 and alpha 56.
    const auto scale = [&](std::uint8_t c) { return static_cast<std::uint8_t>(std::lround(c * factor)); };
    // The fill is premultiplied: blend it as such over the panel.
    const Rgba fill{scale(a.r), scale(a.g), scale(a.b), scale(a.a)};
    const Rgba s = palette.surface;
    // Source-over for a premultiplied colour: f plus the back weighted by what the alpha leaves,
    // clamped at 255. A surface red of 30 adds 30 × (1 − 56/255) ≈ 23.4, so the row's red is 67.
    const auto over = [&](std::uint8_t f, std::uint8_t back) {
      return static_cast<std::uint8_t>(std::min(255.0f, f + back * (1.0f - fill.a / 255.0f)));
    };
    // The blend is drawn fully opaque, so the result does not depend on what lies under the row.
    draw->AddRectFilled(origin, corner, to_imu32({over(fill.r, s.r), over(fill.g, s.g), over(fill.b, s.b), 255}), 6.0f);
  } else if (ImGui::IsItemHovered()) {
    draw->AddRectFilled(origin, corner, to_imu32(palette.border), 6.0f);
  }
  const ImVec2 text(origin.x + margin.x, origin.y + margin.y);
  draw->AddText(body, body->FontSize, text, to_imu32(palette.text), hit.name.c_str(), nullptr, inner);
  draw->AddText(small, small->FontSize, ImVec2(text.x, text.y + name_size.y + 2.0f), to_imu32(palette.muted),
                meta.c_str(), nullptr, inner);
  return clicked;
}

void draw_hits(AppState& app, const std::vector<ask::SearchHit>& hits, const Palette& palette) {
  if (hits.empty()) {
    wrapped_text("Nothing matches. Try fewer or shorter words.", nullptr, palette.muted);
    return;
  }
  std::optional<std::size_t> clicked;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const bool highlighted = i == app.hit_index;
    if (draw_hit_row(hits[i], highlighted, app.dark, palette)) clicked = i;
    // Keeps the highlighted row in view as the arrow keys move it. A single hit needs no
    // scrolling.
    if (highlighted && hits.size() > 1) ImGui::ScrollToItem(ImGuiScrollFlags_KeepVisibleEdgeY);
    ImGui::PopID();
  }
  // Opening after the loop means every row of this frame is drawn against the same state.
  if (clicked) open_capability(app, hits[*clicked].model_id, hits[*clicked].key, true);
}

// The model tree: the overview link, then each topic's capabilities under a
// header that opens for the capability just opened.
void draw_model_tree(AppState& app, const Palette& palette) {
  // The reveal is taken and cleared at once, so it opens and scrolls the tree in one frame only.
  const std::optional<CapabilityRef> reveal = std::exchange(app.tree_reveal, std::nullopt);
  const IndexModel* model = find_model(load_catalog(), model_id);
  if (model == nullptr) return;
  const CapabilityPage* shown = app.page();
  std::optional<std::string> chosen;
  bool overview = false;

  if (link("Overview \xC2\xB7 " + std::to_string(capability_count(*model)) + " capabilities", palette.accent)) {
    overview = true;
  }
  ImFont* tree_font = font(Family::Proportional, 13.5f);
  for (const IndexTopic& topic : model->topics) {
    // A topic is forced open only when the reveal names this model and one of the topic's
    // capabilities.
    const bool revealed = reveal && reveal->first == model->id &&
                          std::ranges::any_of(topic.caps, [&](const CatalogCapability& cap) {
                            return cap.key == reveal->second;
                          });
    if (revealed) ImGui::SetNextItemOpen(true);
    ImGui::PushFont(tree_font);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(palette.muted));
    // The text after ## is only the ID. It joins the model id and the topic name, so the same
    // topic name under two models keeps its own open state.
    const std::string id = topic.name + "##" + model->id + "/" + topic.name;
    const bool open = ImGui::TreeNodeEx(id.c_str(), ImGuiTreeNodeFlags_SpanAvailWidth);
    ImGui::PopStyleColor();
    if (open) {
      for (const CatalogCapability& cap : topic.caps) {
        const bool selected = shown != nullptr && shown->key == cap.key;
        ImGui::PushID(cap.key.c_str());
        // The name wraps inside the panel rather than being cut at its edge.
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        const std::string name = wrapped_lines(cap.name, tree_font, ImGui::GetContentRegionAvail().x);
        const ImVec2 size = tree_font->CalcTextSizeA(tree_font->FontSize, FLT_MAX, 0.0f, name.c_str());
        // The selectable has no visible label and is as tall as the wrapped name. The name is then
        // drawn over it at the row's origin.
        if (ImGui::Selectable("##capability", selected, 0, ImVec2(0.0f, size.y))) chosen = cap.key;
        ImGui::GetWindowDrawList()->AddText(tree_font, tree_font->FontSize, origin, to_imu32(palette.text),
                                            name.c_str());
        // Centres the selected capability only in the frame of its reveal, not in every frame it
        // stays selected.
        if (selected && reveal && reveal->second == cap.key) ImGui::SetScrollHereY(0.5f);
        ImGui::PopID();
      }
      ImGui::TreePop();
    }
    ImGui::PopFont();
  }

  if (chosen) {
    open_capability(app, model_id, *chosen, true);
    // Clearing after open_capability leaves no reveal pending from a click made inside the tree
    // itself.
    app.tree_reveal.reset();
  }
  if (overview) {
    app.view = ModelHome{model_id};
    app.scroll_to_top = true;
  }
}

}  // namespace

void draw_search_box(AppState& app, const Palette& palette) {
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
  // A one-shot request: focus goes to the field in this frame and the flag drops.
  if (app.focus_search) {
    ImGui::SetKeyboardFocusHere();
    app.focus_search = false;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.0f, 5.0f));
  const bool changed = ImGui::InputTextWithHint("##search", "Search this model  (Ctrl+K)", &app.search_text);
  ImGui::PopStyleVar();
  // The frame in which the field lets go still counts as focused, so its arrow and Escape keys are
  // read.
  const bool focused = ImGui::IsItemActive() || ImGui::IsItemDeactivated();
  const bool left_with_enter = ImGui::IsItemDeactivated() && enter_pressed();
  if (changed) app.hit_index = 0;

  // The search runs every frame, blank text included, so the hits and hit_index always refer to
  // the current text.
  const std::vector<ask::SearchHit> hits = question_bridge().search(app.search_text, 60);
  if (focused) {
    // The highlight stays between 0 and the last hit; with no hits, neither arrow moves it.
    if (key_pressed(ImGuiKey_DownArrow) && app.hit_index + 1 < hits.size()) ++app.hit_index;
    if (key_pressed(ImGuiKey_UpArrow) && app.hit_index > 0) --app.hit_index;
    if (key_pressed(ImGuiKey_Escape)) app.search_text.clear();
  }
  // Enter opens the highlighted hit only while the index is inside the list.
  if (left_with_enter && app.hit_index < hits.size()) {
    open_capability(app, hits[app.hit_index].model_id, hits[app.hit_index].key, true);
  }

  vertical_space(6.0f);
  ImGui::BeginChild("results", ImVec2(0.0f, 0.0f), false);
  // Text of only spaces, tabs or line breaks counts as empty and shows the tree.
  if (app.search_text.find_first_not_of(" \t\n\r") != std::string::npos) {
    draw_hits(app, hits, palette);
  } else {
    draw_model_tree(app, palette);
  }
  ImGui::EndChild();
}

}  // namespace ov::desktop
