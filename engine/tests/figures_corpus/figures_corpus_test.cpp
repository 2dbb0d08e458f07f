// The figures of every worked example of the model, and of one synthetic
// capability for each kind the model does not reach: at most four per
// answer, each a document with its ids and slug, well-formed XML (xmllint)
// and drawn by the desktop's rasteriser in the light and the dark theme. The
// time spent in the figure entry is printed per worked example. librsvg is the
// judge of where the texts' ink falls: nothing outside the 520 x 340 frame
// and no text over another.
#include <cairo.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "desktop/compute/raster.hpp"
#include "desktop/style/theme.hpp"
#include "engine/core/request.hpp"
#include "engine/core/solve.hpp"
#include "engine/core/units.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/texts.hpp"
#include "engine/json/json.hpp"
#include "engine/tests/figures_corpus/corpus.hpp"
#include "engine/tests/figures_corpus/synthetic_figures.hpp"
#include "engine/tests/figures_fakes.hpp"
#include "model/framework/model.hpp"
#include "tests/support/worked_examples.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ov::fig::testing;
using ov::json::Value;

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
    std::set<std::string> titles;
    for (std::size_t i = 0; i < e.figures.size(); ++i) {
      const auto& f = e.figures[i];
      EXPECT_TRUE(titles.insert(f.title).second) << f.slug << ": two figures titled \"" << f.title << "\"";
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
  const std::vector<ov::desktop::FigureView> figures = figures_on_a_still_clock(example->key, example->request).figures;
  const auto map = std::find_if(figures.begin(), figures.end(), [](const ov::desktop::FigureView& f) {
    return f.title == "The formula that governs: Johnson or Euler over L and r";
  });
  ASSERT_NE(map, figures.end());
  EXPECT_NE(map->caption.find(" 11 x 11 combinations of L and r"), std::string::npos) << map->caption;
  EXPECT_NE(map->caption.find("which give Johnson."), std::string::npos) << map->caption;
  // Each regime in the region colour the sweep of the page shades it in.
  EXPECT_NE(map->svg.find("<rect class=\"ovp-s\" x="), std::string::npos);
  EXPECT_NE(map->svg.find("<rect class=\"ovp-s2\" x="), std::string::npos);
  EXPECT_EQ(map->svg.find("<rect class=\"ovp-b"), std::string::npos);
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

TEST(FigureCorpus, NothingIsDrawnPastTheFrame) {
  constexpr int margin = 80;
  for (const ExampleFigures& e : corpus())
    for (const auto& f : e.figures) {
      const auto image = ov::desktop::rasterize_svg(widened(f.svg, margin), false, 1.0f);
      ASSERT_TRUE(image) << f.slug;
      ASSERT_EQ(image->width, 520u + 2 * margin) << f.slug;
      int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
      std::size_t outside = 0;
      for (std::uint32_t row = 0; row < image->height; ++row)
        for (std::uint32_t col = 0; col < image->width; ++col) {
          if (image->pixels[(static_cast<std::size_t>(row) * image->width + col) * 4 + 3] == 0) continue;
          const int x = static_cast<int>(col) - margin, y = static_cast<int>(row) - margin;
          if (x >= 0 && x < 520 && y >= 0 && y < 340) continue;
          ++outside;
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
      EXPECT_EQ(outside, 0u) << f.slug << ": ink from (" << left << ", " << top << ") to (" << right << ", " << bottom
                             << ") in \"" << f.title << "\"";
    }
}

TEST(FigureCorpus, NoTextRunsOverAnother) {
  for (const ExampleFigures& e : corpus())
    for (const auto& f : e.figures) {
      const std::vector<TextInk> inks = text_inks(f.svg);
      for (std::size_t i = 0; i < inks.size(); ++i)
        for (std::size_t j = i + 1; j < inks.size(); ++j) {
          const RsvgRectangle& a = inks[i].ink;
          const RsvgRectangle& b = inks[j].ink;
          const double w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
          const double h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
          // Side by side, two texts keep at least 2 units of clear space.
          EXPECT_FALSE(w > -2 && h > 0.5 && a.width > 0 && b.width > 0)
              << f.slug << ": \"" << inks[i].text << "\" and \"" << inks[j].text << "\"";
        }
    }
}

// The value texts of the bars of a figure: each lies inside the plot with
// room to spare, no grid line or side of the frame comes near its ink, and it
// stands over its own bar. Gives how many there are.
std::size_t check_bar_values(const std::string& svg, const std::string& name) {
  constexpr double room = 2;
  static const std::regex bar(R"re(<rect class="ovp-b[0-9]?" x="([-0-9.]+)" y="[-0-9.]+" width="([-0-9.]+)")re");
  if (svg.find(plot_frame_rect) == std::string::npos) return 0;
  const std::vector<Segment> lines = grid_and_frame(svg);
  std::size_t values = 0;
  for (const TextInk& t : text_inks(svg)) {
    std::smatch m;
    if (t.class_name != "ovp-bt" || !std::regex_search(t.before, m, bar)) continue;
    ++values;
    const RsvgRectangle& r = t.ink;
    const std::string what = name + ": \"" + t.text + "\"";
    EXPECT_TRUE(r.x >= 96 + room && r.x + r.width <= 504 - room && r.y >= 44 + room && r.y + r.height <= 278 - room)
        << what << " at y " << r.y << " to " << r.y + r.height;
    const double middle = r.x + r.width / 2;
    EXPECT_TRUE(middle >= std::stod(m[1]) && middle <= std::stod(m[1]) + std::stod(m[2])) << what;
    for (const Segment& s : lines) {
      const bool across = s.y1 == s.y2 && s.y1 > r.y - room && s.y1 < r.y + r.height + room &&
                          std::max(s.x1, s.x2) > r.x && std::min(s.x1, s.x2) < r.x + r.width;
      const bool down = s.x1 == s.x2 && s.x1 > r.x - room && s.x1 < r.x + r.width + room &&
                        std::max(s.y1, s.y2) > r.y && std::min(s.y1, s.y2) < r.y + r.height;
      EXPECT_FALSE(across || down) << what << " meets the line (" << s.x1 << ", " << s.y1 << ") to (" << s.x2 << ", "
                                   << s.y2 << ")";
    }
  }
  return values;
}

// The ticks of both axes of a figure: every grid line has its label, a whole
// number (times the power of ten that the axis title names); neighbours
// differ; the ticks are evenly spaced in place and in value (a linear or a
// logarithmic axis), and neither end of the axis is further than one spacing
// from a tick; no tick label comes within 2 units of an axis title. Gives how
// many axes there are.
std::size_t check_ticks(const std::string& svg, const std::string& name) {
  const std::vector<TextInk> inks = text_inks(svg);
  for (const TextInk& label : inks)
    for (const TextInk& title : inks) {
      if (label.class_name != "ovp-t" || title.class_name != "ovp-l") continue;
      const RsvgRectangle& a = label.ink;
      const RsvgRectangle& b = title.ink;
      const bool apart = a.x + a.width + 2 <= b.x || b.x + b.width + 2 <= a.x || a.y + a.height + 2 <= b.y ||
                         b.y + b.height + 2 <= a.y;
      EXPECT_TRUE(apart) << name << ": \"" << label.text << "\" and the title \"" << title.text << "\"";
    }
  std::size_t axes = 0;
  for (const bool x_axis : {true, false}) {
    const std::vector<Tick> ticks = axis_ticks(svg, x_axis);
    if (ticks.empty()) continue;
    ++axes;
    const std::string what = name + (x_axis ? " x axis" : " y axis");
    EXPECT_GE(ticks.size(), 2u) << what;
    if (ticks.size() < 2) continue;
    std::vector<double> values;
    for (const Tick& t : ticks) {
      if (!t.label) break;
      values.push_back(t.value.value_or(std::nan("")));
      EXPECT_TRUE(t.value) << what << ": \"" << *t.label << "\"";
    }
    if (values.size() < ticks.size()) {
      ADD_FAILURE() << what << ": the tick at " << ticks[values.size()].at << " has no label";
      continue;
    }
    const double spacing = ticks[1].at - ticks[0].at;
    const double step = values[1] - values[0], ratio = values[1] / values[0];
    bool linear = true, logarithmic = true;
    for (std::size_t i = 1; i < ticks.size(); ++i) {
      EXPECT_NE(*ticks[i].label, *ticks[i - 1].label) << what;
      EXPECT_NEAR(ticks[i].at - ticks[i - 1].at, spacing, 0.15) << what << " at tick " << i;
      linear = linear && std::fabs(values[i] - values[i - 1] - step) <= 1e-6 * std::fabs(step);
      logarithmic = logarithmic && std::fabs(values[i] / values[i - 1] - ratio) <= 1e-6 * std::fabs(ratio);
    }
    EXPECT_TRUE(linear || logarithmic) << what << ": " << *ticks[0].label << ", " << *ticks[1].label << ", ...";
    const double start = x_axis ? 96 : 278, stop = x_axis ? 504 : 44;
    EXPECT_LE(std::fabs(ticks.front().at - start), std::fabs(spacing) + 0.1) << what;
    EXPECT_LE(std::fabs(stop - ticks.back().at), std::fabs(spacing) + 0.1) << what;
  }
  return axes;
}

TEST(FigureCorpus, BarValuesStayClearOfTheFrameAndTheGrid) {
  std::size_t values = 0;
  for (const ExampleFigures& e : corpus())
    for (const auto& f : e.figures) values += check_bar_values(f.svg, f.slug);
  EXPECT_GT(values, 50u);
}

TEST(FigureCorpus, TickLabelsAreDistinctEvenlySpacedAndCoverTheAxis) {
  std::size_t axes = 0;
  for (const ExampleFigures& e : corpus())
    for (const auto& f : e.figures) axes += check_ticks(f.svg, f.slug);
  EXPECT_GT(axes, 100u);
}

TEST(FigureCorpus, BarValuesAndTicksHoldAsEachInputVaries) {
  // Bar charts and axes over inputs varied one at a time from a base case:
  // one value of the bars, their number, the scale of all of them; one end
  // of an axis, and the width of a range about a fixed centre.
  using ov::fig::AxisScale;
  using ov::fig::BarSeries;
  const auto bars = [](std::vector<double> values, std::size_t series) {
    std::vector<std::string> categories;
    std::vector<BarSeries> all(series);
    for (std::size_t l = 0; l < values.size(); ++l) {
      categories.push_back("c" + std::to_string(l + 1));
      for (std::size_t i = 0; i < series; ++i) all[i].values.push_back(values[l] * (i % 2 ? -0.6 : 1));
    }
    return document_of(ov::fig::bar_figure(categories, all, {}, "", "Force (kN)", ""));
  };
  const std::vector<double> base{3.333, -6.009, -6.009, 2};
  const std::vector<double> magnitudes{0, 1e-3, 0.05, 0.5, 1, 2.9, 3, 5.8, 6, 6.5, 12, 60, 1e3, 1e6};
  std::size_t values = 0;
  for (const double m : magnitudes)
    for (const double sign : {1.0, -1.0}) {
      std::vector<double> v = base;
      v[1] = sign * m;
      values += check_bar_values(bars(v, 1), "bars with c2 = " + std::to_string(v[1]));
    }
  for (std::size_t n = 1; n <= 16; ++n) {
    std::vector<double> v;
    for (std::size_t l = 0; l < n; ++l) v.push_back(base[l % base.size()] * static_cast<double>(l + 1));
    values += check_bar_values(bars(v, 1), "bars of " + std::to_string(n));
    if (n <= 8) values += check_bar_values(bars(v, 2), "two series of " + std::to_string(n));
  }
  for (int k = -8; k <= 9; ++k) {
    std::vector<double> v = base;
    for (double& x : v) x *= std::pow(10.0, k);
    values += check_bar_values(bars(v, 1), "bars times 1e" + std::to_string(k));
  }
  EXPECT_GT(values, 200u);

  const auto axes = [](double lo, double hi, const char* y_title) {
    std::string body;
    ov::fig::write_axes(body, AxisScale{lo, hi, 96, 504, false}, AxisScale{lo, hi, 278, 44, false}, "x (m)", y_title,
                        "");
    return document_of(std::move(body));
  };
  for (const double lo : {-1.5e9, -2e4, -7.3, -0.9, 0.0, 0.3, 29921.0, 1e6 - 3})
    for (const double hi : {1.0, 8.5, 64.0, 1.575e8, 1e9})
      if (hi > lo)
        check_ticks(axes(lo, hi, "Reaction at A (N)"), "axes from " + std::to_string(lo) + " to " + std::to_string(hi));
  // Ranges down to 1e-8 of their values (75 MPa +- 0.75 Pa): their labels
  // need at most 13 characters, which the y labels' room holds at the least
  // size.
  for (const double centre : {-850e6, -75.0, 3.75e-3, 0.375, 75.0, 29980.0, 1.2e9, 3.3e12})
    for (int k = 1; k <= 8; ++k) {
      const double half = std::fabs(centre) * std::pow(10.0, -k);
      const std::string name =
          "axes about " + std::to_string(centre) + ", 1e-" + std::to_string(k) + " of it to each side";
      check_ticks(axes(centre - half, centre + half, "s1_MPa"), name);
      check_ticks(axes(centre - half, centre + half, ""), name + " without a y title");
    }
}

TEST(FigureCorpus, NodeNamesStandOutInBothThemes) {
  // Each node name against what lies under it, both laid on the card the
  // desktop draws figures on: the name's most covered pixel against the same
  // pixel drawn without the names.
  std::size_t graphs = 0;
  for (const ExampleFigures& e : corpus())
    for (const auto& f : e.figures) {
      if (!f.title.starts_with("The network of") && !f.title.ends_with(" as a graph")) continue;
      ++graphs;
      std::string bare = f.svg;
      for (std::size_t at = 0; (at = bare.find("<text class=\"ovp-bt\"", at)) != std::string::npos; ++at) {
        const std::size_t open = bare.find('>', at) + 1;
        bare.erase(open, bare.find("</text>", open) - open);
      }
      std::vector<TextInk> names;
      for (const TextInk& ink : text_inks(f.svg))
        if (ink.class_name == "ovp-bt" && ink.ink.width > 0) names.push_back(ink);
      if (names.empty()) continue;  // a graph of dots names no node
      for (const bool dark : {false, true}) {
        const auto drawn = ov::desktop::rasterize_svg(f.svg, dark, 1.0f);
        const auto ground = ov::desktop::rasterize_svg(bare, dark, 1.0f);
        ASSERT_TRUE(drawn && ground);
        const ov::desktop::Rgba card = ov::desktop::palette(dark).card;
        const auto over_card = [&](const ov::desktop::RasterImage& image, std::size_t at) {
          const double a = image.pixels[at + 3] / 255.0;
          return std::array<double, 3>{image.pixels[at] * a + card.r * (1 - a), image.pixels[at + 1] * a + card.g * (1 - a),
                                       image.pixels[at + 2] * a + card.b * (1 - a)};
        };
        for (const TextInk& name : names) {
          double best = 0;
          std::size_t best_at = 0;
          for (int y = static_cast<int>(name.ink.y); y < name.ink.y + name.ink.height; ++y)
            for (int x = static_cast<int>(name.ink.x); x < name.ink.x + name.ink.width; ++x) {
              const std::size_t at = (static_cast<std::size_t>(y) * drawn->width + x) * 4;
              const double c = contrast(over_card(*drawn, at), over_card(*ground, at));
              if (c > best) best = c, best_at = at;
            }
          EXPECT_GE(best, 3.0) << f.slug << (dark ? " dark" : " light") << ": node " << name.text << " at pixel "
                               << best_at / 4;
        }
      }
    }
  EXPECT_GT(graphs, 0u);
}

TEST(FigureCorpus, NoTextHasTwoEllipses) {
  // A text shortened twice, or in two places, would read "pinned-pi.…".
  for (const ExampleFigures& e : corpus())
    for (const auto& f : e.figures) {
      EXPECT_LE(ov::fig::testing::ellipses(f.title), 1u) << f.slug << ": " << f.title;
      for (const std::string& text : texts_of(f.svg))
        EXPECT_LE(ov::fig::testing::ellipses(text), 1u) << f.slug << ": " << text;
    }
}

TEST(FigureCorpus, ShortenedAxisTitlesKeepTheirUnitAndEntry) {
  // A shortened axis title is traced back to the labels of the capability's
  // inputs and outputs that it starts like (or that it holds whole, cut in its
  // bracket after them): when all of them have a unit, it
  // ends with one of theirs; when all are inputs with entries (vectors,
  // matrices), it names its entry.
  const ov::core::Engine& engine = me::model();
  std::size_t checked = 0;
  for (const ExampleFigures& e : corpus()) {
    const ov::core::Procedure* procedure = engine.find_procedure_by_key(e.key);
    if (!procedure) continue;
    struct Source {
      std::string label, unit;
      bool entries;
    };
    std::vector<Source> sources;
    for (const ov::core::InputSpec& input : procedure->inputs) {
      const ov::core::Kind* kind = engine.find_kind(input.kind);
      sources.push_back({ov::fig::capitalize_first(input.meaning.empty() ? input.symbol : input.meaning),
                         kind ? kind->unit : "", input.type == "vector" || input.type == "matrix"});
    }
    const auto examples = me::test::worked_examples();
    const auto example = std::find_if(examples.begin(), examples.end(), [&](const auto& w) { return w.key == e.key; });
    if (example != examples.end()) {
      const ov::core::Answer answer = ov::core::solve(
          engine, e.key, ov::core::request_inputs(*ov::json::parse(example->request)), std::nullopt);
      for (const auto& value : answer.values)
        for (const ov::core::OutputSpec& output : procedure->outputs)
          if (output.symbol == value.name)
            sources.push_back({ov::fig::capitalize_first(output.meaning.empty() ? output.symbol : output.meaning),
                               value.unit, false});
    }
    for (const auto& f : e.figures)
      for (const std::string& written : texts_of(f.svg, "ovp-l")) {
        const std::string title = read_axis_title(written).text;  // without a power of ten before the unit
        static const std::regex cut("[.,;: ]*(\\.\\.+|\u2026)");
        std::smatch mark;
        if (!std::regex_search(title, mark, cut)) continue;
        const std::string start = title.substr(0, static_cast<std::size_t>(mark.position(0)));
        std::vector<const Source*> like;
        for (const Source& source : sources)
          if (source.label.starts_with(start) || start.starts_with(source.label + " (")) like.push_back(&source);
        if (like.empty()) continue;
        ++checked;
        if (std::all_of(like.begin(), like.end(), [](const Source* s) { return ov::fig::shows_unit(s->unit); })) {
          EXPECT_TRUE(std::any_of(like.begin(), like.end(),
                                  [&](const Source* s) { return title.ends_with(" (" + s->unit + ")"); }))
              << f.slug << ": " << title;
        }
        if (std::all_of(like.begin(), like.end(), [](const Source* s) { return s->entries; })) {
          EXPECT_TRUE(std::regex_search(title, std::regex(", (entry|row) [0-9]+"))) << f.slug << ": " << title;
        }
      }
  }
  EXPECT_GT(checked, 20u);
}

TEST(FigureCorpus, NoAxisTitleNamesTwoUnits) {
  // Of the brackets of an axis title, one at most names a unit, alone or
  // among other words ("(rpm or rad/s)").
  for (const ExampleFigures& e : corpus())
    for (const auto& f : e.figures)
      for (const std::string& title : texts_of(f.svg, "ovp-l")) {
        static const std::regex bracket(R"re(\(([^()]*)\))re");
        static const std::regex separator("; |, | or ");
        std::size_t units = 0;
        for (auto it = std::sregex_iterator(title.begin(), title.end(), bracket); it != std::sregex_iterator(); ++it) {
          const std::string inner = (*it)[1];
          bool names_unit = false;
          for (auto part = std::sregex_token_iterator(inner.begin(), inner.end(), separator, -1);
               part != std::sregex_token_iterator(); ++part)
            names_unit = names_unit || ov::core::parse_unit(part->str()).has_value();
          units += names_unit;
        }
        EXPECT_LE(units, 1u) << f.slug << ": " << title;
      }
}

TEST(FigureCorpus, GraphNodesStayApartAndHoldTheirNames) {
  // No node's marks (its ring or dot, and the ring of a node named in the
  // inputs) overlap another node's, and each name's ink, as librsvg lays it
  // out, stays inside its ring.
  std::size_t graphs = 0;
  for (const ExampleFigures& e : corpus())
    for (const auto& f : e.figures) {
      if (!f.title.starts_with("The network of") && !f.title.ends_with(" as a graph")) continue;
      ++graphs;
      const ov::fig::testing::GraphMarks marks = ov::fig::testing::graph_marks(f.svg);
      EXPECT_EQ(ov::fig::testing::overlapping_nodes(marks), std::vector<std::string>{}) << f.slug;
      for (const TextInk& name : text_inks(f.svg)) {
        if (name.class_name != "ovp-bt") continue;
        const double x = name.ink.x + name.ink.width / 2, y = name.ink.y + name.ink.height / 2;
        const auto node = std::min_element(marks.nodes.begin(), marks.nodes.end(), [&](const auto& p, const auto& q) {
          return std::hypot(p.first.first - x, p.first.second - y) < std::hypot(q.first.first - x, q.first.second - y);
        });
        ASSERT_NE(node, marks.nodes.end());
        const double inner = node->second.r - 1;
        EXPECT_LE(std::max(std::fabs(name.ink.x - node->first.first),
                           std::fabs(name.ink.x + name.ink.width - node->first.first)),
                  inner + 0.5)
            << f.slug << ": name " << name.text << " wider than its ring";
      }
    }
  EXPECT_GE(graphs, 4u);  // the worked example, the tower, the long truss, the synthetic tower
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
