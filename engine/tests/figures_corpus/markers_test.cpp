// The label of a plot's marked point, "OUT = v at IN = w", names two numbers:
// the user's result and the input it was computed at. No curve or dot of a
// series may cover either of them in the light or the dark theme, the label
// stays inside the plot and runs over no other text. librsvg is the judge:
// each number's ink is where librsvg draws the label with every other
// character blanked, and a curve's ink is what the figure gains when its
// series are drawn, the label left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "desktop/compute/raster.hpp"
#include "desktop/style/theme.hpp"
#include "engine/core/knowledge_base.hpp"
#include "engine/core/units.hpp"
#include "engine/figures/plot.hpp"
#include "engine/json/json.hpp"
#include "engine/tests/figures_corpus/corpus.hpp"
#include "model/framework/model.hpp"
#include "tests/support/worked_examples.hpp"

namespace {

using namespace ov::fig::testing;

// Where the marker label's text stands in a document: the byte range of its
// content, right after the marker's ring.
struct LabelAt {
  std::size_t element = 0, from = 0, to = 0;
};
std::optional<LabelAt> marker_label(const std::string& svg) {
  const std::size_t ring = svg.find("<circle class=\"ovp-m\"");
  if (ring == std::string::npos) return std::nullopt;
  const std::size_t text = svg.find("<text class=\"ovp-mt\"", ring);
  if (text == std::string::npos) return std::nullopt;
  const std::size_t from = svg.find('>', text) + 1;
  return LabelAt{text, from, svg.find("</text>", from)};
}

// The code points of an escaped text, unescaped, each as its UTF-8 bytes.
std::vector<std::string> characters(const std::string& escaped) {
  std::string text = escaped;
  for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    text = ov::core::replace_all(text, entity, c);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// The numbers a label quotes: the words after each " = ", as ranges of
// characters.
std::vector<std::pair<std::size_t, std::size_t>> number_spans(const std::vector<std::string>& chars) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (std::size_t i = 0; i + 3 <= chars.size(); ++i) {
    if (!(chars[i] == " " && chars[i + 1] == "=" && chars[i + 2] == " ")) continue;
    std::size_t end = i + 3;
    while (end < chars.size() && chars[end] != " ") ++end;
    if (end > i + 3) spans.push_back({i + 3, end});
  }
  return spans;
}

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  return out;
}

// The document with the label's content replaced.
std::string with_label(const std::string& svg, const LabelAt& at, const std::string& content) {
  return svg.substr(0, at.from) + content + svg.substr(at.to);
}

