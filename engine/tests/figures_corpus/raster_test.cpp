// The desktop's SVG rasteriser: the attribute guard, pixel sizes and straight
// alpha.
#include <gtest/gtest.h>

#include <string>

#include "desktop/compute/raster.hpp"

namespace {

using namespace ov::desktop;

// Absolute coordinates past 4520 are cut to 4520, a segment wholly outside becomes M0,0, and
// curves are left alone. When a line leaves and comes back, a move resumes it where it re-enters:
// from (5000,0) to (0,100), x = 4520 is reached 480/5000 of the way, so y = 9.6.
TEST(FigureRaster, PathClipping) {
  struct Case {
    const char* value;
    const char* want;
  };
  const Case cases[] = {
      {"M10,20 L5000,20", "M10,20 L4520,20"},
      {"M10,20 L30,40", "M10,20 L30,40"},
      {"M9000,9000 L9500,9000", "M0,0"},
      {"M10,20 C5000,20 1,1 2,2", "M10,20 C5000,20 1,1 2,2"},
      {"M10,20 L250000,20", "M10,20 L4520,20"},
      {"M0,0 L5000,0 L0,100", "M0,0 L4520,0 M4520,9.6 L0,100"},
      {"m10,20 l999999,20", "m10,20 l100000,20"},
  };
  for (const Case& c : cases) EXPECT_EQ(clip_path_data(c.value), c.want) << c.value;
}

// x and y are clamped to ±100000, and a radius that overflows to infinity becomes 0.
TEST(FigureRaster, AttributeGuard) {
  EXPECT_EQ(guard_attributes("<rect x=\"250000\" y=\"-250000\" width=\"520\" r=\"1e999\"/>"),
            "<rect x=\"100000\" y=\"-100000\" width=\"520\" r=\"0\"/>");
  // Text with no element tag comes back unchanged.
  EXPECT_EQ(guard_attributes("x=\"250000\" a\tx=\"250000\""), "x=\"250000\" a\tx=\"250000\"");
  // Attributes other than those clamped above keep their values, however large.
  EXPECT_EQ(guard_attributes("<g stroke-width=\"250000\" viewBox=\"0 0 999999 1\"/>"),
            "<g stroke-width=\"250000\" viewBox=\"0 0 999999 1\"/>");
  EXPECT_EQ(format_coordinate(12.5), "12.5");
  EXPECT_EQ(format_coordinate(3), "3");
  // 0.004 rounds to zero and keeps its sign when negative.
  EXPECT_EQ(format_coordinate(0.004), "0");
  EXPECT_EQ(format_coordinate(-0.004), "-0");
}

TEST(FigureRaster, SizesAndStraightAlpha) {
  const std::string tiny = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0.2\" height=\"3000\"/>";
  // At scale 2, a width of 0.4 pixels still gets one column, and a height of 6000 is capped at
  // 4096.
  const auto image = rasterize_svg(tiny, false, 2.0f);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 1u);
  EXPECT_EQ(image->height, 4096u);
  EXPECT_FALSE(rasterize_svg("<svg", false, 1.0f));

  // A half-transparent red square comes back as full red at alpha 128.
  const std::string red =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\" "
      "fill=\"#ff0000\" fill-opacity=\"0.5019608\"/></svg>";
  // 0.5019608 is 128/255, and straight alpha means red stays 255 rather than being scaled by
  // alpha.
  const auto pixels = rasterize_svg(red, false, 1.0f);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->pixels[0], 255);
  EXPECT_EQ(pixels->pixels[1], 0);
  EXPECT_EQ(pixels->pixels[3], 128);
}

}  // namespace
