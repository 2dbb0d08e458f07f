// Bar charts and legends as the desktop shows them, rasterised and laid on
// the card in the light and the dark theme: every value of a bar reads
// against what lies under it at least as well as the axis grey reads on the
// card, no two bars of a chart carry the same label, and every legend swatch
// shows the colour of the bars, cells, region or curve that it names. A
// region keeps one colour in every figure of its page, a colour no curve
// has, and the cells of a heat map stand out from the card with the ring at
// the user's inputs readable over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "desktop/compute/raster.hpp"
#include "desktop/style/theme.hpp"
#include "engine/figures/plot.hpp"
#include "engine/json/json.hpp"
#include "engine/tests/figures_corpus/corpus.hpp"
#include "tests/support/worked_examples.hpp"

namespace {

using namespace ov::fig::testing;
using Rgb = std::array<double, 3>;

// Requests whose bars once carried their values inside, or the same label
// on two bars: the worked examples of the report with other inputs, and one
// with a budget of two re-solves.
const std::pair<const char*, const char*> harder_requests[] = {
    {"truss_member_forces", R"({"nodes": "0 0; 4 0; 2 3", "members": "1-2, 2-3, 3-1", "pin": "1", "roller": "2",
                               "loads": "3 25 -400"})"},
    {"truss_member_forces", R"({"nodes": "0 0; 6 0; 3 0.5", "members": "1-2, 2-3, 3-1", "pin": "1", "roller": "2",
                               "loads": "3 0 -10"})"},
    {"euler_buckling", R"({"E": "70000000000", "I": "3e-07", "L": "0.7", "ends": "fixed-free"})"},
    {"euler_buckling", R"({"E": "200000000000", "I": "8e-06", "L": "40", "ends": "pinned-pinned"})"},
    {"four_bar_linkage_position", R"({"a": "3", "b": "8", "c": "7", "d": "9", "theta2": "2.5", "branch": "crossed"})"},
    {"disc_clutch_torque", R"({"F": "4000000", "f": "0.3", "D": "0.2", "d": "0.1", "model": "uniform pressure"})"},
    {"bearing_catalog_rating", R"({"FD": "95000", "LD": "108000000", "n": "52.35987755982988", "R": "0.9",
                                  "kind": "roller", "af": "1.5"})"},
    {"bearing_life_reliability", R"({"C": "30000", "F": "29000", "n": "157.07963267948963", "R": "0.99",
                                    "kind": "roller"})"},
    {"eurocode_fatigue_damage", R"({"ranges": "90", "counts": "1000000", "dsc": "90"})"},
};

struct Chart {
  std::string name, svg;
};

// The bar charts of the corpus and of the harder requests, and those drawn
// by the renderer itself over values whose ends fall everywhere between two
// ticks, one and two series, on both sides of zero and on a log scale.
const std::vector<Chart>& charts() {
  static const std::vector<Chart> all = [] {
    std::vector<Chart> out;
    // Bar charts are the figures with a plot frame and without x ticks.
    const auto add = [&](const std::string& name, const std::string& svg) {
      if (svg.find(plot_frame_rect) != std::string::npos && axis_ticks(svg, true).empty()) out.push_back({name, svg});
    };
    for (const ExampleFigures& e : corpus())
      for (const auto& f : e.figures) add(f.slug, f.svg);
    for (const auto& [key, inputs] : harder_requests) {
      std::string request = me::test::request_text(key, ov::json::parse(inputs)->as_object());
      if (std::string(key) == "eurocode_fatigue_damage") request.insert(request.rfind('}'), ", \"budget\": 2");
      for (const auto& f : figures_of(key, request).figures) add(f.slug + " (harder)", f.svg);
    }
    const std::vector<std::vector<double>> shapes{{3.333, -6.009, -6.009}, {9.87e5, 2.467e5, 3.948e6, 2.019e6},
                                                  {117.3, -143.7},         {15.5, 3.5, -20.5, -8.5},
                                                  {93.33, 41.2},           {1, 2e5, 3.457e4}};
    for (std::size_t k = 0; k < shapes.size(); ++k)
      for (int step = 0; step < 24; ++step) {
        const double factor = std::pow(10.0, step / 24.0);  // the longest bar's end through one decade
        for (const std::size_t count : {1u, 2u}) {
          std::vector<std::string> categories;
          std::vector<ov::fig::BarSeries> series(count);
          for (std::size_t l = 0; l < shapes[k].size(); ++l) {
            categories.push_back("c" + std::to_string(l + 1));
            for (std::size_t i = 0; i < count; ++i)
              series[i].values.push_back(shapes[k][l] * factor * (i == 1 ? -0.7 : 1));
          }
          series[0].name = "first";
          if (count == 2) series[1].name = "second";
          add("bars " + std::to_string(k) + " times " + std::to_string(factor) + ", " + std::to_string(count) +
                  " series",
              document_of(ov::fig::bar_figure(categories, series, {}, "", "Force (kN)", "F = 1 kN")));
        }
      }
    return out;
  }();
  return all;
}

