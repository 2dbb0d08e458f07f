// Text wrapped at a width as the interface's fonts measure it: lines break
// only at blanks and after commas, so numbers stay whole.
#pragma once

#include <imgui.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/style/theme.hpp"

namespace ov::desktop {

// The width of a text on one line in a font at its size.
std::function<float(std::string_view)> width_in(ImFont* font);

// The lines of a text wrapped at a width, as measured by `measure`. Lines
// break only at blanks and after commas, so a number such as
// "0.5235987755982988" or "[3.55881," stays whole; the blanks at a break are
// dropped. A newline ends a line. Only a word wider than the whole width is
// cut, between characters.
std::vector<std::string_view> wrap_lines(std::string_view text, float width,
                                         const std::function<float(std::string_view)>& measure);

// A text wrapped by wrap_lines in a font at its size, its lines joined by
// newlines.
std::string wrapped_lines(std::string_view text, ImFont* font, float width);

// Text in a font, wrapped at the right edge of the area, in a colour.
void wrapped_text(std::string_view text, ImFont* font, Rgba colour);
void wrapped_text(std::string_view text, ImFont* font = nullptr);

// A tooltip of the current item holding a text wrapped inside the window.
void wrapped_tooltip(std::string_view text);

}  // namespace ov::desktop
