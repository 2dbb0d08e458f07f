/*
 * Draws a capability's formula and its conditions into the current ImGui window. draw_math falls
 * back to the plain equation runs when the tree is missing or check_math_tree reports a fault.
 * Otherwise formula_lines lays the tree out at formula_size, splits it at wide spaces into
 * greedily filled lines, and shrinks any line still too wide; place_formula then reserves each
 * line's rectangle and paints its atoms through paint_math. draw_condition follows the same path
 * through condition_box, or writes the condition as wrapped text. Layout is redone on every call,
 * from the tree and the window's current width.
 */
#include "desktop/math/equation.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "desktop/math/math_tree.hpp"
#include "desktop/math/nodes.hpp"
#include "desktop/style/wrap.hpp"

namespace ov::desktop {
namespace {

using json::Value;

ImVec2 screen(MathPoint origin, MathPoint p) { return ImVec2(origin.x + p.x, origin.y + p.y); }
ImU32 packed(Rgba c) { return IM_COL32(c.r, c.g, c.b, c.a); }
// ImGui float colours run from 0 to 1, so each 0–255 channel is divided by 255.
ImVec4 unpacked(Rgba c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

// Builds a ["g", items] node, the shape layout_math reads a group from, so segments and lines lay
// out like any other group.
Value group_of(json::Array items) { return Value::array({Value::string("g"), Value::array(std::move(items))}); }

// The top-level group's items split at spaces of at least one em; a wide
// space that would start a segment stays in it.
std::vector<Value> formula_segments(const Value& tree) {
  // Only a top-level group can be split; any other tree is a single segment.
  if (node_tag(tree) != "g") return {tree};
  std::vector<Value> segments;
  json::Array current;
  for (const Value& item : tree.as_array()[1].as_array()) {
    // The 0.99 threshold accepts one-em spaces despite float rounding. The splitting space is
    // dropped, because formula_lines puts a one-em space back between segments that share a line;
    // a wide space with nothing before it is kept. Example: [x, s 1, =, s 2, y] gives [x], [=],
    // [y], while [s 1, x] stays one segment.
    if (node_tag(item) == "s" && number_of(item.as_array()[1]) >= 0.99 && !current.empty()) {
      segments.push_back(group_of(std::move(current)));
      current.clear();
      continue;
    }
    current.push_back(item);
  }
  if (!current.empty()) segments.push_back(group_of(std::move(current)));
  return segments;
}

// Paints a box in a rectangle of the current window allocated for it, with
// its baseline `top` points below the rectangle's top, clipped to the
// rectangle grown by 2.
void place_formula(const MathBox& box, float width, float height, float top, Rgba colour) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  // The Dummy advances the layout cursor whether or not the item is seen, so painting can stop
  // once the item is clipped out of view.
  ImGui::Dummy(ImVec2(width, height));
  if (!ImGui::IsItemVisible()) return;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  // The grown clip keeps strokes that reach slightly past the box's extents from being cut; the
  // final true intersects it with the window's clip.
  painter.PushClipRect(ImVec2(min.x - 2.0f, min.y - 2.0f), ImVec2(min.x + width + 2.0f, min.y + height + 2.0f), true);
  // The baseline sits top + ascent below the rectangle's top, so the box's ascent begins `top`
  // points down.
  paint_math(painter, {min.x, min.y + top + box.ascent}, box.atoms, colour);
  painter.PopClipRect();
}

// The plain equation runs as one wrapped label: normal runs at 20 points
// centred on the line, superscripts at 13.2 points at its top, subscripts at
// its bottom.
void draw_equation_runs(const std::vector<EqRun>& runs, Rgba colour) {
  constexpr float line_height = 20.0f, script = 13.2f;
  struct Piece {
    std::string_view text;
    float x, y, size;
  };
  const float wrap = ImGui::GetContentRegionAvail().x;
  std::vector<Piece> pieces;
  float x = 0.0f, y = 0.0f, widest = 0.0f;
  for (const EqRun& run : runs) {
    // Style 1 is a superscript with a drop of 0, so it sits at the line's top. Style 2 is a
    // subscript dropped 20 − 13.2 = 6.8, so it ends at the line's bottom. Any other run is 20
    // points with no drop.
    const float size = run.style == 1 || run.style == 2 ? script : line_height;
    const float drop = run.style == 1 ? 0.0f : run.style == 2 ? line_height - script : (line_height - size) / 2.0f;
    ImFont* face = font(Family::Proportional, size);
    // Words, each with the blanks that follow it, wrap as units.
    std::string_view rest = run.text;
    while (!rest.empty()) {
      // A word ends after the first space that follows its first non-blank, and it runs on through
      // the blanks after that space: "a  b" yields "a  " then "b". Leading blanks join the word,
      // and a rest made only of blanks becomes one word.
      std::size_t end = rest.find(' ', rest.find_first_not_of(' '));
      end = end == std::string_view::npos ? rest.size() : rest.find_first_not_of(' ', end);
      if (end == std::string_view::npos) end = rest.size();
      const std::string_view word = rest.substr(0, end);
      rest.remove_prefix(end);
      const float width = face->CalcTextSizeA(size, FLT_MAX, 0.0f, word.data(), word.data() + word.size()).x;
      // A wrap happens only when the line already holds something, so a word wider than the window
      // stays on its line and overflows.
      if (x > 0.0f && x + width > wrap) {
        x = 0.0f;
        y += line_height;
      }
      // Pieces keep views into run.text; the runs outlive them because painting finishes within
      // this call.
      pieces.push_back({word, x, y + drop, size});
      x += width;
      widest = std::max(widest, x);
    }
  }
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // Reserves the widest line and the last line's full height, so the items that follow start below
  // the runs.
  ImGui::Dummy(ImVec2(widest, y + line_height));
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  for (const Piece& piece : pieces) {
    painter.AddText(font(Family::Proportional, piece.size), piece.size, ImVec2(origin.x + piece.x, origin.y + piece.y),
                    packed(colour), piece.text.data(), piece.text.data() + piece.text.size());
  }
}

}  // namespace

MathBox layout_with_fonts(const Value& tree, float size, Rgba colour) {
  return layout_math({colour, colour}, tree, {size, size, true});
}

std::vector<MathBox> formula_lines(const Value& tree, float available, Rgba colour) {
  const float s = formula_size;
  // Widths below least_available_width are raised to it, so even a narrow window gets lines of at
  // least 80 points.
  const float a = std::max(available, least_available_width);
  std::vector<MathBox> lines;
  MathBox whole = layout_with_fonts(tree, s, colour);
  if (whole.width <= a) {
    lines.push_back(std::move(whole));
    return lines;
  }
  // Fill lines greedily with the segments, one em apart.
  std::vector<json::Array> line_items;
  float line_width = 0.0f;
  for (Value& segment : formula_segments(tree)) {
    const float width = layout_with_fonts(segment, s, colour).width;
    // A segment starts a new line when it would overflow after a one-em (s point) gap. The first
    // segment of a line is placed however wide it is, so a segment that is too wide stands alone
    // on its line.
    if (line_items.empty() || (!line_items.back().empty() && s + line_width + width > a)) {
      line_items.emplace_back();
      line_width = 0.0f;
    } else {
      // An "s" node of 1 lays out as 1 × s wide, which is the gap just counted.
      line_items.back().push_back(Value::array({Value::string("s"), Value::integer(1)}));
      line_width += s;
    }
    line_items.back().push_back(std::move(segment));
    line_width += width;
  }
  for (json::Array& items : line_items) {
    const Value line = group_of(std::move(items));
    MathBox box = layout_with_fonts(line, s, colour);
    if (box.width > a) box = layout_with_fonts(line, s * std::max(a / box.width, formula_least_shrink), colour);
    lines.push_back(std::move(box));
  }
  return lines;
}

MathBox condition_box(const Value& tree, float available, Rgba colour) {
  const float a = std::max(available, least_available_width);
  const MathContext context{colour, colour};
  // Conditions use text style, with display set to false.
  MathBox box = layout_math(context, tree, {condition_size, condition_size, false});
  if (box.width > a) {
    // The size scales with the overflow but stops at condition_least_size: a = 100 and width 155
    // give 15.5 × 100 / 155 = 10, which is raised to 11.625. base_size stays at condition_size, so
    // layout_group treats a shrunk condition as below full size and narrows its operator spacing
    // to 0.6.
    const float size = std::max(condition_size * a / box.width, condition_least_size);
    box = layout_math(context, tree, {size, condition_size, false});
  }
  return box;
}

void paint_math(ImDrawList& painter, MathPoint origin, const std::vector<MathAtom>& atoms, Rgba colour) {
  const ImU32 fill = packed(colour);
  for (const MathAtom& atom : atoms) {
    if (const auto* text = std::get_if<TextAtom>(&atom)) {
      const ShapedText& shaped = *text->shaped;
      // Empty runs are skipped before any AddText call.
      if (shaped.text.empty()) continue;
      painter.AddText(shaped.font, shaped.size, screen(origin, text->offset), packed(shaped.colour),
                      shaped.text.data(), shaped.text.data() + shaped.text.size());
    } else if (const auto* rect = std::get_if<RectAtom>(&atom)) {
      painter.AddRectFilled(screen(origin, rect->min), screen(origin, rect->max), fill);
    } else if (const auto* line = std::get_if<PolylineAtom>(&atom)) {
      // The negated test skips NaN widths as well as zero and negative ones.
      if (!(line->width > 0.0f)) continue;
      std::vector<ImVec2> points;
      for (MathPoint p : line->points) points.push_back(screen(origin, p));
      painter.AddPolyline(points.data(), static_cast<int>(points.size()), fill, ImDrawFlags_None, line->width);
    } else if (const auto* disc = std::get_if<DiscAtom>(&atom)) {
      painter.AddCircleFilled(screen(origin, disc->centre), disc->radius, fill);
    } else if (const auto* ring = std::get_if<RingAtom>(&atom)) {
      // A segment count of 0 lets ImGui choose how finely to draw the circle.
      painter.AddCircle(screen(origin, ring->centre), ring->radius, fill, 0, ring->width);
    }
  }
}

void draw_math(const CapData& cap, const Palette& palette) {
  // check_math_tree returns a fault when the tree fails, so either a fault or a missing tree leads
  // to the plain runs.
  if (!cap.math || check_math_tree(*cap.math)) {
    draw_equation_runs(cap.eq, palette.text);
    return;
  }
  const float available = std::max(ImGui::GetContentRegionAvail().x, least_available_width);
  for (const MathBox& line : formula_lines(*cap.math, available, palette.text)) {
    // Each line gets 2 points above and below its ink, in a rectangle no wider than available. A
    // line left wider by the 70 % floor is clipped at the rectangle's edge plus 2.
    place_formula(line, std::min(line.width, available), line.ascent + line.depth + 4.0f, 2.0f, palette.text);
  }
}

void draw_condition(const Value& condition, const Value* tree, const Palette& palette) {
  // The bullet is drawn in the accent colour, and SameLine keeps the condition beside it.
  ImGui::TextColored(unpacked(palette.accent), "\xE2\x80\xA2");
  ImGui::SameLine();
  if (tree != nullptr) {
    const float available = std::max(ImGui::GetContentRegionAvail().x, least_available_width);
    const MathBox box = condition_box(*tree, available, palette.text);
    // Conditions get a 1-point margin above and below.
    place_formula(box, std::min(box.width, available), box.ascent + box.depth + 2.0f, 1.0f, palette.text);
    return;
  }
  // A condition that is not a string is shown as its JSON text.
  const std::string text = condition.is_string() ? condition.as_string() : json::write(condition);
  wrapped_text(text, nullptr, palette.text);
}

}  // namespace ov::desktop
