// Every maths tree of the embedded manifest can be typeset, every character
// of the manifest's texts is in the fonts that draw it, and the page shows a
// capability's plain equation when its tree cannot.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "desktop/data/catalog.hpp"
#include "desktop/data/desktop_model.hpp"
#include "desktop/math/equation.hpp"
#include "desktop/math/math_tree.hpp"

namespace ov::desktop {
namespace {

class ManifestMaths : public testing::Test {
 protected:
  void SetUp() override {
    toolkit_ = ImGui::CreateContext();
    install_fonts(toolkit_);
  }
  void TearDown() override { ImGui::DestroyContext(toolkit_); }
  ImGuiContext* toolkit_ = nullptr;
};

TEST_F(ManifestMaths, EveryTreeChecksAndLaysOut) {
  const ModelManifest& manifest = load_manifest(desktop_model());
  ASSERT_FALSE(manifest.caps.empty());
  std::size_t equations = 0, conditions = 0;
  for (const auto& [key, cap] : manifest.caps) {
    ASSERT_TRUE(cap.math.has_value()) << key;
    const auto measured = measure_formula(*cap.math, formula_size);
    if (const auto* fault = std::get_if<std::string>(&measured)) {
      ADD_FAILURE() << key << ": " << *fault;
      continue;
    }
    ++equations;
    EXPECT_LE(cap.cond_math.size(), cap.conditions.size()) << key;
    for (std::size_t i = 0; i < cap.cond_math.size(); ++i) {
      if (!cap.cond_math[i] || cap.cond_math[i]->is_null()) continue;
      const json::Value& tree = *cap.cond_math[i];
      EXPECT_EQ(check_math_tree(tree), std::nullopt) << key << " condition " << i;
      if (check_math_tree(tree)) continue;
      const MathBox box = condition_box(tree, 400.0f, {255, 255, 255, 255});
      EXPECT_TRUE(box.width > 0.0f && std::isfinite(box.width) && std::isfinite(box.ascent) && std::isfinite(box.depth))
          << key << " condition " << i;
      ++conditions;
    }
  }
  EXPECT_EQ(equations, manifest.caps.size());
  std::printf("typeset %zu equations and %zu condition formulas\n", equations, conditions);
}

// The characters of a text that a font lacks (a glyph the atlas did not
// build would be drawn as "?").
std::string missing_glyphs(ImFont* f, std::string_view text) {
  std::string missing;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    unsigned int c = 0;
    const char* start = at;
    at += ImTextCharFromUtf8(&c, at, end);
    if (c == '\n' || f->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr) continue;
    if (missing.find(std::string(start, at)) == std::string::npos) missing.append(start, at);
  }
  return missing;
}

// Every text of a tree in the family its node is drawn with, at the sizes
// formulas and conditions use (the nearest font built serves each).
void expect_tree_glyphs(const json::Value& node, const std::string& where) {
  if (!node.is_array() || node.as_array().empty()) return;
  const json::Array& items = node.as_array();
  if (!items[0].is_string()) return;
  const std::string& tag = items[0].as_string();
  const auto expect = [&](Family family, float scale, const json::Value& text) {
    if (!text.is_string()) return;
    for (const float size : {formula_size, condition_size, condition_least_size, 0.71f * formula_size}) {
      EXPECT_EQ(missing_glyphs(font(family, scale * size), text.as_string()), "") << where << " at " << size;
    }
  };
  if (tag == "i") expect(Family::MathItalic, 1.0f, items[1]);
  if (tag == "k") expect(Family::MathBold, 1.0f, items[1]);
  if (tag == "n" || tag == "o" || tag == "p" || tag == "r" || tag == "L") expect(Family::Math, 1.0f, items[1]);
  if (tag == "L") expect(Family::Math, 1.45f, items[1]);
  if (tag == "t") expect(Family::Proportional, 0.94f, items[1]);
  if (tag == "d") {
    expect(Family::Math, 1.0f, items[1]);
    expect(Family::Math, 1.0f, items[2]);
  }
  for (std::size_t i = 1; i < items.size(); ++i) {
    if (items[i].is_array() && !items[i].as_array().empty() && !items[i].as_array()[0].is_string()) {
      for (const json::Value& item : items[i].as_array()) expect_tree_glyphs(item, where);
    } else {
      expect_tree_glyphs(items[i], where);
    }
  }
}

TEST_F(ManifestMaths, EveryCharacterIsInTheFontsThatDrawIt) {
  const ModelManifest& manifest = load_manifest(desktop_model());
  ImFont* body = font(TextStyle::Body);
  for (const auto& [key, cap] : manifest.caps) {
    EXPECT_EQ(missing_glyphs(font(Family::Bold, 24.0f), cap.name), "") << key << " title";
    EXPECT_EQ(missing_glyphs(font(Family::Proportional, 13.5f), cap.name), "") << key << " in the model tree";
    EXPECT_EQ(missing_glyphs(body, cap.purpose), "") << key << " purpose";
    for (const EqRun& run : cap.eq) {
      EXPECT_EQ(missing_glyphs(font(Family::Proportional, run.style == 0 ? 20.0f : 13.2f), run.text), "")
          << key << " equation run";
    }
    for (const json::Value& condition : cap.conditions) {
      if (condition.is_string()) {
        EXPECT_EQ(missing_glyphs(body, condition.as_string()), "") << key << " condition";
      }
    }
    for (const Output& output : cap.outputs) {
      EXPECT_EQ(missing_glyphs(font(Family::Monospace, 17.0f), output.symbol), "") << key << " output name";
      EXPECT_EQ(missing_glyphs(font(Family::Proportional, 16.0f), output.unit), "") << key << " output unit";
      EXPECT_EQ(missing_glyphs(body, output.meaning), "") << key << " output meaning";
    }
    if (cap.math) expect_tree_glyphs(*cap.math, key + " equation");
    for (const std::optional<json::Value>& tree : cap.cond_math) {
      if (tree) expect_tree_glyphs(*tree, key + " condition formula");
    }
  }
  for (const auto& [key, explain] : manifest.explain) {
    EXPECT_EQ(missing_glyphs(body, explain.short_text), "") << key << " short explanation";
    EXPECT_EQ(missing_glyphs(body, explain.standard), "") << key << " explanation";
  }
}

// The records whose maths trees are taken over exactly as the model's
// reference records write them; they stay as they are given.
const std::set<std::string_view> given_trees = {
    "angle_section_properties", "asme_elliptic_fatigue_safety_factor", "axial_bar_segments",
    "bar_fixed_at_both_ends", "brittle_failure_mohr", "channel_section_properties", "circular_section_properties",
    "composite_section_properties", "eurocode_fatigue_damage", "fatigue_life_mean_stress_correction",
    "four_bar_linkage_position", "gerber_fatigue_safety_factor", "goodman_fatigue_safety_factor",
    "helical_compression_spring", "hollow_circular_section_properties", "hollow_rectangular_section_properties",
    "i_section_properties", "lewis_gear_bending_stress", "marin_endurance_limit", "miner_damage_sn_curve",
    "planetary_gear_train", "polygon_section_properties", "power_screw_torque", "rainflow_counting",
    "rainflow_fatigue_damage", "rectangular_section_properties", "shaft_diameter_de_goodman",
    "shaft_fatigue_safety_factor", "slider_crank_kinematics", "sn_fatigue_life", "sn_fatigue_strength",
    "soderberg_fatigue_safety_factor", "spur_gear_contact_ratio", "t_section_properties", "wahl_factor",
    "yield_criteria_safety_factor",
};

// The bracket of an upright node, or of the base of a script node (a
// closing bracket that carries an exponent); empty for anything else.
std::string_view bracket(const json::Value& node) {
  if (!node.is_array() || node.as_array().size() < 2 || !node.as_array()[0].is_string()) return {};
  const json::Array& items = node.as_array();
  const std::string& tag = items[0].as_string();
  if (tag == "^" || tag == "_" || tag == "^_") return bracket(items[1]);
  if (tag == "r" && items[1].is_string()) return items[1].as_string();
  return {};
}

// Whether a group's items hold a fraction, a root or a large operator, or a
// script, accent or delimited node taller than a delimited node's body may be
// before its strokes stretch.
bool holds_tall_item(const json::Array& items) {
  for (const json::Value& item : items) {
    if (!item.is_array() || item.as_array().size() < 2 || !item.as_array()[0].is_string()) continue;
    const std::string& tag = item.as_array()[0].as_string();
    if (tag == "f" || tag == "q" || tag == "L") return true;
    if (tag == "g" && item.as_array()[1].is_array() && holds_tall_item(item.as_array()[1].as_array())) return true;
    if (tag == "^" || tag == "_" || tag == "^_" || tag == "a" || tag == "d") {
      const MathBox box = layout_with_fonts(item, formula_size, {255, 255, 255, 255});
      if (box.ascent + box.depth > 1.15f * formula_size) return true;
    }
  }
  return false;
}

// Runs of a group between a plain opening and closing bracket around a
// fraction, a root or a tall script.
void find_plain_tall_runs(const json::Value& node, std::vector<std::string>& found) {
  if (!node.is_array() || node.as_array().empty() || !node.as_array()[0].is_string()) return;
  const json::Array& items = node.as_array();
  for (std::size_t i = 1; i < items.size(); ++i) {
    if (items[i].is_array() && !items[i].as_array().empty() && !items[i].as_array()[0].is_string()) {
      for (const json::Value& item : items[i].as_array()) find_plain_tall_runs(item, found);
    } else {
      find_plain_tall_runs(items[i], found);
    }
  }
  if (items[0].as_string() != "g" || items.size() < 2 || !items[1].is_array()) return;
  const json::Array& group = items[1].as_array();
  constexpr std::string_view opening = "([{", closing = ")]}";
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < group.size(); ++i) {
    const std::string_view b = bracket(group[i]);
    if (b.size() != 1) continue;
    if (opening.find(b[0]) != std::string_view::npos && group[i].as_array()[0].as_string() == "r") {
      open.push_back(i);
      continue;
    }
    const std::size_t kind = closing.find(b[0]);
    if (kind == std::string_view::npos || open.empty() || bracket(group[open.back()])[0] != opening[kind]) continue;
    const std::size_t first = open.back();
    open.pop_back();
    const json::Array inside(group.begin() + first + 1, group.begin() + i);
    if (holds_tall_item(inside)) {
      found.push_back(json::write(json::Value::array({json::Value::string("g"), json::Value::array(inside)})));
    }
  }
}

