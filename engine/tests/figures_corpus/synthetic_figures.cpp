/*
 * Builds figures from made-up procedures and data, covering cases the real procedures might not
 * reach. Each `Case` pairs a one-procedure engine from `engine_with` with its request inputs and a
 * body that computes the answer. `synthetic_figures` runs each case through a fresh `FakeWorld`
 * and `choose_figures`, and keys the result by the procedure's key. `synthetic_axes` needs no
 * engine: it draws bar charts and bare axes directly and groups them into numbered lists of at
 * most `max_figures` each.
 */
#include "engine/tests/figures_corpus/synthetic_figures.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/base/chars.hpp"
#include "engine/figures/plot.hpp"
#include "engine/tests/figures_fakes.hpp"

namespace ov::fig::testing {

namespace {

// Returns the string value of the first input with this name, or an empty string if there is none;
// std::get throws when the value is not a string.
std::string text_of(const core::RequestInputs& inputs, std::string_view name) {
  for (const auto& [n, v] : inputs)
    if (n == name) return std::get<std::string>(v);
  return {};
}

// Returns a double so counts can be weighed against sizes and summed with weights.
double count_if_text(const std::string& text, bool (*pred)(char)) {
  return static_cast<double>(std::count_if(text.begin(), text.end(), pred));
}

bool upper(char c) { return c >= 'A' && c <= 'Z'; }
// Counts both '1' and 't' as a true value; used by the holds body.
bool one(char c) { return c == '1' || c == 't'; }

// Wraps a complex number as an object with "re" and "im" members.
Value complex_json(double re, double im) {
  json::Object z;
  z.push_back("re", Value::number(re));
  z.push_back("im", Value::number(im));
  return Value::object(std::move(z));
}

// The title becomes the figure list's title, and the body is the answer the fake world gives for
// the request.
struct Case {
  std::string title;
  core::Engine engine;
  core::RequestInputs inputs;
  std::function<core::Answer(const core::RequestInputs&)> body;
};

std::vector<Case> cases() {
  std::vector<Case> out;
  {
    // With F = 2, the fixed matrix [[1,-2,0],[4,5,-6]] becomes [[2,-4,0],[8,10,-12]], in N/m.
    core::Engine engine = engine_with("synthetic_matrix", {input("F", "number")}, {"K"}, "K");
    engine.procedures[0].outputs[0].meaning = "stiffness matrix";
    out.push_back({"The computed stiffness matrix (2 x 3)",
                   std::move(engine),
                   {{"F", std::string("2")}},
                   [](const core::RequestInputs& in) {
                     const double f = input_number(in, "F");
                     Value m = json::parse("[[1, -2, 0], [4, 5, -6]]").value();
                     for (Value& row : m.as_array())
                       for (Value& v : row.as_array()) v = Value::number(f * *finite_number(v));
                     return solved({{"K", std::move(m)}}, "N/m");
                   }});
  }
  // Both the title and the input name contain '<'. The body shifts each letter three places,
  // wrapping z round to c, so "Attack at dawn" gives "Dwwdfn dw gdzq".
  out.push_back({"How far each letter of plain<text> moves",
                 engine_with("synthetic_cipher", {input("plain<text>", "text")}, {"cipher"}, "cipher"),
                 {{"plain<text>", std::string("Attack at dawn")}},
                 [](const core::RequestInputs& in) {
                   // Reads the first input by position, not by name.
                   std::string text = std::get<std::string>(in[0].second);
                   for (char& c : text)
                     if (std::isalpha(static_cast<unsigned char>(c)))
                       c = static_cast<char>((upper(c) ? 'A' : 'a') + ((c - (upper(c) ? 'A' : 'a')) + 3) % 26);
                   return solved({{"cipher", Value::string(text)}}, "");
                 }});
  // Holds when twice the count of '1' and 't' characters exceeds a quarter of the text's length.
  // "a=1, b=0, c=t, d=F, e=true" has 3 such characters in 23, so 6 > 5.75 holds. "a & (b | !c)"
  // has none, so it does not hold.
  const auto holds = [](const core::RequestInputs& in) {
    const std::string text = std::get<std::string>(in[0].second);
    return solved({{"holds", Value::boolean(count_if_text(text, one) * 2 > static_cast<double>(text.size()) / 4)}}, "");
  };
  out.push_back({"Truth table of f over a, b, c",
                 engine_with("synthetic_formula", {input("f", "text")}, {"holds"}, "holds"),
                 {{"f", std::string("a & (b | !c)")}},
                 holds});
  out.push_back({"Truth table: holds for every value of a, b, c, d, e",
                 engine_with("synthetic_assignment", {input("v", "text")}, {"holds"}, "holds"),
                 {{"v", std::string("a=1, b=0, c=t, d=F, e=true")}},
                 holds});
  {
    // Both input names contain markup characters. The body gives the uppercase count of p<1 plus
    // ten times that of q&2: "AaBb" and "AABb" give 2 + 30 = 32.
    core::Engine engine = engine_with("synthetic_cross", {input("p<1", "text"), input("q&2", "text")}, {"y"}, "y");
    engine.procedures[0].outputs[0].meaning = "offspring value";
    out.push_back({"Offspring value for each genotype of each gene of q&2",
                   std::move(engine),
                   {{"p<1", std::string("AaBb")}, {"q&2", std::string("AABb")}},
                   [](const core::RequestInputs& in) {
                     return solved({{"y", Value::number(count_if_text(text_of(in, "p<1"), upper) +
                                                        10 * count_if_text(text_of(in, "q&2"), upper))}},
                                   "");
                   }});
  }
  {
    // The roots are real only when k ≤ 0.25. At k = 0.5, d = -1 and s = 0.5, so the roots are -0.5
    // ± 0.5i and rho is k + 1 = 1.5.
    core::Engine engine = engine_with("synthetic_roots", {input("k", "number")}, {"z1", "z2", "rho"}, "rho");
    engine.procedures[0].outputs[2].meaning = "spectral radius";
    out.push_back({"The roots in the complex plane as k varies",
                   std::move(engine),
                   {{"k", std::string("0.5")}},
                   [](const core::RequestInputs& in) {
                     const double k = input_number(in, "k");
                     const double d = 1 - 4 * k;  // roots of z^2 + z + k
                     const double s = std::sqrt(std::fabs(d)) / 2;
                     Value z1 = d >= 0 ? complex_json(-0.5 + s, 0) : complex_json(-0.5, s);
                     Value z2 = d >= 0 ? complex_json(-0.5 - s, 0) : complex_json(-0.5, -s);
                     return solved({{"z1", std::move(z1)}, {"z2", std::move(z2)}, {"rho", Value::number(k + 1)}}, "");
                   }});
  }
  // Folds each input's count of collected characters, in input order, as n = 3n + count, then
  // scores n squared.
  const auto letters = [](const core::RequestInputs& in) {
    double n = 0;
    for (const auto& [name, value] : in) n = 3 * n + static_cast<double>(base::collect_chars(text_of(in, name)).size());
    return solved({{"score", Value::number(n * n)}}, "");
  };
  out.push_back({"Score for growing prefixes of word",
                 engine_with("synthetic_word", {input("word", "text")}, {"score"}, "score"),
                 {{"word", std::string("cr\u00e8me br\u00fbl\u00e9e")}},
                 letters});
  out.push_back({"Score for the prefixes of first and second",
                 engine_with("synthetic_words", {input("first", "text"), input("second", "text")}, {"score"}, "score"),
                 {{"first", std::string("shear")}, {"second", std::string("moment of inertia")}},
                 letters});
  {
    // A tower too narrow for its nodes' names, whose answer names its top node.
    const TrussText tower = tower_truss();
    // Whatever the inputs, the answer always names node "22".
    out.push_back({"The network of members (22 nodes, 41 edges)",
                   engine_with("synthetic_tower",
                               {input("members", "edges"), input("nodes", "matrix"), input("pin", "integer")},
                               {"weakest_node"}, "weakest_node"),
                   {{"members", tower.members}, {"nodes", tower.nodes}, {"pin", std::string("1")}},
                   [](const core::RequestInputs&) { return solved({{"weakest_node", Value::string("22")}}, ""); }});
  }
  return out;
}

}  // namespace

// Each case gets its own FakeWorld, so one body never answers another case's request. The request
// carries only the key and the case's inputs; its other fields are empty.
std::vector<SyntheticFigures> synthetic_figures() {
  std::vector<SyntheticFigures> out;
  for (Case& c : cases()) {
    FakeWorld world;
    world.body = c.body;
    const FigureEnv env = world.env();
    const std::string key = c.engine.procedures[0].key;
    out.push_back({key, c.title, choose_figures(c.engine, {key, c.inputs, {}, {}, {}, {}}, env)});
  }
  return out;
}

std::vector<SyntheticFigures> synthetic_axes() {
  struct Bars {
    std::vector<std::vector<double>> series;
    std::string y_title;
  };
  // Edge cases for the value axis: mixed signs, values too large for short bars, a value just
  // short of a grid line, all-zero or all-equal values, a span from 0.001 to 100, and sixteen
  // bars.
  const Bars bars[] = {
      {{{3.333, -6.009, -6.009}}, "Member forces in kN, tension positive"},
      {{{9.87e5, 2.467e5, 3.948e6, 2.019e6}}, "Critical buckling load (N)"},
      {{{0, -45, 0}}, "Bending moment over each support in kN*m"},
      {{{117.3, -143.7}}, "Output rocker angle, degrees"},
      {{{15.5, 3.5, -20.5, -8.5}}, "Normal stresses at the corners (MPa)"},
      {{{1000, -1, 2}}, "Too short to hold its value below"},
      {{{-1000, 1, -2}}, "Too short to hold its value above"},
      {{{100.2, 50, 99.6}}, "Ends a hair from a grid line"},
      {{{-3.948e6, -1e6}}, "All negative"},
      {{{0, 0}}, "All zero"},
      {{{5, 5, 5}}, "All equal"},
      {{{0.001, 100, 5}}, "Logarithmic"},
      {{{5, -3, 2}, {-4, 6, 1}}, "Two series"},
      {{{1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11, -12, 13, -14, 15, -16}}, "Sixteen"},
  };
  std::vector<SyntheticFigures> out;
  // Four figures to a list, as the entry keeps them.
  const auto add = [&](const std::string& kind, FigureText figure) {
    // A new list starts when there is none yet, when the kind changes, or when the last list holds
    // max_figures. Its key is numbered by its position in out, so the axes lists carry on the
    // count after the bar lists. The list takes the title of its first figure.
    if (out.empty() || !out.back().key.starts_with(kind) || out.back().figures.size() == max_figures)
      out.push_back({format_text("{}_{}", kind, out.size() + 1), figure.title, {}});
    push_figure("", figure_key(out.back().key), out.back().figures, std::move(figure));
  };
  for (const Bars& b : bars) {
    std::vector<std::string> categories;
    std::vector<BarSeries> series;
    for (std::size_t i = 0; i < b.series.size(); ++i) {
      series.push_back({"series " + std::to_string(i + 1), {}});
      for (const double v : b.series[i]) series.back().values.push_back(v);
    }
    // Categories are named c1, c2, … to match the length of the first series.
    for (std::size_t l = 0; l < b.series[0].size(); ++l) categories.push_back("c" + std::to_string(l + 1));
    add("synthetic_bars", {b.y_title, bar_figure(categories, series, {}, "", b.y_title, ""), ""});
  }

  struct Axes {
    AxisScale x, y;
    std::string x_title, y_title;
  };
  // x ranges map onto plot_left to plot_right, and y ranges onto plot_bottom to plot_top.
  const auto x = [](double lo, double hi, bool log = false) { return AxisScale{lo, hi, plot_left, plot_right, log}; };
  const auto y = [](double lo, double hi, bool log = false) { return AxisScale{lo, hi, plot_bottom, plot_top, log}; };
  // Awkward tick ranges: a span of about 1e-6 around 75, narrow ranges far from zero, small
  // negatives, logarithmic spans, and six-digit values.
  const Axes axes[] = {
      {x(-1, 1), y(75 - 5.6e-7, 75 + 5.6e-7), "Normal stress sigma_x (Pa)", "s1_MPa"},
      {x(-1.49e9, -2.1e8), y(1340, 1450), "Normal stress sigma_x (Pa)", "s1_MPa"},
      {x(0.025, 0.175), y(29921, 30003), "Distance of the load from end A (m)", "Reaction at A (N)"},
      {x(2.25e7, 1.575e8), y(0.7, 6.1), "First in-plane principal stress (Pa)", "n_coulomb_mohr"},
      {x(1e6 - 0.003, 1e6 + 0.003), y(1e6 - 0.003, 1e6 + 0.003), "A narrow range far from zero", "A narrow range"},
      {x(-1.2e-5, -4e-6), y(-1.2e-5, -4e-6), "Small negative values", ""},
      {x(0.001, 1e5, true), y(2e-7, 3e4, true), "Logarithmic", "Logarithmic"},
      {x(-123456, 987654), y(-123456, 987654), "Six-digit values", "Six-digit values"},
  };
  for (std::size_t i = 0; i < std::size(axes); ++i) {
    std::string body;
    // Each figure is only the axes that write_axes puts into body, with no data drawn.
    write_axes(body, axes[i].x, axes[i].y, axes[i].x_title, axes[i].y_title, "");
    add("synthetic_axes", {format_text("Axes {}", i + 1), std::move(body), ""});
  }
  return out;
}

}  // namespace ov::fig::testing
