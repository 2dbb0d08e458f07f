// Drawing typeset formulas on a page: the capability's equation, broken into
// lines or shrunk to fit, with the plain equation runs when it has no usable
// tree, and its conditions.
#pragma once

#include <optional>
#include <vector>

#include "desktop/data/catalog.hpp"
#include "desktop/math/layout.hpp"
#include "desktop/style/theme.hpp"

struct ImDrawList;

namespace ov::desktop {

// The equation's size, its smallest shrink factor and the least width it
// counts as available.
inline constexpr float formula_size = 21.0f;
inline constexpr float formula_least_shrink = 0.7f;
inline constexpr float least_available_width = 80.0f;
// A condition's size and the smallest size it shrinks to.
inline constexpr float condition_size = 15.5f;
inline constexpr float condition_least_size = 11.625f;

// The layout of a tree at a size in display style, in one colour.
MathBox layout_with_fonts(const json::Value& tree, float size, Rgba colour);

// The lines of a formula that passed check_math_tree, for an available width:
// the whole formula when it fits; else its top-level group split at spaces of
// at least one em and filled greedily into lines, each line shrunk (to no less
// than 70 %) when it is still too wide.
std::vector<MathBox> formula_lines(const json::Value& tree, float available, Rgba colour);

// A condition's formula, shrunk (to no less than 11.625 points) to the width.
MathBox condition_box(const json::Value& tree, float available, Rgba colour);

// Paints the atoms of a box with its baseline's left end at origin. Text keeps
// its own colour; strokes and fills take the given one.
void paint_math(ImDrawList& painter, MathPoint origin, const std::vector<MathAtom>& atoms, Rgba colour);

// The capability's formula in the current window, typeset from `math` when it
// passes the check, else as its plain runs.
void draw_math(const CapData& cap, const Palette& palette);

// One condition after its bullet: typeset when a tree is given (one that
// passed the check), else its text.
void draw_condition(const json::Value& condition, const json::Value* tree, const Palette& palette);

}  // namespace ov::desktop