TEST_F(ManifestMaths, TallBracketedBodiesUseStretchingDelimiters) {
  const ModelManifest& manifest = load_manifest(desktop_model());
  for (const auto& [key, cap] : manifest.caps) {
    if (given_trees.contains(key)) continue;
    std::vector<std::string> found;
    if (cap.math) find_plain_tall_runs(*cap.math, found);
    for (const std::optional<json::Value>& tree : cap.cond_math) {
      if (tree) find_plain_tall_runs(*tree, found);
    }
    for (const std::string& run : found) ADD_FAILURE() << key << ": plain brackets around " << run;
  }
  // The check itself: a fraction, a root or a script with both indices
  // between plain brackets is found; the same body in a delimited node is
  // not, nor are brackets around short items.
  const struct {
    const char* tree;
    std::size_t found;
  } cases[] = {
      {R"~(["g", [["r", "("], ["f", ["i", "a"], ["i", "b"]], ["r", ")"]]])~", 1},
      {R"~(["g", [["r", "["], ["n", "1"], ["o", "+"], ["q", ["i", "x"]], ["^", ["r", "]"], ["n", "2"]]]])~", 1},
      {R"~(["g", [["r", "("], ["^_", ["i", "r"], ["i", "o"], ["n", "2"]], ["r", ")"]]])~", 1},
      {R"~(["g", [["d", "(", ")", ["f", ["i", "a"], ["i", "b"]]]]])~", 0},
      {R"~(["g", [["r", "("], ["i", "a"], ["o", "−"], ["_", ["i", "x"], ["n", "1"]],
               ["^", ["r", ")"], ["n", "2"]]]])~",
       0},
      {R"~(["g", [["r", "("], ["i", "c"], ["p", ","], ["i", "k"], ["o", "−"], ["^", ["i", "ω"], ["n", "2"]],
               ["r", ")"]]])~",
       0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> found;
    find_plain_tall_runs(*json::parse(c.tree), found);
    EXPECT_EQ(found.size(), c.found) << c.tree;
  }
}

