// The figure kinds beyond sweeps and bars, on synthetic capabilities: heat
// grids and the two-input heat map, matrix cells, letter shifts, roots and
// their loci, genotypes, text prefixes, the readers of assignment lists and
// logic formulas, and truth tables and Karnaugh maps.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/base/chars.hpp"
#include "engine/figures/diagrams.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/logic.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/resolved.hpp"
#include "engine/tests/figures_fakes.hpp"

namespace {

using namespace ov;
using namespace ov::fig;
using namespace ov::fig::testing;
using json::Value;

// A capability of the fake world and a sampler with a given budget over it;
// the clock stands still, so the budget alone bounds the re-solves.
struct Rig {
  // Declared before env, because env is built from world.env() in the constructor's list and
  // members are set up in declaration order.
  FakeWorld world;
  core::Engine engine;
  // The solve and clock callbacks from world.env() hold the address of world, so every solve the
  // sampler makes runs this Rig's own body and counters.
  FigureEnv env;
  // Assigned in the constructor body, once engine and env exist, to re-solve the first procedure
  // within the given budget.
  FigureSampler sampler;
  core::RequestInputs inputs;
  std::vector<ParameterSpec> specs;
  std::vector<std::string> seen;  // the first text input of every solve

  // The engine must have at least one procedure: both the sampler and the parameter specs read
  // procedures[0] without a check.
  Rig(core::Engine e, std::uint64_t budget, core::RequestInputs in)
      : engine(std::move(e)), env(world.env()), inputs(std::move(in)) {
    sampler = make_sampler(env, engine, engine.procedures[0].key, std::nullopt, budget, std::nullopt);
    specs = parameter_specs(engine, engine.procedures[0].key);
  }
  // Copying is deleted because env's callbacks point at the world of the Rig that made them; a
  // copy would solve through the original's world and bump the original's solve count and seen
  // list.
  Rig(const Rig&) = delete;

  // The focus is always the procedure's primary output; focus_group names the outputs a figure is
  // built around, in the form each test passes them.
  FigureContext context(OutputRecords outputs, std::vector<ValueRef> focus = {}) {
    FigureContext c = context_of(outputs, inputs, specs);
    c.focus = engine.procedures[0].primary;
    c.focus_group = std::move(focus);
    return c;
  }
};

// Returns the text of the first input with that name, or an empty string when no input has it. A
// present value that is not a string makes std::get throw std::bad_variant_access.
std::string text_input(const core::RequestInputs& inputs, std::string_view name) {
  for (const auto& [n, v] : inputs)
    if (n == name) return std::get<std::string>(v);
  return {};
}

// ---- heat grid ----

TEST(FigureHeatGrid, GeometryOpacitiesAndLabels) {
  // One row of three values whose largest magnitude is 2. The expected opacities run from 0.12 at
  // zero to 0.90 at that magnitude, with 1 at 0.51, halfway between. Zero and positive cells take
  // ovp-hp and the negative cell ovp-hn. Cells are 69 wide on a 70 pitch from x 202.
  const std::string one = heat_grid({{1, -2, 0}}, {}, {}, "");
  EXPECT_NE(
      one.find("<rect class=\"ovp-hp\" x=\"202.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.51\"/>"),
      std::string::npos);
  EXPECT_NE(
      one.find("<rect class=\"ovp-hn\" x=\"272.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.90\"/>"),
      std::string::npos);
  EXPECT_NE(
      one.find("<rect class=\"ovp-hp\" x=\"342.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.12\"/>"),
      std::string::npos);
  EXPECT_NE(one.find("<text class=\"ovp-ht\" x=\"237.0\" y=\"91.9\" text-anchor=\"middle\" font-size=\"14\">1</text>"),
            std::string::npos);

  // 400 equal cells whose labels run from col10 to col29, enough to crowd out the value texts and
  // thin the labels.
  std::vector<std::vector<double>> big(20, std::vector<double>(20, 1.0));
  std::vector<std::string> labels;
  for (int i = 0; i < 20; ++i) labels.push_back("col" + std::to_string(i + 10));
  const std::string crowded = heat_grid(big, labels, labels, "");
  EXPECT_EQ(count_of(crowded, "ovp-ht"), 0u);                                // 400 cells: no value texts
  EXPECT_EQ(count_of(crowded, "text-anchor=\"end\" font-size=\"8\""), 10u);  // every second row
  // The column labels shrink to two dots and their last character, so only col10 and col20 read
  // ..0.
  EXPECT_EQ(count_of(crowded, "text-anchor=\"middle\" font-size=\"8\">..0</text>"), 2u);
  EXPECT_NE(crowded.find("width=\"11.7\""), std::string::npos);  // f = 12.7

  // The NaN cell is drawn blank as ovp-f and gets no value text, leaving three. The opacity scale
  // comes from 2, the largest finite magnitude. The title a<b must come out escaped.
  const std::string holes = heat_grid({{std::nan(""), 2}, {-1, 0}}, {}, {}, "a<b");
  EXPECT_NE(holes.find("<rect class=\"ovp-f\" x=\"237.0\" y=\"52.0\" width=\"70.0\" height=\"70.0\"/>"),
            std::string::npos);
  EXPECT_EQ(count_of(holes, "ovp-ht"), 3u);
  EXPECT_NE(holes.find("fill-opacity=\"0.90\""), std::string::npos);  // g = 2 ignores the NaN
  EXPECT_NE(holes.find(">a&lt;b</text>"), std::string::npos);

  // All zeros, including a negative zero: the largest magnitude is 0, yet all four cells still
  // take the positive class at the floor opacity.
  const std::string zeros = heat_grid({{0, -0.0}, {0, 0}}, {}, {}, "");
  EXPECT_EQ(count_of(zeros, "fill-opacity=\"0.12\""), 4u);
  EXPECT_EQ(count_of(zeros, "ovp-hp"), 4u);
  // An empty grid draws nothing at all and yields an empty string.
  EXPECT_EQ(heat_grid({}, {}, {}, ""), "");
}

TEST(FigureHeatGrid, PickEvenly) {
  const std::vector<double> nine{0, 1, 2, 3, 4, 5, 6, 7, 8};
  // Picks n values at evenly spaced positions and keeps both the first and the last; from nine
  // values, five gives every second one.
  EXPECT_EQ(pick_evenly(nine, 5), (std::vector<double>{0, 2, 4, 6, 8}));
  EXPECT_EQ(pick_evenly(nine, 2), (std::vector<double>{0, 8}));
  // Asking for more values than there are returns all of them in their own order, unsorted.
  EXPECT_EQ(pick_evenly(std::vector<double>{3, 1, 2, 0}, 5), (std::vector<double>{3, 1, 2, 0}));
  // Four from nine: the positions 0, 8/3, 16/3 and 8 truncate to 0, 2, 5 and 8.
  EXPECT_EQ(pick_evenly(nine, 4), (std::vector<double>{0, 2, 5, 8}));
}

// ---- the two-input heat map ----

struct RegimeRig : Rig {
  // The two swept inputs: x stands for L and y for r.
  SweepParameter x, y;
  // texts bounds how many distinct regime strings the body can produce.
  explicit RegimeRig(std::uint64_t budget, int texts = 2)
      : Rig(engine_with("column", {input("L", "number"), input("r", "number")}, {"stress", "regime"}, "stress"), budget,
            {{"L", std::string("2")}, {"r", std::string("1")}}) {
    // q = L / r, and the band is q truncated and clipped to texts - 1. The entered L = 2 and r = 1
    // give q = 2, so with two texts the result is band 1, the regime outputs() reports.
    world.body = [texts](const core::RequestInputs& in) {
      const double q = input_number(in, "L") / input_number(in, "r");
      const int band = std::min(static_cast<int>(q), texts - 1);
      return solved({{"stress", Value::number(q)}, {"regime", Value::string("band " + std::to_string(band))}});
    };
    // This meaning becomes the figure's wording, as in the expected title "The formula that
    // governs over L and r".
    engine.procedures[0].outputs[1].meaning = "the formula that governs";
    // x starts at 2 and y at 1, matching the entered texts "2" and "1".
    for (SweepParameter* p : {&x, &y}) p->value = p == &x ? 2 : 1;
    x.name = x.label = "L";
    y.name = y.label = "r";
    // watched names the text output whose values colour the map. Without it the map is refused
    // before any solve, as TextsBetweenTwoAndFour shows.
    x.watched = "regime";
  }
  // These records mirror what the body returns for the entered inputs: stress 2 and band 1.
  OutputRecords outputs() {
    return {{"stress", "", "", Value::number(2)}, {"regime", "", "the formula that governs", Value::string("band 1")}};
  }
};

TEST(FigureHeatMap, SideFromTheBudget) {
  struct Case {
    std::uint64_t budget;
    std::uint64_t solves;  // side x side, or none
  };
  // Budget 400 gives an 11 x 11 grid and 30 gives 5 x 5. Budget 20 would allow a 4 x 4 grid of 16,
  // yet it gives no figure and no solve at all.
  for (const Case c : {Case{400, 121}, Case{30, 25}, Case{20, 0}}) {
    RegimeRig rig(c.budget);
    const FigureContent figure = heat_map_figure(rig.sampler, rig.context(rig.outputs()), rig.x, rig.y);
    EXPECT_EQ(rig.world.solves, c.solves) << c.budget;
    EXPECT_EQ(figure.has_value(), c.solves > 0);
  }
  RegimeRig rig(400);
  const FigureContent figure = heat_map_figure(rig.sampler, rig.context(rig.outputs()), rig.x, rig.y);
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->title, "The formula that governs over L and r");
  EXPECT_EQ(figure->caption,
            "The formula that governs for 121 11 x 11 combinations of L and r around your inputs (the other inputs as "
            "entered); the ring marks your inputs, which give band 1. Blank cells admit no answer.");
  // Cells of either band match the ovp-s prefix (ovp-s and ovp-s2). The extra two are the legend
  // swatches, one per band.
  EXPECT_EQ(count_of(figure->body, "<rect class=\"ovp-s"), 121u + 2u);  // every cell, and the legend
  // A single ring marks the entered point (L 2, r 1).
  EXPECT_EQ(count_of(figure->body, "<circle class=\"ovp-k\""), 1u);
  EXPECT_EQ(count_of(figure->body, "y=\"28\" width=\"12\" height=\"10\""), 2u);  // a legend entry per text

