// Small drawing helpers shared by the views.
#pragma once

#include <imgui.h>

#include <string_view>

#include "desktop/app/theme.hpp"

namespace ov::desktop {

ImVec4 to_imvec4(Rgba colour);
ImU32 to_imu32(Rgba colour);

// Text in a font, wrapped at the right edge of the area, in a colour.
void wrapped_text(std::string_view text, ImFont* font, Rgba colour);
void wrapped_text(std::string_view text, ImFont* font = nullptr);

// The small bold heading of a page section.
void section_heading(Rgba colour, std::string_view text);

// A page section in the card frame: fill `card`, 1-point outline in
// `border`, corners of 10 and an inner margin of 16. The card is as tall as
// its content was on the previous frame. end_card leaves 10 points below.
void begin_card(const char* id, const Palette& palette);
void end_card();

// Vertical space of the given height in place of the item spacing.
void vertical_space(float points);

// A small spinner as tall as an interactive widget.
void spinner(Rgba colour);

}  // namespace ov::desktop
