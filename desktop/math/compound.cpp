// Layout of the nodes built from other boxes: scripts and primes, fractions,
// roots, large operators, accents, delimiters and matrices. All lengths are
// multiples of the style's size s.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "desktop/math/layout.hpp"
#include "desktop/math/nodes.hpp"
#include "engine/base/chars.hpp"

namespace ov::desktop {
namespace {

using json::Value;

// The style of scripts, fraction parts, limits, indexes and cells.
MathStyle inner_style(float size, const MathStyle& style) { return {size, style.base_size, false}; }

// A prime is a plain-text run ("r") holding one of the single, double or triple prime marks.
bool is_prime(const Value& node) {
  const std::string_view text = node_text(node);
  return node_tag(node) == "r" && (text == "\u2032" || text == "\u2033" || text == "\u2034");
}

PolylineAtom polyline(std::initializer_list<MathPoint> points, float width) { return {std::vector(points), width}; }

// A box that is laid out only when its node is present.
MathBox layout_optional(const MathContext& context, const Value* node, const MathStyle& style) {
  // An absent node gives a default-constructed box; callers still read its sizes in their max
  // computations but place it only when the node exists.
  return node != nullptr ? layout_math(context, *node, style) : MathBox{};
}

}  // namespace

// Scripts shrink to 71% of the current size, never below half the base size; e.g. base 20: first
// level 14.2, second max(10.08, 10) = 10.08, third max(7.16, 10) = 10.
float script_size(const MathStyle& style) { return std::fmax(0.71f * style.size, 0.5f * style.base_size); }

// Two shrink steps from the current size with the same floor; root indexes use it.
float second_script_size(const MathStyle& style) {
  return std::fmax(0.71f * script_size(style), 0.5f * style.base_size);
}

MathBox layout_scripts(const MathContext& context, const Value& base, const Value* subscript,
                       const Value* superscript, const MathStyle& style) {
  const float s = style.size;
  // A large-operator base ("L") takes its scripts as limits instead.
  if (node_tag(base) == "L") return layout_large_operator(context, node_text(base), subscript, superscript, style);
  MathBox box = layout_math(context, base, style);
  // The base's single-letter flag widens the gap before a prime (0.17 s against 0.04 s) and a
  // superscript (0.06 s against 0.02 s); the combined box is no longer a single letter.
  bool single_letter = box.single_letter;
  box.single_letter = false;

  // A prime that leads the superscript, alone or as a group's first item,
  // sits close to the base at nearly the full size; the rest of the group
  // stays the superscript.
  Value rest;
  if (superscript != nullptr) {
    // A group node is read as the array [tag, items], so its items are the second element.
    const json::Array* items = node_tag(*superscript) == "g" ? &superscript->as_array()[1].as_array() : nullptr;
    const Value* prime = is_prime(*superscript)                         ? superscript
                         : items != nullptr && !items->empty() && is_prime(items->front()) ? &items->front()
                                                                                           : nullptr;
    if (prime != nullptr) {
      MathBox mark = text_atom(node_text(*prime), Family::Math, 0.92f * s, context.maths_colour);
      // E.g. s = 20 after a single letter: the prime starts 3.4 past the base, sits 1.2 above the
      // baseline and is set at size 18.4.
      const float x = box.width + (single_letter ? 0.17f : 0.04f) * s;
      const float width = mark.width;
      place_box(box, std::move(mark), x, -0.06f * s);
      // The prime becomes part of the base, so any remaining scripts start after it.
      box.width = x + width;
      single_letter = false;
      superscript = nullptr;
      if (items != nullptr && items->size() > 1) {
        // Items after the prime are rebuilt as a new group in rest, declared outside this block
        // because superscript points at it for the layout below.
        rest = Value::array({Value::string("g"), Value::array(json::Array(items->begin() + 1, items->end()))});
        superscript = &rest;
      }
      // A lone prime with no other script needs no further layout.
      if (superscript == nullptr && subscript == nullptr) return box;
    }
  }

  const MathStyle scripts = inner_style(script_size(style), style);
  MathBox sup = layout_optional(context, superscript, scripts);
  MathBox sub = layout_optional(context, subscript, scripts);
  // The superscript's baseline rises at least 0.42 s, at least to 0.3 s below the base's top, and
  // far enough that its bottom stays 0.25 s above the baseline; e.g. s = 20, base ascent 14,
  // superscript depth 3: max(8.4, 8, 8) = 8.4.
  const float raise = std::fmax(std::fmax(0.42f * s, box.ascent - 0.3f * s), sup.depth + 0.25f * s);
  // The subscript drops at least 0.18 s, at least to 0.06 s below the base's bottom, and far
  // enough that its top is at most 0.55 s above the baseline.
  const float r0 = std::fmax(std::fmax(0.18f * s, box.depth + 0.06f * s), sub.ascent - 0.55f * s);
  float drop = r0;
  // With both scripts the gap between superscript bottom and subscript top must reach 0.12 s, and
  // any shortfall pushes the subscript down; e.g. s = 20, raise 8.4, superscript depth 3,
  // subscript ascent 10, v = 5: gap = 5.4 − 5 = 0.4 < 2.4, so drop = 5 + 2 = 7.
  if (superscript != nullptr && subscript != nullptr) {
    const float v = std::fmax(r0, 0.25f * s);
    const float gap = (raise - sup.depth) - (sub.ascent - v);
    drop = gap < 0.12f * s ? v + (0.12f * s - gap) : v;
  }
  const float base_width = box.width;
  const float sup_shift = (single_letter ? 0.06f : 0.02f) * s;
  float reach = 0.0f;
  if (superscript != nullptr) {
    // The width covers the wider reach of the two scripts, each measured from its own start
    // offset.
    reach = std::fmax(reach, sup_shift + sup.width);
    place_box(box, std::move(sup), base_width + sup_shift, -raise);
  }
  if (subscript != nullptr) {
    reach = std::fmax(reach, 0.02f * s + sub.width);
    place_box(box, std::move(sub), base_width + 0.02f * s, drop);
  }
  box.width = base_width + reach + 0.04f * s;
  return box;
}

MathBox layout_fraction(const MathContext& context, const Value& numerator, const Value& denominator, bool rule,
                        const MathStyle& style) {
  const float s = style.size;
  // In display style the parts keep the full size, otherwise they shrink to script size; either
  // way they lose display style.
  const MathStyle parts = inner_style(style.display ? s : script_size(style), style);
  MathBox num = layout_math(context, numerator, parts);
  MathBox den = layout_math(context, denominator, parts);
  // The rule is 0.055 s thick but never thinner than 1.
  const float t = std::fmax(0.055f * s, 1.0f);
  const float p = 0.12f * s;
  // a is how far the rule's centre sits above the baseline, p the side padding and c the clearance
  // between each part and the rule.
  const float a = 0.3f * s;
  const float c = (style.display ? 0.16f : 0.1f) * s;
  // Each part is centred within the wider of the two plus p on each side.
  const float width = 2.0f * p + std::fmax(num.width, den.width);
  MathBox box;
  const float num_x = (width - num.width) / 2.0f;
  // The numerator's bottom sits c above the rule's top; e.g. s = 20 in display style with depth 4:
  // t = 1.1, c = 3.2, y = −(6 + 0.55 + 3.2 + 4) = −13.75.
  const float num_y = -(a + t / 2.0f + c + num.depth);
  const float den_x = (width - den.width) / 2.0f;
  // Likewise the denominator's top sits c below the rule's bottom, which is at t/2 − a.
  const float den_y = t / 2.0f - a + c + den.ascent;
  place_box(box, std::move(num), num_x, num_y);
  place_box(box, std::move(den), den_x, den_y);
  // The rule stops p/2 short of each side; when rule is false the parts stack with the same
  // spacing and no line.
  if (rule) box.atoms.emplace_back(RectAtom{{p / 2.0f, -a - t / 2.0f}, {width - p / 2.0f, -a + t / 2.0f}});
  box.width = width;
  return box;
}

MathBox layout_root(const MathContext& context, const Value& radicand, const Value* index, const MathStyle& style) {
  const float s = style.size;
  MathBox body = layout_math(context, radicand, style);
  const float rw = body.width;
  const float e = body.ascent + 0.16f * s;  // height of the overbar
  const float w = body.depth + 0.04f * s;   // reach of the sign below the baseline
  const float v = 0.62f * s;                // width of the sign
  MathBox box;
  float h = 0.0f;
  if (index != nullptr) {
    MathBox mark = layout_math(context, *index, inner_style(second_script_size(style), style));
    // The index may overhang the sign by up to 0.35 v of its width; the rest shifts the sign right
    // by h. E.g. s = 20, v = 12.4, index width 8: h = max(8 − 4.34, 0) = 3.66.
    h = std::fmax(mark.width - 0.35f * v, 0.0f);
    // The index starts at the left edge with its bottom 0.1 s plus 15% of the overbar height above
    // the baseline.
    const float y = -(0.1f * s + 0.15f * e + mark.depth);
    place_box(box, std::move(mark), 0.0f, y);
  }
  const float t = std::fmax(0.06f * s, 1.0f);
  // The sign rises slightly to a tick, falls to w below the baseline, climbs to the overbar
  // height, then runs as the overbar across the radicand and 0.1 s beyond.
  box.atoms.emplace_back(polyline({{h, -0.3f * e},
                                   {h + 0.18f * v, -0.4f * e},
                                   {h + 0.48f * v, w},
                                   {h + v, -e},
                                   {h + v + rw + 0.1f * s, -e}},
                                  t));
  place_box(box, std::move(body), h + v + 0.05f * s, 0.0f);
  box.width = h + v + rw + 0.16f * s;
  // The box must include the overbar's stroke above the radicand and the sign's reach below it.
  box.ascent = std::fmax(box.ascent, e + t);
  box.depth = std::fmax(box.depth, w);
  return box;
}

MathBox layout_large_operator(const MathContext& context, std::string_view text, const Value* lower,
                              const Value* upper, const MathStyle& style) {
  const float s = style.size;
  const MathStyle limits = inner_style(script_size(style), style);
  MathBox up = layout_optional(context, upper, limits);
  MathBox low = layout_optional(context, lower, limits);
  const std::vector<char32_t> chars = base::collect_chars(text);
  // A text of several characters counts as a named operator and is set as plain text at full size.
  const bool named = chars.size() > 1;
  // The integral signs are the single characters U+222B to U+222F.
  const bool integral =
      chars.size() == 1 && std::u32string_view(U"\u222B\u222C\u222D\u222E\u222F").find(chars[0]) != std::u32string_view::npos;

  MathBox op;
  if (named) {
    op = text_atom(text, Family::Math, s, context.maths_colour);
  } else {
    // Single symbols are scaled up: integrals by 1.75 in display style and 1.25 inline, other
    // symbols by 1.45 and 1.1.
    const float k = integral ? (style.display ? 1.75f : 1.25f) : (style.display ? 1.45f : 1.1f);
    // d and e estimate the glyph's extent above and below its own baseline as fractions of its
    // size.
    const float d = (integral ? 0.93f : 0.77f) * k * s;
    const float e = (integral ? 0.26f : 0.25f) * k * s;
    // Centred 0.3 s above the baseline.
    const float y0 = -0.3f * s + (d - e) / 2.0f;
    MathBox glyph = text_atom(text, Family::Math, k * s, context.maths_colour);
    op.width = glyph.width;
    place_box(op, std::move(glyph), 0.0f, y0);
    // E.g. s = 20, inline integral: k = 1.25, d = 23.25, e = 6.5, y0 = −6 + 8.375 = 2.375, giving
    // ascent 20.875 and depth 8.875, whose midpoint is −6.
    op.ascent = d - y0;
    op.depth = e + y0;
  }

  // The operator's sizes are saved before op is moved into the box.
  const float op_width = op.width, op_ascent = op.ascent, op_depth = op.depth;
  MathBox box;
  box.ascent = op_ascent;
  box.depth = op_depth;
  // Integrals always take their limits at the side; other single symbols take them there only
  // outside display style; named operators always stack them.
  if (!named && (integral || !style.display)) {
    // Limits at the side.
    const float up_y = -(op_ascent - 0.35f * s + std::fmin(up.depth, 0.1f * s));
    // The lower limit's baseline sits 0.1 s above the operator's bottom, then drops by half the
    // limit's ascent.
    const float low_y = op_depth - 0.1f * s + 0.5f * low.ascent;
    const float reach = std::fmax(std::fmax(0.0f, up.width), low.width);
    place_box(box, std::move(op), 0.0f, 0.0f);
    if (upper != nullptr) place_box(box, std::move(up), op_width + (integral ? 0.0f : 0.04f * s), up_y);
    // An integral's lower limit starts 0.18 s left of the operator's right edge; other operators
    // put 0.04 s before the upper limit.
    if (lower != nullptr) place_box(box, std::move(low), op_width - (integral ? 0.18f * s : 0.0f), low_y);
    box.width = op_width + reach + 0.12f * s;
  } else {
    // Limits stacked above and below.
    const float m = std::fmax(std::fmax(op_width, up.width), low.width);
    const float up_x = (m - up.width) / 2.0f, up_y = -(op_ascent + 0.12f * s + up.depth);
    const float low_x = (m - low.width) / 2.0f, low_y = op_depth + 0.12f * s + low.ascent;
    place_box(box, std::move(op), (m - op_width) / 2.0f, 0.0f);
    if (upper != nullptr) place_box(box, std::move(up), up_x, up_y);
    if (lower != nullptr) place_box(box, std::move(low), low_x, low_y);
    box.width = m + 0.1f * s;
  }
  return box;
}

MathBox layout_accent(const MathContext& context, std::string_view name, const Value& body, const MathStyle& style) {
  const float s = style.size;
  MathBox box = layout_math(context, body, style);
  // Over a single letter the accent's centre moves 0.08 s right.
  const float u = 0.5f * box.width + (box.single_letter ? 0.08f * s : 0.0f);
  // The half-width is 45% of the body's width kept between 0.18 s and 2 s; e.g. s = 20, body width
  // 10: hw = max(4.5, 3.6) = 4.5; body width 120: 54 is clamped to 40.
  const float hw = std::clamp(0.45f * box.width, 0.18f * s, 2.0f * s);
  // o is the accent's base height, 0.1 s above the body's top; r is the stroke thickness, at least
  // 1.
  const float o = box.ascent + 0.1f * s;
  const float r = std::fmax(0.05f * s, 1.0f);
  const float q = 0.08f * s;
  std::vector<MathAtom>& atoms = box.atoms;
  if (name == "hat") {
    atoms.emplace_back(polyline({{u - hw, -o}, {u, -o - 0.16f * s}, {u + hw, -o}}, r));
  } else if (name == "bar") {
    atoms.emplace_back(RectAtom{{u - hw, -o - r}, {u + hw, -o}});
  } else if (name == "vec") {
    atoms.emplace_back(polyline({{u - hw, -o - q}, {u + hw, -o - q}}, r));
    // The arrowhead's two strokes meet the shaft's right end from 0.12 s back, q above and q below
    // it.
    atoms.emplace_back(polyline({{u + hw - 0.12f * s, -o - 2.0f * q}, {u + hw, -o - q}, {u + hw - 0.12f * s, -o}}, r));
  } else if (name == "dot") {
    atoms.emplace_back(DiscAtom{{u, -o - 0.06f * s}, 0.055f * s});
  } else if (name == "ddot") {
    atoms.emplace_back(DiscAtom{{u - 0.12f * s, -o - 0.06f * s}, 0.055f * s});
    atoms.emplace_back(DiscAtom{{u + 0.12f * s, -o - 0.06f * s}, 0.055f * s});
  } else if (name == "ring") {
    atoms.emplace_back(RingAtom{{u, -o - 0.09f * s}, q, 0.8f * r});
  } else {
    PolylineAtom tilde{{}, r};
    for (int k = 0; k <= 12; ++k) {
      tilde.points.push_back({u - hw + 2.0f * hw * static_cast<float>(k) / 12.0f,
                              -o - q - 0.06f * s * std::sin(2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / 12.0f)});
    }
    atoms.emplace_back(std::move(tilde));
  }
  // The ascent is raised to 0.22 s above o to cover the accent marks.
  box.ascent = std::fmax(box.ascent, o + 0.22f * s);
  box.single_letter = false;
  return box;
}

MathBox layout_delimited(Rgba colour, std::string_view open, std::string_view close, MathBox&& body, float size) {
  const float s = size;
  // Delimiters span at least 0.74 s above and 0.22 s below the baseline, more when the body is
  // taller.
  const float above = std::fmax(body.ascent, 0.74f * s);
  const float below = std::fmax(body.depth, 0.22f * s);
  // Bodies taller than 1.15 s get drawn delimiters, shorter ones the font glyph at size s; e.g. s
  // = 20, ascent 14 and depth 6 total 20 < 23, so glyphs are used.
  const bool tall = body.ascent + body.depth > 1.15f * s;
  const auto delimiter = [&](std::string_view text) {
    if (text.empty()) return MathBox{{}, 0.05f * s};
    if (!tall) return text_atom(text, Family::Math, s, colour);
    // A drawn delimiter overshoots the span by 0.08 s at each end.
    return stretched_delimiter(colour, text, above + 0.08f * s, below + 0.08f * s, s);
  };
  const float gap = (tall ? 0.10f : 0.04f) * s;
  MathBox box;
  float x = 0.0f;
  // append places each part at the running x and advances x by its width; the gaps go between
  // parts.
  const auto append = [&](MathBox&& part) {
    const float width = part.width;
    place_box(box, std::move(part), x, 0.0f);
    x += width;
  };
  append(delimiter(open));
  x += gap;
  append(std::move(body));
  x += gap;
  append(delimiter(close));
  box.width = x;
  return box;
}

MathBox stretched_delimiter(Rgba colour, std::string_view text, float above, float below, float size) {
  const float w = 0.45f * size;
  // The stroke is 0.075 of the size, at least 1.3.
  const float stroke = std::fmax(0.075f * size, 1.3f);
  // y grows downwards: top is −above, bottom is below, and middle is halfway between them.
  const float top = -above, bottom = below, middle = (below - above) / 2.0f, height = above + below;
  MathBox box;
  box.width = w;
  box.ascent = above;
  box.depth = below;
  const auto line = [&](std::initializer_list<MathPoint> points) { box.atoms.emplace_back(polyline(points, stroke)); };
  const float pi = std::numbers::pi_v<float>;
  if (text == "(" || text == ")") {
    PolylineAtom curve{{}, stroke};
    for (int k = 0; k <= 16; ++k) {
      // A parenthesis is half a sine arch in 17 points bulging 0.45 w; e.g. "(" runs from x = 0.7
      // w at its ends to 0.25 w at mid-height.
      const float bulge = 0.45f * w * std::sin(pi * static_cast<float>(k) / 16.0f);
      curve.points.push_back({text == "(" ? 0.7f * w - bulge : 0.3f * w + bulge, top + height * static_cast<float>(k) / 16.0f});
    }
    box.atoms.emplace_back(std::move(curve));
  } else if (text == "[") {
    line({{0.8f * w, top}, {0.35f * w, top}, {0.35f * w, bottom}, {0.8f * w, bottom}});
  } else if (text == "]") {
    line({{0.2f * w, top}, {0.65f * w, top}, {0.65f * w, bottom}, {0.2f * w, bottom}});
  } else if (text == "\u2308") {
    line({{0.8f * w, top}, {0.35f * w, top}, {0.35f * w, bottom}});
  } else if (text == "\u2309") {
    line({{0.2f * w, top}, {0.65f * w, top}, {0.65f * w, bottom}});
  } else if (text == "\u230A") {
    line({{0.35f * w, top}, {0.35f * w, bottom}, {0.8f * w, bottom}});
  } else if (text == "\u230B") {
    line({{0.65f * w, top}, {0.65f * w, bottom}, {0.2f * w, bottom}});
  } else if (text == "|") {
    line({{0.5f * w, top}, {0.5f * w, bottom}});
  } else if (text == "\u2016") {
    line({{0.35f * w, top}, {0.35f * w, bottom}});
    line({{0.65f * w, top}, {0.65f * w, bottom}});
  } else if (text == "\u27E8") {
    // Angle brackets are two straight strokes meeting at middle.
    line({{0.8f * w, top}, {0.25f * w, middle}, {0.8f * w, bottom}});
  } else if (text == "\u27E9") {
    line({{0.2f * w, top}, {0.75f * w, middle}, {0.2f * w, bottom}});
  } else if (text == "{" || text == "}") {
    // A brace: straight arms with smooth steps to its tips and its point.
    const auto step = [](float a) { return a * a * (3.0f - 2.0f * a); };
    // f maps the normalised distance t from the middle to x as a fraction of w: 0.45 along the
    // arms, easing to 0.82 at the tips (t = 1) and 0.08 at the point (t = 0); e.g. t = 0.91:
    // step(0.5) = 0.5, x = 0.635 w.
    const auto f = [&](float t) {
      if (t > 0.82f) return 0.45f + 0.37f * step((t - 0.82f) / 0.18f);
      if (t < 0.18f) return 0.45f - 0.37f * step((0.18f - t) / 0.18f);
      return 0.45f;
    };
    PolylineAtom brace{{}, stroke};
    for (int k = 0; k <= 48; ++k) {
      const float y = top + height * static_cast<float>(k) / 48.0f;
      const float shape = f(std::fmin(std::abs(y - middle) / (height / 2.0f), 1.0f));
      // The closing brace mirrors the opening one across the box's centre line.
      brace.points.push_back({text == "{" ? w * shape : w * (1.0f - shape), y});
    }
    box.atoms.emplace_back(std::move(brace));
  } else {
    // No strokes for this one: its glyph.
    MathBox glyph = text_atom(text, Family::Math, size, colour);
    box.width = glyph.width;
    place_box(box, std::move(glyph), 0.0f, 0.0f);
  }
  return box;
}

MathBox layout_matrix(const MathContext& context, const json::Array& rows, std::string_view open,
                      std::string_view close, std::string_view alignment, const MathStyle& style) {
  const float s = style.size;
  // Cells keep the full size but lose display style.
  const MathStyle cells_style = inner_style(s, style);
  std::vector<std::vector<MathBox>> cells;
  std::vector<float> column_widths;
  for (const Value& row : rows) {
    std::vector<MathBox>& laid = cells.emplace_back();
    for (const Value& cell : row.as_array()) {
      laid.push_back(layout_math(context, cell, cells_style));
      // Rows may differ in length: a column exists once any row reaches it, and its width is the
      // widest cell seen in it.
      if (column_widths.size() < laid.size()) column_widths.push_back(0.0f);
      column_widths[laid.size() - 1] = std::fmax(column_widths[laid.size() - 1], laid.back().width);
    }
  }
  const float row_gap = 0.28f * s;
  std::vector<float> ascents, depths;
  float height = 0.0f;
  for (const std::vector<MathBox>& row : cells) {
    // Each row is at least 0.7 s high and 0.2 s deep, so short cells still give a row of that
    // minimum.
    float ascent = 0.7f * s, depth = 0.2f * s;
    for (const MathBox& cell : row) {
      ascent = std::fmax(ascent, cell.ascent);
      depth = std::fmax(depth, cell.depth);
    }
    ascents.push_back(ascent);
    depths.push_back(depth);
    height += ascent + depth;
  }
  // E.g. s = 20 with two minimum rows: height = 2 × 18 + 5.6 = 41.6.
  if (!cells.empty()) height += static_cast<float>(cells.size() - 1) * row_gap;

  // Column positions: left-aligned, right-left pairs, or centred.
  const std::size_t columns = column_widths.size();
  std::vector<float> column_x(columns, 0.0f);
  float inner_width = 0.0f;
  // No gap follows the last column; "l" puts 1 s between all columns, "rl" 1 s after even columns
  // and none after odd ones so they join in pairs, any other alignment 0.8 s and centres.
  for (std::size_t j = 0; j < columns; ++j) {
    column_x[j] = inner_width;
    inner_width += column_widths[j];
    if (j + 1 == columns) break;
    if (alignment == "l") inner_width += s;
    else if (alignment == "rl") inner_width += j % 2 == 0 ? s : 0.0f;
    else inner_width += 0.8f * s;
  }
  MathBox inner;
  // The block is centred 0.3 s above the baseline and y tracks each row's top; with height 41.6
  // and s = 20 the first row's top is at −26.8.
  float y = -(height / 2.0f + 0.3f * s);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const float baseline = y + ascents[i];
    for (std::size_t j = 0; j < cells[i].size(); ++j) {
      MathBox& cell = cells[i][j];
      const float spare = column_widths[j] - cell.width;
      // "rl" right-aligns even columns and left-aligns odd ones.
      const float x = alignment == "l"    ? column_x[j]
                      : alignment == "rl" ? column_x[j] + (j % 2 == 0 ? spare : 0.0f)
                                          : column_x[j] + spare / 2.0f;
      place_box(inner, std::move(cell), x, baseline);
    }
    y = baseline + depths[i] + row_gap;
  }
  inner.width = inner_width;
  // The max keeps any larger extent inner already has.
  inner.ascent = std::fmax(inner.ascent, height / 2.0f + 0.3f * s);
  inner.depth = std::fmax(inner.depth, height / 2.0f - 0.3f * s);
  // With no delimiters the bare block is the result.
  if (open.empty() && close.empty()) return inner;

  // Delimiters come from stretched_delimiter whatever the block's height, reaching 0.06 s beyond
  // it.
  const float above = inner.ascent + 0.06f * s, below = inner.depth + 0.06f * s;
  MathBox box;
  float x = 0.0f;
  if (!open.empty()) {
    MathBox left = stretched_delimiter(context.maths_colour, open, above, below, s);
    x = left.width;
    place_box(box, std::move(left), 0.0f, 0.0f);
  }
  // 0.18 s separates the block from each side, even when that side has no delimiter.
  x += 0.18f * s;
  const float inner_x = x;
  x += inner.width + 0.18f * s;
  place_box(box, std::move(inner), inner_x, 0.0f);
  if (!close.empty()) {
    MathBox right = stretched_delimiter(context.maths_colour, close, above, below, s);
    const float width = right.width;
    place_box(box, std::move(right), x, 0.0f);
    x += width;
  }
  box.width = x;
  return box;
}

}  // namespace ov::desktop