Rgb over_card(const ov::desktop::RasterImage& image, std::size_t x, std::size_t y, bool dark) {
  const ov::desktop::Rgba card = ov::desktop::palette(dark).card;
  const std::size_t at = (y * image.width + x) * 4;
  const double a = image.pixels[at + 3] / 255.0;
  return {image.pixels[at] * a + card.r * (1 - a), image.pixels[at + 1] * a + card.g * (1 - a),
          image.pixels[at + 2] * a + card.b * (1 - a)};
}

std::optional<ov::desktop::RasterImage> raster(const std::string& svg, bool dark) {
  return ov::desktop::rasterize_svg(svg, dark, 1.0f);
}

// The document with the texts of one class emptied.
std::string without_texts(std::string svg, const std::string& class_name) {
  const std::string open = "<text class=\"" + class_name + "\"";
  for (std::size_t at = 0; (at = svg.find(open, at)) != std::string::npos; ++at) {
    const std::size_t start = svg.find('>', at) + 1;
    svg.erase(start, svg.find("</text>", start) - start);
  }
  return svg;
}

// The contrast of a bold value text laid on the bare card: what every value
// text must reach against what lies under it.
double value_grey_on_card(bool dark) {
  const std::string svg = document_of("<text class=\"ovp-bt\" x=\"100\" y=\"100\">8</text>");
  const auto drawn = raster(svg, dark);
  const auto ground = raster(without_texts(svg, "ovp-bt"), dark);
  double best = 0;
  for (std::size_t y = 85; y < 105; ++y)
    for (std::size_t x = 95; x < 115; ++x)
      best = std::max(best, contrast(over_card(*drawn, x, y, dark), over_card(*ground, x, y, dark)));
  return best;
}

const std::regex& bar_rect() {
  static const std::regex bar(
      R"re(<rect class="ovp-b[0-9]?" x="([-0-9.]+)" y="([-0-9.]+)" width="([-0-9.]+)" height="([-0-9.]+)"/>)re");
  return bar;
}

