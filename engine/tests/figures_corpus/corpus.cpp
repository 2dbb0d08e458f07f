/*
 * Builds, once per test run, a corpus of rendered figure SVGs from the worked examples, a few
 * chosen requests, two user trusses and synthetic figures, and offers helpers that take those SVGs
 * apart for checks. `corpus` drives `figures_of` for requests computed by the model and copies
 * synthetic figures straight in; `titles_of` looks entries up by key. The remaining helpers work
 * on the SVG text: they locate plot-frame and grid lines, read tick labels and axis-title powers,
 * measure text ink through librsvg, and compute colour contrast. Several parsers depend on the
 * exact attribute order and the fixed 520×340 layout the figures are drawn with.
 */
#include "engine/tests/figures_corpus/corpus.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <regex>

#include "engine/core/request.hpp"
#include "engine/core/units.hpp"
#include "engine/figures/document.hpp"
#include "engine/figures/entry.hpp"
#include "engine/json/json.hpp"
#include "engine/tests/figures_corpus/synthetic_figures.hpp"
#include "engine/tests/figures_fakes.hpp"
#include "model/framework/model.hpp"
#include "tests/support/worked_examples.hpp"

namespace ov::fig::testing {

namespace {

using ov::json::Value;

// Requests beyond the worked examples whose axes once could not be read: a
// range too narrow for 4 digits, labels so long that ticks were left out,
// labels over the y title.
const std::pair<const char*, const char*> chosen_requests[] = {
    {"principal_stresses_2d", R"({"sx": "0", "sy": "0", "txy": "75 MPa"})"},
    {"principal_stresses_2d", R"({"sx": "-850000000", "sy": "1200000000", "txy": "-640000000"})"},
    {"principal_stresses_2d", R"({"sx": "-850 MPa", "sy": "1200 MPa", "txy": "-640 MPa"})"},
    {"fixed_fixed_beam_point_load", R"({"L": "6 m", "P": "30 kN", "a": "0.1 m", "E": "200000000000", "I": "5e-05"})"},
};

}  // namespace

ExampleFigures figures_of(const std::string& key, const std::string& request) {
  // Shorthand that uses the model's own engine.
  return figures_of(me::model(), key, request);
}

ExampleFigures figures_of(const ov::core::Engine& engine, const std::string& key, const std::string& request) {
  // The result is computed and remembered first, so the timed span below covers only the figure
  // request and not the computation.
  ov::fig::compute_and_remember(engine, request);
  const auto start = std::chrono::steady_clock::now();
  const std::string text = ov::fig::figures_request(engine, request);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ExampleFigures entry{key, {}, ms};
  const auto parsed = ov::json::parse(text);
  // Text that fails to parse, or is not an array, yields an entry with no figures; every array
  // item is expected to carry slug, title, caption and svg strings.
  if (parsed && parsed->is_array())
    for (const Value& item : parsed->as_array())
      entry.figures.push_back({item.find("slug")->as_string(), item.find("title")->as_string(),
                               item.find("caption")->as_string(), item.find("svg")->as_string(), nullptr});
  return entry;
}

ExampleFigures figures_on_a_still_clock(const std::string& key, const std::string& request) {
  ov::fig::FigureEnv env = ov::fig::production_env();
  // A clock that always reads zero, so figures drawn through this env do not depend on elapsed
  // time; the entry's time is likewise 0.
  env.clock = [] { return std::chrono::nanoseconds{0}; };
  ExampleFigures entry{key, {}, 0};
  for (ov::fig::Figure& f : ov::fig::choose_figures(
           me::model(), {key, ov::core::request_inputs(*ov::json::parse(request)), {}, {}, {}, {}}, env))
    entry.figures.push_back({std::move(f.slug), std::move(f.title), std::move(f.caption), std::move(f.svg), nullptr});
  return entry;
}

// Every worked example's figures, those of the chosen requests, and those of
// two trusses of a user's own (a tall tower and a long, shallow truss, drawn
// to scale), computed once for all tests.
const std::vector<ExampleFigures>& corpus() {
  // Function-local static: the whole corpus is built on first call and the same vector is returned
  // afterwards.
  static const std::vector<ExampleFigures> all = [] {
    std::vector<ExampleFigures> out;
    const auto add = [&](const std::string& key, const std::string& request) { out.push_back(figures_of(key, request)); };
    // Order matters to `titles_of`: worked examples come first, so a key shared with a chosen
    // request resolves to the worked example.
    for (const me::test::WorkedExample& example : me::test::worked_examples()) add(example.key, example.request);
    for (const auto& [key, inputs] : chosen_requests)
      add(key, me::test::request_text(key, ov::json::parse(inputs)->as_object()));
    for (const ov::fig::testing::TrussText& truss : {ov::fig::testing::tower_truss(), ov::fig::testing::long_truss()}) {
      ov::json::Object inputs;
      // Node 1 is always the pin; the roller, loads, nodes and members come from the truss text.
      for (const auto& [name, text] : {std::pair{"nodes", truss.nodes}, {"members", truss.members},
                                       {"pin", std::string("1")}, {"roller", truss.roller}, {"loads", truss.loads}})
        inputs.push_back(name, Value::string(text));
      add("truss_member_forces", me::test::request_text("truss_member_forces", std::move(inputs)));
    }
    // Synthetic figures are already drawn, so they bypass the engine and get a time of 0.
    auto synthetic = ov::fig::testing::synthetic_figures();
    for (ov::fig::testing::SyntheticFigures& drawn : ov::fig::testing::synthetic_axes())
      synthetic.push_back(std::move(drawn));
    for (ov::fig::testing::SyntheticFigures& each : synthetic) {
      ExampleFigures entry{each.key, {}, 0};
      for (ov::fig::Figure& f : each.figures)
        entry.figures.push_back({std::move(f.slug), std::move(f.title), std::move(f.caption), std::move(f.svg), nullptr});
      out.push_back(std::move(entry));
    }
    return out;
  }();
  return all;
}

std::vector<std::string> titles_of(const std::string& key) {
  // Returns the titles of the first entry with this key; an unknown key and an entry with no
  // figures both give an empty list.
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

std::vector<double> varied_factors(double smaller, double larger) {
  const char* sample = std::getenv("OV_ORACLE_SAMPLE");
  // With OV_ORACLE_SAMPLE set to "small" only the larger factor is tried, cutting the run short.
  if (sample && std::string_view(sample) == "small") return {larger};
  return {smaller, larger};
}

std::string widened(std::string svg, int margin) {
  const auto replace_first = [&](const std::string& from, const std::string& to) {
    const std::size_t at = svg.find(from);
    // Only matches inside the root's opening tag (before the first '>') are replaced, so identical
    // attributes on inner elements stay as they are.
    if (at != std::string::npos && at < svg.find('>')) svg.replace(at, from.size(), to);
  };
  const std::string m = std::to_string(margin);
  // E.g. margin 10 gives viewBox "-10 -10 540 360", width 540 and height 360, leaving the same
  // drawing centred with 10 units of room on every side.
  replace_first("viewBox=\"0 0 520 340\"",
                "viewBox=\"-" + m + " -" + m + " " + std::to_string(520 + 2 * margin) + " " +
                    std::to_string(340 + 2 * margin) + "\"");
  replace_first("width=\"520\"", "width=\"" + std::to_string(520 + 2 * margin) + "\"");
  replace_first("height=\"340\"", "height=\"" + std::to_string(340 + 2 * margin) + "\"");
  return svg;
}

std::vector<TextInk> text_inks(std::string svg) {
  std::vector<TextInk> out;
  std::vector<std::string> ids;
  // Tags each <text> with an id "ovt-N" so librsvg can measure it as a layer; skipping 6 bytes
  // moves the search past the tag just found.
  for (std::size_t at = 0; (at = svg.find("<text ", at)) != std::string::npos; at += 6) {
    ids.push_back("ovt-" + std::to_string(ids.size()));
    svg.insert(at + 6, "id=\"" + ids.back() + "\" ");
  }
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), nullptr);
  if (!handle) return out;
  // Ink is measured against the figure's own 520×340 viewport; texts librsvg cannot measure are
  // left out of the result.
  const RsvgRectangle viewport{0, 0, 520, 340};
  for (const std::string& id : ids) {
    RsvgRectangle ink{}, logical{};
    if (!rsvg_handle_get_geometry_for_layer(handle, ("#" + id).c_str(), &viewport, &ink, &logical, nullptr)) continue;
    const std::size_t start = svg.find("id=\"" + id + "\"");
    const std::size_t open = svg.find('>', start);
    const std::size_t class_at = svg.find("class=\"", start) + 7;
    std::string class_name = class_at < open ? svg.substr(class_at, svg.find('"', class_at) - class_at) : "";
    // Besides the text's content, class and ink box, the result keeps the element just before this
    // <text>, from its '<' up to this text's '<'.
    const std::size_t element = svg.rfind('<', start);
    const std::size_t previous = svg.rfind('<', element - 1);
    out.push_back({svg.substr(open + 1, svg.find("</text>", open) - open - 1), std::move(class_name), ink,
                   svg.substr(previous, element - previous)});
  }
  // Releases the handle created above.
  g_object_unref(handle);
  return out;
}

