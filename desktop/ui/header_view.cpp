#include "desktop/ui/header_view.hpp"

#include <imgui.h>

#include <string>
#include <vector>

#include "desktop/data/desktop_model.hpp"
#include "desktop/ui/widgets.hpp"

namespace ov::desktop {

void draw_page_header(const CapabilityPage& page, const Palette& palette) {
  const std::string_view model = page.desktop_model->id;
  const IndexModel* entry = find_model(load_catalog(), model);
  const std::string context = std::string(entry != nullptr ? std::string_view(entry->display) : model) +
                              " \xC2\xB7 " + page.topic_name;
  wrapped_text(context, font(Family::Bold, 11.5f), palette.muted);
  wrapped_text(page.title, font(Family::Bold, 24.0f), palette.text);
  const CapData* cap = page.cap_data;
  if (cap == nullptr) return;

  if (!cap->eq.empty() || cap->math) {
    vertical_space(4.0f);
    Box box({.fill = palette.inset, .stroke = palette.border, .rounding = 8.0f, .margin = ImVec2(14.0f, 10.0f)});
    draw_equation(*cap, palette);
  }
  if (!cap->purpose.empty()) {
    vertical_space(4.0f);
    wrapped_text(cap->purpose);
  }
  if (!cap->conditions.empty()) {
    vertical_space(4.0f);
    section_heading(palette.muted, "Holds when");
    for (std::size_t i = 0; i < cap->conditions.size(); ++i) {
      const bool has_tree = i < cap->cond_math.size() && cap->cond_math[i].has_value();
      draw_condition(cap->conditions[i], has_tree ? &*cap->cond_math[i] : nullptr, palette);
    }
  }
}

void draw_equation(const CapData& cap, const Palette& palette) {
  std::vector<TextRun> runs;
  for (const EqRun& run : cap.eq) {
    const bool raised = run.style == 1;
    const bool lowered = run.style == 2;
    runs.push_back({.text = run.text,
                    .size = raised || lowered ? 13.2f : 20.0f,
                    .colour = palette.text,
                    .align = raised ? RunAlign::Top : lowered ? RunAlign::Bottom : RunAlign::Middle});
  }
  rich_label(runs, ImGui::GetContentRegionAvail().x);
}

void draw_condition(const json::Value& condition, const json::Value*, const Palette& palette) {
  ImGui::TextColored(to_imvec4(palette.accent), "\xE2\x80\xA2");
  ImGui::SameLine();
  wrapped_text(condition.is_string() ? condition.as_string() : json::write(condition));
}

}  // namespace ov::desktop