TEST(BarCharts, ValuesReadAgainstWhatLiesUnderThemInBothThemes) {
  // The ink of each value text: its most covered pixel gives the text's
  // colour on the card, which must stand out from the ground (the figure
  // drawn without its value texts) at every pixel of the ink's box.
  std::size_t values = 0;
  for (const bool dark : {false, true}) {
    const double least = value_grey_on_card(dark) - 0.01;
    EXPECT_GT(least, 3.0);
    for (const Chart& chart : charts()) {
      std::vector<TextInk> texts;
      for (const TextInk& ink : text_inks(chart.svg))
        if (ink.class_name == "ovp-bt" && ink.ink.width > 0 && std::regex_search(ink.before, bar_rect()))
          texts.push_back(ink);
      if (texts.empty()) continue;
      const auto drawn = raster(chart.svg, dark);
      const auto ground = raster(without_texts(chart.svg, "ovp-bt"), dark);
      ASSERT_TRUE(drawn && ground) << chart.name;
      for (const TextInk& text : texts) {
        ++values;
        const auto x0 = static_cast<std::size_t>(std::max(0.0, std::floor(text.ink.x)));
        const auto y0 = static_cast<std::size_t>(std::max(0.0, std::floor(text.ink.y)));
        const auto x1 = std::min<std::size_t>(drawn->width, static_cast<std::size_t>(std::ceil(text.ink.x + text.ink.width)));
        const auto y1 =
            std::min<std::size_t>(drawn->height, static_cast<std::size_t>(std::ceil(text.ink.y + text.ink.height)));
        double best = 0;
        Rgb ink{};
        for (std::size_t y = y0; y < y1; ++y)
          for (std::size_t x = x0; x < x1; ++x) {
            const double c = contrast(over_card(*drawn, x, y, dark), over_card(*ground, x, y, dark));
            if (c > best) best = c, ink = over_card(*drawn, x, y, dark);
          }
        double worst = best;
        for (std::size_t y = y0; y < y1; ++y)
          for (std::size_t x = x0; x < x1; ++x) worst = std::min(worst, contrast(ink, over_card(*ground, x, y, dark)));
        EXPECT_GE(worst, least) << chart.name << (dark ? " dark" : " light") << ": \"" << text.text << "\"";
      }
    }
  }
  EXPECT_GT(values, 500u);
}

TEST(BarCharts, ValuesStandBeyondTheirBars) {
  // The value axis leaves each value room beyond the end of its bar, so that
  // no value is written over a bar.
  std::size_t values = 0;
  for (const Chart& chart : charts()) {
    std::vector<std::array<double, 4>> bars;
    for (auto it = std::sregex_iterator(chart.svg.begin(), chart.svg.end(), bar_rect()); it != std::sregex_iterator();
         ++it)
      bars.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    for (const TextInk& text : text_inks(chart.svg)) {
      if (text.class_name != "ovp-bt" || !std::regex_search(text.before, bar_rect())) continue;
      ++values;
      const RsvgRectangle& r = text.ink;
      for (const auto& [x, y, w, h] : bars)
        EXPECT_FALSE(r.x < x + w && x < r.x + r.width && r.y < y + h && y < r.y + r.height)
            << chart.name << ": \"" << text.text << "\" over the bar at x " << x;
    }
  }
  EXPECT_GT(values, 250u);
}

TEST(BarCharts, NoTwoBarsCarryTheSameLabel) {
  // A shortened label under a bar is the label of no other bar, in the
  // figures and for names that differ only in their middle or their end.
  const auto labels_of = [](const std::string& svg) {
    static const std::regex label(R"re(<text class="ovp-t" x="[-0-9.]+" y="298" text-anchor="middle">([^<]*)</text>)re");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator(); ++it)
      out.push_back((*it)[1]);
    return out;
  };
  std::size_t charts_seen = 0;
  for (const Chart& chart : charts()) {
    if (!std::regex_search(chart.svg, bar_rect())) continue;
    ++charts_seen;
    // Only whole labels may repeat: those of categories that are the same.
    const std::vector<std::string> labels = labels_of(chart.svg);
    for (std::size_t a = 0; a < labels.size(); ++a)
      for (std::size_t b = a + 1; b < labels.size(); ++b)
        EXPECT_FALSE(labels[a] == labels[b] && labels[a].find("\u2026") != std::string::npos)
            << chart.name << ": two bars labelled " << labels[a];
  }
  EXPECT_GT(charts_seen, 20u);

  const std::vector<std::vector<std::string>> names{
      {"damage", "delta_sigma_D", "delta_sigma_L", "repeats_to_failure"},
      {"stress_at_A_max", "stress_at_B_max", "stress_at_C_max"},
      {"reaction_force_left", "reaction_force_right"},
      {"member_force_1", "member_force_2", "member_force_3", "member_force_4", "member_force_5", "member_force_6",
       "member_force_7", "member_force_8", "member_force_9", "member_force_10"},
      {"a_very_long_common_start_1", "a_very_long_common_start_2", "short"},
  };
  for (const std::vector<std::string>& categories : names) {
    std::vector<std::optional<double>> values;
    for (std::size_t l = 0; l < categories.size(); ++l) values.push_back(static_cast<double>(l + 1));
    const ov::fig::BarSeries series[] = {{"", values}};
    const std::vector<std::string> labels = labels_of(ov::fig::bar_figure(categories, series, {}, "", "", ""));
    EXPECT_EQ(labels.size(), categories.size()) << categories[1];
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size()) << categories[1];
    for (std::size_t l = 0; l < labels.size(); ++l)
      if (labels[l] != categories[l]) {
        EXPECT_NE(labels[l].find("\u2026"), std::string::npos) << labels[l];
      }
  }
}

