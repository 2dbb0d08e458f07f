/*
 * Draws a capability page's header: a context line of the model's catalog display name (or its raw
 * id when the catalog lacks it) and the topic, then the title. When the page has capability data,
 * it adds the boxed formula, the purpose and the conditions.
 */
#include "desktop/ui/header_view.hpp"

#include <imgui.h>

#include <string>

#include "desktop/data/desktop_model.hpp"
#include "desktop/math/equation.hpp"
#include "desktop/ui/formula_views.hpp"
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
  // Pages without capability data show only the context line and the title.
  if (cap == nullptr) return;

  if (!cap->eq.empty() || cap->math) {
    vertical_space(4.0f);
    Box box({.fill = palette.inset, .stroke = palette.border, .rounding = 8.0f, .margin = ImVec2(14.0f, 10.0f)});
    draw_math(*cap, palette);
  }
  if (!cap->purpose.empty()) {
    vertical_space(4.0f);
    wrapped_text(cap->purpose);
  }
  draw_conditions(*cap, palette);
}

}  // namespace ov::desktop
