/*
 * Implements the shared widgets on top of Dear ImGui. Rich labels are laid out in two passes.
 * place() cuts the runs into words, gives each an x and a line, and sizes every line from its
 * runs' fonts; rich_label() then reserves the whole block and draws each piece aligned within its
 * line. Box and Card draw their background after their content by splitting the draw list into two
 * channels. They narrow the window's right edge through RightEdge while the content is laid out.
 */
#include "desktop/ui/widgets.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace ov::desktop {
namespace {

// One piece of a rich label placed on a line: a word of a run, with the
// blanks that follow it.
struct Piece {
  // Index of the run the piece came from.
  std::size_t run = 0;
  std::string_view text;
  float width = 0.0f;
  // Left edge, relative to the label's origin.
  float x = 0.0f;
  // Index into the lines filled by place().
  std::size_t line = 0;
};

struct Line {
  float ascent = 0.0f;   // above the baseline
  float descent = 0.0f;  // below it
  // The tallest run's height, later raised to at least ascent plus descent.
  float height = 0.0f;
  // Offset from the label's top: the sum of the heights of the lines above.
  float top = 0.0f;
};

// The font of a run and its metrics at the run's size.
struct RunFont {
  ImFont* font;
  // Ratio of the run's size to the loaded font's size, applied to the font's metrics.
  float scale;
  float ascent() const { return font->Ascent * scale; }
  // ImGui stores Descent as negative below the baseline; negating it gives a positive depth.
  float descent() const { return -font->Descent * scale; }
  float height() const { return font->FontSize * scale; }
};

RunFont run_font(const TextRun& run) {
  ImFont* f = font(run.family, run.size);
  return {f, run.size / f->FontSize};
}

float text_width(const TextRun& run, std::string_view text) {
  const RunFont f = run_font(run);
  return f.font->CalcTextSizeA(run.size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

// Splits the runs into words (each keeping the blanks after it) and places
// them on lines no wider than the wrap width.
std::vector<Piece> place(std::span<const TextRun> runs, float wrap_width, std::vector<Line>& lines) {
  std::vector<Piece> pieces;
  // Layout starts on one empty line, so lines is never empty, even with no runs.
  lines.assign(1, Line{});
  float x = 0.0f;
  const auto put = [&](std::size_t run, std::string_view text) {
    const float width = text_width(runs[run], text);
    // The blanks at the end of a word may hang past the edge.
    std::string_view word = text.substr(0, text.find_last_not_of(' ') + 1);
    const float word_width = word.size() == text.size() ? width : text_width(runs[run], word);
    // A word moves down only when its line already holds something. With wrap 100, x 80 and a word
    // 24 wide, 104 > 100 starts a new line.
    if (x > 0.0f && x + word_width > wrap_width && !word.empty()) {
      lines.emplace_back();
      x = 0.0f;
    }
    // The piece keeps its trailing blanks, so x advances past them too.
    pieces.push_back({run, text, width, x, lines.size() - 1});
    x += width;
  };
  for (std::size_t r = 0; r < runs.size(); ++r) {
    std::string_view rest = runs[r].text;
    while (!rest.empty()) {
      // A word with the blanks after it; blanks at the start stand alone.
      std::size_t end = rest.find(' ');
      if (end == std::string_view::npos) end = rest.size();
      // Extends the word over the blanks after it. Leading blanks make find() return 0, so they
      // form a piece of their own.
      end = rest.find_first_not_of(' ', end);
      if (end == std::string_view::npos) end = rest.size();
      std::string_view word = rest.substr(0, end);
      rest.remove_prefix(end);
      // A word longer than a line gets lines of its own, broken where it
      // reaches the edge (between characters, never inside one).
      if (word.size() > 1 && text_width(runs[r], word) > wrap_width) {
        if (x > 0.0f) {
          lines.emplace_back();
          x = 0.0f;
        }
        while (word.size() > 1 && text_width(runs[r], word) > wrap_width) {
          std::size_t cut = 0;
          for (std::size_t next = 1; next <= word.size(); ++next) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so cuts fall only between
            // characters.
            if (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xC0) == 0x80) continue;
            // The first character is always taken, even when it alone is too wide, so each pass
            // shortens the word.
            if (cut > 0 && text_width(runs[r], word.substr(0, next)) > wrap_width) break;
            cut = next;
          }
          put(r, word.substr(0, cut));
          word.remove_prefix(cut);
          // Each cut piece ends its line. The remainder, which fits or is one character, goes to
          // put() below.
          lines.emplace_back();
          x = 0.0f;
        }
      }
      put(r, word);
    }
  }
  for (const Piece& piece : pieces) {
    const RunFont f = run_font(runs[piece.run]);
    Line& line = lines[piece.line];
    // Only baseline runs set the shared ascent and descent; every run counts for the height.
    if (runs[piece.run].align == RunAlign::Baseline) {
      line.ascent = std::max(line.ascent, f.ascent());
      line.descent = std::max(line.descent, f.descent());
    }
    line.height = std::max(line.height, f.height());
  }
  float top = 0.0f;
  for (Line& line : lines) {
    // Mixed baseline fonts can need more than the tallest font, when the ascent comes from one run
    // and the descent from another.
    line.height = std::max(line.height, line.ascent + line.descent);
    line.top = top;
    top += line.height;
  }
  return pieces;
}

}  // namespace

