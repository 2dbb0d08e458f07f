/*
 * Turns a maths tree, made of nested JSON arrays tagged by their first element, into a MathBox of
 * atoms positioned around a baseline. layout_math dispatches on the tag: leaf tags become one
 * text_atom in a font family, "s" becomes bare width, "g" goes to layout_group, and compound tags
 * go to their own layout functions, which call layout_math back on their parts. Each child box is
 * merged into its parent with place_box, which offsets the child's atoms and grows the parent's
 * ascent and depth, while the caller tracks x and sets the width. measure_formula runs the check,
 * then this layout, and turns an empty or non-finite result into a message.
 */
#include "desktop/math/layout.hpp"

#include <imgui.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "desktop/math/math_tree.hpp"
#include "desktop/math/nodes.hpp"
#include "engine/base/chars.hpp"

namespace ov::desktop {
namespace {

using json::Value;

bool any_of_chars(const std::vector<char32_t>& chars, std::u32string_view set) {
  return std::ranges::any_of(chars, [&](char32_t c) { return set.find(c) != std::u32string_view::npos; });
}

// Capitals, digits, ascender letters, brackets and the listed tall symbols raise a run's estimated
// ascent from 0.54 to 0.74 em.
bool tall_text(const std::vector<char32_t>& chars) {
  return std::ranges::any_of(chars, [](char32_t c) {
           return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE) || (c >= U'0' && c <= U'9');
         }) ||
         any_of_chars(chars, U"bdfhklt()[]{}|/\u2211\u220F\u222B\u221A\u2016\u230A\u230B\u2308\u2309\u2113\u2202");
}

// Descender letters, the listed symbols, brackets and commas raise a run's estimated depth from
// 0.02 to 0.22 em.
bool deep_text(const std::vector<char32_t>& chars) {
  return any_of_chars(chars, U"gjpqy\u03B2\u03B3\u03B6\u03B7\u03BC\u03BE\u03C1\u03C6\u03C7\u03C8()[]{}|/,;\u222B\u230A\u230B");
}

// A word: more than one character, all letters ("sin", "det").
bool is_word(std::string_view text) {
  const std::vector<char32_t> chars = base::collect_chars(text);
  // The alphabetic property covers more than Latin letters, so a run of two Greek letters also
  // counts as a word.
  return chars.size() > 1 && std::ranges::all_of(chars, [](char32_t c) {
           return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
         });
}

bool is_one_of(std::string_view tag, std::initializer_list<std::string_view> tags) {
  return std::ranges::find(tags, tag) != tags.end();
}

// Tags after which, and before which, a word keeps a space from its
// neighbour.
bool spaced_from_word(std::string_view tag) {
  // layout_group spaces a word from whatever comes before it using these same tags, plus a closing
  // bracket.
  return is_one_of(tag, {"^_", "^", "_", "a", "d", "f", "g", "i", "k", "n", "q"});
}

// Single-character operators that lose their space in unary position.
bool is_binary_operator(std::string_view text) {
  const std::vector<char32_t> chars = base::collect_chars(text);
  // Only a one-character run from this set counts as binary. Any other operator text gets 0.28 em
  // on each side, whatever comes before it.
  return chars.size() == 1 &&
         std::u32string_view(U"+\u2212\u00B7\u00D7\u00F7\u00B1\u2213\u2229\u222A\u2216\u2227\u2228\u2295\u2297"
                             U"\u2299\u2218\u2217\u2219\u2294")
                 .find(chars.front()) != std::u32string_view::npos;
}

// What a group item leaves behind for the spacing of the next one.
std::string_view previous_kind(std::string_view tag, std::string_view text) {
  if (tag == "r") {
    // Brackets in "r" nodes become "open" and "close", so an operator right after "(" counts as
    // unary and a word right after ")" gets its space.
    if (text == "(" || text == "[" || text == "{") return "open";
    if (text == ")" || text == "]" || text == "}") return "close";
  }
  return tag;
}

}  // namespace