std::vector<Segment> grid_and_frame(const std::string& svg) {
  static const std::regex line(
      R"re(<line class="ovp-g" x1="([-0-9.]+)" y1="([-0-9.]+)" x2="([-0-9.]+)" y2="([-0-9.]+)"/>)re");
  // The plot frame is always included: the box from x 96 to 504 and y 44 to 278; grid lines are
  // added only when their attributes appear in exactly this order.
  std::vector<Segment> out{{96, 44, 504, 44}, {96, 278, 504, 278}, {96, 44, 96, 278}, {504, 44, 504, 278}};
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), line); it != std::sregex_iterator(); ++it)
    out.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  return out;
}

namespace {

constexpr std::string_view superscript_digits[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                                   "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
constexpr std::string_view superscript_minus = "\u207b";

// A whole number in superscript digits at the start of a text: its value
// and length in bytes.
std::optional<std::pair<int, std::size_t>> read_superscript(std::string_view text) {
  std::size_t at = 0;
  const bool negative = text.starts_with(superscript_minus);
  if (negative) at += superscript_minus.size();
  int value = 0;
  std::size_t digits = 0;
  for (bool found = true; found;) {
    found = false;
    for (int d = 0; d < 10; ++d)
      if (text.substr(at).starts_with(superscript_digits[d])) {
        value = 10 * value + d;
        at += superscript_digits[d].size();
        ++digits;
        found = true;
        break;
      }
  }
  if (digits == 0) return std::nullopt;
  return std::pair{negative ? -value : value, at};
}

}  // namespace

AxisTitle read_axis_title(const std::string& title) {
  static const std::string times = "\u00d710";
  // The last "×10" is used, so an earlier one in the title is left as plain text.
  const std::size_t at = title.rfind(times);
  if (at == std::string::npos) return {title, 0};
  const auto power = read_superscript(std::string_view(title).substr(at + times.size()));
  if (!power) return {title, 0};
  const std::size_t end = at + times.size() + power->second;
  std::string text = title;
  // Two forms are stripped: "Stress (×10³)" becomes "Stress", and "Force (×10³ kN)" becomes "Force
  // (kN)"; any other placement keeps the title whole with power 0.
  if (at >= 1 && title[at - 1] == '(' && title.compare(end, 1, ")") == 0 && at >= 2 && title[at - 2] == ' ')
    text.erase(at - 2, end + 1 - (at - 2));  // " (×10³)"
  else if (at >= 1 && title[at - 1] == '(' && title.compare(end, 1, " ") == 0)
    text.erase(at, end + 1 - at);  // "(×10³ kN)"
  else
    return {title, 0};
  return {text, power->first};
}

std::optional<double> tick_label_value(const std::string& label) {
  // A label "10" followed by a non-ASCII byte is read as a power of ten, e.g. "10⁻²" gives 0.01;
  // the superscript must run to the end of the label.
  if (label.starts_with("10") && label.size() > 2 && static_cast<unsigned char>(label[2]) >= 0x80) {
    const auto power = read_superscript(std::string_view(label).substr(2));
    if (!power || 2 + power->second != label.size()) return std::nullopt;
    return std::pow(10.0, power->first);
  }
  char* end = nullptr;
  const double value = std::strtod(label.c_str(), &end);
  // The empty check is needed because strtod stops at once on "", leaving end at the terminator,
  // which would otherwise read as 0. Other characters such as "inf" or a Unicode minus are
  // rejected.
  if (label.empty() || *end != '\0' || label.find_first_not_of("0123456789.-+e") != std::string::npos)
    return std::nullopt;
  return value;
}

std::vector<Tick> axis_ticks(const std::string& svg, bool x_axis) {
  // X ticks are vertical grid lines spanning y 44 to 278, and y ticks horizontal ones spanning x
  // 96 to 504; each may be followed directly by an "ovp-t" label.
  static const std::regex x_tick(R"re(<line class="ovp-g" x1="([-0-9.]+)" y1="44" x2="[-0-9.]+" y2="278"/>)re"
                                 R"re((<text class="ovp-t"[^>]*>([^<]*)</text>)?)re");
  static const std::regex y_tick(R"re(<line class="ovp-g" x1="96" y1="([-0-9.]+)" x2="504" y2="[-0-9.]+"/>)re"
                                 R"re((<text class="ovp-t"[^>]*>([^<]*)</text>)?)re");
  static const std::regex x_title(R"re(<text class="ovp-l" x="300.0" y="326"[^>]*>([^<]*)</text>)re");
  static const std::regex y_title(R"re(<text class="ovp-l" transform="translate\(16,161.0\) rotate\(-90\)"[^>]*>([^<]*)</text>)re");
  std::smatch title;
  // The axis title sits at a fixed place; its ×10 power scales every label, e.g. title "Force
  // (×10³ kN)" and label "2.5" give a value of 2500.
  const int power = std::regex_search(svg, title, x_axis ? x_title : y_title) ? read_axis_title(title[1]).power : 0;
  std::vector<Tick> out;
  const std::regex& tick = x_axis ? x_tick : y_tick;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tick); it != std::sregex_iterator(); ++it) {
    // Unlabelled ticks are kept with no label or value, and a label that cannot be read keeps its
    // text but has no value.
    Tick t{std::stod((*it)[1]), std::nullopt, std::nullopt};
    if ((*it)[2].matched) {
      t.label = (*it)[3];
      if (const auto v = tick_label_value(*t.label)) t.value = *v * std::pow(10.0, power);
    }
    out.push_back(std::move(t));
  }
  return out;
}

