// A fake world for the figures: a clock the test moves and a solver it
// scripts, with small builders of engines, answers and contexts.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/figures/entry.hpp"
#include "engine/figures/measure.hpp"
#include "engine/figures/params.hpp"
#include "engine/runtime/work.hpp"

namespace ov::fig::testing {

using json::Value;

inline std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct FakeWorld {
  std::chrono::nanoseconds now{1'000'000'000};
  std::uint64_t work_per_solve = 1000;
  std::uint64_t solves = 0;
  std::function<core::Answer(const core::RequestInputs&)> body;
  std::chrono::nanoseconds tick{0};  // added to the clock by each solve

  FigureEnv env() {
    return {[this](const core::Engine&, std::string_view, const core::RequestInputs& inputs,
                   const std::optional<std::string>&) {
              ++solves;
              now += tick;
              for (std::uint64_t i = 0; i < work_per_solve; ++i)
                if (!rt::count_work()) return core::failed_answer("INVALID_INPUT", "work limit");
              return body(inputs);
            },
            [this] { return now; }};
  }
};

inline core::Answer solved(std::vector<std::pair<std::string, Value>> values, std::string unit = "MPa") {
  core::Answer answer;
  answer.outcome = "SOLVED";
  for (auto& [name, value] : values) answer.values.push_back({name, std::move(value), unit});
  return answer;
}

inline double input_number(const core::RequestInputs& inputs, std::string_view name) {
  for (const auto& [n, v] : inputs)
    if (n == name) {
      if (const auto* text = std::get_if<std::string>(&v)) return split_number_unit(*text)->number;
      if (const auto* x = std::get_if<double>(&v)) return *x;
      if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    }
  return std::nan("");
}

inline core::InputSpec input(std::string symbol, std::string type, std::vector<std::string> choices = {}) {
  core::InputSpec spec;
  spec.symbol = std::move(symbol);
  spec.kind = "number";
  spec.type = std::move(type);
  spec.choices = std::move(choices);
  return spec;
}

inline core::Engine engine_with(std::string key, std::vector<core::InputSpec> inputs, std::vector<std::string> outputs,
                                std::string primary) {
  core::Engine engine;
  core::Procedure procedure;
  procedure.key = std::move(key);
  procedure.primary = std::move(primary);
  procedure.inputs = std::move(inputs);
  for (std::string& symbol : outputs) procedure.outputs.push_back({symbol, "number", "", std::nullopt});
  engine.procedures.push_back(std::move(procedure));
  return engine;
}

inline FigureContext context_of(const OutputRecords& outputs, const core::RequestInputs& inputs,
                                const std::vector<ParameterSpec>& specs = {}) {
  FigureContext context;
  context.outputs = outputs;
  context.inputs = &inputs;
  context.specs = specs;
  return context;
}

// A plane truss as a user types it: node coordinates, members, the roller's
// node (the pin stands at node 1) and joint loads.
struct TrussText {
  std::string nodes, members, roller, loads;
};

// A tower 2 m wide and 30 m tall: 11 levels of two nodes 3 m apart, each
// level braced by one diagonal (22 nodes, 41 members); node 2k - 1 stands on
// the left, 2k on the right.
inline TrussText tower_truss() {
  TrussText t{"", "", "2", "21 5 0; 22 0 -10"};
  for (int level = 0; level <= 10; ++level) {
    const int a = 2 * level + 1, b = a + 1;
    t.nodes += format_text("{}0 {}; 2 {}", level ? "; " : "", 3 * level, 3 * level);
    t.members += format_text("{}{}-{}", level ? ", " : "", a, b);
    if (level < 10) t.members += format_text(", {}-{}, {}-{}, {}-{}", a, a + 2, b, b + 2, a, b + 2);
  }
  return t;
}

// A truss 28 m long and 2 m deep: nodes 1 to 15 along the bottom chord and
// 16 to 30 along the top, 2 m apart, with verticals and diagonals (57 members).
inline TrussText long_truss() {
  TrussText t{"", "", "15", "8 0 -10"};
  for (int i = 0; i < 30; ++i) t.nodes += format_text("{}{} {}", i ? "; " : "", 2 * (i % 15), 2 * (i / 15));
  std::vector<std::string> members;
  for (int i = 1; i < 15; ++i) members.push_back(format_text("{}-{}, {}-{}", i, i + 1, i + 15, i + 16));
  for (int i = 1; i <= 15; ++i) members.push_back(format_text("{}-{}", i, i + 15));
  for (int i = 1; i < 15; ++i)
    members.push_back(i < 8 ? format_text("{}-{}", i, i + 16) : format_text("{}-{}", i + 1, i + 15));
  t.members = join_texts(members, ", ");
  return t;
}

// The ellipses of a text: "…" and runs of two or more dots.
inline std::size_t ellipses(const std::string& text) {
  static const std::regex mark("\\.\\.+|\u2026");
  return static_cast<std::size_t>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), mark), std::sregex_iterator()));
}

