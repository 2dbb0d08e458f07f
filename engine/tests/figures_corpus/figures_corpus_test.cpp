// The figures of every worked example of the model, and of one synthetic
// capability for each kind the model does not reach: at most four per
// answer, each a document with its ids and slug, well-formed XML (xmllint)
// and drawn by the desktop's rasteriser in the light and the dark theme. The
// time spent in the figure entry is printed per worked example.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "desktop/compute/raster.hpp"
#include "engine/core/request.hpp"
#include "engine/figures/entry.hpp"
#include "engine/json/json.hpp"
#include "engine/tests/figures_corpus/synthetic_figures.hpp"
#include "model/framework/model.hpp"
#include "tests/support/worked_examples.hpp"

namespace {

namespace fs = std::filesystem;
using ov::json::Value;

struct ExampleFigures {
  std::string key;
  std::vector<ov::desktop::FigureView> figures;  // not rasterised
  double ms = 0;
};

// Every worked example's figures, computed once for all tests.
const std::vector<ExampleFigures>& corpus() {
  static const std::vector<ExampleFigures> all = [] {
    std::vector<ExampleFigures> out;
    const ov::core::Engine& engine = me::model();
    for (const me::test::WorkedExample& example : me::test::worked_examples()) {
      ov::fig::compute_and_remember(engine, example.request);
      const auto start = std::chrono::steady_clock::now();
      const std::string text = ov::fig::figures_request(engine, example.request);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      ExampleFigures entry{example.key, {}, ms};
      const auto parsed = ov::json::parse(text);
      if (parsed && parsed->is_array())
        for (const Value& item : parsed->as_array())
          entry.figures.push_back({item.find("slug")->as_string(), item.find("title")->as_string(),
                                   item.find("caption")->as_string(), item.find("svg")->as_string(), nullptr});
      out.push_back(std::move(entry));
    }
    for (ov::fig::testing::SyntheticFigures& synthetic : ov::fig::testing::synthetic_figures()) {
      ExampleFigures entry{synthetic.key, {}, 0};
      for (ov::fig::Figure& f : synthetic.figures)
        entry.figures.push_back({std::move(f.slug), std::move(f.title), std::move(f.caption), std::move(f.svg), nullptr});
      out.push_back(std::move(entry));
    }
    return out;
  }();
  return all;
}

std::vector<std::string> titles_of(const std::string& key) {
  for (const ExampleFigures& e : corpus())
    if (e.key == key) {
      std::vector<std::string> titles;
      for (const auto& f : e.figures) titles.push_back(f.title);
      return titles;
    }
  return {};
}

bool any_starts_with(const std::vector<std::string>& titles, std::string_view prefix) {
  return std::any_of(titles.begin(), titles.end(), [&](const std::string& t) { return t.starts_with(prefix); });
}

TEST(FigureCorpus, EveryExampleHasItsFiguresInTime) {
  ASSERT_FALSE(corpus().empty());
  double total = 0;
  std::size_t figures = 0;
  for (const ExampleFigures& e : corpus()) {
    std::printf("  %-44s %zu figures %8.1f ms\n", e.key.c_str(), e.figures.size(), e.ms);
    total += e.ms;
    figures += e.figures.size();
    EXPECT_LE(e.figures.size(), 4u) << e.key;
    EXPECT_FALSE(e.figures.empty()) << e.key << ": a solved worked example has at least one figure";
    const std::string figure_key = ov::fig::figure_key(e.key);
    for (std::size_t i = 0; i < e.figures.size(); ++i) {
      const auto& f = e.figures[i];
      const std::string n = std::to_string(i + 1);
      EXPECT_EQ(f.slug, figure_key + "-live-" + n);
      EXPECT_TRUE(f.svg.starts_with("<svg class=\"ovp\" viewBox=\"0 0 520 340\"")) << f.slug;
      EXPECT_NE(f.svg.find("aria-labelledby=\"ovr-" + figure_key + "-" + n + "-t\""), std::string::npos) << f.slug;
      EXPECT_TRUE(f.svg.ends_with("</svg>")) << f.slug;
      EXPECT_FALSE(f.title.empty()) << f.slug;
      EXPECT_EQ(f.svg.find("CLIPID"), std::string::npos) << f.slug;
      EXPECT_EQ(f.svg.find("nan"), std::string::npos) << f.slug;
      EXPECT_EQ(f.svg.find("inf\""), std::string::npos) << f.slug;
    }
  }
  std::printf("  %zu examples, %zu figures, %.1f ms in the figure entry\n", corpus().size(), figures, total);
}

TEST(FigureCorpus, KindsOfChosenExamples) {
  const auto truss = titles_of("truss_member_forces");
  EXPECT_TRUE(any_starts_with(truss, "The network of members (3 nodes, 3 edges)"));
  EXPECT_TRUE(any_starts_with(truss, "The computed member forces"));
  const auto vessel = titles_of("thin_walled_pressure_vessel");
  ASSERT_FALSE(vessel.empty());
  EXPECT_TRUE(vessel[0].ends_with(" varies"));  // the sweep of the focus output comes first
  EXPECT_TRUE(any_starts_with(vessel, "Hoop (circumferential) stress, MPa for each choice of vessel shape"));
  for (const ExampleFigures& e : corpus())
    for (const auto& f : e.figures)
      if (f.title.starts_with("The network of")) {
        EXPECT_EQ(f.caption.find("Under each node"), std::string::npos);
      }
}

TEST(FigureCorpus, SyntheticCapabilitiesReachEveryOtherKind) {
  for (const ov::fig::testing::SyntheticFigures& synthetic : ov::fig::testing::synthetic_figures()) {
    const auto titles = titles_of(synthetic.key);
    EXPECT_TRUE(any_starts_with(titles, synthetic.expected_title)) << synthetic.key;
  }
  EXPECT_TRUE(any_starts_with(titles_of("synthetic_cross"), "Offspring value for every genotype of the first gene"));
}

TEST(FigureCorpus, JohnsonColumnMapsItsRegime) {
  // The regime of the column (a text output) over its two most telling
  // inputs: both texts as cells and in the legend, the ring at the inputs.
  // The clock stands still so that only the budget bounds the grid.
  const auto examples = me::test::worked_examples();
  const auto example = std::find_if(examples.begin(), examples.end(),
                                    [](const me::test::WorkedExample& e) { return e.key == "johnson_column"; });
  ASSERT_NE(example, examples.end());
  ov::fig::FigureEnv env = ov::fig::production_env();
  env.clock = [] { return std::chrono::nanoseconds{0}; };
  const ov::fig::FigureList figures = ov::fig::choose_figures(
      me::model(), {example->key, ov::core::request_inputs(*ov::json::parse(example->request)), {}, {}, {}, {}}, env);
  const auto map = std::find_if(figures.begin(), figures.end(), [](const ov::fig::Figure& f) {
    return f.title == "The formula that governs: Johnson or Euler over L and r";
  });
  ASSERT_NE(map, figures.end());
  EXPECT_NE(map->caption.find(" 11 x 11 combinations of L and r"), std::string::npos) << map->caption;
  EXPECT_NE(map->caption.find("which give Johnson."), std::string::npos) << map->caption;
  EXPECT_NE(map->svg.find("<rect class=\"ovp-b\" x="), std::string::npos);
  EXPECT_NE(map->svg.find("<rect class=\"ovp-b2\" x="), std::string::npos);
  EXPECT_NE(map->svg.find(">Johnson</text>"), std::string::npos);
  EXPECT_NE(map->svg.find(">Euler</text>"), std::string::npos);
  EXPECT_NE(map->svg.find("<circle class=\"ovp-k\""), std::string::npos);
}

TEST(FigureCorpus, DocumentsAreWellFormedXml) {
  const fs::path dir = fs::temp_directory_path() / ("ov-figures-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string command = "xmllint --noout";
  for (const ExampleFigures& e : corpus())
    for (const auto& f : e.figures) {
      const fs::path file = dir / (f.slug + ".svg");
      std::ofstream(file, std::ios::binary) << f.svg;
      command += " '" + file.string() + "'";
    }
  EXPECT_EQ(std::system((command + " 2>&1").c_str()), 0) << "xmllint (libxml2-utils) rejects a document";
  fs::remove_all(dir);
}

TEST(FigureCorpus, DocumentsRenderLightAndDark) {
  for (const ExampleFigures& e : corpus())
    for (const auto& f : e.figures)
      for (const bool dark : {false, true}) {
        const auto image = ov::desktop::rasterize_svg(f.svg, dark, 1.0f);
        ASSERT_TRUE(image) << f.slug << (dark ? " dark" : " light");
        EXPECT_EQ(image->width, 520u);
        EXPECT_EQ(image->height, 340u);
        std::size_t inked = 0;
        for (std::size_t i = 3; i < image->pixels.size(); i += 4) inked += image->pixels[i] != 0;
        EXPECT_GT(inked, 2000u) << f.slug;
      }
}

}  // namespace