std::string document_of(std::string body) {
  ov::fig::FigureList list;
  // Wraps the body as a single figure so the test sees the full document that push_figure produces
  // around it.
  ov::fig::push_figure("", "varied", list, ov::fig::FigureText{"t", std::move(body), ""});
  return list[0].svg;
}

double luminance(const std::array<double, 3>& rgb) {
  double l = 0;
  const double weights[] = {0.2126, 0.7152, 0.0722};
  for (int i = 0; i < 3; ++i) {
    const double c = rgb[i] / 255;
    // sRGB channel linearisation used in the WCAG relative-luminance formula; white gives 1 and
    // black 0.
    l += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return l;
}
double contrast(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  const double la = luminance(a), lb = luminance(b);
  // WCAG contrast ratio: black on white gives (1 + 0.05) / (0 + 0.05) = 21, and identical colours
  // give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<std::string> texts_of(const std::string& svg, const std::string& class_name) {
  // Only <text> elements whose class is their first attribute match; an empty class_name accepts
  // every class.
  static const std::regex element(R"re(<text class="([-a-z0-9]+)"[^>]*>([^<]*)</text>)re");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
    if (!class_name.empty() && (*it)[1] != class_name) continue;
    std::string text = (*it)[2];
    // "&amp;" is decoded last, so "&amp;lt;" becomes the text "&lt;" rather than "<".
    for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
      text = ov::core::replace_all(text, entity, c);
    out.push_back(std::move(text));
  }
  return out;
}

}  // namespace ov::fig::testing
