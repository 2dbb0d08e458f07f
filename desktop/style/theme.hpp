// Fonts and theme: the embedded DejaVu faces, the font families built from
// them with their fallbacks, the two palettes of the interface and the
// restyling of the toolkit for the dark or the light theme.
#pragma once

#include <imgui.h>

#include <cstdint>

namespace ov::desktop {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// The ten colours of one theme.
struct Palette {
  Rgba background;  // central panel
  Rgba surface;     // top bar and side panel
  Rgba card;        // windows and cards
  Rgba border;
  Rgba text;
  Rgba muted;       // secondary text
  Rgba accent;      // links, selection
  Rgba good;        // banner of a solved answer
  Rgba bad;         // banner of every other outcome
  Rgba inset;       // sunken backgrounds such as text fields
};

inline constexpr Palette dark_palette{
    {18, 17, 23},   {23, 22, 29},    {29, 28, 37},   {48, 46, 59},    {232, 230, 239},
    {160, 157, 172}, {255, 92, 147}, {61, 214, 155}, {255, 138, 122}, {20, 19, 26},
};
inline constexpr Palette light_palette{
    {245, 244, 248}, {238, 236, 243}, {255, 255, 255}, {224, 222, 232}, {29, 27, 38},
    {107, 104, 120}, {224, 48, 111},  {18, 138, 94},   {180, 58, 42},   {250, 249, 252},
};
inline const Palette& palette(bool dark) { return dark ? dark_palette : light_palette; }

// A colour in the toolkit's two forms.
ImVec4 to_imvec4(Rgba colour);
ImU32 to_imu32(Rgba colour);

// The selection fill: the accent with all four channels scaled by 0.45 (dark)
// or 0.25 (light), premultiplied.
Rgba selection_fill(bool dark);

// The named families, each an ordered fallback list of faces.
enum class Family : std::uint8_t { Proportional, Monospace, Bold, Math, MathItalic, MathBold };

// The text styles of the interface.
enum class TextStyle : std::uint8_t { Heading, Body, Button, Small, Monospace };

// Registers the six faces and builds the families at the sizes the
// interface uses in the context's font atlas; an atlas that holds them
// already is left as it is.
void install_fonts(ImGuiContext* context);
// The same for an atlas of its own, rasterised at once. Touches no toolkit
// context, so the window shell builds it while the window opens and hands it
// to the context it then makes.
void install_fonts(ImFontAtlas& atlas);
// Whether the atlas holds the families.
bool installed(const ImFontAtlas& atlas);

// The font of a family at a size (points); the nearest size built when that
// one is not.
ImFont* font(Family family, float size);
ImFont* font(TextStyle style);

// Restyles the toolkit for the theme from its palette and applies the text
// styles and spacing.
void apply_theme(ImGuiContext* context, bool dark);

// The spacing of both themes: items 8 x 7, button padding 10 x 5, interactive
// widgets at least 26 high.
void set_text_styles(ImGuiStyle& style);

}  // namespace ov::desktop