// The colours of a figure's elements as drawn on the card.
struct Swatch {
  std::string class_name, name;
  double x, y;
};

std::vector<Swatch> swatches_of(const std::string& svg) {
  static const std::regex swatch(
      R"re(<rect class="([-a-z0-9]+)" x="([-0-9.]+)" y="([-0-9.]+)" width="12" height="10"/><text class="ovp-lt" x="[-0-9.]+" y="[-0-9.]+">([^<]*)</text>)re");
  std::vector<Swatch> out;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), swatch); it != std::sregex_iterator(); ++it)
    out.push_back({(*it)[1], (*it)[4], std::stod((*it)[2]), std::stod((*it)[3])});
  return out;
}

// The colour that covers most pixels of a rectangle.
Rgb common_colour(const ov::desktop::RasterImage& image, double x, double y, double w, double h, bool dark) {
  std::map<std::array<int, 3>, std::size_t> counts;
  for (auto py = static_cast<std::size_t>(std::ceil(y)); py < static_cast<std::size_t>(std::floor(y + h)); ++py)
    for (auto px = static_cast<std::size_t>(std::ceil(x)); px < static_cast<std::size_t>(std::floor(x + w)); ++px) {
      const Rgb c = over_card(image, px, py, dark);
      ++counts[{static_cast<int>(std::lround(c[0])), static_cast<int>(std::lround(c[1])),
                static_cast<int>(std::lround(c[2]))}];
    }
  const auto most = std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == counts.end() ? Rgb{-1000, -1000, -1000} : Rgb{double(most->first[0]), double(most->first[1]),
                                                                 double(most->first[2])};
}

double distance(const Rgb& a, const Rgb& b) {
  return std::max({std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]), std::fabs(a[2] - b[2])});
}

// The colour of a curve of one class: a straight stretch of it drawn alone,
// at a pixel its stroke covers fully.
Rgb curve_colour(const std::string& class_name, bool dark) {
  const auto image = raster(document_of("<path class=\"" + class_name + "\" d=\"M100,100.5 L300,100.5\"/>"), dark);
  return over_card(*image, 200, 100, dark);
}