  // On a 5 x 5 grid the end cells reach half a step beyond their values
  // and are cut at the plot's edge.
  RegimeRig coarse(30);
  const FigureContent five = heat_map_figure(coarse.sampler, coarse.context(coarse.outputs()), coarse.x, coarse.y);
  ASSERT_TRUE(five);
  EXPECT_NE(five->body.find("x=\"96.0\" y=\"44.0\""), std::string::npos);
  EXPECT_EQ(five->body.find(" x=\"95."), std::string::npos);
}

TEST(FigureHeatMap, TextsBetweenTwoAndFour) {
  // With one text every q maps to band 0; with five, up to five bands may appear. The test expects
  // a refusal in both cases.
  for (const int texts : {1, 5}) {
    RegimeRig rig(400, texts);
    EXPECT_FALSE(heat_map_figure(rig.sampler, rig.context(rig.outputs()), rig.x, rig.y)) << texts;
  }
  // Clearing watched leaves nothing to colour, and the map gives up before solving anything.
  RegimeRig unwatched(400);
  unwatched.x.watched.reset();
  EXPECT_FALSE(heat_map_figure(unwatched.sampler, unwatched.context(unwatched.outputs()), unwatched.x, unwatched.y));
  EXPECT_EQ(unwatched.world.solves, 0u);
}

TEST(FigureHeatMap, TheEntryMapsTheFirstTwoRankedInputs) {
  // choose_figures picks the kinds itself from the engine and the request; the heat map is
  // recognised by " over " in its title.
  RegimeRig rig(400);
  FigureRequest request{"column", rig.inputs, {}, {}, {}, {}};
  const FigureList figures = choose_figures(rig.engine, request, rig.env);
  bool found = false;
  for (const Figure& f : figures) found = found || f.title.find(" over ") != std::string::npos;
  EXPECT_TRUE(found);
  // The sweep meets "band 0" first, the heat map "band 1"; each band takes
  // one region colour on the page.
  const std::regex swatch(R"re(<rect class="(ovp-[a-z0-9]+)" x="[-0-9.]+" y="[-0-9.]+" width="12" height="10"/>)re"
                          R"re(<text class="ovp-lt" x="[-0-9.]+" y="[-0-9.]+">(band [0-9])</text>)re");
  // Maps each band text to every swatch class it takes across all figures. A one-element set means
  // the band keeps one colour from figure to figure.
  std::map<std::string, std::set<std::string>> classes;
  std::size_t figures_with_bands = 0;
  for (const Figure& f : figures) {
    bool any = false;
    for (auto it = std::sregex_iterator(f.svg.begin(), f.svg.end(), swatch); it != std::sregex_iterator(); ++it) {
      classes[(*it)[2]].insert((*it)[1]);
      any = true;
    }
    figures_with_bands += any ? 1 : 0;
  }
  // At least two figures must show band legends, so the class check really compares colours across
  // figures.
  EXPECT_GE(figures_with_bands, 2u);
  EXPECT_EQ(classes["band 0"], (std::set<std::string>{"ovp-s"}));
  EXPECT_EQ(classes["band 1"], (std::set<std::string>{"ovp-s2"}));
}

// ---- matrix cells and letter shifts ----

TEST(FigureCells, MatrixCells) {
  const core::RequestInputs inputs;
  // Three matrix outputs, of which only K is expected to be drawn. The title carries K's meaning
  // and its size, 2 x 3.
  const OutputRecords outputs{{"edge_forces", "", "", json::parse("[[1, 2, 3], [4, 5, 6], [7, 8, 9]]").value()},
                              {"one", "", "", json::parse("[[1]]").value()},
                              {"K", "", "stiffness matrix", json::parse("[[1, -2, 3], [4, 5, 6]]").value()}};
  const FigureContent figure = matrix_cells_figure(context_of(outputs, inputs));
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->title, computed_title("stiffness matrix") + " (2 x 3)");
  EXPECT_EQ(figure->caption, "Each cell is one entry of K for your inputs (row by row; shade by size and sign).");
  // -2 is K's only negative entry, so exactly one cell takes the negative class.
  EXPECT_EQ(count_of(figure->body, "class=\"ovp-hn\""), 1u);
  EXPECT_NE(figure->body.find(">3</text>"), std::string::npos);  // the last column label

  // A single row of two entries is still accepted as a matrix.
  const OutputRecords row{{"v", "", "", json::parse("[[1, 2]]").value()}};
  EXPECT_TRUE(matrix_cells_figure(context_of(row, inputs)));
  // Keeps edge_forces and the 1 x 1 matrix; the test expects neither to be drawn, so no figure
  // results.
  const OutputRecords none{outputs[0], outputs[1]};
  EXPECT_FALSE(matrix_cells_figure(context_of(none, inputs)));
}

TEST(FigureCells, LetterShifts) {
  core::InputSpec spec = input("plain", "text");
  // The spec list is built by hand and holds the address of spec, so spec must outlive it.
  const std::vector<ParameterSpec> specs{{"plain", "plain", "text", {}, {}, {}, "", &spec}};
  std::string a45(45, 'a'), b45(45, 'b');
  struct Case {
    std::string in, out;
    std::vector<std::string> bars;  // category then height
    bool first40 = false;
  };
  // Shifts count forward modulo 26 and ignore case: x to a is 3, d to a is 23 (-3 + 26), c to b is
  // 25. Hello to hello is 0 at every letter. The hyphen and space are skipped, so a-b c pairs a,
  // b, c with x, y, z. Each category label joins the plain letter with its cipher letter.
  const Case cases[] = {
      {"abc", "def", {"ad", "3", "be", "3", "cf", "3"}},
      {"xyz", "abc", {"xa", "3", "yb", "3", "zc", "3"}},
      {"Hello", "hello", {"Hh", "0", "ee", "0", "ll", "0", "ll", "0", "oo", "0"}},
      {"a-b c", "xy z", {"ax", "23", "by", "23", "cz", "23"}},
      {"dcba", "abcd", {"da", "23", "cb", "25", "bc", "1", "ad", "3"}},
      {a45, b45, {}, true},
  };
  for (const Case& c : cases) {
    const core::RequestInputs inputs{{"plain", c.in}};
    const OutputRecords outputs{{"n", "", "", Value::number(1)}, {"cipher", "", "", Value::string(c.out)}};
    const FigureContent figure = letter_shift_figure(context_of(outputs, inputs, specs));
    ASSERT_TRUE(figure) << c.in;
    EXPECT_EQ(figure->title, "How far each letter of plain moves");
    for (std::size_t i = 0; i < c.bars.size(); i += 2) {
      EXPECT_NE(figure->body.find("text-anchor=\"middle\">" + c.bars[i] + "</text>"), std::string::npos) << c.in;
    }
    // Heights are checked only for charts of at most 16 bars. Each bar counts once when its height
    // text appears, even when several bars share that height.
    if (!c.bars.empty() && c.bars.size() <= 32) {
      std::size_t value_texts = 0;
      for (std::size_t i = 1; i < c.bars.size(); i += 2)
        value_texts += figure->body.find("text-anchor=\"middle\">" + c.bars[i] + "</text>") != std::string::npos;
      EXPECT_EQ(value_texts, c.bars.size() / 2) << c.in;
    }
    // A truncated chart ends its caption by naming the first 40 letters; the others end with
    // "moved."
    const std::string suffix = c.first40 ? " (first 40 letters)." : "moved.";
    EXPECT_TRUE(figure->caption.ends_with(suffix)) << figure->caption;
    if (c.first40) {
      EXPECT_EQ(count_of(figure->body, "<rect class=\"ovp-b\""), 40u);
    }
  }
  // Plain has 45 letters and the cipher 44; the test expects no figure when the lengths differ.
  const core::RequestInputs longer{{"plain", a45}};
  const OutputRecords shorter{{"cipher", "", "", Value::string(std::string(44, 'b'))}};
  EXPECT_FALSE(letter_shift_figure(context_of(shorter, longer, specs)));
  // A text input without a value text ends the search.
  const core::RequestInputs listed{{"plain", Value::array()}};
  const OutputRecords one{{"cipher", "", "", Value::string("abc")}};
  EXPECT_FALSE(letter_shift_figure(context_of(one, listed, specs)));
}

