// Tick labels as a reader meets them, over every figure of the corpus, over
// harder requests (inputs that take whole numbers set to other values, every
// input of a worked example scaled by powers of ten) and over bare axes of
// ranges of many magnitudes: every label of an axis is written in one
// notation, the power of ten an axis title names gives each label its tick's
// value, no label writes a run of zeros too long to count at a glance or is
// set smaller than the tick size, an input that takes whole numbers only has
// a tick at whole numbers only, and neighbouring labels keep a clear gap on
// librsvg's ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "desktop/compute/raster.hpp"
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

// The tick labels of a figure (texts written right after a grid line) as
// librsvg lays out their ink, those of the x axis and those of the y axis.
struct LabelInks {
  std::vector<TextInk> x, y;
};
LabelInks tick_label_inks(const std::string& svg) {
  LabelInks inks;
  for (TextInk& ink : text_inks(svg)) {
    if (ink.class_name != "ovp-t" || !ink.before.starts_with("<line class=\"ovp-g\"") || ink.ink.width <= 0) continue;
    (ink.before.find(" y1=\"44\" ") != std::string::npos ? inks.x : inks.y).push_back(std::move(ink));
  }
  return inks;
}

// The least clear space between neighbouring tick labels of each axis:
// across for the x labels, up and down for the y labels. Infinite for an
// axis with fewer than two labels.
struct Gaps {
  double x = INFINITY, y = INFINITY;
  std::string x_pair, y_pair;
};
Gaps tick_label_gaps(LabelInks inks) {
  auto& [x, y] = inks;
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

// The height of the ink of a digit "1" (flat at top and bottom) in the tick
// font at the tick size, as librsvg lays it out: every tick label has a digit
// at least as tall unless it is set smaller.
double digit_height() {
  static const double height = [] {
    const auto inks = text_inks(document_of("<text class=\"ovp-t\" x=\"90\" y=\"100\">1</text>"));
    return inks.size() == 1 ? inks[0].ink.height : 0.0;
  }();
  return height;
}

// Whether a label writes five or more zeros in a row, a decimal point
// within them or not ("100000", "-0.0000008"), which no reader counts at a
// glance.
bool long_run_of_zeros(std::string label) {
  std::erase(label, '.');
  return label.find("00000") != std::string::npos;
}

// The significant digits that the labels of a linear axis must carry to
// tell its ticks apart: from the first digit of its largest tick to the digit
// of the step between ticks (0 for fewer than two ticks, or ticks not evenly
// spaced in value, as on a logarithmic axis).
int needed_digits(const std::vector<Tick>& ticks) {
  std::vector<double> values;
  for (const Tick& t : ticks)
    if (t.value) values.push_back(*t.value);
  if (values.size() < 2) return 0;
  const double step = std::fabs(values[1] - values[0]);
  double largest = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    largest = std::max(largest, std::fabs(values[i]));
    if (i > 0 && !(std::fabs(std::fabs(values[i] - values[i - 1]) - step) <= 1e-6 * step)) return 0;
  }
  if (!(step > 0) || !(largest > 0)) return 0;
  const auto place = [](double v) { return static_cast<int>(std::floor(std::log10(v) + 1e-9)); };
  return place(largest) - place(step) + 1;
}

// Axes about a large value over a narrow band need so many digits that no
// power of ten shortens their labels (749999996 to 750000004): their labels
// may carry runs of zeros between the digits they need, and may be set
// smaller to fit.
constexpr int narrow_band_digits = 6;