MathBox text_atom(std::string_view text, Family family, float size, Rgba colour) {
  ImFont* face = font(family, size);
  // Empty text gets zero width without asking the font.
  const float width = text.empty() ? 0.0f : face->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
  // The first row's baseline lies the font's ascent below the line's top.
  const float baseline = text.empty() ? 0.93f * size : face->Ascent * (size / face->FontSize);
  const std::vector<char32_t> chars = base::collect_chars(text);
  MathBox box;
  box.width = width;
  // At 21 points a tall run reaches 15.54 above the baseline and a short one 11.34; the depth is
  // 4.62 or 0.42.
  box.ascent = (tall_text(chars) ? 0.74f : 0.54f) * size;
  box.depth = (deep_text(chars) ? 0.22f : 0.02f) * size;
  box.atoms.emplace_back(TextAtom{std::make_shared<const ShapedText>(ShapedText{std::string(text), face, size, colour}),
                                  {0.0f, -baseline}});
  return box;
}

void place_box(MathBox& target, MathBox&& source, float dx, float dy) {
  const auto shift = [&](MathPoint& p) {
    p.x += dx;
    p.y += dy;
  };
  for (MathAtom& atom : source.atoms) {
    // Every point of every atom kind moves by the same shift, so the source keeps its shape.
    std::visit(
        [&](auto& a) {
          using A = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<A, TextAtom>) shift(a.offset);
          if constexpr (std::is_same_v<A, RectAtom>) shift(a.min), shift(a.max);
          if constexpr (std::is_same_v<A, PolylineAtom>) std::ranges::for_each(a.points, shift);
          if constexpr (std::is_same_v<A, DiscAtom> || std::is_same_v<A, RingAtom>) shift(a.centre);
        },
        atom);
    target.atoms.push_back(std::move(atom));
  }
  // Ascent is measured upward while y grows downward, so raising the source (negative dy) adds to
  // its ascent. An ascent of 10 placed at dy = −5 reaches 15, and a depth of 3 becomes −2, which
  // leaves the target's depth unchanged. fmax ignores a NaN operand.
  target.ascent = std::fmax(target.ascent, source.ascent - dy);
  target.depth = std::fmax(target.depth, source.depth + dy);
}

MathBox layout_group(const MathContext& context, const json::Array& items, const MathStyle& style) {
  const float s = style.size;
  // Items below 99 % of the base size that are outside display style count as shrunk and get 60 %
  // operator spacing.
  const bool full_size = s >= 0.99f * style.base_size || style.display;
  MathBox group;
  float x = 0.0f;
  std::string_view previous = "none";
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Value& item = items[i];
    const std::string_view tag = node_tag(item);
    const std::string_view text = node_text(item);
    if (tag == "o") {
      // An operator is unary at the group's start, after an open bracket, after another operator,
      // after punctuation or after a space. So "−x" gets no space, while "a − x" gets 0.22 em on
      // each side.
      const bool unary = is_one_of(previous, {"none", "open", "o", "p", "s"});
      // At 21 points a binary operator gets 4.62 on each side and other operators 5.88, each times
      // 0.6 when shrunk.
      float space = is_binary_operator(text) ? (unary ? 0.0f : 0.22f * s) : 0.28f * s;
      if (!full_size) space *= 0.6f;
      x += space;
      MathBox op = text_atom(text, Family::Math, s, context.maths_colour);
      const float width = op.width;
      place_box(group, std::move(op), x, 0.0f);
      // The space is added on both sides, so the next item starts after the operator's right gap.
      x += width + space;
      previous = "o";
      continue;
    }
    const bool word = tag == "r" && is_word(text);
    // A word such as "sin" is set 0.2 em away when it follows a closing bracket, a script, a
    // fraction or one of the other listed nodes.
    if (word && is_one_of(previous, {"close", "^_", "^", "_", "a", "d", "f", "g", "i", "k", "n", "q"})) x += 0.2f * s;
    MathBox box = layout_math(context, item, style);
    const float width = box.width;
    place_box(group, std::move(box), x, 0.0f);
    x += width;
    // Punctuation is followed by 0.17 em.
    if (tag == "p") x += 0.17f * s;
    if (word && i + 1 < items.size() && spaced_from_word(node_tag(items[i + 1]))) x += 0.2f * s;
    previous = previous_kind(tag, text);
  }
  // The width includes any trailing gap, such as the right space of a final operator.
  group.width = x;
  return group;
}