void section_heading(Rgba colour, std::string_view text) { wrapped_text(text, font(Family::Bold, 11.5f), colour); }

// Saves the current window's right edges and moves them. The destructor restores them on whatever
// window is current then, so it must be the same window.
RightEdge::RightEdge(float right) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  work_ = window->WorkRect.Max.x;
  content_ = window->ContentRegionRect.Max.x;
  window->WorkRect.Max.x = right;
  window->ContentRegionRect.Max.x = right;
}

RightEdge::~RightEdge() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->WorkRect.Max.x = work_;
  window->ContentRegionRect.Max.x = content_;
}

Box::Box(const BoxStyle& style) : style_(style) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // Channel 1 takes the content and channel 0 the background. The background is drawn at end(),
  // once the content's height is known, and merged behind the content.
  splitter_.Split(draw, 2);
  splitter_.SetCurrentChannel(draw, 1);
  origin_ = ImGui::GetCursorScreenPos();
  width_ = ImGui::GetContentRegionAvail().x;
  ImGui::SetCursorScreenPos(ImVec2(origin_.x + style_.margin.x, origin_.y + style_.margin.y));
  ImGui::BeginGroup();
  // The content's right edge sits one margin inside the box, and at least 1 point right of the
  // left margin. A width of 300 with margin 16 gives origin + 284.
  edge_.emplace(origin_.x + std::max(width_ - style_.margin.x, style_.margin.x + 1.0f));
}

void Box::end() {
  if (ended_) return;
  ended_ = true;
  // The right edge is restored before the group closes.
  edge_.reset();
  ImGui::EndGroup();
  // The bottom is the content's bottom plus the margin, or origin + min_height when that is lower.
  const float bottom = std::max(ImGui::GetItemRectMax().y + style_.margin.y, origin_.y + style_.min_height);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  splitter_.SetCurrentChannel(draw, 0);
  const ImVec2 corner(origin_.x + width_, bottom);
  draw->AddRectFilled(origin_, corner, to_imu32(style_.fill), style_.rounding);
  if (style_.stroke) draw->AddRect(origin_, corner, to_imu32(*style_.stroke), style_.rounding, 0, 1.0f);
  splitter_.Merge(draw);
  // The box as one item of its full size.
  ImGui::SetCursorScreenPos(origin_);
  ImGui::Dummy(ImVec2(width_, bottom - origin_.y));
}

Box::~Box() { end(); }

Card::Card(const Palette& palette, float min_height, float space_after)
    : box_({.fill = palette.card,
            .stroke = palette.border,
            .rounding = 10.0f,
            .margin = ImVec2(16.0f, 16.0f),
            .min_height = min_height}),
      space_after_(space_after) {}

Card::~Card() {
  // Ends the box first so the space falls after its background; box_'s own destructor then finds
  // it already ended.
  box_.end();
  if (space_after_ > 0.0f) vertical_space(space_after_);
}

bool key_pressed(ImGuiKey key) {
  const int index = ImGui::GetKeyIndex(key);
  // A negative index counts as not pressed; auto-repeats count as presses.
  return index >= 0 && ImGui::IsKeyPressed(index, true);
}

bool enter_pressed() { return key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter); }

void vertical_space(float points) {
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points);
}

