// Every maths tree of the embedded manifest can be typeset, and the page
// shows a capability's plain equation when its tree cannot.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>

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
