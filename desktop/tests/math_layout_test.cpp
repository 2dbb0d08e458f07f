/*
 * Lays small JSON maths trees out at a 20-point size and checks where their text atoms, rules,
 * polylines, discs and rings land, with every expected distance written as a fraction of that
 * size. One ImGui context with the installed fonts is created for the whole suite, because layout
 * measures glyphs through the current context's fonts. The helpers parse a tree, lay it out in
 * display style by default, and find a text atom's x and baseline, so each expectation is the sum
 * of widths of simpler trees and the gaps the layout adds. The last tests cover breaking or
 * shrinking equation lines, error reports from measuring, and condition boxes that shrink to fit a
 * width.
 */
#include <gtest/gtest.h>
#include <imgui.h>


#include "desktop/math/equation.hpp"
#include "desktop/math/layout.hpp"

namespace ov::desktop {
namespace {

// The base size; for example, 0.22f * s is 4.4 points and 0.71f * s, the first script size, is
// 14.2.
constexpr float s = 20.0f;
constexpr Rgba ink{10, 20, 30, 255};
// The same ink for both colours; the prose check below passes a different second colour and
// expects prose text to take it.
constexpr MathContext context{ink, ink};
// The fields are the current size, the base size that scripts may shrink to no less than half of,
// and whether display style applies.
constexpr MathStyle display{s, s, true};
constexpr MathStyle inline_style{s, s, false};

// A parse failure marks the test failed and lays out an empty value instead, so one bad literal
// does not stop the other cases.
json::Value tree(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value();
}

// Lays a tree out in the shared context, in display style unless a style is given.
MathBox lay(std::string_view text, MathStyle style = display) { return layout_math(context, tree(text), style); }

// A text atom of the box and where its baseline lies.
struct Placed {
  // The x of the atom's left edge, its baseline (positive is below the box's baseline) and the
  // size it was shaped at.
  float x = 0.0f, baseline = 0.0f, size = 0.0f;
};
// Returns the nth atom, counting from zero, whose shaped text equals the text; nth is decremented
// only on matches.
Placed find_text(const MathBox& box, std::string_view text, int nth = 0) {
  for (const MathAtom& atom : box.atoms) {
    const auto* t = std::get_if<TextAtom>(&atom);
    if (t == nullptr || t->shaped->text != text || nth-- > 0) continue;
    const ShapedText& shaped = *t->shaped;
    // The offset is the atom's top, so the baseline lies one ascent below it, scaled from the size
    // the font was built at to the size the text was shaped at.
    return {t->offset.x, t->offset.y + shaped.font->Ascent * shaped.size / shaped.font->FontSize, shaped.size};
  }
  // No match records a failure and returns zeros, so the caller's comparison fails as well.
  ADD_FAILURE() << "no text " << text;
  return {};
}

// Copies every atom of one variant kind, in box order, so a test can count the rules or strokes a
// node drew.
template <class A>
std::vector<A> atoms_of(const MathBox& box) {
  std::vector<A> found;
  for (const MathAtom& atom : box.atoms) {
    if (const auto* a = std::get_if<A>(&atom)) found.push_back(*a);
  }
  return found;
}

float width_of(std::string_view text, MathStyle style = display) { return lay(text, style).width; }

class MathLayout : public testing::Test {
 protected:
  // Built once for the suite rather than per test; every layout call below needs this context
  // current.
  static void SetUpTestSuite() {
    toolkit_ = ImGui::CreateContext();
    install_fonts(toolkit_);
  }
  static void TearDownTestSuite() { ImGui::DestroyContext(toolkit_); }
  static inline ImGuiContext* toolkit_ = nullptr;
};

// Ascent and depth follow the characters, not the measured glyphs: "xy" gets 0.22 s of depth for
// the descender while "ace" keeps 0.02 s, and capitals, digits and Σ reach 0.74 s. Only a
// one-character italic run counts as a single letter.
TEST_F(MathLayout, TextRuns) {
  const struct {
    std::string_view tree;
    float ascent, depth;
    bool single_letter;
  } cases[] = {
      {R"~(["i", "x"])~", 0.54f, 0.02f, true},     {R"~(["i", "xy"])~", 0.54f, 0.22f, false},
      {R"~(["i", "ace"])~", 0.54f, 0.02f, false},  {R"~(["r", "Ay"])~", 0.74f, 0.22f, false},
      {R"~(["n", "2"])~", 0.74f, 0.02f, false},    {R"~(["i", "Σ"])~", 0.74f, 0.02f, true},
      {R"~(["i", "β"])~", 0.54f, 0.22f, true},     {R"~(["r", "√"])~", 0.74f, 0.02f, false},
      {R"~(["p", ","])~", 0.54f, 0.22f, false},    {R"~(["k", "F"])~", 0.74f, 0.02f, false},
  };
  for (const auto& c : cases) {
    const MathBox box = lay(c.tree);
    EXPECT_FLOAT_EQ(box.ascent, c.ascent * s) << c.tree;
    EXPECT_FLOAT_EQ(box.depth, c.depth * s) << c.tree;
    EXPECT_EQ(box.single_letter, c.single_letter) << c.tree;
    EXPECT_GT(box.width, 0.0f) << c.tree;
    ASSERT_EQ(box.atoms.size(), 1u);
    // Each run is a single atom whose baseline lies on the box's baseline.
    EXPECT_NEAR(find_text(box, std::get<TextAtom>(box.atoms[0]).shaped->text).baseline, 0.0f, 1e-4f) << c.tree;
  }
  // Even an empty run has the short-letter ascent and depth, with no width; its top sits 0.93 s
  // above the baseline.
  const MathBox empty = text_atom("", Family::Math, s, ink);
  EXPECT_EQ(empty.width, 0.0f);
  EXPECT_FLOAT_EQ(empty.ascent, 0.54f * s);
  EXPECT_FLOAT_EQ(empty.depth, 0.02f * s);
  EXPECT_FLOAT_EQ(std::get<TextAtom>(empty.atoms[0]).offset.y, -0.93f * s);
  // Prose is at 0.94 of the size in the text colour.
  const MathBox prose = layout_math({ink, Rgba{1, 2, 3, 255}}, tree(R"~(["t", "if"])~"), display);
  EXPECT_FLOAT_EQ(std::get<TextAtom>(prose.atoms[0]).shaped->size, 0.94f * s);
  EXPECT_EQ(std::get<TextAtom>(prose.atoms[0]).shaped->colour, (Rgba{1, 2, 3, 255}));
  // A space node is that many ems of the current size: 1.5 × 20 = 30 points.
  EXPECT_FLOAT_EQ(lay(R"~(["s", 1.5])~").width, 1.5f * s);
}

TEST_F(MathLayout, GroupSpacing) {
  // The widths of lone atoms, so each expected x below is a sum of widths plus the spacing between
  // them.
  const float a = width_of(R"~(["i", "a"])~"), x = width_of(R"~(["i", "x"])~");
  const float minus = width_of(R"~(["o", "−"])~"), equals = width_of(R"~(["o", "="])~");
  const float comma = width_of(R"~(["p", ","])~"), sin = width_of(R"~(["r", "sin"])~"), open = width_of(R"~(["r", "("])~");
  // A smaller inline style at 14 points whose base size stays 20.
  const MathStyle small{14.0f, s, false};
  const float a14 = width_of(R"~(["i", "a"])~", small), x14 = width_of(R"~(["i", "x"])~", small);
  const float comma14 = width_of(R"~(["p", ","])~", small);
  const struct {
    std::string_view tree;
    std::string_view text;
    float x;
    MathStyle style = display;
  } cases[] = {
      // A unary minus has no space; a binary one 0.22 s each side.
      {R"~(["g", [["o", "−"], ["i", "x"]]])~", "x", minus},
      {R"~(["g", [["i", "a"], ["o", "−"], ["i", "b"]]])~", "−", a + 0.22f * s},
      {R"~(["g", [["i", "a"], ["o", "−"], ["i", "b"]]])~", "b", a + 0.44f * s + minus},
      {R"~(["g", [["r", "("], ["o", "−"], ["i", "x"]]])~", "x", open + minus},
      {R"~(["g", [["i", "a"], ["p", ","], ["o", "−"], ["i", "x"]]])~", "x", a + comma + 0.17f * s + minus},
      // Relations get 0.28 s in every position.
      {R"~(["g", [["o", "="], ["i", "x"]]])~", "x", 0.56f * s + equals},
      {R"~(["g", [["i", "a"], ["o", "="], ["i", "x"]]])~", "x", a + 0.56f * s + equals},
      {R"~(["g", [["i", "a"], ["o", "<="], ["i", "x"]]])~", "<=", a + 0.28f * s},
      // Operators shrink to 0.6 in a smaller, inline style; punctuation and
      // words keep their space.
      {R"~(["g", [["i", "a"], ["o", "−"], ["i", "b"]]])~", "−", a14 + 0.6f * 0.22f * 14.0f, small},
      {R"~(["g", [["i", "a"], ["o", "−"], ["i", "b"]]])~", "−", a + 0.22f * s, {s, s, false}},
      {R"~(["g", [["i", "a"], ["p", ","], ["i", "x"]]])~", "x", a14 + comma14 + 0.17f * 14.0f, small},
      {R"~(["g", [["i", "x"], ["r", "sin"]]])~", "sin", x14 + 0.2f * 14.0f, small},
      // Words keep 0.2 s from letters, numbers and closing brackets.
      {R"~(["g", [["i", "x"], ["r", "sin"]]])~", "sin", x + 0.2f * s},
      {R"~(["g", [["r", "("], ["r", "sin"]]])~", "sin", open},
      {R"~(["g", [["r", "sin"], ["i", "x"]]])~", "x", sin + 0.2f * s},
      {R"~(["g", [["r", "sin"], ["r", "("]]])~", "(", sin},
      {R"~(["g", [["r", ")"], ["r", "ln"]]])~", "ln", width_of(R"~(["r", ")"])~") + 0.2f * s},
  };
  for (const auto& c : cases) {
    const MathBox box = lay(c.tree, c.style);
    EXPECT_NEAR(find_text(box, c.text).x, c.x, 1e-3f) << c.tree << " " << c.text;
  }
  // The group's width has the two gaps around the minus and nothing after the last item.
  const MathBox ab = lay(R"~(["g", [["i", "a"], ["o", "−"], ["i", "b"]]])~");
  EXPECT_NEAR(ab.width, a + 0.44f * s + minus + width_of(R"~(["i", "b"])~"), 1e-3f);
}

// A prime is set at 0.92 s, 0.17 s after the base, with its baseline 0.06 s above the base's
// baseline rather than at the script height.
TEST_F(MathLayout, Primes) {
  const float x = width_of(R"~(["i", "x"])~");
  const MathBox prime = lay(R"~(["^", ["i", "x"], ["r", "′"]])~");
  const Placed mark = find_text(prime, "′");
  EXPECT_NEAR(mark.x, x + 0.17f * s, 1e-4f);
  EXPECT_NEAR(mark.baseline, -0.06f * s, 1e-4f);
  EXPECT_FLOAT_EQ(mark.size, 0.92f * s);
  EXPECT_EQ(prime.atoms.size(), 2u);
  const float prime_width = text_atom("′", Family::Math, 0.92f * s, ink).width;
  EXPECT_NEAR(prime.width, x + 0.17f * s + prime_width, 1e-4f);
  // After a superscript the box no longer counts as a single letter.
  EXPECT_FALSE(prime.single_letter);

  // The rest of the group follows the prime, 0.02 s after it.
  const MathBox squared = lay(R"~(["^", ["i", "x"], ["g", [["r", "′"], ["n", "2"]]]])~");
  // The rest of a superscript group after a prime is set at the script size, 0.71 s.
  EXPECT_NEAR(find_text(squared, "2").x, x + 0.17f * s + prime_width + 0.02f * s, 1e-4f);
  EXPECT_FLOAT_EQ(find_text(squared, "2").size, 0.71f * s);

  // A subscript goes after the prime, not under it.
  const MathBox endurance = lay(R"~(["^_", ["i", "S"], ["g", [["i", "e"]]], ["r", "′"]])~");
  const float after_prime = width_of(R"~(["i", "S"])~") + 0.17f * s + prime_width;
  EXPECT_NEAR(find_text(endurance, "e").x, after_prime + 0.02f * s, 1e-4f);
  EXPECT_GT(find_text(endurance, "e").baseline, 0.0f);
}

TEST_F(MathLayout, Scripts) {
  const MathStyle script{0.71f * s, s, false};
  const MathBox x = lay(R"~(["i", "x"])~");
  const MathBox two = lay(R"~(["n", "2"])~", script);
  const MathBox i = lay(R"~(["i", "i"])~", script);

  const MathBox power = lay(R"~(["^", ["i", "x"], ["n", "2"]])~");
  // The raise is the largest of three terms: 0.42 s = 8.4, the base's ascent less 0.3 s = 10.8 − 6
  // = 4.8, and the script's depth plus 0.25 s = 0.284 + 5 = 5.284, so 8.4 wins.
  const float raise = std::max({0.42f * s, x.ascent - 0.3f * s, two.depth + 0.25f * s});
  EXPECT_FLOAT_EQ(raise, 0.42f * s);
  EXPECT_NEAR(find_text(power, "2").x, x.width + 0.06f * s, 1e-4f);  // a single letter leans right
  EXPECT_NEAR(find_text(power, "2").baseline, -raise, 1e-4f);
  EXPECT_FLOAT_EQ(find_text(power, "2").size, 0.71f * s);
  // The box adds 0.04 s after the script.
  EXPECT_NEAR(power.width, x.width + 0.06f * s + two.width + 0.04f * s, 1e-4f);

  const MathBox index = lay(R"~(["_", ["i", "x"], ["i", "i"]])~");
  // The drop is the largest of 0.18 s, the base's depth plus 0.06 s, and the subscript's ascent
  // less 0.55 s.
  const float drop = std::max({0.18f * s, x.depth + 0.06f * s, i.ascent - 0.55f * s});
  EXPECT_NEAR(find_text(index, "i").x, x.width + 0.02f * s, 1e-4f);
  EXPECT_NEAR(find_text(index, "i").baseline, drop, 1e-4f);

  // With both, the subscript drops to at least 0.25 s and keeps 0.12 s from
  // the superscript.
  const MathBox both = lay(R"~(["^_", ["i", "x"], ["i", "i"], ["n", "2"]])~");
  // With both scripts the subscript drops at least 0.25 s = 5; if the clearance between the
  // superscript's bottom and the subscript's top is under 0.12 s = 2.4, the subscript moves down
  // by the shortfall.
  const float v = std::max(drop, 0.25f * s);
  const float gap = (raise - two.depth) - (i.ascent - v);
  EXPECT_NEAR(find_text(both, "i").baseline, gap < 0.12f * s ? v + 0.12f * s - gap : v, 1e-4f);
  EXPECT_NEAR(find_text(both, "2").baseline, -raise, 1e-4f);

  // A tall base raises the superscript; the script size never falls below
  // half the base size.
  const MathBox tall = lay(R"~(["^", ["f", ["i", "a"], ["i", "b"]], ["n", "2"]])~");
  const MathBox fraction = lay(R"~(["f", ["i", "a"], ["i", "b"]])~");
  // Over a fraction the raise comes from the base's ascent less 0.3 s, which beats the 0.42 s
  // minimum.
  EXPECT_NEAR(find_text(tall, "2").baseline, -(fraction.ascent - 0.3f * s), 1e-4f);
  const MathBox deep = lay(R"~(["^", ["i", "x"], ["^", ["i", "x"], ["^", ["i", "x"], ["n", "2"]]]])~");
  EXPECT_FLOAT_EQ(find_text(deep, "x", 1).size, 0.71f * s);
  EXPECT_FLOAT_EQ(find_text(deep, "x", 2).size, 0.71f * 0.71f * s);
  // Sizes go 20, 14.2 and 10.082; the next, 7.158, would fall below half of 20, so the innermost 2
  // is set at 10.
  EXPECT_FLOAT_EQ(find_text(deep, "2").size, 0.5f * s);
}

TEST_F(MathLayout, Fractions) {
  const MathBox a = lay(R"~(["i", "a"])~"), b = lay(R"~(["i", "b"])~");
  const MathBox f = lay(R"~(["f", ["i", "a"], ["i", "b"]])~");
  // Rule thickness t = 1.1, side padding p = 2.4, the rule's centre 0.3 s = 6 above the baseline,
  // and a 3.2 gap between the rule and each part.
  const float t = 0.055f * s, p = 0.12f * s, rule = 0.3f * s, gap = 0.16f * s;
  const float width = 2.0f * p + std::max(a.width, b.width);
  EXPECT_NEAR(f.width, width, 1e-4f);
  EXPECT_NEAR(find_text(f, "a").x, (width - a.width) / 2.0f, 1e-4f);
  // The numerator's baseline lies above the rule by half its thickness, the gap and the
  // numerator's depth; the denominator mirrors this below.
  EXPECT_NEAR(find_text(f, "a").baseline, -(rule + t / 2.0f + gap + a.depth), 1e-4f);
  EXPECT_NEAR(find_text(f, "b").baseline, t / 2.0f - rule + gap + b.ascent, 1e-4f);
  EXPECT_FLOAT_EQ(find_text(f, "a").size, s);  // display keeps the full size
  const auto rules = atoms_of<RectAtom>(f);
  ASSERT_EQ(rules.size(), 1u);
  // The rule overhangs the wider part by half the padding on each side.
  EXPECT_NEAR(rules[0].min.x, p / 2.0f, 1e-4f);
  EXPECT_NEAR(rules[0].min.y, -rule - t / 2.0f, 1e-4f);
  EXPECT_NEAR(rules[0].max.x, width - p / 2.0f, 1e-4f);
  EXPECT_NEAR(rules[0].max.y, -rule + t / 2.0f, 1e-4f);

  // Inline, the parts shrink and the gap narrows; the rule is at least 1 thick.
  const MathBox small = lay(R"~(["f", ["i", "a"], ["i", "b"]])~", {10.0f, 10.0f, false});
  const MathBox a_small = lay(R"~(["i", "a"])~", {7.1f, 10.0f, false});
  EXPECT_FLOAT_EQ(find_text(small, "a").size, 7.1f);
  // At 10 points inline the parts are 7.1, the rule centre 3 above the baseline, the gap 1, and
  // the rule 1 thick because 0.055 × 10 = 0.55 is raised to 1.
  EXPECT_NEAR(find_text(small, "a").baseline, -(3.0f + 0.5f + 1.0f + a_small.depth), 1e-4f);
  const auto thin = atoms_of<RectAtom>(small);
  ASSERT_EQ(thin.size(), 1u);
  EXPECT_FLOAT_EQ(thin[0].max.y - thin[0].min.y, 1.0f);

  // A fraction in a fraction: 0.71, then no smaller than half the base size.
  const MathBox nested = lay(R"~(["f", ["f", ["f", ["i", "a"], ["i", "b"]], ["i", "c"]], ["i", "d"]])~");
  // The outer fraction in display keeps its parts at s; each deeper fraction shrinks by 0.71, and
  // 0.71² × 20 = 10.082 stays above the half-size floor of 10.
  EXPECT_FLOAT_EQ(find_text(nested, "d").size, s);
  EXPECT_FLOAT_EQ(find_text(nested, "c").size, 0.71f * s);
  EXPECT_FLOAT_EQ(find_text(nested, "a").size, 0.71f * 0.71f * s);

  const struct {
    std::string_view tree;
    std::size_t rules;
  } rule_cases[] = {
      {R"~(["f", ["i", "a"], ["i", "b"], 0])~", 0},   {R"~(["f", ["i", "a"], ["i", "b"], -0])~", 0},
      {R"~(["f", ["i", "a"], ["i", "b"], 1])~", 1},   {R"~(["f", ["i", "a"], ["i", "b"]])~", 1},
      {R"~(["f", ["i", "a"], ["i", "b"], 0.0])~", 1}, {R"~(["f", ["i", "a"], ["i", "b"], "0"])~", 1},
  };
  for (const auto& c : rule_cases) EXPECT_EQ(atoms_of<RectAtom>(lay(c.tree)).size(), c.rules) << c.tree;
}

TEST_F(MathLayout, Roots) {
  const MathBox x = lay(R"~(["i", "x"])~");
  const MathBox root = lay(R"~(["q", ["i", "x"]])~");
  // e is the sign's height above the baseline, w its depth below, and v = 12.4 the width of the
  // sign's hook.
  const float e = x.ascent + 0.16f * s, w = x.depth + 0.04f * s, v = 0.62f * s;
  const auto signs = atoms_of<PolylineAtom>(root);
  ASSERT_EQ(signs.size(), 1u);
  // Five points: the start 0.3 e up, a short rise, the dip below the baseline, the top of the
  // hook, then the overbar across the body plus 0.1 s.
  const std::vector<MathPoint> expected{
      {0.0f, -0.3f * e}, {0.18f * v, -0.4f * e}, {0.48f * v, w}, {v, -e}, {v + x.width + 0.1f * s, -e}};
  ASSERT_EQ(signs[0].points.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_NEAR(signs[0].points[k].x, expected[k].x, 1e-4f) << k;
    EXPECT_NEAR(signs[0].points[k].y, expected[k].y, 1e-4f) << k;
  }
  EXPECT_FLOAT_EQ(signs[0].width, 0.06f * s);
  EXPECT_NEAR(find_text(root, "x").x, v + 0.05f * s, 1e-4f);
  EXPECT_NEAR(root.width, v + x.width + 0.16f * s, 1e-4f);
  // The ascent adds 0.06 s, one stroke width, to the top of the sign.
  EXPECT_NEAR(root.ascent, e + 0.06f * s, 1e-4f);
  EXPECT_NEAR(root.depth, w, 1e-4f);

  // An index at the second script size; a wide one pushes the sign right.
  const MathBox cube = lay(R"~(["q", ["i", "x"], ["n", "3"]])~");
  // The index size is the second script size, 0.71² × 20 = 10.082, never less than half the base
  // size.
  const float index_size = std::max(0.71f * 0.71f * s, 0.5f * s);
  const MathBox three = lay(R"~(["n", "3"])~", {index_size, s, false});
  EXPECT_FLOAT_EQ(find_text(cube, "3").size, index_size);
  EXPECT_NEAR(find_text(cube, "3").baseline, -(0.1f * s + 0.15f * e + three.depth), 1e-4f);
  // An index wider than 0.35 of the hook moves the whole sign right by the excess, so the index
  // stays inside the box.
  const float h = std::max(three.width - 0.35f * v, 0.0f);
  EXPECT_NEAR(atoms_of<PolylineAtom>(cube)[0].points[0].x, h, 1e-4f);
  const MathBox wide = lay(R"~(["q", ["i", "x"], ["n", "12345"]])~");
  EXPECT_GT(atoms_of<PolylineAtom>(wide)[0].points[0].x, 0.0f);
}

TEST_F(MathLayout, LargeOperators) {
  const struct {
    std::string_view tree;
    std::string_view glyph;
    MathStyle style;
    // scale is the operator's size over s; ascent and depth are fractions of that size used to
    // centre the glyph, and zero means it sits on the baseline like text.
    float scale, ascent, depth;
    bool stacked;
  } cases[] = {
      {R"~(["L", "∫", ["n", "0"], ["i", "L"]])~", "∫", display, 1.75f, 0.93f, 0.26f, false},
      {R"~(["L", "∫", ["n", "0"], ["i", "L"]])~", "∫", inline_style, 1.25f, 0.93f, 0.26f, false},
      {R"~(["L", "∑", ["n", "0"], ["i", "L"]])~", "∑", display, 1.45f, 0.77f, 0.25f, true},
      {R"~(["L", "∑", ["n", "0"], ["i", "L"]])~", "∑", inline_style, 1.1f, 0.77f, 0.25f, false},
      {R"~(["L", "lim", ["n", "0"], ["i", "L"]])~", "lim", display, 1.0f, 0.0f, 0.0f, true},
      {R"~(["L", "lim", ["n", "0"], ["i", "L"]])~", "lim", inline_style, 1.0f, 0.0f, 0.0f, true},
  };
  for (const auto& c : cases) {
    const MathBox box = lay(c.tree, c.style);
    const Placed op = find_text(box, c.glyph);
    EXPECT_FLOAT_EQ(op.size, c.scale * s) << c.tree;
    const MathBox glyph = text_atom(c.glyph, Family::Math, op.size, ink);
    float op_ascent = glyph.ascent, op_depth = glyph.depth;
    if (c.ascent > 0.0f) {
      // The glyph's centre lies 0.3 s above the baseline.
      const float d = c.ascent * c.scale * s, e = c.depth * c.scale * s;
      const float y0 = -0.3f * s + (d - e) / 2.0f;
      EXPECT_NEAR(op.baseline, y0, 1e-4f) << c.tree;
      op_ascent = d - y0;
      op_depth = e + y0;
    }
    const Placed upper = find_text(box, "L"), lower = find_text(box, "0");
    const MathBox up = lay(R"~(["i", "L"])~", {0.71f * s, s, false}), low = lay(R"~(["n", "0"])~", {0.71f * s, s, false});
    // Stacked limits are centred over the widest of the glyph and both limits, 0.12 s clear of it,
    // and the box adds 0.1 s.
    if (c.stacked) {
      const float m = std::max({glyph.width, up.width, low.width});
      EXPECT_NEAR(op.x, (m - glyph.width) / 2.0f, 1e-4f) << c.tree;
      EXPECT_NEAR(upper.baseline, -(op_ascent + 0.12f * s + up.depth), 1e-4f) << c.tree;
      EXPECT_NEAR(lower.baseline, op_depth + 0.12f * s + low.ascent, 1e-4f) << c.tree;
      EXPECT_NEAR(box.width, m + 0.1f * s, 1e-4f) << c.tree;
    } else {
      // Beside an integral the upper limit starts right at the glyph and the lower one is pulled
      // 0.18 s back under it; other operators push the upper limit 0.04 s out.
      const bool integral = c.glyph == "∫";
      EXPECT_NEAR(upper.x, glyph.width + (integral ? 0.0f : 0.04f * s), 1e-4f) << c.tree;
      EXPECT_NEAR(upper.baseline, -(op_ascent - 0.35f * s + std::min(up.depth, 0.1f * s)), 1e-4f) << c.tree;
      EXPECT_NEAR(lower.x, glyph.width - (integral ? 0.18f * s : 0.0f), 1e-4f) << c.tree;
      EXPECT_NEAR(lower.baseline, op_depth - 0.1f * s + 0.5f * low.ascent, 1e-4f) << c.tree;
      EXPECT_NEAR(box.width, glyph.width + std::max(up.width, low.width) + 0.12f * s, 1e-4f) << c.tree;
    }
  }
  // Scripts on a large operator become its limits: stacked in display,
  // at the side inline.
  const MathBox stacked = lay(R"~(["_", ["L", "∑", null, null], ["i", "i"]])~");
  const MathBox side = lay(R"~(["_", ["L", "∑", null, null], ["i", "i"]])~", inline_style);
  EXPECT_LT(find_text(stacked, "i").x, find_text(stacked, "∑").x + 0.5f * s);
  EXPECT_GT(find_text(stacked, "i").baseline, 0.5f * s);
  EXPECT_NEAR(find_text(side, "i").x, width_of(R"~(["L", "∑", null, null])~", inline_style) - 0.12f * s, 1e-4f);
}

TEST_F(MathLayout, Delimiters) {
  // A short body keeps the glyphs, 0.04 s from it.
  const MathBox short_body = lay(R"~(["d", "(", ")", ["i", "x"]])~");
  EXPECT_TRUE(atoms_of<PolylineAtom>(short_body).empty());
  EXPECT_NEAR(find_text(short_body, "x").x, width_of(R"~(["r", "("])~") + 0.04f * s, 1e-4f);
  // A body taller than 1.15 s gets strokes of 17 points reaching 0.08 s past it.
  const MathBox fraction = lay(R"~(["f", ["i", "a"], ["i", "b"]])~");
  const MathBox tall = lay(R"~(["d", "(", ")", ["f", ["i", "a"], ["i", "b"]]])~");
  const auto strokes = atoms_of<PolylineAtom>(tall);
  ASSERT_EQ(strokes.size(), 2u);
  // The stroke width W is 0.45 s = 9, and the strokes reach 0.08 s above and below the body.
  const float w = 0.45f * s, top = -(fraction.ascent + 0.08f * s), bottom = fraction.depth + 0.08f * s;
  for (const PolylineAtom& stroke : strokes) {
    ASSERT_EQ(stroke.points.size(), 17u);
    EXPECT_FLOAT_EQ(stroke.width, 0.075f * s);
    EXPECT_NEAR(stroke.points.front().y, top, 1e-4f);
    EXPECT_NEAR(stroke.points.back().y, bottom, 1e-4f);
  }
  // The opening stroke starts at 0.7 W and bows in to 0.25 W at its middle point; the closing one
  // mirrors it at the right.
  EXPECT_NEAR(strokes[0].points[0].x, 0.7f * w, 1e-4f);
  EXPECT_NEAR(strokes[0].points[8].x, 0.25f * w, 1e-4f);
  EXPECT_NEAR(strokes[1].points[8].x, w + 0.2f * s + fraction.width + 0.75f * w, 1e-3f);
  // Two stroke widths plus 0.2 s of padding in total around the body.
  EXPECT_NEAR(tall.width, 2.0f * w + 0.2f * s + fraction.width, 1e-4f);
  // Braces have 49 points, their tips at 0.82 W and their point at 0.08 W.
  const auto brace = atoms_of<PolylineAtom>(stretched_delimiter(ink, "{", 30.0f, 10.0f, s));
  ASSERT_EQ(brace.size(), 1u);
  ASSERT_EQ(brace[0].points.size(), 49u);
  EXPECT_NEAR(brace[0].points[0].x, 0.82f * w, 1e-4f);
  EXPECT_NEAR(brace[0].points[24].x, 0.08f * w, 1e-4f);
  EXPECT_NEAR(brace[0].points[24].y, -10.0f, 1e-4f);
  EXPECT_NEAR(brace[0].points[12].x, 0.45f * w, 1e-4f);
  const auto closing = atoms_of<PolylineAtom>(stretched_delimiter(ink, "}", 30.0f, 10.0f, s));
  EXPECT_NEAR(closing[0].points[24].x, 0.92f * w, 1e-4f);
  // The thin stroke never falls below 1.3; the norm bars are two strokes.
  EXPECT_FLOAT_EQ(atoms_of<PolylineAtom>(stretched_delimiter(ink, "|", 5.0f, 5.0f, 10.0f))[0].width, 1.3f);
  EXPECT_EQ(atoms_of<PolylineAtom>(stretched_delimiter(ink, "‖", 5.0f, 5.0f, s)).size(), 2u);
  EXPECT_TRUE(atoms_of<PolylineAtom>(stretched_delimiter(ink, "x", 5.0f, 5.0f, s)).empty());
  // An empty delimiter is 0.05 s of space.
  EXPECT_NEAR(find_text(lay(R"~(["d", "", "|", ["i", "x"]])~"), "x").x, 0.05f * s + 0.04f * s, 1e-4f);
}

TEST_F(MathLayout, Accents) {
  const MathBox x = lay(R"~(["i", "x"])~");
  // o is 0.1 s above the base: 10.8 + 2 = 12.8; each accent box's ascent is o + 0.22 s = 17.2.
  const float o = x.ascent + 0.1f * s;
  const struct {
    std::string_view name;
    // The counts of each primitive an accent draws, and the point count of its first polyline
    // where it has one.
    std::size_t polylines, rects, discs, rings, points;
  } cases[] = {
      {"hat", 1, 0, 0, 0, 3}, {"bar", 0, 1, 0, 0, 0}, {"vec", 2, 0, 0, 0, 2},     {"dot", 0, 0, 1, 0, 0},
      {"ddot", 0, 0, 2, 0, 0}, {"ring", 0, 0, 0, 1, 0}, {"squiggle", 1, 0, 0, 0, 13}, {"tilde", 1, 0, 0, 0, 13},
  };
  for (const auto& c : cases) {
    const MathBox box = layout_accent(context, c.name, tree(R"~(["i", "x"])~"), display);
    const auto lines = atoms_of<PolylineAtom>(box);
    EXPECT_EQ(lines.size(), c.polylines) << c.name;
    EXPECT_EQ(atoms_of<RectAtom>(box).size(), c.rects) << c.name;
    EXPECT_EQ(atoms_of<DiscAtom>(box).size(), c.discs) << c.name;
    EXPECT_EQ(atoms_of<RingAtom>(box).size(), c.rings) << c.name;
    if (c.points > 0) {
      EXPECT_EQ(lines[0].points.size(), c.points) << c.name;
    }
    // An accent never widens the base, and the result no longer counts as a single letter.
    EXPECT_FLOAT_EQ(box.width, x.width) << c.name;
    EXPECT_NEAR(box.ascent, o + 0.22f * s, 1e-4f) << c.name;
    EXPECT_FALSE(box.single_letter);
  }
  // Over a single letter the accent leans right by 0.08 s.
  const auto dot = atoms_of<DiscAtom>(layout_accent(context, "dot", tree(R"~(["i", "x"])~"), display));
  // Over a single letter the dot moves 0.08 s right of centre, and its centre lies 0.06 s above o.
  EXPECT_NEAR(dot[0].centre.x, 0.5f * x.width + 0.08f * s, 1e-4f);
  EXPECT_NEAR(dot[0].centre.y, -o - 0.06f * s, 1e-4f);
}

TEST_F(MathLayout, Matrices) {
  // Letters without ascenders or descenders keep the rows at their least height.
  const MathBox bare = lay(R"~(["m", [[["i", "a"], ["i", "c"]], [["i", "e"], ["i", "o"]]], "", ""])~");
  EXPECT_TRUE(atoms_of<PolylineAtom>(bare).empty());
  // Each row is at least 0.7 s above and 0.2 s below its baseline, with 0.28 s between rows: h = 2
  // × 18 + 5.6 = 41.6, centred on the 0.3 s axis, so the ascent is 26.8.
  const float h = 2.0f * (0.7f * s + 0.2f * s) + 0.28f * s;
  EXPECT_NEAR(bare.ascent, h / 2.0f + 0.3f * s, 1e-4f);
  EXPECT_NEAR(find_text(bare, "a").baseline, -(h / 2.0f + 0.3f * s) + 0.7f * s, 1e-4f);
  // The second row's baseline is a full row of 0.9 s plus the 0.28 s gap below the first, then 0.7
  // s down.
  EXPECT_NEAR(find_text(bare, "e").baseline, -(h / 2.0f + 0.3f * s) + 0.9f * s + 0.28f * s + 0.7f * s, 1e-4f);
  // Centred cells, 0.8 s between the columns.
  const float first = std::max(width_of(R"~(["i", "a"])~"), width_of(R"~(["i", "e"])~"));
  const float second = std::max(width_of(R"~(["i", "c"])~"), width_of(R"~(["i", "o"])~"));
  EXPECT_NEAR(find_text(bare, "c").x, first + 0.8f * s + (second - width_of(R"~(["i", "c"])~")) / 2.0f, 1e-4f);
  EXPECT_NEAR(bare.width, first + 0.8f * s + second, 1e-4f);
  // Delimiters are always stretched, however small the matrix.
  const MathBox one = lay(R"~(["m", [[["n", "1"]]], "(", ")"])~");
  const auto strokes = atoms_of<PolylineAtom>(one);
  ASSERT_EQ(strokes.size(), 2u);
  EXPECT_EQ(strokes[0].points.size(), 17u);
  // The cell starts after the stroke width of 0.45 s and a 0.18 s gap: 9 + 3.6 = 12.6.
  EXPECT_NEAR(find_text(one, "1").x, 0.45f * s + 0.18f * s, 1e-4f);
}

TEST_F(MathLayout, MeasureFormula) {
  const auto measured = measure_formula(tree(R"~(["f", ["i", "a"], ["i", "b"]])~"), s);
  ASSERT_TRUE(std::holds_alternative<FormulaExtent>(measured));
  EXPECT_GT(std::get<FormulaExtent>(measured).width, 0.0f);
  // Failures come back as strings: an unknown node with its argument count, or a box reported as
  // width x ascent+depth when it is empty or not finite.
  EXPECT_EQ(std::get<std::string>(measure_formula(tree(R"~(["q"])~"), s)), "unknown node q with 0 arguments");
  EXPECT_EQ(std::get<std::string>(measure_formula(tree(R"~(["g", []])~"), s)), "empty or not finite: 0 x 0+0");
  // 1e39 ems exceed the float range, so the width becomes inf.
  EXPECT_EQ(std::get<std::string>(measure_formula(tree(R"~(["s", 1e39])~"), s)), "empty or not finite: inf x 0+0");
}

// --- equation lines -----------------------------------------------------------

TEST_F(MathLayout, FormulaLines) {
  const std::string a = R"~(["g", [["i", "a"], ["o", "="], ["i", "b"], ["o", "+"], ["i", "c"]]])~";
  const std::string b = R"~(["g", [["i", "d"], ["o", "="], ["i", "e"], ["o", "+"], ["i", "f"]]])~";
  // formula_lines sets formulas at 21 points in display; narrow is one point wider than the wider
  // half, so the halves fit one at a time but not together.
  const float wa = width_of(a, {21.0f, 21.0f, true}), wb = width_of(b, {21.0f, 21.0f, true});
  const float narrow = std::max(wa, wb) + 1.0f;
  const json::Value wide_space = tree(R"~(["g", [)~" + a + R"~(, ["s", 1.0], )~" + b + "]]");
  const std::vector<MathBox> fits = formula_lines(wide_space, 1000.0f, ink);
  ASSERT_EQ(fits.size(), 1u);
  EXPECT_FLOAT_EQ(find_text(fits[0], "a").size, 21.0f);
  const std::vector<MathBox> broken = formula_lines(wide_space, narrow, ink);
  ASSERT_EQ(broken.size(), 2u);
  EXPECT_NEAR(broken[0].width, wa, 1e-3f);
  // The 1-em space breaks the line and neither line keeps it, so each width is just its half.
  EXPECT_NEAR(broken[1].width, wb, 1e-3f);
  // A half-em space cannot break: the line shrinks, to no less than 70 %.
  const json::Value narrow_space = tree(R"~(["g", [)~" + a + R"~(, ["s", 0.5], )~" + b + "]]");
  const std::vector<MathBox> shrunk = formula_lines(narrow_space, narrow, ink);
  ASSERT_EQ(shrunk.size(), 1u);
  EXPECT_LT(find_text(shrunk[0], "a").size, 21.0f);
  // Without a break the size shrinks to fit, but not below 0.7 × 21 = 14.7, even at a width of 10.
  EXPECT_GE(find_text(shrunk[0], "a").size, 14.7f);
  const std::vector<MathBox> floor = formula_lines(narrow_space, 10.0f, ink);
  EXPECT_FLOAT_EQ(find_text(floor[0], "a").size, 14.7f);
  // Less than 80 points counts as 80.
  const json::Value short_one = tree(R"~(["g", [["i", "x"], ["o", "="], ["n", "1"]]])~");
  EXPECT_EQ(formula_lines(short_one, 5.0f, ink).size(), 1u);
  EXPECT_FLOAT_EQ(find_text(formula_lines(short_one, 5.0f, ink)[0], "x").size, 21.0f);
  // A wide space that would open a segment stays in it.
  const json::Value leading = tree(R"~(["g", [["s", 2], )~" + a + R"~(, ["s", 1], )~" + b + "]]");
  const std::vector<MathBox> lines = formula_lines(leading, narrow + 2.0f * 21.0f, ink);
  ASSERT_EQ(lines.size(), 2u);
  // The 2-em space at the start does not break; it stays at the head of the first line, so a
  // starts at 2 × 21 = 42.
  EXPECT_NEAR(find_text(lines[0], "a").x, 2.0f * 21.0f, 1e-3f);
}

TEST_F(MathLayout, ConditionShrink) {
  const json::Value condition =
      tree(R"~(["g", [["i", "a"], ["o", "<"], ["i", "b"], ["o", "+"], ["i", "c"], ["o", "+"], ["i", "d"], ["o", "+"], ["i", "e"]]])~");
  // A condition is set at 15.5 points when it fits; a narrower width scales the size down in
  // proportion (0.9 gives 13.95), but never below 0.75 × 15.5 = 11.625.
  const MathBox full = condition_box(condition, 1000.0f, ink);
  EXPECT_FLOAT_EQ(find_text(full, "a").size, 15.5f);
  EXPECT_FLOAT_EQ(find_text(condition_box(condition, full.width * 0.9f, ink), "a").size, 15.5f * 0.9f);
  EXPECT_FLOAT_EQ(find_text(condition_box(condition, 1.0f, ink), "a").size, 11.625f);
}

}  // namespace
}  // namespace ov::desktop
