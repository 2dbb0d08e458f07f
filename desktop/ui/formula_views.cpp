/*
 * Lays out a capability's conditions as one wrapping row. Each condition whose math tree passes
 * the check is typeset, and the rest are left to draw_condition as text. Before drawing each
 * condition after the first, it measures the width that condition would take and keeps it on the
 * previous line only when it fits before the region's right edge.
 */
#include "desktop/ui/formula_views.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "desktop/math/equation.hpp"
#include "desktop/math/math_tree.hpp"
#include "desktop/ui/widgets.hpp"

namespace ov::desktop {
namespace {

// The condition's tree when it has a usable one.
const json::Value* condition_tree(const CapData& cap, std::size_t i) {
  // No tree when the index is past cond_math, or the entry is empty or null.
  if (i >= cap.cond_math.size() || !cap.cond_math[i] || cap.cond_math[i]->is_null()) return nullptr;
  // A tree for which check_math_tree returns a true value is not used.
  return check_math_tree(*cap.cond_math[i]) ? nullptr : &*cap.cond_math[i];
}

}  // namespace

void draw_conditions(const CapData& cap, const Palette& palette) {
  if (cap.conditions.empty()) return;
  vertical_space(4.0f);
  section_heading(palette.muted, "Holds when");
  const ImGuiStyle& style = ImGui::GetStyle();
  const float bullet = ImGui::CalcTextSize("\xE2\x80\xA2").x + style.ItemSpacing.x;
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  const float gap = 2.0f * style.ItemSpacing.x;
  for (std::size_t i = 0; i < cap.conditions.size(); ++i) {
    const json::Value& condition = cap.conditions[i];
    const json::Value* tree = condition_tree(cap, i);
    // A condition goes beside the previous one when it fits there.
    if (i > 0) {
      const float left = ImGui::GetItemRectMax().x + gap;
      // The width offered to the box is never below least_available_width, even when little room
      // is left on the line.
      const float available = std::max(right - left - bullet, least_available_width);
      const float width = tree != nullptr ? condition_box(*tree, available, palette.text).width
                          : condition.is_string() ? ImGui::CalcTextSize(condition.as_string().c_str()).x
                                                  : ImGui::CalcTextSize(json::write(condition).c_str()).x;
      if (left + bullet + width <= right) ImGui::SameLine(0.0f, gap);
    }
    ImGui::PushID(static_cast<int>(i));
    ImGui::BeginGroup();
    draw_condition(condition, tree, palette);
    ImGui::EndGroup();
    ImGui::PopID();
  }
}

}  // namespace ov::desktop
