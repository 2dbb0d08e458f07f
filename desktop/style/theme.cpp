#include "desktop/style/theme.hpp"

#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

extern "C" {
extern const char ov_font_sans[], ov_font_sans_end[];
extern const char ov_font_bold[], ov_font_bold_end[];
extern const char ov_font_mono[], ov_font_mono_end[];
extern const char ov_font_serif[], ov_font_serif_end[];
extern const char ov_font_serif_it[], ov_font_serif_it_end[];
extern const char ov_font_serif_bf[], ov_font_serif_bf_end[];
}

namespace ov::desktop {
namespace {

struct Face {
  const char* begin;
  const char* end;
};
constexpr Face sans{ov_font_sans, ov_font_sans_end};
constexpr Face bold{ov_font_bold, ov_font_bold_end};
constexpr Face mono{ov_font_mono, ov_font_mono_end};
constexpr Face serif{ov_font_serif, ov_font_serif_end};
constexpr Face serif_it{ov_font_serif_it, ov_font_serif_it_end};
constexpr Face serif_bf{ov_font_serif_bf, ov_font_serif_bf_end};

// The faces of each family in fallback order: a glyph comes from the first
// face that has it. The toolkit's own face covers only Latin-1, which every
// DejaVu face has, so it adds nothing behind them. DejaVu Sans Mono closes
// every list: it alone of the six has some mathematical symbols (the
// perpendicular sign U+27C2 among them) that formulas use.
std::span<const Face> faces_of(Family family) {
  static constexpr Face proportional[] = {sans, mono};
  static constexpr Face monospace[] = {mono, sans};
  static constexpr Face bold_faces[] = {bold, sans, mono};
  static constexpr Face math[] = {serif, sans, mono};
  static constexpr Face math_italic[] = {serif_it, serif, sans, mono};
  static constexpr Face math_bold[] = {serif_bf, serif, sans, mono};
  switch (family) {
    case Family::Proportional:
      return proportional;
    case Family::Monospace:
      return monospace;
    case Family::Bold:
      return bold_faces;
    case Family::Math:
      return math;
    case Family::MathItalic:
      return math_italic;
    case Family::MathBold:
      return math_bold;
  }
  return proportional;
}

// Latin with its extensions, Greek, punctuation, super- and subscripts,
// letterlike symbols, arrows, mathematical operators, technical symbols and
// geometric shapes: for the text the user reads and types.
const ImWchar broad_ranges[] = {
    0x0020, 0x024F, 0x0370, 0x03FF, 0x2000, 0x206F, 0x2070, 0x209F, 0x20AC, 0x20AC, 0x2100, 0x214F,
    0x2190, 0x21FF, 0x2200, 0x22FF, 0x2300, 0x23FF, 0x25A0, 0x25FF, 0x2600, 0x263F, 0,
};
// Latin-1, combining accents, Greek, punctuation, arrows, the
// mathematical operators and the further mathematical symbols (the
// perpendicular sign, angle brackets): for the plain runs of a formula.
const ImWchar formula_ranges[] = {
    0x0020, 0x00FF, 0x0300, 0x036F, 0x0370, 0x03FF, 0x2000, 0x206F, 0x2190, 0x21FF, 0x2200, 0x22FF,
    0x27C0, 0x27EF, 0,
};
// Latin-1, Greek, punctuation and the arrows and minus sign of labels: for
// headings and the other sizes, which the interface writes itself.
const ImWchar label_ranges[] = {
    0x0020, 0x00FF, 0x0370, 0x03FF, 0x2000, 0x206F, 0x2190, 0x2193, 0x2212, 0x2212, 0,
};
// Latin-1, Greek, super- and subscripts, letterlike symbols, the
// mathematical operators and the further mathematical symbols: for typeset
// formulas.
const ImWchar math_ranges[] = {
    0x0020, 0x00FF, 0x0370, 0x03FF, 0x2000, 0x206F, 0x2070, 0x209F, 0x2100, 0x214F, 0x2190, 0x21FF,
    0x2200, 0x22FF, 0x27C0, 0x27EF, 0,
};

// The sizes built for each family, in points, with their glyph ranges. Each
// size is a font of its own in the toolkit's atlas, so only the sizes the
// interface draws are built.
struct FamilySize {
  Family family;
  float size;
  const ImWchar* ranges;
};
const FamilySize built_sizes[] = {
    {Family::Proportional, 14.5f, broad_ranges},  // the default font
    {Family::Proportional, 14.0f, label_ranges},
    {Family::Proportional, 12.0f, label_ranges},
    {Family::Proportional, 16.0f, label_ranges},
    {Family::Proportional, 13.5f, formula_ranges},  // the model tree; raised and lowered formula runs
    {Family::Proportional, 20.0f, formula_ranges},  // plain formula runs
    {Family::Monospace, 14.0f, broad_ranges},
    {Family::Monospace, 17.0f, label_ranges},
    {Family::Bold, 11.5f, label_ranges},
    {Family::Bold, 14.0f, label_ranges},
    {Family::Bold, 15.0f, label_ranges},
    {Family::Bold, 17.0f, label_ranges},
    {Family::Bold, 19.0f, label_ranges},
    {Family::Bold, 22.0f, label_ranges},
    {Family::Bold, 24.0f, label_ranges},
    {Family::Bold, 26.0f, label_ranges},
    {Family::Math, 14.5f, math_ranges},
    {Family::MathItalic, 14.5f, math_ranges},
    {Family::MathBold, 14.5f, math_ranges},
    {Family::Math, 21.0f, math_ranges},  // typeset equations
    {Family::MathItalic, 21.0f, math_ranges},
    {Family::MathBold, 21.0f, math_ranges},
    {Family::Math, 34.0f, math_ranges},  // their large operators
};

struct BuiltFont {
  Family family;
  float size;
  ImFont* font;
};

// The fonts built in each atlas.
std::unordered_map<const ImFontAtlas*, std::vector<BuiltFont>>& font_tables() {
  static std::unordered_map<const ImFontAtlas*, std::vector<BuiltFont>> tables;
  return tables;
}

ImFont* add_family(ImFontAtlas& atlas, Family family, float size, const ImWchar* ranges) {
  ImFont* font = nullptr;
  bool merge = false;
  for (const Face& face : faces_of(family)) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    config.MergeMode = merge;
    config.OversampleH = 1;
    config.OversampleV = 1;
    ImFont* added = atlas.AddFontFromMemoryTTF(const_cast<char*>(face.begin), static_cast<int>(face.end - face.begin),
                                               size, &config, ranges);
    if (!merge) font = added;
    merge = true;
  }
  return font;
}

ImVec4 colour(Rgba c, float alpha = 1.0f) {
  return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f * alpha);
}

