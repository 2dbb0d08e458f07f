/*
 * Draws the About panel as wrapped text separated by small gaps: the product name in the accent
 * colour, the version, the catalogue's coverage line, a note on local computing, the keyboard
 * shortcuts, the font licences and the credits.
 */
#include "desktop/data/product.hpp"
#include "desktop/ui/views.hpp"
#include "desktop/ui/widgets.hpp"

namespace ov::desktop {

void draw_about(const Palette& palette) {
  wrapped_text(product_name(), font(Family::Bold, 24.0f), palette.accent);
  wrapped_text("Version " + std::string(app_version));
  // Calls load_catalog on every draw of the panel.
  wrapped_text(coverage_line(load_catalog()));
  vertical_space(6.0f);
  wrapped_text("Everything is computed on this computer. The app makes no network connection.");
  vertical_space(6.0f);
  wrapped_text("Keyboard: Ctrl+K search \xC2\xB7 Enter compute \xC2\xB7 \xE2\x86\x91 \xE2\x86\x93 choose a search "
               "result \xC2\xB7 Esc clear the search",
               font(TextStyle::Small));
  vertical_space(6.0f);
  wrapped_text("Fonts: DejaVu, free to use and share under the Bitstream Vera and DejaVu licences.",
               font(TextStyle::Small));
  wrapped_text("Made with Dear ImGui and GLFW.", font(TextStyle::Small), palette.muted);
}

}  // namespace ov::desktop
