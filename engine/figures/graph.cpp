// The graph figure: the network of an edge-list input, or of a computed edge
// list, as nodes joined by straight edges.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"
#include "engine/core/coerce.hpp"
#include "engine/figures/diagrams.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/measure.hpp"
#include "engine/figures/plot.hpp"

namespace ov::fig {

namespace {

// A node name read as an unsigned decimal number: an optional "+" and digits.
std::optional<std::uint64_t> node_number(std::string_view name) {
  if (name.starts_with('+')) name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  std::uint64_t n = 0;
  const auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  if (ec != std::errc() || ptr != name.data() + name.size()) return std::nullopt;
  return n;
}

// The node text of a list entry: a string, or an integer literal.
std::optional<std::string> node_text(const json::Value& value) {
  if (value.is_string()) return value.as_string();
  if (!value.is_number()) return std::nullopt;
  const std::string& text = value.number_text();
  std::int64_t n = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return std::to_string(n);
}

std::string entry_text(const json::Value& value) { return value.is_string() ? value.as_string() : json::write(value); }

bool contains(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// How a node is drawn: a ring of radius r with its name inside, or a dot of
// radius r without a name; the ring of a node named in the inputs stands
// `gap` further out.
struct NodeMark {
  double r = 0;
  bool named = true;
  double gap = 0;
};

constexpr double smallest_name_size = 8;
constexpr double outline = 1, accent_outline = 1.3;  // half a ring's stroke
// Around a ring with a name, the usual gap and the least that leaves a unit
// between the two strokes; around a dot, a unit clear of it.
constexpr double ring_gaps[] = {5, 3};
constexpr double dot_ring_gap = 2;
constexpr double largest_dot = 3;
constexpr double clear_share = 0.4;  // of the distance between two nodes, clear of their rings

double round_down(double x) { return std::floor(x * 10) / 10; }

// The radius of a ring that holds a name at the smallest size.
double radius_for_name(std::string_view name) {
  return std::ceil((text_width(name, FigureFont::bold, smallest_name_size) + 2) / 2 * 10) / 10;
}

// The marks of the nodes at their positions. All nodes take one radius: the
// given one (or what the longest name needs at the smallest size), smaller
// where the closest nodes stand nearer, so that 40 % of the distance between
// two nodes stays clear of their rings and the members between them show;
// never smaller than the names need, and never so large that a mark, rings
// of the nodes named in the inputs included (drawn closer in where that
// keeps the names), comes within 1 unit of another. Where that leaves no
// radius, the nodes are dots without names, but those the answer names keep
// a ring with the name where it stays clear of every other mark. Nodes less
// than 2 units apart stand on one place and are not kept apart.
std::vector<NodeMark> node_marks(const std::vector<std::pair<double, double>>& at,
                                 const std::vector<std::string>& names, const std::vector<bool>& ringed,
                                 const std::vector<bool>& filled, double base) {
  struct Pair {
    std::size_t i, j;
    double d;
  };
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < at.size(); ++i)
    for (std::size_t j = i + 1; j < at.size(); ++j) {
      const double d = std::hypot(at[j].first - at[i].first, at[j].second - at[i].second);
      if (std::isfinite(d) && d >= 2) pairs.push_back({i, j, d});
    }
  // How far a node's ink reaches from its centre.
  const auto extent = [&](std::size_t i, const NodeMark& mark) {
    if (ringed[i]) return mark.r + mark.gap + outline;
    return mark.r + (mark.named ? (filled[i] ? accent_outline : outline) : 0);
  };
  const auto apart = [&](const Pair& p, const NodeMark& a, const NodeMark& b) {
    return extent(p.i, a) + extent(p.j, b) + 1 <= p.d;
  };
  // The largest radius of one kind of mark at which every pair keeps its
  // clear share and stays apart.
  const auto largest = [&](bool named, double gap) {
    double r = INFINITY;
    for (const Pair& p : pairs) {
      r = std::min(r, (1 - clear_share) * p.d / 2 - (named ? accent_outline : 0));
      r = std::min(r, (p.d - 1 - extent(p.i, {0, named, gap}) - extent(p.j, {0, named, gap})) / 2);
    }
    return round_down(r);
  };
  double needed = 0;
  for (const std::string& name : names) needed = std::max(needed, radius_for_name(name));
  for (const double gap : ring_gaps) {
    const NodeMark mark{std::min(std::max(base, needed), std::max(largest(true, gap), needed)), true, gap};
    if (std::all_of(pairs.begin(), pairs.end(), [&](const Pair& p) { return apart(p, mark, mark); }))
      return std::vector<NodeMark>(at.size(), mark);
  }
  std::vector<NodeMark> marks(at.size(),
                              {std::clamp(largest(false, dot_ring_gap), 1.0, largest_dot), false, dot_ring_gap});
  for (std::size_t i = 0; i < at.size(); ++i) {
    if (!filled[i]) continue;
    const NodeMark ring{radius_for_name(names[i]), true, ring_gaps[1]};
    if (std::all_of(pairs.begin(), pairs.end(), [&](const Pair& p) {
          if (p.i != i && p.j != i) return true;
          return p.i == i ? apart(p, ring, marks[p.j]) : apart(p, marks[p.i], ring);
        }))
      marks[i] = ring;
  }
  return marks;
}

}  // namespace

FigureContent graph_figure(const FigureContext& context) {
  std::vector<rt::Edge> edges;
  std::string graph_name;
  bool from_input = false;
  for (const auto& [name, value] : *context.inputs) {
    const ParameterSpec* spec = context.spec(name);
    if (!spec || spec->type != "edges" || !spec->rules) continue;
    auto coerced = core::coerce_input(*spec->rules, value);
    auto* list = coerced ? std::get_if<std::vector<rt::Edge>>(&*coerced) : nullptr;
    if (!list) continue;
    edges = std::move(*list);
    graph_name = name;
    from_input = !edges.empty();
    break;
  }
  if (edges.empty()) {
    for (const OutputRecord& record : context.outputs) {
      if (record.name.find("edge") == std::string::npos || !record.value.is_array()) continue;
      const json::Array& items = record.value.as_array();
      for (std::size_t i = 0; i < std::min<std::size_t>(items.size(), 60); ++i) {
        if (!items[i].is_array() || items[i].as_array().size() < 2) return std::nullopt;
        edges.push_back({entry_text(items[i].as_array()[0]), entry_text(items[i].as_array()[1]), std::nullopt});
      }
      graph_name = record.name;
    }
  }
  if (edges.empty() || edges.size() > 60) return std::nullopt;
  std::vector<std::string> nodes;
  for (const rt::Edge& edge : edges)
    for (const std::string* node : {&edge.a, &edge.b})
      if (!contains(nodes, *node)) nodes.push_back(*node);
  if (nodes.size() > 32) return std::nullopt;

  std::optional<std::vector<std::pair<double, double>>> raw;
  for (const auto& [name, value] : *context.inputs) {
    const ParameterSpec* spec = context.spec(name);
    if (!spec || spec->type != "matrix" || !spec->rules) continue;
    const auto coerced = core::coerce_input(*spec->rules, value);
    const auto* matrix = coerced ? std::get_if<std::vector<std::vector<double>>>(&*coerced) : nullptr;
    if (!matrix || matrix->empty() || (*matrix)[0].size() != 2) continue;
    // Node k stands at row k when every number is below the row count, else
    // at row k - 1 when every number lies in 1..rows (nodes counted from 1,
    // as a truss numbers them).
    std::vector<std::uint64_t> numbers;
    for (const std::string& node : nodes)
      if (const auto k = node_number(node)) numbers.push_back(*k);
    if (numbers.size() != nodes.size()) continue;
    const std::uint64_t rows = matrix->size();
    std::uint64_t shift = 0;
    if (std::any_of(numbers.begin(), numbers.end(), [&](std::uint64_t k) { return k >= rows; })) {
      if (std::any_of(numbers.begin(), numbers.end(), [&](std::uint64_t k) { return k < 1 || k > rows; })) continue;
      shift = 1;
    }
    std::vector<std::pair<double, double>> at;
    for (const std::uint64_t k : numbers) at.emplace_back((*matrix)[k - shift][0], (*matrix)[k - shift][1]);
    raw = std::move(at);
  }

  std::vector<std::string> filled, ringed;
  std::optional<std::pair<std::string, std::vector<std::string>>> node_values;
  static constexpr std::string_view naming_words[] = {"best", "most", "node", "nearest", "farthest"};
  for (const OutputRecord& record : context.outputs) {
    const json::Value& value = record.value;
    if (value.is_array()) {
      const json::Array& items = value.as_array();
      if (items.empty() || items.size() > 64) continue;
      bool every_names = true, some_unnamed = false, all_numbers = true;
      for (const json::Value& item : items) {
        const auto text = node_text(item);
        const bool names = text && contains(nodes, *text);
        every_names = every_names && names;
        some_unnamed = some_unnamed || !names;
        all_numbers = all_numbers && finite_number(item).has_value();
      }
      // A list as long as the edge list holds one value per edge, not per node.
      if (items.size() == nodes.size() && items.size() != edges.size() && all_numbers && !node_values &&
          some_unnamed) {
        std::vector<std::string> texts;
        for (const json::Value& item : items) texts.push_back(base::format_number(*finite_number(item), 3));
        node_values.emplace(record.name, std::move(texts));
      } else if (items.size() < nodes.size() && every_names) {
        for (const json::Value& item : items)
          if (const auto text = node_text(item); !contains(filled, *text)) filled.push_back(*text);
      }
    } else if (const auto text = node_text(value)) {
      const bool naming = std::any_of(std::begin(naming_words), std::end(naming_words),
                                      [&](std::string_view w) { return record.name.find(w) != std::string::npos; });
      if (naming && contains(nodes, *text)) filled.push_back(*text);
    }
  }

  for (const auto& [name, value] : *context.inputs) {
    if (name == graph_name) continue;
    const ParameterSpec* spec = context.spec(name);
    if (!spec) continue;
    const std::string text = input_value_text(value).value_or("");
    std::vector<std::string> pieces;
    if (spec->type == "text" || spec->type == "integer" || spec->type == "vector") {
      std::size_t from = 0;
      while (from <= text.size()) {
        const std::size_t at = text.find_first_of(",; ", from);
        const std::string_view piece =
            base::trim_white_space(std::string_view(text).substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (!piece.empty()) pieces.emplace_back(piece);
        if (at == std::string::npos) break;
        from = at + 1;
      }
    } else if (spec->type == "number") {
      pieces.emplace_back(base::trim_white_space(text));
    } else {
      continue;
    }
    if (pieces.empty() || pieces.size() >= nodes.size()) continue;
    if (!std::all_of(pieces.begin(), pieces.end(), [&](const std::string& p) { return contains(nodes, p); })) continue;
    for (const std::string& piece : pieces)
      if (!contains(ringed, piece)) ringed.push_back(piece);
  }

  const std::size_t n = nodes.size();
  std::vector<std::pair<double, double>> at(n);
  if (!raw) {
    for (std::size_t i = 0; i < n; ++i) {
      const double t = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n) - std::numbers::pi / 2;
      at[i] = {300 + 136.25 * std::cos(t), 165 + 109 * std::sin(t)};
    }
  } else {
    double x_min = INFINITY, x_max = -INFINITY, y_min = INFINITY, y_max = -INFINITY;
    for (const auto& [x, y] : *raw) {
      x_min = std::min(x_min, x);
      x_max = std::max(x_max, x);
      y_min = std::min(y_min, y);
      y_max = std::max(y_max, y);
    }
    // One scale on both axes, as large as lets the drawing's extent cover
    // 1/1.16 of the plot's height or of its width, whichever it meets first:
    // a wide truss spreads across the plot instead of keeping to its middle.
    const double span = std::max({y_max - y_min, (x_max - x_min) * 234 / 408, 1e-300});
    const double cx = (x_min + x_max) / 2, cy = (y_min + y_max) / 2, h = 0.58 * span;
    double x_lo = cx - h * 408 / 234, x_hi = cx + h * 408 / 234, y_lo = cy - h, y_hi = cy + h;
    widen_range(x_lo, x_hi);
    widen_range(y_lo, y_hi);
    for (std::size_t i = 0; i < n; ++i)
      at[i] = {96 + 408 * ((*raw)[i].first - x_lo) / (x_hi - x_lo), 278 - 234 * ((*raw)[i].second - y_lo) / (y_hi - y_lo)};
  }
  auto index = [&](const std::string& node) {
    return static_cast<std::size_t>(std::find(nodes.begin(), nodes.end(), node) - nodes.begin());
  };

  std::vector<std::string> names;
  std::vector<bool> is_ringed, is_filled;
  for (const std::string& node : nodes) {
    names.push_back(clip_text(node, 4));
    is_ringed.push_back(contains(ringed, node));
    is_filled.push_back(contains(filled, node));
  }
  const std::vector<NodeMark> marks = node_marks(at, names, is_ringed, is_filled, n <= 16 ? 13 : 9);
  double widest_name = 1e-9;  // per unit of font size
  for (const std::string& name : names) widest_name = std::max(widest_name, text_width(name, FigureFont::bold, 1));

  std::string body;
  write_headline(body, context.headline);
  bool weighted = false;
  for (const rt::Edge& edge : edges) {
    const std::size_t a = index(edge.a), b = index(edge.b);
    const auto [x1, y1] = at[a];
    const auto [x2, y2] = at[b];
    if (!all_finite({x1, y1, x2, y2})) continue;
    // An edge stops at the rims of its nodes, so that no line runs under a
    // node's name; nodes that touch keep the line between their centres.
    const double length = std::hypot(x2 - x1, y2 - y1);
    const bool cut = length > marks[a].r + marks[b].r;
    const double from = cut ? marks[a].r / length : 0, to = cut ? marks[b].r / length : 0;
    body += format_text("<line class=\"ovp-k\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>", fmt1(x1 + from * (x2 - x1)),
                        fmt1(y1 + from * (y2 - y1)), fmt1(x2 - to * (x2 - x1)), fmt1(y2 - to * (y2 - y1)));
    if (edge.weight) weighted = true;
    if (edges.size() <= 30 && edge.weight)
      body += format_text("<text class=\"ovp-vt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>",
                          fmt1((x1 + x2) / 2 + 4), fmt1((y1 + y2) / 2 - 4),
                          xml_escape(base::format_number(*edge.weight, 4)));
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto [x, y] = at[i];
    if (!all_finite({x, y})) continue;
    const double r = marks[i].r;
    if (is_ringed[i])
      body += format_text("<circle class=\"ovp-k\" cx=\"{}\" cy=\"{}\" r=\"{}\"/>", fmt1(x), fmt1(y),
                          fmt1(r + marks[i].gap));
    if (!marks[i].named) {
      body += format_text("<circle class=\"{}\" cx=\"{}\" cy=\"{}\" r=\"{}\"/>", is_filled[i] ? "ovp-d" : "ovp-d4",
                          fmt1(x), fmt1(y), shortest_number(r));
    } else {
      // A node is a ring with its name inside on the page's own ground, which
      // the name's ink stands out from in either theme (a grey or tinted disc
      // would take the name's contrast); a node the answer names is ringed in
      // the accent colour. Names wider than their rings are written smaller,
      // all at the size of the widest (in a style: the class's size would
      // override an attribute).
      const double size = std::clamp((2 * r - 2) / widest_name, smallest_name_size, label_size);
      const std::string size_attribute =
          size < label_size ? format_text(" style=\"font-size:{}px\"", shortest_number(std::floor(size * 2) / 2)) : "";
      body += format_text(
          "<circle class=\"{0}\" cx=\"{1}\" cy=\"{2}\" r=\"{3}\"/><text class=\"ovp-bt\" x=\"{1}\" y=\"{4}\"{6} "
          "text-anchor=\"middle\">{5}</text>",
          is_filled[i] ? "ovp-c" : "ovp-k", fmt1(x), fmt1(y), shortest_number(r), fmt1(y + 4.5 * size / label_size),
          xml_escape(names[i]), size_attribute);
    }
    if (node_values && i < node_values->second.size())
      body += format_text("<text class=\"ovp-vt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>", fmt1(x),
                          fmt1(y + r + 15), xml_escape(node_values->second[i]));
  }
  std::string title = from_input
                          ? format_text("The network of {} ({} nodes, {} edges)", graph_name, n, edges.size())
                          : format_text("The computed {} as a graph", graph_name);
  // Weights are written on the edges of short networks only; the caption
  // says so only when they are.
  std::string caption =
      format_text("The {} edges as given{}, drawn {}.", edges.size(),
                  weighted && edges.size() <= 30 ? " (weights written on them)" : "",
                  raw ? "at the given coordinates" : "with the nodes on a circle");
  if (!filled.empty()) caption += format_text(" Filled: nodes named by the answer ({}).", join_texts(filled, ", "));
  if (!ringed.empty()) caption += format_text(" Ringed: nodes named in the inputs ({}).", join_texts(ringed, ", "));
  if (node_values) caption += format_text(" Under each node: its {}.", node_values->first);
  return FigureText{std::move(title), std::move(body), std::move(caption)};
}

}  // namespace ov::fig