// The equation's rows in a window of one frame: the typeset lines, or one
// label of the plain runs.
float equation_height(const CapData& cap) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(800.0f, 600.0f);
  io.DeltaTime = 1.0f / 60.0f;
  io.IniFilename = nullptr;
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(ImVec2(700.0f, 500.0f));
  ImGui::Begin("page");
  const float top = ImGui::GetCursorScreenPos().y;
  draw_math(cap, light_palette);
  const float height = ImGui::GetItemRectMax().y - top;
  ImGui::End();
  ImGui::Render();
  return height;
}

TEST_F(ManifestMaths, InvalidTreeFallsBackToTheRuns) {
  CapData cap;
  cap.eq = {{"x", 0}, {"2", 1}, {" = y", 0}, {"i", 2}};
  const json::Value valid = *json::parse(R"~(["g", [["i", "x"], ["o", "="], ["n", "1"]]])~");
  cap.math = valid;
  const MathBox line = layout_with_fonts(valid, formula_size, light_palette.text);
  EXPECT_FLOAT_EQ(equation_height(cap), line.ascent + line.depth + 4.0f);
  // A missing or invalid tree shows the runs on one 20-point line.
  for (const char* invalid : {R"~(["q"])~", R"~(["g", [["i", 1]]])~", "null"}) {
    cap.math = *json::parse(invalid);
    if (cap.math->is_null()) cap.math.reset();
    EXPECT_FLOAT_EQ(equation_height(cap), 20.0f) << invalid;
  }
}

}  // namespace
}  // namespace ov::desktop