ImVec4 mix(Rgba a, Rgba b, float t) {
  const ImVec4 x = colour(a);
  const ImVec4 y = colour(b);
  return ImVec4(x.x + (y.x - x.x) * t, x.y + (y.y - x.y) * t, x.z + (y.z - x.z) * t, 1.0f);
}

}  // namespace

ImVec4 to_imvec4(Rgba c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }
ImU32 to_imu32(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }

Rgba selection_fill(bool dark) {
  const Rgba accent = palette(dark).accent;
  const double factor = dark ? 0.45 : 0.25;
  const auto scale = [&](std::uint8_t channel) {
    return static_cast<std::uint8_t>(std::clamp(channel * factor + 0.5, 0.0, 255.0));
  };
  return {scale(accent.r), scale(accent.g), scale(accent.b), scale(accent.a)};
}

void install_fonts(ImFontAtlas& atlas) {
  atlas.Clear();
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
  std::vector<BuiltFont> table;
  for (const FamilySize& built : built_sizes) {
    table.push_back({built.family, built.size, add_family(atlas, built.family, built.size, built.ranges)});
  }
  atlas.Build();
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  font_tables()[&atlas] = std::move(table);
}

void install_fonts(ImGuiContext* context) {
  ImGui::SetCurrentContext(context);
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  if (!installed(atlas)) install_fonts(atlas);
  ImGui::GetIO().FontDefault = font_tables()[&atlas].front().font;
}

bool installed(const ImFontAtlas& atlas) {
  const auto found = font_tables().find(&atlas);
  return found != font_tables().end() && !atlas.Fonts.empty() && found->second.front().font == atlas.Fonts.front();
}

ImFont* font(Family family, float size) {
  const auto found = font_tables().find(ImGui::GetIO().Fonts);
  if (found == font_tables().end()) return ImGui::GetFont();
  const BuiltFont* best = nullptr;
  for (const BuiltFont& built : found->second) {
    if (built.family != family) continue;
    if (best == nullptr || std::abs(built.size - size) < std::abs(best->size - size)) best = &built;
  }
  return best != nullptr ? best->font : ImGui::GetFont();
}

