// Small drawing helpers the views share: section headings, rich text, cards
// and framed boxes, rows that wrap, links and a spinner.
#pragma once

#include <imgui.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/style/theme.hpp"
#include "desktop/style/wrap.hpp"

namespace ov::desktop {

// The small bold heading of a page section.
void section_heading(Rgba colour, std::string_view text);

// Moves the right edge of the window's area (a screen x) until it is
// destroyed: wrapped text, the available width and widget widths follow it.
class RightEdge {
 public:
  explicit RightEdge(float right);
  ~RightEdge();
  RightEdge(const RightEdge&) = delete;
  RightEdge& operator=(const RightEdge&) = delete;

 private:
  float work_ = 0.0f;
  float content_ = 0.0f;
};

// A box drawn behind its content: a fill, an optional outline, rounded
// corners and inner margins, at least min_height tall. The box spans the
// whole available width; the content is laid out inside the margins.
struct BoxStyle {
  Rgba fill;
  std::optional<Rgba> stroke;
  float rounding = 8.0f;
  ImVec2 margin{12.0f, 8.0f};  // left and right, top and bottom
  float min_height = 0.0f;
};

class Box {
 public:
  explicit Box(const BoxStyle& style);
  ~Box();
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
  // Draws the box behind what was laid out since it began; the destructor
  // does it when end() was not called.
  void end();

 private:
  BoxStyle style_;
  ImDrawListSplitter splitter_;
  ImVec2 origin_;
  float width_ = 0.0f;
  std::optional<RightEdge> edge_;
  bool ended_ = false;
};

// A press (or auto-repeat) of a key, or of either Enter key, in this frame.
bool key_pressed(ImGuiKey key);
bool enter_pressed();

// A page section in the card frame: fill `card`, a 1-point outline in
// `border`, corners of 10 and an inner margin of 16, at least min_height
// tall. The page leaves 10 points after it, or space_after.
class Card {
 public:
  explicit Card(const Palette& palette, float min_height = 0.0f, float space_after = 10.0f);
  ~Card();
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;

 private:
  Box box_;
  float space_after_;
};

// Vertical space of the given height, added to the item spacing.
void vertical_space(float points);

// A small spinner as tall as an interactive widget.
void spinner(Rgba colour);

// One run of a rich label: text in a family at a size and a colour, placed
// on the shared baseline or against the line's top, middle or bottom.
enum class RunAlign : std::uint8_t { Baseline, Top, Middle, Bottom };
struct TextRun {
  std::string_view text;
  Family family = Family::Proportional;
  float size = 14.5f;
  Rgba colour;
  RunAlign align = RunAlign::Baseline;
};

// One label laid out from runs in several fonts, wrapped at the given width
// (at blanks; a word wider than the line is broken). Returns whether the
// mouse hovers it.
bool rich_label(std::span<const TextRun> runs, float wrap_width);
// The width the runs take on one line.
float rich_width(std::span<const TextRun> runs);

// A left-to-right row that wraps: each item asks for its width before it is
// drawn and goes to a new line when it would pass the right edge.
class FlowRow {
 public:
  explicit FlowRow(float spacing = -1.0f);
  void next(float width);

 private:
  float left_ = 0.0f;
  float right_ = 0.0f;
  float spacing_ = 0.0f;
  bool first_ = true;
};

// A link: the text in a colour, wrapped at the area's right edge and
// underlined while hovered. Returns whether it was clicked.
bool link(std::string_view text, Rgba colour, ImFont* font = nullptr);

}  // namespace ov::desktop
