// Layout of a maths tree into boxes of things to paint.
//
// Layout is a pure function of the tree, the style and the metrics of the
// installed fonts: it reads the current toolkit context's font atlas and draws
// nothing, so it can be tested without a window. Sizes are in points. A box
// has its origin at the left end of its baseline; x grows to the right and y
// downward, so the box's ascent lies at negative y and its depth at positive y.
// Heights of text are estimates from its characters, not the font's metrics:
// every vertical placement rests on them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/style/theme.hpp"
#include "engine/json/json.hpp"

struct ImFont;

namespace ov::desktop {

struct MathPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// A text run measured in one font at one size, shared between the boxes that
// hold it.
struct ShapedText {
  std::string text;
  ImFont* font = nullptr;
  float size = 0.0f;
  Rgba colour;
};

// One thing to paint, relative to the origin of its box.
struct TextAtom {
  std::shared_ptr<const ShapedText> shaped;
  MathPoint offset;  // top-left corner of the text's line
};
struct RectAtom {
  MathPoint min, max;  // filled
};
struct PolylineAtom {
  std::vector<MathPoint> points;  // open path
  float width = 0.0f;
};
struct DiscAtom {
  MathPoint centre;
  float radius = 0.0f;
};
struct RingAtom {
  MathPoint centre;
  float radius = 0.0f;
  float width = 0.0f;
};
using MathAtom = std::variant<TextAtom, RectAtom, PolylineAtom, DiscAtom, RingAtom>;

struct MathBox {
  std::vector<MathAtom> atoms;
  float width = 0.0f;
  float ascent = 0.0f;  // above the baseline
  float depth = 0.0f;   // below the baseline
  bool single_letter = false;  // an "i" node of exactly one character
};

struct MathStyle {
  float size = 0.0f;
  float base_size = 0.0f;  // the size the whole formula started at
  bool display = true;     // false inside scripts, fraction parts, limits, indexes and cells
};

// The colours of a layout: "t" nodes take the text colour, all else the maths
// colour.
struct MathContext {
  Rgba maths_colour;
  Rgba text_colour;
};

// A box of one text run in a family at a size: its width from the font, its
// heuristic ascent and depth, its baseline on the box's baseline.
MathBox text_atom(std::string_view text, Family family, float size, Rgba colour);

// Moves the atoms of source into target shifted by (dx, dy) and grows the
// target's ascent and depth to hold them. The caller sets the width.
void place_box(MathBox& target, MathBox&& source, float dx, float dy);

// The layout of a tree that passed check_math_tree.
MathBox layout_math(const MathContext& context, const json::Value& node, const MathStyle& style);
// The items of a "g" node, left to right, with the spacing of operators,
// punctuation and words.
MathBox layout_group(const MathContext& context, const json::Array& items, const MathStyle& style);

// The compound nodes. A missing script or limit is nullptr.
MathBox layout_scripts(const MathContext& context, const json::Value& base, const json::Value* subscript,
                       const json::Value* superscript, const MathStyle& style);
MathBox layout_fraction(const MathContext& context, const json::Value& numerator, const json::Value& denominator,
                        bool rule, const MathStyle& style);
MathBox layout_root(const MathContext& context, const json::Value& radicand, const json::Value* index,
                    const MathStyle& style);
MathBox layout_large_operator(const MathContext& context, std::string_view text, const json::Value* lower,
                              const json::Value* upper, const MathStyle& style);
MathBox layout_accent(const MathContext& context, std::string_view name, const json::Value& body,
                      const MathStyle& style);
// The laid-out body between its delimiters, stretched when the body is tall.
MathBox layout_delimited(Rgba colour, std::string_view open, std::string_view close, MathBox&& body, float size);
// A delimiter drawn as strokes, reaching `above` over the baseline and `below`
// under it.
MathBox stretched_delimiter(Rgba colour, std::string_view text, float above, float below, float size);
MathBox layout_matrix(const MathContext& context, const json::Array& rows, std::string_view open,
                      std::string_view close, std::string_view alignment, const MathStyle& style);

// The script size of a style, and that of scripts on scripts (root indexes).
float script_size(const MathStyle& style);
float second_script_size(const MathStyle& style);

struct FormulaExtent {
  float width = 0.0f;
  float ascent = 0.0f;
  float depth = 0.0f;
};
// The extent of a formula at a size in display style, or the reason it cannot
// be typeset: a check_math_tree fault, or "empty or not finite: {} x {}+{}".
std::variant<FormulaExtent, std::string> measure_formula(const json::Value& tree, float size);

}  // namespace ov::desktop