// ---- roots ----

Value complex_json(double re, double im) {
  // An object with numeric re and im fields, the shape the roots figure reads as a complex number.
  json::Object z;
  z.push_back("re", Value::number(re));
  z.push_back("im", Value::number(im));
  return Value::object(std::move(z));
}

// Roots that move with k: z1 = -k + i and z2 = -k - i, with no unit.
struct RootsRig : Rig {
  SweepParameter p;
  explicit RootsRig(std::uint64_t budget)
      : Rig(engine_with("poly", {input("k", "number")}, {"z1", "z2"}, "z1"), budget, {{"k", std::string("1")}}) {
    world.body = [](const core::RequestInputs& in) {
      const double k = input_number(in, "k");
      return solved({{"z1", complex_json(-k, 1)}, {"z2", complex_json(-k, -1)}}, "");
    };
    // The sweep parameter for k, at its entered value 1.
    p.name = p.label = "k";
    p.value = 1;
  }
};

TEST(FigureRoots, MarkersNamesAndTheUnitCircle) {
  const core::RequestInputs inputs;
  // z3 is not a root, since its imaginary part is text, and n is a plain number. The test expects
  // three markers (z1, z2 and z4) and no z5.
  const OutputRecords five{{"n", "", "", Value::number(3)},
                           {"z1", "", "", complex_json(1, 0)},
                           {"z2", "", "", complex_json(-0.5, 0.866)},
                           {"z3", "", "", json::parse(R"({"re": 1, "im": "x"})").value()},
                           {"z4", "", "spectral radius of the map", complex_json(0, 2)},
                           {"z5", "", "", complex_json(3, 3)}};
  // A budget of 0 allows no re-solves, and the nullptr sweep parameter means no loci, so the
  // figure has no paths.
  RootsRig rig(0);
  const FigureContent figure = roots_figure(rig.sampler, context_of(five, inputs), nullptr);
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->title, "The roots in the complex plane");
  // A real root is written plainly (z1 = 1) and the others as a + bi.
  EXPECT_EQ(figure->caption, "Your inputs give z1 = 1, z2 = -0.5 + 0.866i, z4 = 0 + 2i. Dashed: the unit circle.");
  EXPECT_EQ(count_of(figure->body, "<circle class=\"ovp-m\""), 3u);
  EXPECT_EQ(figure->body.find("z5"), std::string::npos);
  EXPECT_EQ(count_of(figure->body, "stroke-dasharray=\"5 4\""), 1u);
  EXPECT_EQ(count_of(figure->body, "<path"), 0u);

  // A single root whose meaning is "Radius": the test expects no dashed circle in its caption.
  const OutputRecords capital{{"z", "", "Radius", complex_json(0.5, 0)}};
  EXPECT_EQ(roots_figure(rig.sampler, context_of(capital, inputs), nullptr)->caption.find("Dashed"), std::string::npos);
  // Plain numbers only: with no roots there is no figure.
  const OutputRecords numbers{{"x", "", "", Value::number(1)}};
  EXPECT_FALSE(roots_figure(rig.sampler, context_of(numbers, inputs), nullptr));

  // Equal scales: the circle is round and the view holds all of it.
  const OutputRecords pair{
      {"radius", "", "", Value::number(1)}, {"a", "", "", complex_json(0.5, 0)}, {"b", "", "", complex_json(-0.5, 0)}};
  // Two roots at ±0.5: the unit circle is centred at (300, 161) with a radius of 100.9 on equal
  // scales.
  const FigureContent round = roots_figure(rig.sampler, context_of(pair, inputs), nullptr);
  ASSERT_TRUE(round);
  EXPECT_NE(round->body.find("cx=\"300.0\" cy=\"161.0\" r=\"100.9\""), std::string::npos);

  // Roots at one point: labels a line apart.
  const OutputRecords same{
      {"a", "", "", complex_json(0, 0)}, {"b", "", "", complex_json(0, 0)}, {"c", "", "", complex_json(0, 0)}};
  // Three roots at the origin: their labels stack 16 apart, at y 153, 169 and 185.
  const FigureContent stacked = roots_figure(rig.sampler, context_of(same, inputs), nullptr);
  for (const char* y : {"y=\"153.0\">a", "y=\"169.0\">b", "y=\"185.0\">c"})
    EXPECT_NE(stacked->body.find(y), std::string::npos) << y;
}

TEST(FigureRoots, LociAndPointsFromTheBudget) {
  struct Case {
    std::uint64_t budget;
    std::uint64_t solves;
  };
  // k = max(min(E, 9), 0.3 E) capped at 31; the user's value joins when missing.
  for (const Case c : {Case{200, 31}, Case{100, 31}, Case{20, 9}, Case{2, 2}}) {
    RootsRig rig(c.budget);
    const OutputRecords outputs{{"z1", "", "", complex_json(-1, 1)}, {"z2", "", "", complex_json(-1, -1)}};
    // Passing the parameter traces each root as one path: z1 as ovp-c and z2 as ovp-c2.
    const FigureContent figure = roots_figure(rig.sampler, rig.context(outputs), &rig.p);
    ASSERT_TRUE(figure);
    EXPECT_EQ(rig.world.solves, c.solves) << c.budget;
    EXPECT_EQ(figure->title, "The roots in the complex plane as k varies");
    EXPECT_EQ(count_of(figure->body, "<path class=\"ovp-c\""), 1u);
    EXPECT_EQ(count_of(figure->body, "<path class=\"ovp-c2\""), 1u);
    EXPECT_NE(figure->caption.find(" The lines trace each root as k runs from 0.25 to 1.75 (the other inputs as "
                                   "entered)."),
              std::string::npos);
  }
  RootsRig refused(400);
  // Every re-solve fails, yet the figure is still drawn from the entered roots, with no locus
  // paths.
  refused.world.body = [](const core::RequestInputs&) { return core::failed_answer("INVALID_INPUT", "no"); };
  const OutputRecords outputs{{"z1", "", "", complex_json(-1, 1)}};
  const FigureContent figure = roots_figure(refused.sampler, refused.context(outputs), &refused.p);
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->title, "The roots in the complex plane as k varies");
  EXPECT_EQ(count_of(figure->body, "<path"), 0u);
}

// ---- genotypes ----