ImFont* font(TextStyle style) {
  switch (style) {
    case TextStyle::Heading:
      return font(Family::Bold, 22.0f);
    case TextStyle::Body:
      return font(Family::Proportional, 14.5f);
    case TextStyle::Button:
      return font(Family::Proportional, 14.0f);
    case TextStyle::Small:
      return font(Family::Proportional, 12.0f);
    case TextStyle::Monospace:
      return font(Family::Monospace, 14.0f);
  }
  return ImGui::GetFont();
}

void set_text_styles(ImGuiStyle& style) {
  style.ItemSpacing = ImVec2(8.0f, 7.0f);
  // 14.5-point text with 5.75 points above and below: 26 points high.
  style.FramePadding = ImVec2(10.0f, 5.75f);
}

void apply_theme(ImGuiContext* context, bool dark) {
  ImGui::SetCurrentContext(context);
  ImGuiStyle style;
  if (dark) {
    ImGui::StyleColorsDark(&style);
  } else {
    ImGui::StyleColorsLight(&style);
  }
  const Palette& p = palette(dark);
  ImVec4* c = style.Colors;
  const Rgba selection = selection_fill(dark);
  // The selection fill is premultiplied; the toolkit blends straight alpha.
  const float selection_alpha = selection.a / 255.0f;
  const ImVec4 selected = colour(p.accent, selection_alpha);

  c[ImGuiCol_Text] = colour(p.text);
  c[ImGuiCol_TextDisabled] = colour(p.muted);
  c[ImGuiCol_WindowBg] = colour(p.card);
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = colour(p.card);
  c[ImGuiCol_Border] = colour(p.border);
  c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_FrameBg] = colour(p.inset);
  c[ImGuiCol_FrameBgHovered] = mix(p.inset, p.border, 0.5f);
  c[ImGuiCol_FrameBgActive] = mix(p.inset, p.border, 0.8f);
  c[ImGuiCol_TitleBg] = colour(p.surface);
  c[ImGuiCol_TitleBgActive] = colour(p.surface);
  c[ImGuiCol_TitleBgCollapsed] = colour(p.surface);
  c[ImGuiCol_MenuBarBg] = colour(p.surface);
  c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_CheckMark] = colour(p.accent);
  c[ImGuiCol_SliderGrab] = colour(p.accent);
  c[ImGuiCol_SliderGrabActive] = colour(p.accent);
  c[ImGuiCol_Button] = mix(p.card, p.border, dark ? 0.8f : 0.6f);
  c[ImGuiCol_ButtonHovered] = mix(p.card, p.border, dark ? 1.3f : 1.0f);
  c[ImGuiCol_ButtonActive] = colour(p.accent, 0.6f);
  c[ImGuiCol_Header] = selected;
  c[ImGuiCol_HeaderHovered] = colour(p.accent, selection_alpha * 0.7f);
  c[ImGuiCol_HeaderActive] = colour(p.accent, selection_alpha * 1.3f);
  c[ImGuiCol_Separator] = colour(p.border);
  c[ImGuiCol_SeparatorHovered] = colour(p.accent, 0.6f);
  c[ImGuiCol_SeparatorActive] = colour(p.accent);
  c[ImGuiCol_ResizeGrip] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ResizeGripHovered] = colour(p.accent, 0.6f);
  c[ImGuiCol_ResizeGripActive] = colour(p.accent);
  c[ImGuiCol_TextSelectedBg] = selected;
  c[ImGuiCol_NavHighlight] = colour(p.accent);

  style.WindowRounding = 10.0f;
  style.ChildRounding = 10.0f;
  style.FrameRounding = 6.0f;
  style.GrabRounding = 6.0f;
  style.PopupRounding = 2.0f;
  style.ScrollbarRounding = 6.0f;
  style.WindowBorderSize = 1.0f;
  style.ChildBorderSize = 1.0f;
  style.PopupBorderSize = 1.0f;
  style.FrameBorderSize = 1.0f;
  style.WindowPadding = ImVec2(16.0f, 16.0f);
  style.WindowTitleAlign = ImVec2(0.0f, 0.5f);
  set_text_styles(style);
  ImGui::GetStyle() = style;
}

}  // namespace ov::desktop