MathBox layout_math(const MathContext& context, const Value& node, const MathStyle& style) {
  const float s = style.size;
  const std::string_view tag = node_tag(node);
  // Non-array nodes see an empty argument list, so arg returns nullptr for every index.
  static const json::Array none;
  const json::Array& args = node.is_array() ? node.as_array() : none;
  const auto arg = [&](std::size_t i) -> const Value* { return i < args.size() ? &args[i] : nullptr; };
  // A JSON null argument counts as missing, the same as an index past the end.
  const auto node_or_none = [&](std::size_t i) -> const Value* {
    const Value* value = arg(i);
    return value != nullptr && !value->is_null() ? value : nullptr;
  };
  if (tag == "i") {
    MathBox box = text_atom(node_text(node), Family::MathItalic, s, context.maths_colour);
    box.single_letter = base::collect_chars(node_text(node)).size() == 1;
    return box;
  }
  if (tag == "k") return text_atom(node_text(node), Family::MathBold, s, context.maths_colour);
  if (is_one_of(tag, {"n", "o", "p", "r"})) return text_atom(node_text(node), Family::Math, s, context.maths_colour);
  // Text runs are set slightly smaller, at 0.94 em, in the proportional family and the text
  // colour.
  if (tag == "t") return text_atom(node_text(node), Family::Proportional, 0.94f * s, context.text_colour);
  if (tag == "s") {
    MathBox space;
    // A space is its em count times the size; it has no atoms, ascent or depth.
    space.width = static_cast<float>(number_of(args[1]) * s);
    return space;
  }
  // These tags index args without bounds checks, so each node must carry the elements read here,
  // as a tree that passed check_math_tree is expected to.
  if (tag == "g") return layout_group(context, args[1].as_array(), style);
  if (tag == "^") return layout_scripts(context, args[1], nullptr, &args[2], style);
  if (tag == "_") return layout_scripts(context, args[1], &args[2], nullptr, style);
  if (tag == "^_") return layout_scripts(context, args[1], &args[2], &args[3], style);
  if (tag == "f") {
    const Value* flag = arg(3);
    // The rule is drawn unless a fourth element is present and is the integer zero.
    return layout_fraction(context, args[1], args[2], flag == nullptr || !is_integer_zero(*flag), style);
  }
  if (tag == "q") return layout_root(context, args[1], arg(2), style);
  if (tag == "L") return layout_large_operator(context, args[1].as_string(), node_or_none(2), node_or_none(3), style);
  if (tag == "a") return layout_accent(context, args[1].as_string(), args[2], style);
  // The body is laid out at the same style before the delimiters are fitted around it.
  if (tag == "d") {
    return layout_delimited(context.maths_colour, args[1].as_string(), args[2].as_string(),
                            layout_math(context, args[3], style), s);
  }
  if (tag == "m") {
    const Value* alignment = arg(4);
    // The alignment defaults to "c" when it is missing or is not a string.
    return layout_matrix(context, args[1].as_array(), args[2].as_string(), args[3].as_string(),
                         alignment != nullptr && alignment->is_string() ? alignment->as_string() : "c", style);
  }
  // Any other tag lays out as an empty box.
  return {};
}

std::variant<FormulaExtent, std::string> measure_formula(const Value& tree, float size) {
  if (auto fault = check_math_tree(tree)) return *std::move(fault);
  // Colours do not affect extents, so the layout uses white for both.
  const MathContext white{{255, 255, 255, 255}, {255, 255, 255, 255}};
  const MathBox box = layout_math(white, tree, {size, size, true});
  // The negated test rejects zero, negative and NaN widths; the ascent and depth need only be
  // finite.
  if (!std::isfinite(box.width) || !(box.width > 0.0f) || !std::isfinite(box.ascent) || !std::isfinite(box.depth)) {
    const auto shortest = [](float x) {
      // std::to_chars without a format writes the shortest form that reads back as the same float.
      char buffer[32];
      return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
    };
    return "empty or not finite: " + shortest(box.width) + " x " + shortest(box.ascent) + "+" + shortest(box.depth);
  }
  return FormulaExtent{box.width, box.ascent, box.depth};
}

}  // namespace ov::desktop