// The focus counts the upper-case letters of p1 and, ten times, of p2.
struct GeneRig : Rig {
  // Every solve logs its "p1/p2" texts in seen before fail is asked, so refused solves show up in
  // seen too.
  GeneRig(std::string p1, std::string p2, std::uint64_t budget)
      : Rig(engine_with("cross", {input("p1", "text"), input("p2", "text")}, {"y"}, "y"), budget,
            {{"p1", std::move(p1)}, {"p2", std::move(p2)}}) {
    // The body reaches fail and seen through this at solve time, so a test may swap fail after
    // construction and before calling figures().
    world.body = [this](const core::RequestInputs& in) {
      seen.push_back(text_input(in, "p1") + "/" + text_input(in, "p2"));
      if (fail(in)) return core::failed_answer("INVALID_INPUT", "no");
      return solved({{"y", Value::number(upper(text_input(in, "p1")) + 10 * upper(text_input(in, "p2")))}}, "");
    };
  }
  // The default fail never refuses.
  std::function<bool(const core::RequestInputs&)> fail = [](const core::RequestInputs&) { return false; };
  // Counts only the ASCII capitals A to Z.
  static double upper(const std::string& s) {
    return static_cast<double>(std::count_if(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
  }
  // The entered y is computed the same way the body computes it, so the entered bar or cell agrees
  // with what a re-solve would give.
  std::vector<FigureText> figures() {
    const double y = upper(text_input(inputs, "p1")) + 10 * upper(text_input(inputs, "p2"));
    return genotype_figure(sampler, context({{"y", "", "offspring value", Value::number(y)}}, {{"y", std::nullopt}}));
  }
};

TEST(FigureGenotype, BarsAndGrid) {
  // Both parents are AaBb, so the entered y is 2 + 10 x 2 = 22.
  GeneRig rig("AaBb", "AaBb", 400);
  const std::vector<FigureText> figures = rig.figures();
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(rig.world.solves, 12u);  // 4 bars and 8 cells; the user's own from the answer
  const FigureText& bars = figures[0];
  EXPECT_EQ(bars.title, "Offspring value for each genotype of each gene of p2");
  for (const char* g : {"AA", "Aa", "aa", "BB", "Bb", "bb"})
    EXPECT_NE(bars.body.find(std::string(">") + g + "</text>"), std::string::npos) << g;
  // The entered genotype of each gene of p2 (Aa and Bb) gives the two highlighted bars.
  EXPECT_EQ(count_of(bars.body, "<rect class=\"ovp-b\""), 2u);  // highlighted: Aa and Bb
  EXPECT_EQ(
      bars.caption,
      "Each bar: offspring value with one gene of p2 changed to the genotype under it, every other gene and input "
      "as you entered them. Highlighted: your p2 = AaBb, which gives y = 22.");
  const FigureText& grid = figures[1];
  EXPECT_EQ(grid.title, "Offspring value for every genotype of the first gene of p1 and p2");
  for (const char* label : {">p1 AA</text>", ">p1 Aa</text>", ">p1 aa</text>", ">p2 AA</text>"})
    EXPECT_NE(grid.body.find(label), std::string::npos) << label;
  // The first gene of p1 against the first gene of p2: a 3 x 3 grid of cells.
  EXPECT_EQ(count_of(grid.body, "class=\"ovp-hp\""), 9u);
  // A grid cell changes the first gene of both parents. The entered combination AaBb/AaBb is never
  // re-solved.
  EXPECT_NE(std::find(rig.seen.begin(), rig.seen.end(), "AABb/aaBb"), rig.seen.end());
  EXPECT_EQ(std::find(rig.seen.begin(), rig.seen.end(), "AaBb/AaBb"), rig.seen.end());
}

TEST(FigureGenotype, Refusals) {
  struct Case {
    std::string p1, p2;
  };
  // Each pair is refused before any solve: genes ordered differently from p1, an odd length, a
  // digit, two genes' letters in one pair, and nine genes.
  for (const Case& c : {Case{"AaBb", "BbAa"}, Case{"AaB", "AaB"}, Case{"Aa1b", "Aa1b"}, Case{"Ab", "Ab"},
                        Case{"AaBbCcDdEeFfGgHhIi", "AaBbCcDdEeFfGgHhIi"}}) {
    GeneRig rig(c.p1, c.p2, 400);
    EXPECT_TRUE(rig.figures().empty()) << c.p1;
    EXPECT_EQ(rig.world.solves, 0u);
  }
  GeneRig single("AaBb", "", 400);
  // p2 is empty, and retyping its spec as a number leaves only one text input, so there is no
  // figure.
  single.specs[1].type = "number";
  EXPECT_TRUE(single.figures().empty());

  // aA: its genotypes are AA, aA, aa, and aA is the user's own bar.
  GeneRig written("Aa", " aA ", 400);
  const auto figures = written.figures();
  ASSERT_FALSE(figures.empty());
  EXPECT_EQ(count_of(figures[0].body, ">aA</text>"), 1u);
  EXPECT_EQ(count_of(figures[0].body, ">Aa</text>"), 0u);
  EXPECT_NE(figures[0].caption.find("your p2 = aA,"), std::string::npos);
}

TEST(FigureGenotype, BudgetsAndFailedSamples) {
  // 5 genes: 2n - 1 = 9 left gives no bar chart, and the grid is still drawn.
  GeneRig short_budget("AaBbCcDdEe", "AaBbCcDdEe", 9);
  const auto grid_only = short_budget.figures();
  ASSERT_EQ(grid_only.size(), 1u);
  EXPECT_TRUE(grid_only[0].title.starts_with("Offspring value for every genotype"));

  GeneRig no_grid("AaBb", "AaBb", 11);  // 4 bar samples leave 7
  const auto bars_only = no_grid.figures();
  ASSERT_EQ(bars_only.size(), 1u);
  EXPECT_TRUE(bars_only[0].title.starts_with("Offspring value for each genotype"));

  // One gene whose two samples fail: only the user's bar has a value.
  GeneRig one_gene("Aa", "Aa", 400);
  // Every solve with p1 = Aa fails, which covers both bar samples for p2. Grid cells with p1 = AA
  // or aa still solve.
  one_gene.fail = [](const core::RequestInputs& in) { return text_input(in, "p1") == "Aa"; };
  const auto grid_without_bars = one_gene.figures();
  ASSERT_EQ(grid_without_bars.size(), 1u);
  EXPECT_TRUE(grid_without_bars[0].title.starts_with("Offspring value for every genotype"));

  struct Case {
    int failures;
    bool grid;
  };
  // The two bar samples fail first, then five or six of the eight cells.
  for (const Case c : {Case{7, true}, Case{8, false}}) {
    GeneRig rig("Aa", "Aa", 400);
    int left = c.failures;
    // left is captured by reference and counts down across solves, so the first c.failures solves
    // fail whatever their inputs.
    rig.fail = [&left](const core::RequestInputs&) { return left-- > 0; };
    auto figures = rig.figures();
    bool has_grid = false;
    for (const FigureText& f : figures) has_grid = has_grid || f.title.find("every genotype") != std::string::npos;
    EXPECT_EQ(has_grid, c.grid) << c.failures;
  }
}

// ---- text prefixes ----

struct WordRig : Rig {
  // c is a choice input with one option and is not a text input. The score is (letters of w + 3 x
  // letters of v) squared, counting code points; flat makes it always 1.
  explicit WordRig(std::uint64_t budget, core::RequestInputs in, bool flat = false)
      : Rig(engine_with("word", {input("w", "text"), input("v", "text"), input("c", "choice", {"shear"})}, {"score"},
                        "score"),
            budget, std::move(in)) {
    world.body = [flat](const core::RequestInputs& in) {
      const double n = static_cast<double>(base::collect_chars(text_input(in, "w")).size() +
                                           3 * base::collect_chars(text_input(in, "v")).size());
      return solved({{"score", Value::number(flat ? 1 : n * n)}}, "");
    };
  }
  FigureContent figure(double value) {
    return text_prefix_figure(sampler, context({{"score", "", "", Value::number(value)}}, {{"score", std::nullopt}}));
  }
};

TEST(FigurePrefixes, LengthsLabelsAndLetterTexts) {
  // Lengths are spread evenly from 1 to the full length and truncated: 26 letters in 10 steps give
  // 1 + 25i/9, which is 1, 3, 6, 9 and so on.
  EXPECT_EQ(prefix_lengths(10, 4), (std::vector<std::size_t>{1, 4, 7, 10}));
  EXPECT_EQ(prefix_lengths(26, 10), (std::vector<std::size_t>{1, 3, 6, 9, 12, 14, 17, 20, 23, 26}));
  // More points than letters gives every length; one point or zero points gives the full length
  // only.
  EXPECT_EQ(prefix_lengths(5, 40), (std::vector<std::size_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(prefix_lengths(5, 1), (std::vector<std::size_t>{5}));
  EXPECT_EQ(prefix_lengths(5, 0), (std::vector<std::size_t>{5}));
  // "crème brûlée" has 12 code points. Short prefixes show whole; the 12-long one shows two dots
  // and its last four characters.
  const std::vector<char32_t> chars = base::collect_chars("cr\u00e8me br\u00fbl\u00e9e");
  EXPECT_EQ(prefix_labels(std::vector<std::size_t>{2, 6, 12}, chars),
            (std::vector<std::string>{"cr", "cr\u00e8me ", "..\u00fbl\u00e9e"}));
  EXPECT_EQ(prefix_labels(std::vector<std::size_t>{12}, chars)[0], "..\u00fbl\u00e9e");

  struct Case {
    std::string text;
    bool letters;
  };
  // Texts of letters only, up to 400, are accepted, accents included; 401 is refused. So are ab,
  // x-ray, abc1 and it's.
  for (const Case& c : {Case{"shear", true}, Case{"cr\u00e8me br\u00fbl\u00e9e", true}, Case{"ab", false},
                        Case{"x-ray", false}, Case{"abc1", false}, Case{"it's", false},
                        Case{std::string(400, 'a'), true}, Case{std::string(401, 'a'), false}}) {
    WordRig rig(400, {{"w", c.text}, {"c", std::string("shear")}});
    // The choice input c also reads shear but is never counted, so at most one input qualifies.
    EXPECT_EQ(letter_text_inputs(rig.context({}), 2).size(), c.letters ? 1u : 0u) << c.text;
  }
}

TEST(FigurePrefixes, GrowingPrefixPlot) {
  // shear has five letters, so prefixes 1 to 4 take four re-solves and the full text comes from
  // the answer: 25 = 5 squared.
  WordRig rig(100, {{"w", std::string("shear")}});
  const FigureContent figure = rig.figure(25);
  ASSERT_TRUE(figure);
  EXPECT_EQ(rig.world.solves, 4u);
  EXPECT_EQ(figure->title, "Score for growing prefixes of w");
  EXPECT_EQ(figure->caption,
            "Score for the first 1, 2, ... letters of w; the last point is your full input (score = 25).");
  EXPECT_NE(figure->body.find("your full input"), std::string::npos);

  // Budget 2 and a score that never changes are both refused.
  WordRig two_points(2, {{"w", std::string("shear")}});
  EXPECT_FALSE(two_points.figure(25));
  WordRig flat(100, {{"w", std::string("shear")}}, true);
  EXPECT_FALSE(flat.figure(1));

  // The focus here is the array output s, picked with 1; the test expects a refusal.
  WordRig listed(100, {{"w", std::string("shear")}});
  EXPECT_FALSE(text_prefix_figure(
      listed.sampler, listed.context({{"s", "", "", json::parse("[1, 2]").value()}}, {{"s", std::size_t{1}}})));
}

TEST(FigurePrefixes, PrefixGrid) {
  // A 4 x 5 grid of prefixes needs 19 re-solves, more than 8, so it is refused before solving
  // anything.
  WordRig small(8, {{"w", std::string("abcd")}, {"v", std::string("vwxyz")}});
  EXPECT_FALSE(small.figure(1));
  EXPECT_EQ(small.world.solves, 0u);

  // w has 4 letters and v has 30, picked down to 10 prefixes. The entered score is (4 + 3 x 30)
  // squared = 94 x 94.
  const std::string thirty = "abcdefghijklmnopqrstuvwxyzabcd";
  WordRig rig(400, {{"w", std::string("abcd")}, {"v", thirty}});
  const FigureContent figure = rig.figure(94 * 94);
  ASSERT_TRUE(figure);
  EXPECT_EQ(rig.world.solves, 39u);  // 4 x 10 cells, the full texts from the answer
  EXPECT_EQ(figure->title, "Score for the prefixes of w and v");
  EXPECT_EQ(count_of(figure->body, "class=\"ovp-hp\""), 40u);
  for (const char* label : {">abc</text>", ">abcd</text>", ">a</text>", ">..bcd</text>"})
    EXPECT_NE(figure->body.find(label), std::string::npos) << label;
  EXPECT_EQ(figure->caption,
            "Each cell: score for the first letters of w (row, its last letters shown) and of v (column); the "
            "bottom-right cell is your full input.");
}

// ---- assignment and formula readers ----

TEST(FigureLogic, AssignmentLists) {
  struct Case {
    std::string text;
    std::vector<std::string> names;  // empty: refused
  };
  // Accepted: commas, semicolons or spaces between entries; = or : as the sign; 1/0, true/false
  // spellings and single t or F as values; case-sensitive names that may start with an underscore.
  // Refused: values 2 or yes, a repeated name, seven entries, a dot or nothing between entries, an
  // empty side, a name starting with a digit, 401 characters, blank or separator-only text, and a
  // vertical tab.
  const Case cases[] = {
      {"a=1, b=0", {"a", "b"}},
      {"a=1 b=0", {"a", "b"}},
      {"a: true; b: F", {"a", "b"}},
      {"x=1,y=0,", {"x", "y"}},
      {"A=TRUE", {"A"}},
      {"A=1, a=0", {"A", "a"}},
      {"_v1 = t", {"_v1"}},
      {"a=2", {}},
      {"a=yes", {}},
      {"a=1, a=0", {}},
      {"a=1 b=1 c=1 d=1 e=1 f=1 g=1", {}},
      {"a=1.b=0", {}},
      {"a=1b=0", {}},
      {"a=", {}},
      {"=1", {}},
      {"1a=1", {}},
      {"a=1 " + std::string(397, ' '), {}},
      {"", {}},
      {" ,, ;", {}},
      {"a\v=1", {}},
  };
  for (const Case& c : cases) {
    const auto entries = read_assignment_list(c.text);
    std::vector<std::string> names;
    if (entries)
      for (const AssignmentEntry& e : *entries) names.push_back(e.name);
    EXPECT_EQ(names, c.names) << c.text;
  }
  // Offsets are byte positions of the value: in "a=1, b=0", 1 spans [2, 3) and 0 spans [7, 8).
  const auto two = read_assignment_list("a=1, b=0");
  ASSERT_TRUE(two);
  EXPECT_EQ((*two)[0].value_start, 2u);
  EXPECT_EQ((*two)[0].value_end, 3u);
  EXPECT_EQ((*two)[1].value_start, 7u);
  EXPECT_EQ((*two)[1].value_end, 8u);
}

TEST(FigureLogic, Formulas) {
  struct Case {
    std::string text;
    std::vector<std::string> variables;  // empty: refused
  };
  // Accepted: symbols or words in either case, ∧ and ¬, no-break and ideographic spaces, the
  // constant 1, and an unclosed parenthesis. Variables sort by byte, so A comes before a. Refused:
  // a bare variable, constants only, numbers other than 0 and 1, -, <, =, a comma, seven
  // variables, 401 characters, an invalid byte, and a non-ASCII letter.
  const Case cases[] = {
      {"a & b", {"a", "b"}},
      {"not p", {"p"}},
      {"p -> q", {"p", "q"}},
      {"p <=> q", {"p", "q"}},
      {"x \u2295 y", {"x", "y"}},
      {"a AND b", {"a", "b"}},
      {"A and a", {"A", "a"}},
      {"1 and x", {"x"}},
      {"!a", {"a"}},
      {"(a and b", {"a", "b"}},
      {"a\u00a0\u2227\u3000\u00acb", {"a", "b"}},
      {"a", {}},
      {"true and false", {}},
      {"10 and x", {}},
      {"1.5 or x", {}},
      {"a - b", {}},
      {"a < b", {}},
      {"a = b", {}},
      {"a, b", {}},
      {"2 or a", {}},
      {"a and b and c and d and e and f and g", {}},
      {"a or " + std::string(396, 'b'), {}},
      {"a and \xff", {}},
      {"a and \u00e9", {}},
  };
  for (const Case& c : cases) {
    const auto formula = read_logic_formula(c.text);
    EXPECT_EQ(formula ? formula->variables : std::vector<std::string>{}, c.variables) << c.text;
  }
  // Variables are listed once and sorted; occurrences are kept per use, at [0, 1), [5, 6) and [10,
  // 11).
  const auto repeated = read_logic_formula("b or a or b");
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->variables, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(repeated->occurrences.size(), 3u);
  EXPECT_EQ(repeated->occurrences[1].start, 5u);
  EXPECT_EQ(repeated->occurrences[2].end, 11u);

  // Offsets are bytes: the occurrence after a three-byte operator.
  const auto wide = read_logic_formula("a \u2192 B");
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->occurrences[1].start, 6u);
  const std::vector<std::string> sorted{"B", "a"};
  // With the variables ordered B, a and mask 0b01, a becomes 1 and B becomes 0: the lowest bit
  // goes to the last variable in the list.
  EXPECT_EQ(substitute_variables("a \u2192 B", wide->occurrences, sorted, 0b01, "1", "0"), "1 \u2192 0");
  // not is kept as written; the variables again sort as B, a, so the same mask gives a = 1 and B =
  // 0.
  const auto kept = read_logic_formula("a and not B");
  EXPECT_EQ(substitute_variables("a and not B", kept->occurrences, kept->variables, 0b01, "1", "0"), "1 and not 0");
}

TEST(FigureLogic, RandomTextsKeepTheirOffsetsInside) {
  // Texts drawn from the grammar's pieces and some bytes outside it: what is
  // accepted points at whole characters of the text, in order.
  const std::vector<std::string> pieces{"a",  "B",      "_x1",    " ",      "and",  "not",      "=", ":",
                                        "->", "<=>",    "1",      "0",      "true", ",",        ";", "(",
                                        ")",  "\u2227", "\u00ac", "\u00a0", "\xff", "\xe2\x86", "."};
  // A fixed seed makes every run draw the same texts; next is an xorshift64 step with shifts of
  // 13, 7 and 17.
  std::uint64_t state = 88172645463325252u;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  std::size_t formulas = 0, lists = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // Even rounds join up to 11 random pieces.
    if (round % 2 == 0) {
      for (std::uint64_t n = next() % 12; n > 0; --n) text += pieces[next() % pieces.size()];
    } else {  // entries of names, signs, values and separators, some parts broken
      const std::vector<std::string> parts[] = {
          {"a", "b", "_x1", "B"}, {"=", ":", " = "}, {"1", "0", "true", "F", "t"}, {", ", "; ", " "}};
      // Odd rounds build 1 to 7 entries. Each part has a 1-in-8 chance of being swapped for a
      // random piece.
      for (std::uint64_t n = next() % 7 + 1; n > 0; --n)
        for (const auto& choices : parts)
          text += next() % 8 == 0 ? pieces[next() % pieces.size()] : choices[next() % choices.size()];
    }
    // An offset is whole if it lies within the text and either ends it or falls on a byte that is
    // not a UTF-8 continuation byte (not 10xxxxxx).
    const auto whole = [&](std::uint64_t at) {
      return at <= text.size() && (at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
    };
    if (const auto formula = read_logic_formula(text)) {
      ++formulas;
      std::uint64_t last = 0;
      for (const VariableOccurrence& o : formula->occurrences) {
        // Occurrences must be non-empty, in order and non-overlapping, and each must start and end
        // on character boundaries.
        ASSERT_TRUE(whole(o.start) && whole(o.end) && o.start >= last && o.start < o.end) << text;
        EXPECT_EQ(text.substr(o.start, o.end - o.start), o.name);
        last = o.end;
      }
      // With a random mask, the rewritten text must still decode and re-encode unchanged, that is,
      // stay well-formed UTF-8.
      const std::string rewritten =
          substitute_variables(text, formula->occurrences, formula->variables, next(), "true", "false");
      EXPECT_EQ(base::string_from_chars(base::collect_chars(rewritten)), rewritten) << text;
    }
    if (const auto entries = read_assignment_list(text)) {
      ++lists;
      for (const AssignmentEntry& e : *entries) ASSERT_TRUE(e.value_start < e.value_end && e.value_end <= text.size());
    }
  }
  // Each reader must accept enough texts that the checks above are not vacuous.
  EXPECT_GT(formulas, 100u);
  EXPECT_GT(lists, 100u);
}

// ---- truth table and Karnaugh map drawing ----

TEST(FigureTruthDrawing, TableGeometry) {
  const std::vector<std::string> names{"a", "b", "c", "d"};
  // Eight rows for three variables. Row 2 has no value and shows as "-".
  const TruthColumn column{"out", {0, 1, std::nullopt, 1, 0, 0, 0, 0}};
  // Row 3, whose value is 1, is ringed, and the drawing has no headline.
  const std::string three = write_truth_table(std::span(names).first(3), 3, std::span(&column, 1), true, 3, "");
  EXPECT_NE(
      three.find("<text class=\"ovp-bt\" x=\"152.0\" y=\"93.3\" text-anchor=\"middle\" font-size=\"14\">a</text>"),
      std::string::npos);
  EXPECT_NE(three.find("<line class=\"ovp-g\" x1=\"332.0\" y1=\"76.0\" x2=\"332.0\" y2=\"292.0\"/>"),
            std::string::npos);
  // Row 0's value 0 takes ovp-b4 and row 1's value 1 takes ovp-b. Rows are 24 apart from y 101, so
  // row 3 starts at 173; the 24-tall ring at 172 reaches one unit past its 22-tall cells on each
  // side.
  EXPECT_NE(three.find("<rect class=\"ovp-b4\" x=\"335.0\" y=\"101.0\" width=\"66.0\" height=\"22.0\"/>"),
            std::string::npos);
  EXPECT_NE(three.find("<rect class=\"ovp-b\" x=\"335.0\" y=\"125.0\""), std::string::npos);
  EXPECT_NE(three.find("font-size=\"14\">-</text>"), std::string::npos);
  // The ring follows the row's cells and is 4 wider than the table.
  const std::size_t ring =
      three.find("<rect class=\"ovp-k\" x=\"114.0\" y=\"172.0\" width=\"292.0\" height=\"24.0\"/>");
  ASSERT_NE(ring, std::string::npos);
  EXPECT_LT(three.rfind(">1</text>", ring), ring);
  EXPECT_EQ(three.find("ovp-mt"), std::string::npos);  // no headline

  // Four long column names shrink the font and are cut to eight characters ending in dots. The
  // headline is escaped.
  const std::vector<TruthColumn> four_columns(4, TruthColumn{"a_long_column_name", {}});
  const std::string four = write_truth_table(names, 4, four_columns, false, 0, "x < y & z");
  EXPECT_NE(four.find("font-size=\"12.705882352941178\""), std::string::npos);
  EXPECT_NE(four.find(">a_lon...</text>"), std::string::npos);  // C = 55: 8 characters
  EXPECT_NE(four.find(">x &lt; y &amp; z</text>"), std::string::npos);
}

TEST(FigureTruthDrawing, KarnaughMaps) {
  const std::vector<std::string> names{"a", "b", "c", "d", "e", "f"};
  // 32 rows for five variables: row 26 holds 7, row 0 holds 0, and the rest have no value.
  std::vector<std::optional<double>> values(32);
  values[26] = 7;
  values[0] = 0;
  // Rows are labelled by a b and columns by c d e, each in Gray order.
  const std::string five = write_karnaugh_map(std::span(names).first(5), 5, values, true, 26, "");
  EXPECT_NE(five.find("<text class=\"ovp-l\" x=\"310.0\" y=\"48\" text-anchor=\"middle\">c d e</text>"),
            std::string::npos);
  EXPECT_NE(five.find("<text class=\"ovp-l\" x=\"80.0\" y=\"68.0\" text-anchor=\"end\">a b</text>"), std::string::npos);
  for (const char* label : {">00</text>", ">01</text>", ">11</text>", ">10</text>", ">000</text>", ">110</text>"})
    EXPECT_NE(five.find(label), std::string::npos) << label;
  // Map row 2 (Gray 11), column 3 (Gray 010): row index 26.
  const double x = 120 + 3 * 47.5, top = 74 + 2 * 47.5;
  // 26 is 0b11010, which splits into a b = 11 and c d e = 010. Cells are 45.5 wide on a 47.5
  // pitch, and the ring is 2 larger on every side (49.5).
  EXPECT_NE(five.find("<rect class=\"ovp-b\" x=\"" + fmt1(x) + "\" y=\"" + fmt1(top) + "\" width=\"45.5\""),
            std::string::npos);
  EXPECT_NE(five.find(">7</text><rect class=\"ovp-k\" x=\"" + fmt1(x - 2) + "\" y=\"" + fmt1(top - 2) +
                      "\" width=\"49.5\" height=\"49.5\"/>"),
            std::string::npos);
  // The 30 rows without a value are drawn blank, and row 0's 0 takes ovp-b4.
  EXPECT_EQ(count_of(five, "<rect class=\"ovp-f\""), 30u);
  EXPECT_EQ(count_of(five, "<rect class=\"ovp-b4\""), 1u);

  // Six variables make an 8 x 8 map of 28-wide cells with a 12-point font; all 64 values are 1.
  const std::string six = write_karnaugh_map(names, 6, std::vector<std::optional<double>>(64, 1.0), false, 0, "");
  EXPECT_NE(six.find("<rect class=\"ovp-b\" x=\"190.0\" y=\"74.0\" width=\"28.0\" height=\"28.0\"/>"),
            std::string::npos);
  EXPECT_NE(six.find("font-size=\"12\""), std::string::npos);
  EXPECT_EQ(count_of(six, "<rect class=\"ovp-b\""), 64u);
}

// ---- the truth table figure ----

// A tiny evaluator of formulas over constants, standing in for a logic
// capability: not before and before or, parentheses, "->" as implication.
struct ConstantFormula {
  // Parser state: the text, a cursor into it, and ok, which is cleared by any unexpected token.
  std::string_view text;
  std::size_t at = 0;
  bool ok = true;

  void space() {
    while (at < text.size() && text[at] == ' ') ++at;
  }
  // Skips spaces, then consumes w only when the text continues with it. Being a prefix match, "1"
  // takes the first digit of "10" and leaves the rest for value() to reject.
  bool word(std::string_view w) {
    space();
    if (text.substr(at, w.size()) != w) return false;
    at += w.size();
    return true;
  }
  bool atom() {
    // not binds tightest, and the recursion lets not not chain.
    if (word("not")) return !atom();
    if (word("(")) {
      const bool v = implication();
      ok = ok && word(")");
      return v;
    }
    // Only 1, true, 0 and false are atoms; anything else, such as a variable, clears ok.
    if (word("1") || word("true")) return true;
    if (word("0") || word("false")) return false;
    ok = false;
    return false;
  }
  bool conjunction() {
    bool v = atom();
    while (word("and")) v = atom() && v;
    return v;
  }
  bool disjunction() {
    bool v = conjunction();
    while (word("or")) v = conjunction() || v;
    return v;
  }
  bool implication() {
    const bool v = disjunction();
    // Right-associative: a -> b -> c reads a -> (b -> c). p -> q is evaluated as q || !p, with q
    // parsed first.
    if (word("->")) return implication() || !v;
    return v;
  }
  std::optional<bool> value() {
    // nullopt unless the whole text, apart from trailing spaces, parses with ok still set.
    const bool v = implication();
    space();
    if (!ok || at != text.size()) return std::nullopt;
    return v;
  }
};

// A capability that says whether its formulas all hold; "digits" = false
// makes it refuse the texts 1 and 0.
struct LogicRig : Rig {
  // The input names, in the order the test gives them.
  std::vector<std::string> names;
  LogicRig(core::RequestInputs in, std::uint64_t budget = 400, bool digits = true, bool constant = false)
      : Rig(engine_with("logic", {input("f", "text"), input("g", "text"), input("h", "text"), input("k", "text")},
                        {"holds", "count"}, "holds"),
            budget, std::move(in)) {
    // names[0] is the first input given, and seen logs its text for every solve.
    for (const auto& [name, value] : inputs) names.push_back(name);
    world.body = [this, digits, constant](const core::RequestInputs& in) {
      seen.push_back(text_input(in, names[0]));
      // Texts that still hold variables are passed over; with none left the
      // formulas do not all hold.
      bool all = true, any = false;
      for (const auto& [name, value] : in) {
        const std::string& text = std::get<std::string>(value);
        // With digits = false, any text holding a 0 or a 1 is refused, so the figure must fall
        // back to words.
        if (!digits && text.find_first_of("01") != std::string::npos)
          return core::failed_answer("INVALID_INPUT", "words only");
        // v converts to bool by whether it holds a value, so any records that some input has no
        // variables left, while value_or(true) lets unparsed texts pass. For example, "1 and not
        // 0" alone gives holds = true, while "a or b" alone gives false.
        const auto v = ConstantFormula{text}.value();
        any = any || v;
        all = all && v.value_or(true);
      }
      // constant forces holds to true on every solve.
      return solved({{"holds", Value::boolean(constant || (any && all))}, {"count", Value::number(1)}}, "");
    };
    // The meaning shows in captions as "(whether all hold)".
    engine.procedures[0].outputs[0].meaning = "Whether all hold";
  }
  FigureContent figure(OutputRecords extra = {}) {
    // The entered answer is holds true and count 1. Extra records are appended after these two for
    // the ring tests.
    OutputRecords outputs{{"holds", "", "Whether all hold", Value::boolean(true)}, {"count", "", "", Value::number(1)}};
    outputs.insert(outputs.end(), extra.begin(), extra.end());
    return truth_table_figure(sampler, context(outputs));
  }
};

// A capability over an assignment list: the output is a and b (or counts the
// true values).
struct AssignmentRig : Rig {
  explicit AssignmentRig(std::string text, std::uint64_t budget = 400)
      : Rig(engine_with("assign", {input("vals", "text")}, {"both"}, "both"), budget, {{"vals", std::move(text)}}) {
    // Re-reads each re-solved text as an assignment list and counts the values spelled as true.
    world.body = [this](const core::RequestInputs& in) {
      const std::string text = text_input(in, "vals");
      seen.push_back(text);
      const auto entries = read_assignment_list(text);
      double trues = 0;
      for (const AssignmentEntry& e : *entries) {
        std::string v = text.substr(e.value_start, e.value_end - e.value_start);
        // 1, t, T, true, True and TRUE count as true.
        trues += v == "1" || v == "t" || v == "T" || v == "true" || v == "True" || v == "TRUE";
      }
      return solved({{"both", Value::number(trues)}}, "");
    };
  }
  FigureContent figure(double own) {
    return truth_table_figure(sampler, context({{"both", "", "", Value::number(own)}}));
  }
};

TEST(FigureTruthTable, AssignmentRowsAndTheirTexts) {
  AssignmentRig rig("a=1, b=0");
  const FigureContent figure = rig.figure(1);
  ASSERT_TRUE(figure);
  // Rows: a=0, b=0 gives 0; a=0, b=1 gives 1; the entered a=1, b=0 gives 1; a=1, b=1 gives 2.
  // Three of four are nonzero, and the entered row is never re-solved.
  EXPECT_EQ(rig.seen, (std::vector<std::string>{"a=0, b=0", "a=0, b=1", "a=1, b=1"}));
  EXPECT_EQ(figure->title, "Truth table: both for every value of a, b");
  EXPECT_EQ(
      figure->caption,
      "Both for each of the 4 assignments of 0 and 1 to a, b, each computed with that assignment as vals and "
      "your other inputs as entered; 3 of 4 give a nonzero value. Ringed row: your vals (a=1, b=0) gives both = 1.");
  EXPECT_EQ(count_of(figure->body, "<rect class=\"ovp-k\""), 1u);

  // Five entries make 32 rows; the entered one is answered, leaving 31 re-solves. A false value
  // follows each value's own spelling: True becomes False, t becomes f, TRUE becomes FALSE, while
  // F and 0 stay.
  AssignmentRig styles("A = True; b: t, X=TRUE c=F d=0");
  // The entered count is 3: True, t and TRUE.
  ASSERT_TRUE(styles.figure(3));
  EXPECT_EQ(styles.seen[0], "A = False; b: f, X=FALSE c=F d=0");
  EXPECT_NE(std::find(styles.seen.begin(), styles.seen.end(), "A = False; b: t, X=TRUE c=F d=0"), styles.seen.end());
  EXPECT_NE(std::find(styles.seen.begin(), styles.seen.end(), "A = True; b: t, X=TRUE c=T d=1"), styles.seen.end());
  EXPECT_EQ(styles.seen.size(), 31u);

  // Five variables give a Karnaugh map. The entered a, c and e are true, so the count is 3.
  AssignmentRig map("a=1 b=0 c=1 d=0 e=1");
  const FigureContent karnaugh = map.figure(3);
  ASSERT_TRUE(karnaugh);
  EXPECT_NE(karnaugh->caption.find(" (cells ordered as a Karnaugh map), "), std::string::npos);
  EXPECT_NE(karnaugh->caption.find("Ringed cell: your vals"), std::string::npos);
  EXPECT_NE(karnaugh->body.find(">c d e</text>"), std::string::npos);

  AssignmentRig short_budget("a=1 b=0 c=1", 6);  // 7 re-solves needed
  EXPECT_FALSE(short_budget.figure(2));
  EXPECT_EQ(short_budget.world.solves, 0u);

  AssignmentRig refused("a=1, b=0");
  refused.world.body = [](const core::RequestInputs&) { return core::failed_answer("INVALID_INPUT", "no"); };
  EXPECT_FALSE(refused.figure(1));  // only the own row has a value
}

TEST(FigureTruthTable, TextsThatAreNeither) {
  // Neither text reads as an assignment list or as a formula, so nothing is solved.
  for (const char* text : {"a=2", "a=yes"}) {
    AssignmentRig rig(text);
    EXPECT_FALSE(rig.figure(1)) << text;
    EXPECT_EQ(rig.world.solves, 0u);
  }
  LogicRig formula({{"f", std::string("a -> b")}});
  EXPECT_TRUE(formula.figure());

  // An assignment list wins over a formula.
  LogicRig both({{"f", std::string("a and b")}, {"g", std::string("a=1, b=0")}});
  // The body is replaced with a constant holds, so only which reader wins is tested.
  both.world.body = [](const core::RequestInputs&) { return solved({{"holds", Value::boolean(true)}}, ""); };
  const FigureContent figure = both.figure();
  ASSERT_TRUE(figure);
  EXPECT_TRUE(figure->title.starts_with("Truth table: holds for every value of a, b"));
}

TEST(FigureTruthTable, OneFormulaColumn) {
  LogicRig rig({{"f", std::string("a and not b")}});
  const FigureContent figure = rig.figure();
  ASSERT_TRUE(figure);
  EXPECT_EQ(rig.world.solves, 6u);  // probe, column test, four rows; no answer column
  // After the two probes, the rows run 00, 01, 10, 11 with a as the high bit. Since the entered
  // text still holds variables, all four rows are re-solved.
  EXPECT_EQ(rig.seen, (std::vector<std::string>{"1", "0", "0 and not 0", "0 and not 1", "1 and not 0", "1 and not 1"}));
  EXPECT_EQ(figure->title, "Truth table of f over a, b");
  EXPECT_EQ(
      figure->caption,
      "Every assignment of true (1) and false (0) to a, b (4 rows), each computed with the variables of f replaced "
      "by those values. Column f: the formula's value in that row; 1 of 4 rows make it true.");
}

TEST(FigureTruthTable, TwoFormulasAndTheAnswerColumn) {
  // holds = (a or b) and (b and c), which equals b and c: true only where b = c = 1, so 2 of 8
  // rows.
  LogicRig rig({{"f", std::string("a or b")}, {"g", std::string("b and c")}});
  const FigureContent figure = rig.figure();
  ASSERT_TRUE(figure);
  EXPECT_EQ(figure->title, "Truth table of f and g over a, b, c");
  EXPECT_EQ(figure->caption,
            "Every assignment of true (1) and false (0) to a, b, c (8 rows), each computed with the variables of f and "
            "g replaced by those values. Columns f, g: each formula's value in that row; column holds (whether all "
            "hold): the answer for that row's values alone; 2 of 8 rows give true.");
  EXPECT_EQ(count_of(figure->body, "<text class=\"ovp-bt\""), 6u + 24u);  // header and values

  // Only the first three formula inputs count, also for the variables.
  LogicRig four({{"f", std::string("a or b")},
                 {"g", std::string("not b")},
                 {"h", std::string("c and a")},
                 {"k", std::string("x and y and z and u and v")}});
  const FigureContent three = four.figure();
  ASSERT_TRUE(three);
  EXPECT_EQ(three->title, "Truth table of f and g and h over a, b, c");

  // f and g together name seven variables, a to g, and the test expects a refusal.
  LogicRig seven({{"f", std::string("a and b and c")}, {"g", std::string("d or e or f or g")}});
  EXPECT_FALSE(seven.figure());
}

TEST(FigureTruthTable, ProbesConstantAnswersAndBudgets) {
  // The probe 1 is refused, so seen[1] is "true"; from then on every row is spelled with true and
  // false.
  LogicRig words({{"f", std::string("a and not b")}}, 400, false);
  ASSERT_TRUE(words.figure());
  EXPECT_EQ(words.seen[1], "true");
  EXPECT_EQ(words.seen.back(), "true and not true");

  // An answer that never changes gives no formula column: the answer column alone.
  LogicRig constant({{"f", std::string("a and not b")}}, 400, true, true);
  const FigureContent figure = constant.figure();
  ASSERT_TRUE(figure);
  EXPECT_NE(figure->caption.find("those values. column holds (whether all hold): the answer for that row's values "
                                 "alone; 4 of 4 rows give true."),
            std::string::npos);

  // Room for the probes and the answer column, not for a formula column.
  LogicRig tight({{"f", std::string("a or b")}, {"g", std::string("b or c")}}, 10);
  const FigureContent answer_only = tight.figure();
  ASSERT_TRUE(answer_only);
  EXPECT_EQ(answer_only->caption.find("Columns"), std::string::npos);
  LogicRig too_tight({{"f", std::string("a or b")}, {"g", std::string("b or c")}}, 8);
  EXPECT_FALSE(too_tight.figure());
  EXPECT_EQ(too_tight.world.solves, 0u);
}

TEST(FigureTruthTable, RingsAndKarnaughMaps) {
  LogicRig rig({{"f", std::string("a and b")}, {"g", std::string("b or c")}});
  json::Object ring;
  ring.push_back("a", Value::boolean(true));
  ring.push_back("b", Value::number(0));
  // stranger adds q, which is not a variable, and texty gives a as the text "1". Only w (a true, b
  // 0) rings its row, with the missing c read as 0.
  json::Object stranger = ring;
  stranger.push_back("q", Value::boolean(true));
  json::Object texty;
  texty.push_back("a", Value::string("1"));
  const FigureContent figure = rig.figure({{"x", "", "", Value::object(stranger)},
                                           {"y", "", "", Value::object(texty)},
                                           {"w", "", "", Value::object(ring)}});
  ASSERT_TRUE(figure);
  EXPECT_TRUE(figure->caption.ends_with(" Ringed: w (a = 1, b = 0, c = 0)."));
  EXPECT_EQ(count_of(figure->body, "<rect class=\"ovp-k\""), 1u);

  // Five variables, a to e, make a 32-cell map.
  LogicRig five({{"f", std::string("a and b")}, {"g", std::string("c or d or e")}});
  const FigureContent map = five.figure();
  ASSERT_TRUE(map);
  EXPECT_NE(map->caption.find("(32 cells, ordered as a Karnaugh map)"), std::string::npos);
  EXPECT_NE(map->caption.find("replaced by those values. column holds"), std::string::npos);
  EXPECT_EQ(count_of(map->body, "<rect class=\"ovp-b"), 32u);  // the answer column alone
}

// ---- the entry ----

TEST(FigureEntry, TruthTableComesBeforeTheDiagrams) {
  LogicRig rig({{"f", std::string("a and not b")}});
  FigureRequest request{"logic", rig.inputs, {}, {}, {}, {}};
  const FigureList figures = choose_figures(rig.engine, request, rig.env);
  ASSERT_FALSE(figures.empty());
  // With a formula input, the truth table is the first figure chosen.
  EXPECT_EQ(figures[0].title, "Truth table of f over a, b");
}

TEST(FigureEntry, HostileTextsGiveWellFormedFigures) {
  // Input names and values that need escaping, through every text-driven kind.
  const std::string name = "p<&\"\x01";
  core::Engine engine = engine_with("odd", {input(name, "text"), input("q", "text")}, {"y", "note"}, "y");
  FakeWorld world;
  // Reads the first input whatever its name. y is its byte length, and note echoes the text
  // followed by <&.
  world.body = [&](const core::RequestInputs& in) {
    const std::string text = std::get<std::string>(in[0].second);
    return solved({{"y", Value::number(static_cast<double>(text.size()))}, {"note", Value::string(text + "<&")}}, "");
  };
  const FigureEnv env = world.env();
  // Values shaped for the genotype, assignment list, formula and prefix kinds, plus texts with a
  // control byte and <.
  for (const char* value : {"AaBb", "a=1, b=0", "a & b", "sh\u00e9ar", "abc\x01<", "a=1, <b=0"}) {
    FigureRequest request{"odd", {{name, std::string(value)}, {"q", std::string("AaBb")}}, {}, {}, {}, {}};
    for (const Figure& figure : choose_figures(engine, request, env)) {
      // No figure may contain the raw control byte, an unescaped "p<", or "nan".
      EXPECT_EQ(figure.svg.find('\x01'), std::string::npos);
      EXPECT_EQ(figure.svg.find("p<"), std::string::npos) << figure.svg;
      EXPECT_EQ(figure.svg.find("nan"), std::string::npos);
    }
  }
}

}  // namespace