// Checks one notation per axis, labels that read at a glance (no long run of
// zeros, none set smaller than the tick size, but on a narrow band) and the
// gaps of a figure; gives whether an axis mixes notations, lowers `least` to
// its gaps and counts its axes on a narrow band in `narrow_axes`.
bool check_notation_and_gaps(const std::string& svg, const std::string& name, Gaps* least = nullptr,
                             std::size_t* narrow_axes = nullptr) {
  bool mixed = false;
  std::array<bool, 2> narrow{};  // x, y
  for (const bool x_axis : {true, false}) {
    const std::vector<Tick> ticks = axis_ticks(svg, x_axis);
    const std::string labels = mixed_labels(ticks);
    EXPECT_EQ(labels, "") << name << (x_axis ? " x axis" : " y axis") << " mixes notations";
    mixed = mixed || !labels.empty();
    narrow[x_axis ? 0 : 1] = needed_digits(ticks) >= narrow_band_digits;
    if (narrow_axes) *narrow_axes += narrow[x_axis ? 0 : 1];
    for (const Tick& t : ticks) {
      if (!t.label) continue;
      EXPECT_TRUE(t.value) << name << ": the tick label \"" << *t.label << "\" does not read as a number";
      if (!narrow[x_axis ? 0 : 1]) {
        EXPECT_FALSE(long_run_of_zeros(*t.label)) << name << ": the tick label \"" << *t.label << "\"";
      }
    }
  }
  const LabelInks inks = tick_label_inks(svg);
  for (const bool x_axis : {true, false}) {
    if (narrow[x_axis ? 0 : 1]) continue;
    for (const TextInk& label : x_axis ? inks.x : inks.y)
      EXPECT_GE(label.ink.height, digit_height() - 0.05)
          << name << ": the tick label \"" << label.text << "\" is set smaller than the tick size";
  }
  const Gaps gaps = tick_label_gaps(inks);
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

TEST(FigureTicks, OneNotationPerAxisLabelsReadAtAGlanceAndAGapBetweenThem) {
  for (const auto* set : {&corpus(), &harder()}) {
    std::size_t figures = 0, mixing = 0, narrow = 0;
    Gaps least;
    for (const ExampleFigures& e : *set)
      for (const auto& f : e.figures) {
        ++figures;
        mixing += check_notation_and_gaps(f.svg, e.key + " " + f.slug, &least, &narrow);
      }
    std::printf("  %s: %zu of %zu figures mix notations on an axis; %zu axes lie on a narrow band; the least gaps "
                "between tick labels: %.1f across (%s), %.1f up and down (%s)\n",
                set == &corpus() ? "corpus" : "harder requests", mixing, figures, narrow, least.x,
                least.x_pair.c_str(), least.y, least.y_pair.c_str());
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

// The rows of ink of a label in a picture drawn at `scale`, in user units:
// the rows within its ink box (and a unit around it) where any pixel is
// drawn.
double drawn_height(const ov::desktop::RasterImage& image, const RsvgRectangle& ink, double scale) {
  const auto clamp_to = [](double v, std::uint32_t n) {
    return static_cast<std::uint32_t>(std::clamp(v, 0.0, static_cast<double>(n)));
  };
  const std::uint32_t left = clamp_to(ink.x * scale, image.width), right = clamp_to((ink.x + ink.width) * scale, image.width);
  const std::uint32_t top = clamp_to((ink.y - 1) * scale, image.height);
  const std::uint32_t bottom = clamp_to((ink.y + ink.height + 1) * scale, image.height);
  std::size_t rows = 0;
  for (std::uint32_t row = top; row < bottom; ++row)
    for (std::uint32_t col = left; col < right; ++col)
      if (image.pixels[(static_cast<std::size_t>(row) * image.width + col) * 4 + 3] >= 128) {
        ++rows;
        break;
      }
  return static_cast<double>(rows) / scale;
}

TEST(FigureTicks, AxesOnceWritingLongRunsOfZerosReadAtAGlance) {
  // Each case: a request (the worked example's when no inputs are given),
  // the axis, its title as written, and the tick labels written. A title
  // that takes the power of ten names it before its unit; a title without
  // room for it leaves the labels their exponents.
  struct Case {
    const char* key;
    const char* inputs;
    bool x_axis;
    std::string title;
    std::vector<std::string> labels;
  };
  static const std::regex x_title(R"re(<text class="ovp-l" x="300.0" y="326"[^>]*>([^<]*)</text>)re");
  static const std::regex y_title(
      R"re(<text class="ovp-l" transform="translate\(16,161.0\) rotate\(-90\)"[^>]*>([^<]*)</text>)re");
  const Case cases[] = {
      {"slider_crank_kinematics", R"({"r": "50", "l": "200", "theta": "-1", "omega": "-100000"})", false,
       "Slider acceleration (\u00d710\u00b9\u00b9 m/s^2)", {"-7", "-6", "-5", "-4", "-3", "-2", "-1", "0"}},
      {"slider_crank_kinematics", R"({"r": "50", "l": "200", "theta": "-1", "omega": "-100000"})", true,
       "Constant crank speed (\u00d710\u2074 rad/s)", {"-15", "-10", "-5"}},
      {"principal_stresses_3d", nullptr, false, "Smallest principal stress, MPa",
       {"-1e-06", "-8e-07", "-6e-07", "-4e-07", "-2e-07", "0"}},
      {"rainflow_fatigue_damage", nullptr, false, "Damage of one pass of the history",
       {"0", "5e-07", "1e-06", "1.5e-06", "2e-06", "2.5e-06"}},
      {"mdof_spring_mass_chain",
       R"({"masses": "1, 2, 3, 2, 1", "springs": "2e9, 1.5e9, 1.2e9, 1e9, 8e8, 5e8", "ends": "fixed-fixed"})", true,
       "Spring stiffnesses in N/m, the wall..., entry 3", {"5e+08", "1e+09", "1.5e+09", "2e+09"}},
  };
  const auto examples = me::test::worked_examples();
  for (const Case& c : cases) {
    const auto example = std::find_if(examples.begin(), examples.end(), [&](const auto& e) { return e.key == c.key; });
    ASSERT_NE(example, examples.end()) << c.key;
    const std::string request =
        c.inputs ? me::test::request_text(c.key, ov::json::parse(c.inputs)->as_object()) : example->request;
    // The clock stands still: a slow build draws the same figures.
    const std::vector<ov::desktop::FigureView> drawn = figures_on_a_still_clock(c.key, request).figures;
    // The figure whose axis names the same quantity, with or without a power.
    std::smatch title;
    const auto figure = std::find_if(drawn.begin(), drawn.end(), [&](const auto& f) {
      return std::regex_search(f.svg, title, c.x_axis ? x_title : y_title) &&
             read_axis_title(title[1]).text == read_axis_title(c.title).text;
    });
    if (figure == drawn.end()) {
      ADD_FAILURE() << c.key << ": no axis titled " << read_axis_title(c.title).text;
      continue;
    }
    const std::string name = std::string(c.key) + " " + figure->slug;
    EXPECT_EQ(title[1], c.title) << name;
    std::vector<std::string> labels;
    for (const Tick& t : axis_ticks(figure->svg, c.x_axis)) labels.push_back(t.label.value_or("(none)"));
    EXPECT_EQ(labels, c.labels) << name;
    check_notation_and_gaps(figure->svg, name);
    // Drawn in either theme, every label of the axis stands as tall as a
    // digit at the tick size.
    const LabelInks inks = tick_label_inks(figure->svg);
    constexpr double scale = 2;
    for (const bool dark : {false, true}) {
      const auto image = ov::desktop::rasterize_svg(figure->svg, dark, scale);
      ASSERT_TRUE(image) << name;
      for (const TextInk& label : c.x_axis ? inks.x : inks.y)
        EXPECT_GE(drawn_height(*image, label.ink, scale), digit_height() - 1)
            << name << (dark ? " dark" : " light") << ": \"" << label.text << "\"";
    }
  }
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
