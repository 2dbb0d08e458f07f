/*
 * Checks how the starting theme is chosen from a startup option or the system, the exact colours
 * and spacing each theme sets, the font sizes and monospace glyph fallback, and how desktop
 * settings output is read as a dark preference.
 */
#include "desktop/style/theme.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstring>

#include "desktop/state/app_state.hpp"
#include "desktop/style/system_theme.hpp"

namespace ov::desktop {
namespace {

TEST(Theme, StartingTheme) {
  bool (*const system_light)() = [] { return false; };
  bool (*const system_dark)() = [] { return true; };
  // Fails the test if it is ever called, so the cases using it prove that an exact "dark" or
  // "light" option decides without asking the system; the comma operator records the failure and
  // still returns false.
  bool (*const not_asked)() = [] { return ADD_FAILURE(), false; };
  const struct {
    std::optional<std::string> option;
    bool (*system)();
    bool dark;
  } cases[] = {
      {"dark", not_asked, true},   {"light", not_asked, false}, {"Dark", system_light, false},
      {"Dark", system_dark, true}, {std::nullopt, system_dark, true}, {"", system_light, false},
      {" dark", system_light, false},
  };
  // Every other option falls back to the system answer, so matching is exact: a capitalised, empty
  // or blank-led option does, and so does no option at all.
  for (const auto& c : cases) EXPECT_EQ(choose_dark(c.option, c.system), c.dark) << c.option.value_or("-");
}

TEST(Theme, SelectionFill) {
  EXPECT_EQ(selection_fill(true), (Rgba{115, 41, 66, 115}));
  EXPECT_EQ(selection_fill(false), (Rgba{56, 12, 28, 64}));
}

TEST(Theme, SwitchingBackRestoresEachThemeExactly) {
  ImGuiContext* context = ImGui::CreateContext();
  const auto colours = [] {
    const ImGuiStyle& style = ImGui::GetStyle();
    return std::vector<ImVec4>(std::begin(style.Colors), std::end(style.Colors));
  };
  // Bytewise comparison, so a colour that differs by even one rounding step after switching back
  // counts as a difference.
  const auto same = [](const std::vector<ImVec4>& a, const std::vector<ImVec4>& b) {
    return std::memcmp(a.data(), b.data(), a.size() * sizeof(ImVec4)) == 0;
  };
  apply_theme(context, true);
  const std::vector<ImVec4> dark = colours();
  apply_theme(context, false);
  const std::vector<ImVec4> light = colours();
  apply_theme(context, true);
  EXPECT_TRUE(same(colours(), dark));
  EXPECT_FALSE(same(light, dark));
  const ImVec4 text = ImGui::GetStyle().Colors[ImGuiCol_Text];
  // The red channel of the dark theme's text colour must be exactly 232 of 255.
  EXPECT_EQ(text.x * 255.0f, 232.0f);
  EXPECT_EQ(ImGui::GetStyle().ItemSpacing.y, 7.0f);
  EXPECT_GE(14.5f + 2.0f * ImGui::GetStyle().FramePadding.y, 26.0f);  // body text in an interactive widget
  ImGui::DestroyContext(context);
}

TEST(Fonts, FamiliesAndSizes) {
  ImGuiContext* context = ImGui::CreateContext();
  install_fonts(context);
  EXPECT_EQ(font(TextStyle::Heading)->FontSize, 22.0f);
  EXPECT_EQ(font(TextStyle::Body), ImGui::GetIO().FontDefault);
  EXPECT_EQ(font(TextStyle::Body)->FontSize, 14.5f);
  EXPECT_EQ(font(TextStyle::Small)->FontSize, 12.0f);
  // DejaVu Sans Mono has no U+0222; the monospace family takes it from
  // DejaVu Sans, whose glyph is wider than the monospace cell.
  ImFont* mono = font(TextStyle::Monospace);
  const ImFontGlyph* cell = mono->FindGlyphNoFallback('a');
  const ImFontGlyph* fallback = mono->FindGlyphNoFallback(0x0222);
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(fallback, nullptr);
  EXPECT_NE(fallback->AdvanceX, cell->AdvanceX);
  EXPECT_EQ(mono->FindGlyphNoFallback('m')->AdvanceX, cell->AdvanceX);
  // Installing again leaves the atlas as it is.
  ImFont* body = font(TextStyle::Body);
  install_fonts(context);
  EXPECT_EQ(font(TextStyle::Body), body);
  ImGui::DestroyContext(context);
}

TEST(SystemTheme, DesktopSettings) {
  // A GTK theme name only gives an answer when it marks a dark theme, and nothing otherwise; the
  // quoted colour-scheme output answers both ways, and unreadable or empty output gives nothing.
  EXPECT_EQ(dark_from_gtk_theme("Adwaita:dark"), true);
  EXPECT_EQ(dark_from_gtk_theme("Yaru-dark"), true);
  EXPECT_EQ(dark_from_gtk_theme("Adwaita"), std::nullopt);
  EXPECT_EQ(dark_from_gtk_theme(""), std::nullopt);
  EXPECT_EQ(dark_from_color_scheme("'prefer-dark'\n"), true);
  EXPECT_EQ(dark_from_color_scheme("'prefer-light'\n"), false);
  EXPECT_EQ(dark_from_color_scheme("'default'\n"), false);
  EXPECT_EQ(dark_from_color_scheme("No such schema"), std::nullopt);
  EXPECT_EQ(dark_from_color_scheme(""), std::nullopt);
}

}  // namespace
}  // namespace ov::desktop
