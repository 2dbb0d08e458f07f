// Tick labels as a reader meets them, over every figure of the corpus, over
// harder requests (inputs that take whole numbers set to other values, every
// input of a worked example scaled by powers of ten) and over bare axes of
// ranges of many magnitudes: every label of an axis is written in one
// notation, the power of ten an axis title names gives each label its tick's
// value, an input that takes whole numbers only has a tick at whole numbers
// only, and neighbouring labels keep a clear gap on librsvg's ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/base/number_text.hpp"
#include "engine/core/request.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/texts.hpp"
#include "engine/json/json.hpp"
#include "engine/tests/figures_corpus/corpus.hpp"
#include "model/framework/model.hpp"
#include "tests/support/worked_examples.hpp"

namespace {

using namespace ov::fig::testing;
using ov::fig::AxisScale;

// The clear space, in user units of ink, between neighbouring tick labels:
// about a digit and a half of the tick font at its normal size.
constexpr double least_tick_gap = 12;

enum class Notation { plain, exponent, power };

// How a label writes its number; none for a zero, which every notation
// writes alike.
std::optional<Notation> notation_of(const std::string& label) {
  if (label == "0") return std::nullopt;
  if (label.starts_with("10") && label.size() > 2 && static_cast<unsigned char>(label[2]) >= 0x80)
    return Notation::power;
  return label.find('e') != std::string::npos ? Notation::exponent : Notation::plain;
}

// The labels of an axis that do not share the notation of its first label
// (besides zeros), as "a, b, ..." for a message; empty when there are none.
std::string mixed_labels(const std::vector<Tick>& ticks) {
  std::optional<Notation> seen;
  bool mixed = false;
  std::string all;
  for (const Tick& t : ticks) {
    if (!t.label) continue;
    all += (all.empty() ? "" : ", ") + *t.label;
    const auto n = notation_of(*t.label);
    if (!n) continue;
    mixed = mixed || (seen && *seen != *n);
    seen = seen ? seen : n;
  }
  return mixed ? all : "";
}

// The least clear space between neighbouring tick labels of each axis, on
// the ink librsvg lays out: across for the x labels, up and down for the y
// labels. Infinite for an axis with fewer than two labels.
struct Gaps {
  double x = INFINITY, y = INFINITY;
  std::string x_pair, y_pair;
};
Gaps tick_label_gaps(const std::string& svg) {
  std::vector<TextInk> x, y;
  for (TextInk& ink : text_inks(svg)) {
    if (ink.class_name != "ovp-t" || !ink.before.starts_with("<line class=\"ovp-g\"") || ink.ink.width <= 0) continue;
    (ink.before.find(" y1=\"44\" ") != std::string::npos ? x : y).push_back(std::move(ink));
  }
  Gaps gaps;
  std::sort(x.begin(), x.end(), [](const TextInk& a, const TextInk& b) { return a.ink.x < b.ink.x; });
  for (std::size_t i = 1; i < x.size(); ++i) {
    const double gap = x[i].ink.x - (x[i - 1].ink.x + x[i - 1].ink.width);
    if (gap < gaps.x) gaps.x = gap, gaps.x_pair = x[i - 1].text + " | " + x[i].text;
  }
  std::sort(y.begin(), y.end(), [](const TextInk& a, const TextInk& b) { return a.ink.y < b.ink.y; });
  for (std::size_t i = 1; i < y.size(); ++i) {
    const double gap = y[i].ink.y - (y[i - 1].ink.y + y[i - 1].ink.height);
    if (gap < gaps.y) gaps.y = gap, gaps.y_pair = y[i - 1].text + " | " + y[i].text;
  }
  return gaps;
}

// Checks one notation per axis and the gaps of a figure; gives whether an
// axis mixes notations, and lowers `least` to its gaps.
bool check_notation_and_gaps(const std::string& svg, const std::string& name, Gaps* least = nullptr) {
  bool mixed = false;
  for (const bool x_axis : {true, false}) {
    const std::vector<Tick> ticks = axis_ticks(svg, x_axis);
    const std::string labels = mixed_labels(ticks);
    EXPECT_EQ(labels, "") << name << (x_axis ? " x axis" : " y axis") << " mixes notations";
    mixed = mixed || !labels.empty();
    for (const Tick& t : ticks) {
      if (!t.label) continue;
      EXPECT_TRUE(t.value) << name << ": the tick label \"" << *t.label << "\" does not read as a number";
    }
  }
  const Gaps gaps = tick_label_gaps(svg);
  EXPECT_GE(gaps.x, least_tick_gap) << name << ": x tick labels " << gaps.x_pair;
  EXPECT_GE(gaps.y, least_tick_gap) << name << ": y tick labels " << gaps.y_pair;
  if (least && gaps.x < least->x) least->x = gaps.x, least->x_pair = name + ": " + gaps.x_pair;
  if (least && gaps.y < least->y) least->y = gaps.y, least->y_pair = name + ": " + gaps.y_pair;
  return mixed;
}

// Requests beyond the worked examples: inputs that take whole numbers set
// to other values, each from its worked example.
const std::pair<const char*, const char*> whole_number_requests[] = {
    {"truss_member_forces", R"({"pin": "2", "roller": "1"})"},
    {"truss_member_forces", R"({"roller": "3"})"},
    {"spur_gear_contact_ratio", R"({"N1": "12"})"},
    {"spur_gear_contact_ratio", R"({"N1": "17", "N2": "18"})"},
    {"spur_gear_contact_ratio", R"({"N2": "400"})"},
    {"planetary_gear_train", R"({"Ns": "12"})"},
    {"planetary_gear_train", R"({"Ns": "31", "Nr": "95"})"},
    {"beam_natural_frequency", R"({"n": "1"})"},
    {"beam_natural_frequency", R"({"n": "3"})"},
    {"disc_clutch_torque", R"({"pairs": "1"})"},
    {"disc_clutch_torque", R"({"pairs": "2"})"},
    {"disc_clutch_torque", R"({"pairs": "6"})"},
};

// The worked example of a key with some inputs replaced, as a request.
std::string varied_request(const me::test::WorkedExample& example, const ov::json::Object& replaced) {
  ov::json::Object inputs;
  for (const auto& [name, value] : example.inputs.members())
    inputs.push_back(name, replaced.find(name) ? *replaced.find(name) : value);
  for (const auto& [name, value] : replaced.members())
    if (!example.inputs.find(name)) inputs.push_back(name, value);
  return me::test::request_text(example.key, std::move(inputs));
}

// The harder requests, computed once: the whole-number requests, and every
// worked example with each of its numeric inputs in turn scaled by 1e-6 and
// by 1e6.
const std::vector<ExampleFigures>& harder() {
  static const std::vector<ExampleFigures> all = [] {
    std::vector<ExampleFigures> out;
    const auto examples = me::test::worked_examples();
    const auto example_of = [&](const std::string& key) {
      return *std::find_if(examples.begin(), examples.end(), [&](const auto& e) { return e.key == key; });
    };
    for (const auto& [key, inputs] : whole_number_requests)
      out.push_back(figures_of(key, varied_request(example_of(key), ov::json::parse(inputs)->as_object())));
    for (const me::test::WorkedExample& example : examples)
      for (const auto& [name, value] : example.inputs.members()) {
        if (!value.is_string() || !std::regex_match(value.as_string(), std::regex("-?[0-9.]+(e-?[0-9]+)?( .*)?")))
          continue;
        for (const double factor : varied_factors(1e-6, 1e6)) {
          ov::json::Object replaced;
          replaced.push_back(name, ov::json::Value::string(me::test::scaled_text(value.as_string(), factor)));
          out.push_back(figures_of(example.key, varied_request(example, replaced)));
        }
      }
    return out;
  }();
  return all;
}

TEST(FigureTicks, OneNotationPerAxisAndAGapBetweenLabels) {
  for (const auto* set : {&corpus(), &harder()}) {
    std::size_t figures = 0, mixing = 0;
    Gaps least;
    for (const ExampleFigures& e : *set)
      for (const auto& f : e.figures) {
        ++figures;
        mixing += check_notation_and_gaps(f.svg, e.key + " " + f.slug, &least);
      }
    std::printf("  %s: %zu of %zu figures mix notations on an axis; the least gaps between tick labels: %.1f across "
                "(%s), %.1f up and down (%s)\n",
                set == &corpus() ? "corpus" : "harder requests", mixing, figures, least.x, least.x_pair.c_str(),
                least.y, least.y_pair.c_str());
    EXPECT_GT(figures, set == &corpus() ? 200u : 250u);
  }
}

// The labels of the inputs of a capability that take whole numbers, as an
// axis names them.
std::vector<std::string> whole_input_labels(const std::string& key) {
  std::vector<std::string> labels;
  if (const ov::core::Procedure* procedure = me::model().find_procedure_by_key(key))
    for (const ov::core::InputSpec& input : procedure->inputs)
      if (input.type == "integer")
        labels.push_back(ov::fig::capitalize_first(input.meaning.empty() ? input.symbol : input.meaning));
  return labels;
}

// Whether an axis title names one of the labels (whole, or shortened with
// "…" or "..." after at least 8 of its characters), or a number inside a text.
bool names_whole_input(const std::string& title, const std::vector<std::string>& labels) {
  if (title.starts_with("The number ")) return true;
  const std::size_t cut = std::min(title.find("\u2026"), title.find("..."));
  const std::string start = title.substr(0, cut);
  return std::any_of(labels.begin(), labels.end(), [&](const std::string& label) {
    return cut == std::string::npos ? title == label : start.size() >= 8 && label.starts_with(start);
  });
}

TEST(FigureTicks, InputsOfWholeNumbersHaveTicksAtWholeNumbersOnly) {
  static const std::regex x_title(R"re(<text class="ovp-l" x="300.0" y="326"[^>]*>([^<]*)</text>)re");
  static const std::regex y_title(
      R"re(<text class="ovp-l" transform="translate\(16,161.0\) rotate\(-90\)"[^>]*>([^<]*)</text>)re");
  std::size_t axes = 0;
  std::map<std::string, std::size_t> per_key;
  for (const auto* set : {&corpus(), &harder()})
    for (const ExampleFigures& e : *set) {
      const std::vector<std::string> labels = whole_input_labels(e.key);
      for (const auto& f : e.figures)
        for (const bool x_axis : {true, false}) {
          std::smatch title;
          if (!std::regex_search(f.svg, title, x_axis ? x_title : y_title)) continue;
          if (!names_whole_input(read_axis_title(title[1]).text, labels)) continue;
          const std::vector<Tick> ticks = axis_ticks(f.svg, x_axis);
          if (ticks.empty()) continue;
          ++axes;
          ++per_key[e.key];
          EXPECT_GE(ticks.size(), 2u) << f.slug;
          for (const Tick& t : ticks)
            EXPECT_TRUE(t.value && *t.value == std::round(*t.value))
                << e.key << " " << f.slug << " (" << title[1] << "): the tick " << t.label.value_or("(no label)");
        }
    }
  for (const auto& [key, n] : per_key) std::printf("  %-28s %zu axes of inputs of whole numbers\n", key.c_str(), n);
  // The truss's supports, the gears' teeth, the mode number and the pairs of
  // the clutch are swept.
  for (const char* key : {"truss_member_forces", "spur_gear_contact_ratio", "planetary_gear_train",
                          "beam_natural_frequency", "disc_clutch_torque"})
    EXPECT_GT(per_key[key], 0u) << key;
  EXPECT_GT(axes, 10u);
}

// A bare figure of both axes over one range, as the shared renderer draws
// them.
std::string bare_axes(const AxisScale& x, const AxisScale& y, const std::string& x_title, const std::string& y_title) {
  std::string body;
  ov::fig::write_axes(body, x, y, x_title, y_title, "");
  return document_of(std::move(body));
}

TEST(FigureTicks, BareAxesOfManyMagnitudesReadBackTheirTicks) {
  // Ranges from 1e-12 to 1e12 of four shapes (from zero, about zero, a
  // narrow band about a value, a negative range), on both axes, with a title
  // that has a unit, one without, and none; and logarithmic ranges over few
  // and many decades. Every label, times the power of ten its title names,
  // is the value at its grid line.
  const std::string titles[] = {"Maximum bending stress (MPa)", "Safety factor against yielding", ""};
  std::size_t axes = 0, powered = 0;
  const auto check = [&](const AxisScale& x, const AxisScale& y, const std::string& title, const std::string& name) {
    const std::string svg = bare_axes(x, y, title.empty() ? "" : "x " + title, title);
    check_notation_and_gaps(svg, name);
    for (const bool x_axis : {true, false}) {
      const AxisScale& scale = x_axis ? x : y;
      const std::vector<Tick> ticks = axis_ticks(svg, x_axis);
      EXPECT_GE(ticks.size(), 2u) << name;
      ++axes;
      for (const Tick& t : ticks) {
        if (!t.label || !t.value) continue;  // told by check_notation_and_gaps
        EXPECT_NEAR(scale.map(*t.value), t.at, 0.06) << name << (x_axis ? " x" : " y") << ": \"" << *t.label << "\"";
      }
    }
    powered += svg.find("\u00d710") != std::string::npos;
  };
  for (int k = -12; k <= 12; ++k) {
    const double a = std::pow(10.0, k);
    const std::pair<double, double> ranges[] = {
        {0, 1.5 * a}, {-0.8 * a, 2.6 * a}, {7.5 * a - 0.003 * a, 7.5 * a + 0.003 * a}, {-4.4 * a, -1.1 * a}};
    for (const auto& [lo, hi] : ranges)
      for (const std::string& title : titles)
        check(AxisScale{lo, hi, 96, 504, false}, AxisScale{lo, hi, 278, 44, false}, title,
              "range " + ov::base::format_number(lo, 6) + " to " + ov::base::format_number(hi, 6) + " \"" + title + "\"");
  }
  for (const auto& [lo, hi] : {std::pair{0.5, 2000.0}, {1e-6, 1e6}, {3e-3, 4e4}, {2e5, 3e9}, {1e-15, 1e-9}})
    check(AxisScale{lo, hi, 96, 504, true}, AxisScale{lo, hi, 278, 44, true}, titles[0],
          "log range " + ov::base::format_number(lo, 4) + " to " + ov::base::format_number(hi, 4));
  EXPECT_GT(axes, 600u);
  EXPECT_GT(powered, 100u);  // the power of ten is in the title for many ranges
}

TEST(FigureTicks, PowerOfTenStandsBeforeTheUnitOfTheTitle) {
  // Each case: an axis from 0 to 1.5e7, its title, and the title written.
  struct Case {
    std::string title, written;
  };
  const Case cases[] = {
      {"Axial load (N)", "Axial load (\u00d710\u2076 N)"},
      {"Safety factor", "Safety factor (\u00d710\u2076)"},
      {"Shear stress in the web, entry 3 (Pa)", "Shear stress in the web, entry 3 (\u00d710\u2076 Pa)"},
      {"Speed (signed)", "Speed (signed) (\u00d710\u2076)"},
  };
  for (const Case& c : cases) {
    const std::string svg = bare_axes(AxisScale{0, 1.5e7, 96, 504, false}, AxisScale{0, 1.5e7, 278, 44, false},
                                      c.title, c.title);
    const std::vector<std::string> titles = texts_of(svg, "ovp-l");
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], c.written);
    EXPECT_EQ(read_axis_title(titles[0]).text, c.title);
    EXPECT_EQ(read_axis_title(titles[0]).power, 6);
    EXPECT_EQ(texts_of(svg, "ovp-t").front(), "0");
    EXPECT_EQ(texts_of(svg, "ovp-t").back(), "15");
  }
  // A title too long for the y axis is shortened in the middle and keeps its
  // unit with the power before it.
  const std::string svg = bare_axes(AxisScale{0, 1, 96, 504, false}, AxisScale{0, 1.5e7, 278, 44, false}, "",
                                    "Maximum bending stress at the fixed support of the beam (Pa)");
  const std::string title = texts_of(svg, "ovp-l").at(0);
  EXPECT_TRUE(title.ends_with("\u2026 (\u00d710\u2076 Pa)")) << title;
  EXPECT_EQ(read_axis_title(title).power, 6);
}