// The document without the lines and dots of its series.
std::string without_series(const std::string& svg) {
  static const std::regex series(R"re(<path class="ovp-c[234]?" d="[^"]*"/>|<circle class="ovp-d[234]?"[^>]*/>)re");
  return std::regex_replace(svg, series, "");
}

struct LabelCheck {
  std::string label;
  std::vector<std::string> covered;  // "the number (theme, pixels)" under curve ink
  std::vector<std::string> faults;   // outside the plot, over another text
};

// The marker label of one document, measured; none when it has no marker.
std::optional<LabelCheck> check_label(const std::string& svg) {
  const std::optional<LabelAt> at = marker_label(svg);
  if (!at) return std::nullopt;
  LabelCheck check;
  const std::vector<std::string> chars = characters(svg.substr(at->from, at->to - at->from));
  std::string label;
  for (const std::string& c : chars) label += c;
  if (label.find(" at ") == std::string::npos) return std::nullopt;  // a root's ring, not a plot's marker
  check.label = label;

  // Inside the plot, and over no other text.
  const std::vector<TextInk> inks = text_inks(svg);
  const auto own = std::find_if(inks.begin(), inks.end(), [](const TextInk& t) {
    return t.class_name == "ovp-mt" && t.before.starts_with("<circle class=\"ovp-m\"");
  });
  if (own == inks.end()) return check;
  const RsvgRectangle& r = own->ink;
  if (!(r.x >= 96 && r.x + r.width <= 504 && r.y >= 44 && r.y + r.height <= 278))
    check.faults.push_back("ink from (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") to (" +
                           std::to_string(r.x + r.width) + ", " + std::to_string(r.y + r.height) + ")");
  for (const TextInk& other : inks) {
    if (&other == &*own || other.ink.width <= 0) continue;
    const RsvgRectangle& b = other.ink;
    const double w = std::min(r.x + r.width, b.x + b.width) - std::max(r.x, b.x);
    const double h = std::min(r.y + r.height, b.y + b.height) - std::max(r.y, b.y);
    if (w > -2 && h > 0.5) check.faults.push_back("over \"" + other.text + "\"");
  }

  // Each number's ink: the label drawn with every other character blanked
  // (a space, as wide as any character of the monospace face, kept as it is).
  std::vector<std::pair<std::string, RsvgRectangle>> numbers;
  for (const auto& [from, to] : number_spans(chars)) {
    std::string content, number;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const bool inside = i >= from && i < to;
      content += inside ? escaped(chars[i]) : " ";
      if (inside) number += chars[i];
    }
    std::string blanked = with_label(svg, *at, content);
    blanked.insert(at->element + 6, "xml:space=\"preserve\" ");
    for (const TextInk& t : text_inks(blanked))
      if (t.class_name == "ovp-mt" && t.before.starts_with("<circle class=\"ovp-m\"") && t.ink.width > 0)
        numbers.push_back({number, t.ink});
  }
  // Blanked, the label keeps its place: each number's ink lies within the
  // whole label's.
  if (numbers.size() != number_spans(chars).size()) check.faults.push_back("has numbers without ink");
  for (const auto& [number, ink] : numbers)
    if (ink.x < r.x - 0.5 || ink.x + ink.width > r.x + r.width + 0.5 || ink.y < r.y - 0.5 ||
        ink.y + ink.height > r.y + r.height + 0.5)
      check.faults.push_back("has \"" + number + "\" drawn elsewhere when blanked");

  // Curve ink: the figure without the label, with and without its series,
  // each laid on the card the desktop draws figures on.
  const std::string bare = with_label(svg, *at, "");
  const std::string flat = without_series(bare);
  for (const bool dark : {false, true}) {
    const auto drawn = ov::desktop::rasterize_svg(bare, dark, 1.0f);
    const auto ground = ov::desktop::rasterize_svg(flat, dark, 1.0f);
    if (!drawn || !ground) {
      check.faults.push_back("not rendered");
      return check;
    }
    const ov::desktop::Rgba card = ov::desktop::palette(dark).card;
    const auto over_card = [&](const ov::desktop::RasterImage& image, std::size_t at) {
      const double a = image.pixels[at + 3] / 255.0;
      return std::array<double, 3>{image.pixels[at] * a + card.r * (1 - a), image.pixels[at + 1] * a + card.g * (1 - a),
                                   image.pixels[at + 2] * a + card.b * (1 - a)};
    };
    for (const auto& [number, ink] : numbers) {
      // The number's ink and one unit around it.
      std::size_t pixels = 0;
      for (int y = static_cast<int>(std::floor(ink.y)) - 1; y < ink.y + ink.height + 1; ++y)
        for (int x = static_cast<int>(std::floor(ink.x)) - 1; x < ink.x + ink.width + 1; ++x) {
          if (x < 0 || y < 0 || x >= 520 || y >= 340) continue;
          const std::size_t at = (static_cast<std::size_t>(y) * drawn->width + static_cast<std::size_t>(x)) * 4;
          const auto a = over_card(*drawn, at), b = over_card(*ground, at);
          if (std::max({std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]), std::fabs(a[2] - b[2])}) > 16) ++pixels;
        }
      if (pixels > 0)
        check.covered.push_back("\"" + number + "\" (" + (dark ? "dark" : "light") + ", " + std::to_string(pixels) +
                                " pixels)");
    }
  }
  return check;
}

// Checks the marker labels of a set of figures; gives the number of sweeps
// (figures titled "... varies") with a label and how many of them have a
// curve over a number.
struct Tally {
  std::size_t sweeps = 0, covered = 0, labels = 0;
};
void check_figures(const ExampleFigures& e, const std::string& name, Tally& tally) {
  for (const auto& f : e.figures) {
    const std::optional<LabelCheck> check = check_label(f.svg);
    if (!check) continue;
    ++tally.labels;
    const bool sweep = f.title.ends_with(" varies");
    tally.sweeps += sweep;
    tally.covered += sweep && !check->covered.empty();
    for (const std::string& c : check->covered)
      ADD_FAILURE() << name << " " << f.slug << ": a curve over " << c << " in \"" << check->label << "\"";
    for (const std::string& fault : check->faults)
      ADD_FAILURE() << name << " " << f.slug << ": \"" << check->label << "\" " << fault;
  }
}

TEST(MarkerLabels, NoCurveCoversTheNumbersOfAnExample) {
  Tally tally;
  for (const ExampleFigures& e : corpus()) check_figures(e, e.key, tally);
  std::printf("  %zu marked figures; %zu sweeps, %zu with a curve over a number\n", tally.labels, tally.sweeps,
              tally.covered);
  EXPECT_GT(tally.sweeps, 100u);
}