// The nodes of a graph body by their centres: the radius of the node's own
// mark (the smallest of its circles) and how far its stroke reaches past it
// (half a ring's stroke: 2.6 wide for the accent, 2 for the others; none for
// a dot), how far the ink of all its circles reaches, and its name with the
// font size, if it has one; and the end points of the lines.
struct GraphNode {
  double r = INFINITY, outline = 0, extent = 0;
  std::string name;
  double name_size = 0;
};
struct GraphMarks {
  std::map<std::pair<double, double>, GraphNode> nodes;
  std::vector<std::array<double, 4>> lines;
};
inline GraphMarks graph_marks(const std::string& body) {
  static const std::regex circle(R"re(<circle class="([-a-z0-9]+)" cx="([-0-9.]+)" cy="([-0-9.]+)" r="([0-9.]+)"/>)re");
  static const std::regex name(R"re(<text class="ovp-bt" x="([-0-9.]+)" y="([-0-9.]+)")re"
                               R"re((?: style="font-size:([0-9.]+)px")? text-anchor="middle">([^<]*)</text>)re");
  static const std::regex line(
      R"re(<line class="ovp-k" x1="([-0-9.]+)" y1="([-0-9.]+)" x2="([-0-9.]+)" y2="([-0-9.]+)"/>)re");
  GraphMarks marks;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), circle); it != std::sregex_iterator(); ++it) {
    const double r = std::stod((*it)[4]);
    const std::string class_name = (*it)[1];
    const double outline = class_name == "ovp-c" ? 1.3 : class_name == "ovp-k" ? 1 : 0;
    GraphNode& node = marks.nodes[{std::stod((*it)[2]), std::stod((*it)[3])}];
    if (r < node.r) node.r = r, node.outline = outline;
    node.extent = std::max(node.extent, r + outline);
  }
  for (auto it = std::sregex_iterator(body.begin(), body.end(), name); it != std::sregex_iterator(); ++it) {
    const double size = (*it)[3].matched ? std::stod((*it)[3]) : label_size;
    const double x = std::stod((*it)[1]), y = std::stod((*it)[2]) - 4.5 * size / label_size;
    for (auto& [at, node] : marks.nodes)
      if (at.first == x && std::fabs(at.second - y) < 0.11) node.name = (*it)[4], node.name_size = size;
  }
  for (auto it = std::sregex_iterator(body.begin(), body.end(), line); it != std::sregex_iterator(); ++it)
    marks.lines.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  return marks;
}

// The nodes whose marks overlap, pair by pair: "name (x, y) and name (x, y)"
// (a dot has no name).
inline std::vector<std::string> overlapping_nodes(const GraphMarks& marks) {
  std::vector<std::string> out;
  for (auto a = marks.nodes.begin(); a != marks.nodes.end(); ++a)
    for (auto b = std::next(a); b != marks.nodes.end(); ++b)
      if (a->second.extent + b->second.extent >
          std::hypot(a->first.first - b->first.first, a->first.second - b->first.second) + 0.1)
        out.push_back(format_text("{} ({}, {}) and {} ({}, {})", a->second.name, a->first.first, a->first.second,
                                  b->second.name, b->first.first, b->first.second));
  return out;
}

}  // namespace ov::fig::testing