TEST(FigureTicks, WholeScalesTickAtWholeNumbers) {
  // Scales of whole numbers, padded about their values as the sweep pads
  // them: no tick between two whole numbers, however few the values.
  for (const auto& [first, last] : {std::pair{1, 2}, {1, 3}, {0, 3}, {-2, 2}, {10, 12}, {1, 7}, {0, 40}, {-400, 400}}) {
    const double s = last - first;
    for (const bool on_x : {true, false}) {
      AxisScale scale = on_x ? AxisScale{first - 0.06 * s, last + 0.06 * s, 96, 504, false}
                             : AxisScale{first - 0.06 * s, last + 0.06 * s, 278, 44, false};
      scale.whole = true;
      const std::string svg = on_x ? bare_axes(scale, AxisScale{0, 1, 278, 44, false}, "Teeth on the pinion", "y")
                                   : bare_axes(AxisScale{0, 1, 96, 504, false}, scale, "x", "Teeth on the pinion");
      const std::vector<Tick> ticks = axis_ticks(svg, on_x);
      EXPECT_GE(ticks.size(), 2u) << first << " to " << last;
      for (const Tick& t : ticks)
        EXPECT_TRUE(t.value && *t.value == std::round(*t.value)) << first << " to " << last << ": " << t.label.value_or("");
      check_notation_and_gaps(svg, "whole numbers " + std::to_string(first) + " to " + std::to_string(last));
    }
  }
}

}  // namespace