TEST(Legends, EachSwatchShowsTheColourOfWhatItNames) {
  // A swatch of bars, cells or shading has the colour that most of the
  // pixels of the elements of its class have; a swatch of a curve the colour
  // of the curve; and the swatch named by the text the user's own inputs
  // give has the colour of the heat-map cell under the ring.
  static const std::regex filled(
      R"re(<rect class="(ovp-[bs][0-9]?)" x="([-0-9.]+)" y="([-0-9.]+)" width="([-0-9.]+)" height="([-0-9.]+)"/>)re");
  static const std::regex curve(R"re(<path class="(ovp-c[0-9]?)" d=)re");
  static const std::regex ring(R"re(<circle class="ovp-k" cx="([-0-9.]+)" cy="([-0-9.]+)" r="8"/>)re");
  std::size_t swatches = 0, rings = 0;
  for (const ExampleFigures& e : corpus())
    for (const auto& f : e.figures) {
      const std::vector<Swatch> legend = swatches_of(f.svg);
      if (legend.empty()) continue;
      std::set<std::string> curves;
      for (auto it = std::sregex_iterator(f.svg.begin(), f.svg.end(), curve); it != std::sregex_iterator(); ++it)
        curves.insert((*it)[1]);
      for (const bool dark : {false, true}) {
        const auto image = raster(f.svg, dark);
        ASSERT_TRUE(image) << f.slug;
        // The colour of each class over the area of its filled elements.
        std::map<std::string, std::map<std::array<int, 3>, double>> areas;
        for (auto it = std::sregex_iterator(f.svg.begin(), f.svg.end(), filled); it != std::sregex_iterator(); ++it) {
          const double x = std::stod((*it)[2]), y = std::stod((*it)[3]), w = std::stod((*it)[4]),
                       h = std::stod((*it)[5]);
          if (w <= 12 && h <= 10) continue;  // swatches
          const Rgb c = common_colour(*image, x, y, w, h, dark);
          areas[(*it)[1]][{int(c[0]), int(c[1]), int(c[2])}] += w * h;
        }
        for (const Swatch& swatch : legend) {
          ++swatches;
          const Rgb shown = common_colour(*image, swatch.x, swatch.y, 12, 10, dark);
          const std::string what = f.slug + (dark ? " dark" : " light") + ": swatch \"" + swatch.name + "\"";
          if (swatch.class_name.starts_with("ovp-d")) {
            const std::string line = "ovp-c" + swatch.class_name.substr(5);
            EXPECT_TRUE(curves.count(line)) << what << " names no curve";
            EXPECT_LE(distance(shown, curve_colour(line, dark)), 2.0) << what;
            continue;
          }
          const auto found = areas.find(swatch.class_name);
          ASSERT_NE(found, areas.end()) << what << " names nothing drawn";
          const auto most = std::max_element(found->second.begin(), found->second.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
          EXPECT_LE(distance(shown, {double(most->first[0]), double(most->first[1]), double(most->first[2])}), 2.0)
              << what;
        }
        std::smatch at;
        const std::size_t gives = f.caption.find("which give ");
        if (std::regex_search(f.svg, at, ring) && gives != std::string::npos) {
          ++rings;
          const std::string text = f.caption.substr(gives + 11, f.caption.find(". Blank") - gives - 11);
          const auto named = std::find_if(legend.begin(), legend.end(), [&](const Swatch& s) { return s.name == text; });
          ASSERT_NE(named, legend.end()) << f.slug << ": " << text;
          // The cell under the ring.
          const double cx = std::stod(at[1]), cy = std::stod(at[2]);
          bool found = false;
          for (auto it = std::sregex_iterator(f.svg.begin(), f.svg.end(), filled); it != std::sregex_iterator(); ++it) {
            const double x = std::stod((*it)[2]), y = std::stod((*it)[3]), w = std::stod((*it)[4]),
                         h = std::stod((*it)[5]);
            if (cx < x || cx > x + w || cy < y || cy > y + h || (w <= 12 && h <= 10)) continue;
            found = true;
            EXPECT_LE(distance(common_colour(*image, named->x, named->y, 12, 10, dark),
                               common_colour(*image, x, y, w, h, dark)),
                      2.0)
                << f.slug << (dark ? " dark" : " light") << ": " << text;
          }
          EXPECT_TRUE(found) << f.slug << ": no cell under the ring";
        }
      }
    }
  EXPECT_GT(swatches, 20u);
  EXPECT_GT(rings, 0u);
}

// The fill of a class in the style sheet: its colour and its opacity.
struct Fill {
  Rgb colour;
  double opacity = 1;
};
Fill fill_of(const std::string& class_name) {
  static const std::string sheet = document_of("");
  const std::size_t at = sheet.find("." + class_name + "{fill:#");
  if (at == std::string::npos) return {{-1000, -1000, -1000}, 1};
  const std::size_t hash = sheet.find('#', at) + 1;
  const std::size_t end = sheet.find_first_of(";}", hash);
  const auto channel = [&](std::size_t i) { return double(std::stoi(sheet.substr(hash + 2 * i, 2), nullptr, 16)); };
  return {{channel(0), channel(1), channel(2)}, end - hash == 8 ? channel(3) / 255 : 1};
}

// The colour under a fill of that opacity, from its colour laid on the card.
Rgb unblended(const Rgb& shown, double opacity, bool dark) {
  const ov::desktop::Rgba card = ov::desktop::palette(dark).card;
  const Rgb under{double(card.r), double(card.g), double(card.b)};
  Rgb out{};
  for (int i = 0; i < 3; ++i) out[i] = (shown[i] - under[i] * (1 - opacity)) / opacity;
  return out;
}

// A heat map of a short text output: the ring at the user's inputs, and the
// text they give named in the caption.
bool is_heat_map(const ov::desktop::FigureView& f) {
  return f.svg.find("<circle class=\"ovp-k\"") != std::string::npos &&
         f.caption.find(" combinations of ") != std::string::npos && f.caption.find("which give ") != std::string::npos;
}

// The legend swatches of a figure that name regions: the shaded stretches of
// a plot and the texts of a heat map.
std::vector<Swatch> region_swatches(const ov::desktop::FigureView& f) {
  std::vector<Swatch> out;
  const bool heat = is_heat_map(f);
  for (const Swatch& s : swatches_of(f.svg))
    if (heat || s.class_name.starts_with("ovp-s")) out.push_back(s);
  return out;
}

TEST(Legends, ARegionTakesOneColourOnItsPage) {
  // Every swatch on a page that names a region shows one colour, in each
  // theme, whichever figure draws it: the shading of a sweep, the cells of a
  // heat map or any other legend that names the same text.
  std::size_t shared = 0;
  std::set<std::string> pages_with_shared;
  // The column and the power screw shade their regime in a sweep and map it
  // over two inputs; drawn on a still clock, a slow build draws both too.
  std::vector<ExampleFigures> still;
  for (const me::test::WorkedExample& example : me::test::worked_examples())
    if (example.key == "johnson_column" || example.key == "power_screw_torque")
      still.push_back(figures_on_a_still_clock(example.key, example.request));
  std::vector<const ExampleFigures*> pages;
  for (const std::vector<ExampleFigures>* list : {&corpus(), &std::as_const(still)})
    for (const ExampleFigures& e : *list) pages.push_back(&e);
  for (const ExampleFigures* page : pages) {
    const ExampleFigures& e = *page;
    std::set<std::string> regions;
    for (const auto& f : e.figures)
      for (const Swatch& s : region_swatches(f)) regions.insert(s.name);
    if (regions.empty()) continue;
    for (const bool dark : {false, true}) {
      std::map<std::string, std::vector<std::pair<std::string, Rgb>>> shown;  // name: (figure, colour)
      for (const auto& f : e.figures) {
        const std::vector<Swatch> legend = swatches_of(f.svg);
        if (std::none_of(legend.begin(), legend.end(), [&](const Swatch& s) { return regions.count(s.name) > 0; }))
          continue;
        const auto image = raster(f.svg, dark);
        ASSERT_TRUE(image) << f.slug;
        for (const Swatch& s : legend)
          if (regions.count(s.name)) shown[s.name].push_back({f.slug, common_colour(*image, s.x, s.y, 12, 10, dark)});
      }
      for (const auto& [name, colours] : shown) {
        std::set<std::string> figures;
        for (const auto& [slug, colour] : colours) {
          figures.insert(slug);
          EXPECT_LE(distance(colour, colours[0].second), 2.0)
              << e.key << (dark ? " dark" : " light") << ": \"" << name << "\" in " << slug << " and "
              << colours[0].first;
        }
        if (figures.size() > 1 && !dark) {
          ++shared;
          pages_with_shared.insert(e.key);
        }
      }
    }
  }
  EXPECT_GT(shared, 0u);
  EXPECT_TRUE(pages_with_shared.count("johnson_column"));
  EXPECT_TRUE(pages_with_shared.count("power_screw_torque"));
}

TEST(Legends, NoRegionHasTheColourOfACurve) {
  // The shading of a region and the curves of its figure take colours of
  // their own: the fill of each shading class is far from the stroke of each
  // curve class in the style sheet, and from the other shadings.
  const std::string sheet = document_of("");
  const auto colour_of = [&](const std::string& rule_start) {
    const std::size_t at = sheet.find(rule_start);
    EXPECT_NE(at, std::string::npos) << rule_start;
    const std::size_t hash = sheet.find('#', at);
    const std::string hex = sheet.substr(hash + 1, 6);
    return Rgb{double(std::stoi(hex.substr(0, 2), nullptr, 16)), double(std::stoi(hex.substr(2, 2), nullptr, 16)),
               double(std::stoi(hex.substr(4, 2), nullptr, 16))};
  };
  const std::vector<Rgb> curves{colour_of(".ovp-c{"), colour_of(".ovp-c2{"), colour_of(".ovp-c3{"),
                                colour_of(".ovp-c4{")};
  const std::vector<Rgb> shades{colour_of(".ovp-s{"), colour_of(".ovp-s2{"), colour_of(".ovp-s3{"),
                                colour_of(".ovp-s4{")};
  for (std::size_t i = 0; i < shades.size(); ++i) {
    for (const Rgb& c : curves) EXPECT_GT(distance(shades[i], c), 60.0) << "shading " << i + 1;
    for (std::size_t j = 0; j < i; ++j) EXPECT_GT(distance(shades[i], shades[j]), 60.0) << i + 1 << ", " << j + 1;
  }
  // And the figures of the corpus shade regions with them.
  std::size_t regions = 0;
  for (const ExampleFigures& e : corpus())
    for (const auto& f : e.figures)
      for (std::size_t at = 0; (at = f.svg.find("<rect class=\"ovp-s", at)) != std::string::npos; ++at) ++regions;
  EXPECT_GT(regions, 0u);

  // As drawn in each theme: the colour under each region's swatch, once the
  // card showing through it is taken away, is far from the colour of every
  // curve, so a region never passes for a curve's colour at another strength.
  std::size_t checked = 0;
  for (const ExampleFigures& e : corpus())
    for (const auto& f : e.figures) {
      const std::vector<Swatch> legend = region_swatches(f);
      if (legend.empty()) continue;
      for (const bool dark : {false, true}) {
        const auto image = raster(f.svg, dark);
        ASSERT_TRUE(image) << f.slug;
        for (const Swatch& s : legend) {
          ++checked;
          const Fill fill = fill_of(s.class_name);
          ASSERT_GT(fill.colour[0], -1) << f.slug << ": " << s.class_name;
          const Rgb under = unblended(common_colour(*image, s.x, s.y, 12, 10, dark), fill.opacity, dark);
          for (const std::string curve : {"ovp-c", "ovp-c2", "ovp-c3", "ovp-c4"})
            EXPECT_GT(distance(under, curve_colour(curve, dark)), 60.0)
                << f.slug << (dark ? " dark" : " light") << ": \"" << s.name << "\" (" << s.class_name << ") and "
                << curve;
        }
      }
    }
  EXPECT_GT(checked, 0u);
}

// The CIE76 difference of two colours: about 2.3 is the least an eye tells
// apart, over 10 a difference seen at a glance.
double delta_e(const Rgb& a, const Rgb& b) {
  const auto lab = [](const Rgb& c) {
    double lin[3];
    for (int i = 0; i < 3; ++i) {
      const double v = c[i] / 255;
      lin[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    const double x = (0.4124 * lin[0] + 0.3576 * lin[1] + 0.1805 * lin[2]) / 0.95047;
    const double y = 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
    const double z = (0.0193 * lin[0] + 0.1192 * lin[1] + 0.9505 * lin[2]) / 1.08883;
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return Rgb{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
  };
  const Rgb p = lab(a), q = lab(b);
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

TEST(Legends, HeatMapCellsStandOutAndTheRingReadsOverThem) {
  // In each theme, every cell of a heat map stands out from the bare card
  // (a blank cell) at a glance, and the ring and the dot at the user's
  // inputs read against the cell under them.
  static const std::regex cell(
      R"re(<rect class="(ovp-[a-z0-9]+)" x="([-0-9.]+)" y="([-0-9.]+)" width="([-0-9.]+)" height="([-0-9.]+)"/>)re");
  static const std::regex ring(R"re(<circle class="ovp-k" cx="([-0-9.]+)" cy="([-0-9.]+)" r="8"/>)re");
  std::size_t maps = 0;
  for (const ExampleFigures& e : corpus())
    for (const auto& f : e.figures) {
      if (!is_heat_map(f)) continue;
      ++maps;
      std::smatch at;
      ASSERT_TRUE(std::regex_search(f.svg, at, ring)) << f.slug;
      const double cx = std::stod(at[1]), cy = std::stod(at[2]);
      for (const bool dark : {false, true}) {
        const std::string what = f.slug + (dark ? " dark" : " light");
        const auto image = raster(f.svg, dark);
        ASSERT_TRUE(image) << f.slug;
        const ov::desktop::Rgba c = ov::desktop::palette(dark).card;
        const Rgb card{double(c.r), double(c.g), double(c.b)};
        // The ring's stroke and the dot's fill, each drawn alone.
        const Rgb stroke = curve_colour("ovp-k", dark);
        const auto dot_image = raster(document_of("<circle class=\"ovp-m\" cx=\"100.5\" cy=\"100.5\" r=\"4\"/>"), dark);
        const Rgb dot = over_card(*dot_image, 100, 100, dark);
        std::optional<Rgb> under_ring;
        for (auto it = std::sregex_iterator(f.svg.begin(), f.svg.end(), cell); it != std::sregex_iterator(); ++it) {
          const double x = std::stod((*it)[2]), y = std::stod((*it)[3]), w = std::stod((*it)[4]),
                       h = std::stod((*it)[5]);
          if ((w <= 12 && h <= 10) || (*it)[1] == "ovp-f" || w < 3 || h < 3) continue;  // swatches, the frame
          const Rgb shown = common_colour(*image, x, y, w, h, dark);
          EXPECT_GE(delta_e(shown, card), 12.0) << what << ": a " << (*it)[1] << " cell";
          if (cx >= x && cx <= x + w && cy >= y && cy <= y + h) under_ring = shown;
        }
        ASSERT_TRUE(under_ring) << what << ": no cell under the ring";
        EXPECT_GE(contrast(stroke, *under_ring), 2.0) << what << ": the ring";
        EXPECT_GE(contrast(dot, *under_ring), 1.8) << what << ": the dot";
      }
    }
  EXPECT_GE(maps, 2u);
  // The same holds for a cell of every region class, which maps of three
  // and four texts draw.
  for (const bool dark : {false, true})
    for (const std::string cls : {"ovp-s", "ovp-s2", "ovp-s3", "ovp-s4"}) {
      const auto image = raster(document_of("<rect class=\"" + cls + "\" x=\"100\" y=\"100\" width=\"60\" height=\"40\"/>"
                                            "<circle class=\"ovp-k\" cx=\"130\" cy=\"120\" r=\"8\"/>"
                                            "<circle class=\"ovp-m\" cx=\"130\" cy=\"120\" r=\"4\"/>"),
                                dark);
      ASSERT_TRUE(image);
      const ov::desktop::Rgba c = ov::desktop::palette(dark).card;
      const Rgb shown = over_card(*image, 105, 105, dark);
      const std::string what = cls + (dark ? " dark" : " light");
      EXPECT_GE(delta_e(shown, Rgb{double(c.r), double(c.g), double(c.b)}), 12.0) << what;
      EXPECT_GE(contrast(curve_colour("ovp-k", dark), shown), 2.0) << what << ": the ring";
      EXPECT_GE(contrast(over_card(*image, 130, 120, dark), shown), 1.8) << what << ": the dot";
    }
}

}  // namespace