// Plots drawn here: a line through the label's first place, a curve that
// zigzags over the whole plot so that only the numbers can be kept clear
// (a zigzag with less room between its strokes than a number is wide leaves
// the label where it was first put),
// four series and shaded regions with their legend, markers at the edges and
// corners, and labels of 40 characters.
TEST(MarkerLabels, NoCurveCoversTheNumbersOfADrawnPlot) {
  using ov::fig::PlotFrame;
  using ov::fig::PlotPoint;
  using ov::fig::PlotSeries;
  const auto line = [](double slope, double offset, std::size_t n) {
    PlotSeries s{"s", {}};
    for (std::size_t i = 0; i < n; ++i) {
      const double x = static_cast<double>(i) / static_cast<double>(n - 1);
      s.points.push_back(PlotPoint{x, offset + slope * x});
    }
    return s;
  };
  const auto zigzag = [](std::size_t n) {
    PlotSeries s{"z", {}};
    for (std::size_t i = 0; i < n; ++i)
      s.points.push_back(PlotPoint{static_cast<double>(i) / static_cast<double>(n - 1), i % 2 ? 0.95 : 0.05});
    return s;
  };
  struct Case {
    const char* name;
    std::vector<PlotSeries> series;
    PlotPoint marker;
    const char* label;
    bool shaded;
  };
  const std::vector<Case> cases{
      {"a rising line", {line(1, 0, 41)}, {0.5, 0.5}, "y = 0.5 at x = 0.5", false},
      {"a falling line", {line(-1, 1, 41)}, {0.5, 0.5}, "y = 0.5 at x = 0.5", false},
      {"a long label on a line", {line(1, 0, 41)}, {0.5, 0.5}, "sigma_max_total = 1.234e+05 at d = 0.05", false},
      {"a marker at the top right", {line(1, 0, 41)}, {1, 1}, "y = 1 at x = 1", false},
      {"a marker at the bottom left", {line(1, 0, 41)}, {0, 0}, "y = 0 at x = 0", false},
      {"a zigzag of 7 points", {zigzag(7)}, {0.5, 0.95}, "theta4_deg = 116.4 at theta2 = 523.6", false},
      {"a zigzag of 12 dotted points", {zigzag(12)}, {0, 0.05}, "y = 0.05 at x = 0", false},
      {"four series", {line(1, 0, 41), line(-1, 1, 41), line(0.5, 0.25, 41), line(0, 0.5, 41)}, {0.5, 0.5},
       "RA = 3e+04 at L = 6", false},
      {"shaded regions", {line(0.2, 0.05, 41)}, {0.2, 0.09}, "n = 0.09 at b = 0.2", true},
  };
  Tally tally;
  for (const Case& c : cases) {
    PlotFrame frame;
    frame.series = c.series;
    frame.x_min = 0;
    frame.x_max = 1;
    frame.x_title = "x (m)";
    frame.y_title = "y (m)";
    frame.marker = c.marker;
    frame.marker_label = c.label;
    frame.headline = "y = 0.5";
    if (c.shaded)
      for (int i = 0; i <= 40; ++i)
        frame.regions.push_back({i / 40.0, std::string(i < 14 ? "elastic" : i < 27 ? "plastic" : "ruptured")});
    ExampleFigures drawn{c.name, {}, 0};
    drawn.figures.push_back({c.name, "y as x varies", "", document_of(ov::fig::plot_frame(frame)), nullptr});
    check_figures(drawn, c.name, tally);
  }
  EXPECT_EQ(tally.sweeps, cases.size());
}

// Requests whose labels once lay under a curve, and every number input of
// every worked example scaled alone by 1e-3 and by 1e3.
TEST(MarkerLabels, NoCurveCoversTheNumbersAsEachInputVaries) {
  Tally tally;
  const std::pair<const char*, const char*> chosen[] = {
      {"sdof_natural_frequency", R"({"m": "0.002 kg", "k": "3e9 N/m"})"},
  };
  for (const auto& [key, inputs] : chosen)
    check_figures(figures_of(key, me::test::request_text(key, ov::json::parse(inputs)->as_object())),
                  std::string(key) + " " + inputs, tally);
  for (const auto& example : me::test::worked_examples()) {
    const ov::core::Procedure* procedure = me::model().find_procedure_by_key(example.key);
    ASSERT_NE(procedure, nullptr) << example.key;
    for (const auto& input : procedure->inputs) {
      if (!(input.type.empty() || input.type == "number")) continue;
      const ov::json::Value* given = example.inputs.find(input.symbol);
      if (!given || !given->is_string()) continue;
      for (const double factor : varied_factors(1e-3, 1e3)) {
        ov::json::Object inputs = example.inputs;
        const std::string text = me::test::scaled_text(given->as_string(), factor);
        inputs.insert(input.symbol, ov::json::Value::string(text));
        check_figures(figures_of(example.key, me::test::request_text(example.key, std::move(inputs))),
                      example.key + " " + input.symbol + " = " + text, tally);
      }
    }
  }
  std::printf("  %zu marked figures; %zu sweeps, %zu with a curve over a number\n", tally.labels, tally.sweeps,
              tally.covered);
  EXPECT_GT(tally.sweeps, 250u);
}

}  // namespace
