// The SVG rasteriser of the figures: guards the geometry attributes against
// extreme numbers, swaps three greys for the dark theme, and renders the
// document with librsvg and cairo into straight-alpha RGBA pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov::core {
struct Engine;
}

namespace ov::desktop {

// Row by row from the top, 4 bytes per pixel (red, green, blue, alpha),
// straight alpha; width and height between 1 and 4096.
struct RasterImage {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// One figure as the desktop holds it.
struct FigureView {
  std::string slug;
  std::string title;
  std::string caption;
  std::string svg;
  std::shared_ptr<const RasterImage> raster;  // none when the SVG could not be drawn
};

std::optional<RasterImage> rasterize_svg(std::string_view svg, bool dark, float scale);
// Draws the figure's SVG anew, replacing its image (none when it cannot be
// drawn).
void rasterize_figure(FigureView& view, bool dark, float scale);

// The steps of the attribute guard.
std::string clip_path_data(std::string_view value);
std::string clamp_attribute_numbers(std::string_view value);
void clamp_number_token(std::string_view token, std::string& out);
std::string format_coordinate(double x);
// The SVG with every guarded attribute value rewritten.
std::string guard_attributes(std::string_view svg);

// The figures of a request text that was just computed on this thread, each
// rasterised in the theme and at the scale given.
std::vector<FigureView> make_figures(const core::Engine& engine, std::string_view request_text, bool dark, float scale);

}  // namespace ov::desktop