void spinner(Rgba colour) {
  const float size = ImGui::GetFrameHeight();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size, size));
  const ImVec2 centre(origin.x + size * 0.5f, origin.y + size * 0.5f);
  const float radius = size * 0.35f;
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->PathClear();
  for (int i = 0; i <= 24; ++i) {
    // 25 points spread over 4.5 radians leave a gap of about 1.8 radians in the ring, which turns
    // at 6 radians a second.
    const float angle = start + static_cast<float>(i) / 24.0f * 4.5f;
    draw->PathLineTo(ImVec2(centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius));
  }
  draw->PathStroke(to_imu32(colour), 0, 2.5f);
}

float rich_width(std::span<const TextRun> runs) {
  float width = 0.0f;
  for (const TextRun& run : runs) width += text_width(run, run.text);
  return width;
}

bool rich_label(std::span<const TextRun> runs, float wrap_width) {
  std::vector<Line> lines;
  const std::vector<Piece> pieces = place(runs, std::max(wrap_width, 1.0f), lines);
  float width = 0.0f;
  for (const Piece& piece : pieces) width = std::max(width, piece.x + piece.width);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // place() always leaves at least one line, so back() has an element.
  const float height = lines.back().top + lines.back().height;
  // The widest piece sets the width, capped by the wrap width when one character alone overflows
  // it.
  ImGui::Dummy(ImVec2(std::min(width, wrap_width), height));
  // An off-screen label keeps its space but is not drawn, and reports no hover.
  if (!ImGui::IsItemVisible()) return false;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (const Piece& piece : pieces) {
    const TextRun& run = runs[piece.run];
    const RunFont f = run_font(run);
    const Line& line = lines[piece.line];
    float y = line.top;
    switch (run.align) {
      case RunAlign::Baseline:
        // Lines up the run's baseline with the line's, which sits ascent below the line's top.
        y += line.ascent - f.ascent();
        break;
      case RunAlign::Top:
        break;
      case RunAlign::Middle:
        y += (line.height - f.height()) * 0.5f;
        break;
      case RunAlign::Bottom:
        y += line.height - f.height();
        break;
    }
    draw->AddText(f.font, run.size, ImVec2(origin.x + piece.x, origin.y + y), to_imu32(run.colour), piece.text.data(),
                  piece.text.data() + piece.text.size());
  }
  return ImGui::IsItemHovered();
}

FlowRow::FlowRow(float spacing) {
  // A negative spacing takes the style's item spacing.
  spacing_ = spacing >= 0.0f ? spacing : ImGui::GetStyle().ItemSpacing.x;
  left_ = ImGui::GetCursorPosX();
  // Both edges are fixed at construction, from the cursor's x and the width available then.
  right_ = left_ + ImGui::GetContentRegionAvail().x;
}

void FlowRow::next(float width) {
  if (first_) {
    first_ = false;
    return;
  }
  ImGui::SameLine(0.0f, spacing_);
  // With left 0, right 300, the cursor at 250 after the spacing and a width of 80, 330 > 300 moves
  // the item to a new line at left.
  if (ImGui::GetCursorPosX() + width > right_) {
    ImGui::NewLine();
    ImGui::SetCursorPosX(left_);
  }
}

bool link(std::string_view text, Rgba colour, ImFont* font) {
  ImFont* f = font != nullptr ? font : ImGui::GetFont();
  const float wrap = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const std::function<float(std::string_view)> measure = width_in(f);
  const std::vector<std::string_view> lines = wrap_lines(text, wrap, measure);
  float width = 0.0f;
  for (const std::string_view line : lines) width = std::max(width, measure(line));
  const float height = f->FontSize * static_cast<float>(lines.size());
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // The ID comes from the text alone, so two links with the same text need distinct IDs pushed by
  // the caller.
  ImGui::PushID(text.data(), text.data() + text.size());
  // InvisibleButton needs a size above zero, hence the 1-point minimum for empty text.
  const bool clicked = ImGui::InvisibleButton("link", ImVec2(std::max(width, 1.0f), std::max(height, 1.0f)));
  ImGui::PopID();
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  float y = origin.y;
  for (const std::string_view line : lines) {
    draw->AddText(f, f->FontSize, ImVec2(origin.x, y), to_imu32(colour), line.data(), line.data() + line.size());
    // Underlined line by line while hovered.
    if (hovered) {
      // The underline sits 1.5 points below each line's baseline.
      const float under = y + f->Ascent + 1.5f;
      draw->AddLine(ImVec2(origin.x, under), ImVec2(origin.x + measure(line), under), to_imu32(colour), 1.0f);
    }
    y += f->FontSize;
  }
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return clicked;
}

}  // namespace ov::desktop
