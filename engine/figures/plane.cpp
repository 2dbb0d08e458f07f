// The plane figure: the rows of a two-column matrix input as points, or
// two-entry vectors as arrows from the origin, on equal scales.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/base/number_text.hpp"
#include "engine/core/coerce.hpp"
#include "engine/figures/diagrams.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/measure.hpp"
#include "engine/figures/params.hpp"
#include "engine/figures/plot.hpp"

namespace ov::fig {

namespace {

using Points = std::vector<std::pair<double, double>>;

// A vector drawn from the origin. The answer flag marks one taken from an output, drawn in a
// series colour, while input vectors share the ovp-c4 and ovp-d4 classes.
struct PlaneVector {
  std::string name;
  double x = 0;
  double y = 0;
  bool answer = false;
};

std::string num4(double x) { return base::format_number(x, 4); }

struct Box {
  double left, top, right, bottom;
  // A strict overlap test: boxes that only touch along an edge do not meet.
  bool meets(const Box& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
};

struct LabelPlace {
  std::string text;
  double x = 0;
  double y = 0;
  bool end = false;  // anchored at its end
};

// A point's label: above and right of the point (7 units off) when that
// is free, else above left, below right or below left, then the same a
// line (15 units) further away each time, up to six lines; it stays over
// the plot's columns and between the headline and the x tick labels, and
// is shortened only when no side holds it whole.
struct Try {
  double dx, dy;
  bool end;
};
// Seven distances, each with four corners in the order above right, above left, below right and
// below left; negative dy is upward on the canvas. The lower tries sit 17 below the point (7 plus
// the ascent of 10), so the text's top stays 7 away. The left-hand tries anchor at the text's end.
constexpr std::array<Try, 28> label_tries = [] {
  std::array<Try, 28> tries{};
  for (std::size_t line = 0; line < 7; ++line) {
    const double away = 15 * static_cast<double>(line);
    tries[4 * line] = {7, -7 - away, false};
    tries[4 * line + 1] = {-7, -7 - away, true};
    tries[4 * line + 2] = {7, 17 + away, false};
    tries[4 * line + 3] = {-7, 17 + away, true};
  }
  return tries;
}();

LabelPlace place_label(const std::string& label, double px, double py, std::vector<Box>& placed) {
  // Plot bounds, and the label font's extent above and below its baseline, in canvas units.
  constexpr double left = 96, right = 518, top = 26, bottom = 285, ascent = 10, descent = 3.5;
  const auto& tries = label_tries;
  const double w = text_width(label, FigureFont::bold, label_size);
  auto box_of = [&](const Try& t, double width) {
    const double x = px + t.dx, y = py + t.dy;
    return t.end ? Box{x - width, y - ascent, x, y + descent} : Box{x, y - ascent, x + width, y + descent};
  };
  auto inside = [&](const Box& b) { return b.left >= left && b.right <= right && b.top >= top && b.bottom <= bottom; };
  const Try* chosen = nullptr;
  // The first try inside the bounds is remembered even when it overlaps, and the first inside try
  // that overlaps no earlier label wins. So an overlap is accepted before the text is ever
  // shortened.
  for (const Try& t : tries) {
    const Box b = box_of(t, w);
    if (!inside(b)) continue;
    if (!chosen) chosen = &t;
    if (std::none_of(placed.begin(), placed.end(), [&](const Box& p) { return p.meets(b); })) {
      chosen = &t;
      break;
    }
  }
  std::string text = label;
  if (!chosen) {
    // No side holds the whole label: the wider side takes it, shortened.
    const bool end = px - 7 - left > right - (px + 7);
    chosen = &tries[end ? 1 : 0];
    text = fit_text(label, FigureFont::bold, label_size, std::max(end ? px - 7 - left : right - (px + 7), 0.0));
  }
  // The recorded box uses the final text's width, and later calls avoid it, so labels placed
  // earlier keep their places.
  placed.push_back(box_of(*chosen, text_width(text, FigureFont::bold, label_size)));
  return {std::move(text), px + chosen->dx, py + chosen->dy, chosen->end};
}

FigureContent vectors_variant(const FigureContext& context, std::vector<PlaneVector> vectors) {
  // Output arrays of two finite numbers become answer vectors, added after the input vectors.
  // Arrays over 400 items are not examined.
  for (const OutputRecord& record : context.outputs) {
    if (!record.value.is_array() || record.value.as_array().empty() || record.value.as_array().size() > 400) continue;
    const auto numbers = finite_numbers(record.value);
    if (numbers && numbers->size() == 2) vectors.push_back({record.name, (*numbers)[0], (*numbers)[1], true});
  }
  auto unit_of = [&](const PlaneVector& v) -> std::string {
    if (v.answer) {
      const OutputRecord* record = find_record(context.outputs, v.name);
      return record ? record->unit : "";
    }
    const ParameterSpec* spec = context.spec(v.name);
    return spec ? spec->unit : "";
  };
  // Only vectors in the first answer's unit stay. The unit comes from the output record for
  // answers and from the spec for inputs, and an unknown unit counts as empty.
  const auto first_answer = std::find_if(vectors.begin(), vectors.end(), [](const PlaneVector& v) { return v.answer; });
  if (first_answer != vectors.end()) {
    const std::string unit = unit_of(*first_answer);
    std::erase_if(vectors, [&](const PlaneVector& v) { return unit_of(v) != unit; });
  }
  std::vector<std::string> zero;
  // Zero vectors are left out of the drawing and named in the caption instead.
  std::erase_if(vectors, [&](const PlaneVector& v) {
    if (v.x != 0 || v.y != 0) return false;
    zero.push_back(v.name);
    return true;
  });
  // Needs at least two vectors, with at least one answer among them.
  if (vectors.size() < 2 || std::none_of(vectors.begin(), vectors.end(), [](const PlaneVector& v) { return v.answer; }))
    return std::nullopt;
  if (vectors.size() > 5) vectors.resize(5);
  // The origin joins the extents so that every arrow's start lies inside the equal scales.
  std::vector<double> xs{0}, ys{0};
  for (const PlaneVector& v : vectors) {
    xs.push_back(v.x);
    ys.push_back(v.y);
  }
  const auto [sx, sy] = equal_scales(xs, ys);
  std::string body;
  write_axes(body, sx, sy, "First entry", "Second entry", context.headline);
  const double ox = sx.map(0), oy = sy.map(0);
  std::vector<std::string> items;
  std::vector<Box> placed;
  for (std::size_t i = 0; i < vectors.size(); ++i) {
    const PlaneVector& v = vectors[i];
    const double px = sx.map(v.x), py = sy.map(v.y);
    // Answers cycle through three series classes by their position in the list.
    const std::string line_class = v.answer ? series_class("ovp-c", i % 3) : "ovp-c4";
    const std::string dot_class = v.answer ? series_class("ovp-d", i % 3) : "ovp-d4";
    const std::string label = format_text("{} ({}, {})", v.name, num4(v.x), num4(v.y));
    // A vector whose mapped ends are not finite is not drawn, but it is still listed in the
    // caption.
    if (all_finite({ox, oy, px, py})) {
      const LabelPlace place = place_label(label, px, py, placed);
      body += format_text(
          "<line class=\"{0}\" x1=\"{1}\" y1=\"{2}\" x2=\"{3}\" y2=\"{4}\"/><circle class=\"{5}\" cx=\"{3}\" cy=\"{4}\" "
          "r=\"4.5\"/><text class=\"ovp-bt\" x=\"{6}\" y=\"{7}\"{9}>{8}</text>",
          line_class, fmt1(ox), fmt1(oy), fmt1(px), fmt1(py), dot_class, fmt1(place.x), fmt1(place.y),
          xml_escape(place.text), place.end ? " text-anchor=\"end\"" : "");
    }
    items.push_back(format_text("{} = ({}, {})", v.name, num4(v.x), num4(v.y)));
  }
  std::string caption = format_text("Each vector drawn from the origin: {} (answers drawn bold).", join_texts(items, ", "));
  if (!zero.empty()) caption += format_text(" Zero (not drawn): {}.", join_texts(zero, ", "));
  return FigureText{"The vectors in the plane", std::move(body), std::move(caption)};
}

}  // namespace

FigureContent plane_figure(const FigureContext& context) {
  std::optional<std::pair<std::string, Points>> point_set;
  std::vector<PlaneVector> request_vectors;
  std::vector<std::pair<std::string, Points>> input_matrices;  // candidates for squares
  std::vector<std::pair<std::string, std::vector<double>>> input_lists;
  // Reads inputs that have a spec with coercion rules. The first two-column matrix of 3 to 400
  // rows becomes the point set, two-column matrices of at most 20 rows may become squares, and
  // lists are kept as label candidates, with two-entry ones also kept as vectors.
  if (!context.inputs->empty() && !context.specs.empty()) {
    for (const auto& [name, value] : *context.inputs) {
      const ParameterSpec* spec = context.spec(name);
      if (!spec || !spec->rules) continue;
      const auto coerced = core::coerce_input(*spec->rules, value);
      if (!coerced) continue;
      if (const auto* matrix = std::get_if<std::vector<std::vector<double>>>(&*coerced)) {
        if (matrix->empty() || (*matrix)[0].size() != 2) continue;
        Points points;
        for (const auto& row : *matrix) points.emplace_back(row[0], row[1]);
        if (!point_set && points.size() >= 3 && points.size() <= 400)
          point_set.emplace(name, points);
        if (points.size() <= 20) input_matrices.emplace_back(name, std::move(points));
      } else if (const auto* list = std::get_if<std::vector<double>>(&*coerced)) {
        input_lists.emplace_back(name, *list);
        if (list->size() == 2) request_vectors.push_back({name, (*list)[0], (*list)[1], false});
      }
    }
    // Any input whose spec has type edges rules out this figure.
    for (const auto& [name, value] : *context.inputs)
      for (const ParameterSpec& spec : context.specs)
        if (spec.name == name && spec.type == "edges") return std::nullopt;
  }
  // Without a point set, the figure shows the vectors instead.
  if (!point_set) return vectors_variant(context, std::move(request_vectors));

  const Points& points = point_set->second;
  const std::size_t n = points.size();
  std::optional<std::pair<std::string, std::vector<std::string>>> labels;
  // Colour labels come from the first output array with one number or string per point. A number
  // is written by num4, and one that finite_number gives nothing for is written as 0.
  for (const OutputRecord& record : context.outputs) {
    if (!record.value.is_array() || record.value.as_array().size() != n) continue;
    const json::Array& items = record.value.as_array();
    if (!std::all_of(items.begin(), items.end(), [](const json::Value& v) { return v.is_number() || v.is_string(); }))
      continue;
    std::vector<std::string> texts;
    for (const json::Value& item : items)
      texts.push_back(item.is_string() ? item.as_string() : num4(finite_number(item).value_or(0)));
    labels.emplace(record.name, std::move(texts));
    break;
  }
  if (!labels)
    for (const auto& [name, list] : input_lists)
      if (list.size() == n) {
        std::vector<std::string> texts;
        for (const double x : list) texts.push_back(num4(x));
        labels.emplace(name, std::move(texts));
        break;
      }

  // Squares are every two-column output matrix and every small input matrix other than the point
  // set.
  std::vector<std::pair<std::string, Points>> squares;
  for (const OutputRecord& record : context.outputs)
    if (const auto matrix = number_matrix(record.value); matrix && (*matrix)[0].size() == 2) {
      Points set;
      for (const auto& row : *matrix) set.emplace_back(row[0], row[1]);
      squares.emplace_back(record.name, std::move(set));
    }
  for (const auto& [name, set] : input_matrices)
    if (name != point_set->first) squares.emplace_back(name, set);

  std::vector<PlaneVector> stars;
  std::optional<PlaneVector> w;
  // The first two-entry input named w is the normal of the dashed line, and later ones named w are
  // dropped. The other two-entry inputs are drawn as stars.
  for (const PlaneVector& v : request_vectors) {
    if (v.name != "w") stars.push_back(v);
    else if (!w) w = v;
  }
  std::optional<double> b;
  // Reads b from the input named b, as a number with an optional unit.
  for (const auto& [name, value] : *context.inputs)
    if (name == "b") {
      if (const auto text = input_value_text(value))
        if (const auto split = split_number_unit(*text)) b = split->number;
      break;
    }

  std::vector<double> xs, ys;
  // The scales cover points, squares and stars but not the line, which the clip path cuts off at
  // the plot area.
  for (const auto& [x, y] : points) xs.push_back(x), ys.push_back(y);
  for (const auto& [name, set] : squares)
    for (const auto& [x, y] : set) xs.push_back(x), ys.push_back(y);
  for (const PlaneVector& v : stars) xs.push_back(v.x), ys.push_back(v.y);
  const auto [sx, sy] = equal_scales(xs, ys);

  std::string body;
  write_axes(body, sx, sy, "First column", "Second column", context.headline);
  body += "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
          "<g clip-path=\"url(#CLIPID)\">";
  // The line holds the points where w.x·x + w.y·y + b = 0. When w.y is not zero, it is solved for
  // y at both ends of the x scale: w = (1, 2), b = -4 and x from 0 to 10 give y = 2 and -3.
  // Otherwise it is vertical at x = -b/w.x, and nothing is drawn when both parts are zero.
  if (w && b) {
    std::optional<std::array<double, 4>> line;
    if (std::fabs(w->y) > 1e-300)
      line = std::array{sx.lo, -(w->x * sx.lo + *b) / w->y, sx.hi, -(w->x * sx.hi + *b) / w->y};
    else if (std::fabs(w->x) > 1e-300)
      line = std::array{-*b / w->x, sy.lo, -*b / w->x, sy.hi};
    if (line) {
      const double x1 = sx.map((*line)[0]), y1 = sy.map((*line)[1]), x2 = sx.map((*line)[2]), y2 = sy.map((*line)[3]);
      if (all_finite({x1, y1, x2, y2}))
        body += format_text("<line class=\"ovp-c4\" stroke-dasharray=\"6 4\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>",
                            fmt1(x1), fmt1(y1), fmt1(x2), fmt1(y2));
    }
  }
  // Distinct labels in first-seen order. Each point's colour slot is its label's index in this
  // list, or slot 0 when there are no labels.
  std::vector<std::string> distinct;
  if (labels)
    for (const std::string& label : labels->second)
      if (std::find(distinct.begin(), distinct.end(), label) == distinct.end()) distinct.push_back(label);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t slot = 0;
    if (labels)
      slot = static_cast<std::size_t>(std::find(distinct.begin(), distinct.end(), labels->second[i]) - distinct.begin());
    const double px = sx.map(points[i].first), py = sy.map(points[i].second);
    if (all_finite({px, py}))
      body += format_text("<circle class=\"{}\" cx=\"{}\" cy=\"{}\" r=\"5\"/>", series_class("ovp-d", slot), fmt1(px),
                          fmt1(py));
  }
  for (const auto& [name, set] : squares)
    for (std::size_t i = 0; i < std::min<std::size_t>(set.size(), 40); ++i) {
      const double px = sx.map(set[i].first), py = sy.map(set[i].second);
      if (all_finite({px, py}))
        body += format_text("<rect class=\"ovp-k\" x=\"{}\" y=\"{}\" width=\"12\" height=\"12\"/>", fmt1(px - 6),
                            fmt1(py - 6));
    }
  // Each star is a five-pointed path around its point, reaching 9 units up.
  for (const PlaneVector& v : stars) {
    const double px = sx.map(v.x), py = sy.map(v.y);
    if (all_finite({px, py}))
      body += format_text("<path class=\"ovp-m\" d=\"M{},{} L{},{} L{},{} L{},{} L{},{} Z\"/>", fmt1(px), fmt1(py - 9),
                          fmt1(px + 8), fmt1(py + 6), fmt1(px - 8), fmt1(py - 3), fmt1(px + 8), fmt1(py - 3),
                          fmt1(px - 8), fmt1(py + 6));
  }
  body += "</g>";
  // The legend appears only for four or fewer distinct labels.
  if (labels && distinct.size() <= 4) {
    std::vector<LegendEntry> legend;
    for (std::size_t i = 0; i < distinct.size(); ++i)
      legend.push_back({format_text("{} {}", labels->first, distinct[i]), series_class("ovp-d", i)});
    write_legend(body, legend);
  }
  // The caption names the point set, the colouring, each square set with its size, each star with
  // its coordinates, and the line when drawn.
  std::string caption = format_text("The {} rows of {} as points (first column across, second up)", n, point_set->first);
  if (labels) caption += format_text(", coloured by {}", labels->first);
  caption += ".";
  for (const auto& [name, set] : squares) caption += format_text(" Squares: {} ({} points).", name, set.size());
  for (const PlaneVector& v : stars) caption += format_text(" Star: {} = ({}, {}).", v.name, num4(v.x), num4(v.y));
  if (w && b) caption += " Line: where w.x + b = 0.";
  return FigureText{format_text("The points of {} in the plane", point_set->first), std::move(body), std::move(caption)};
}

}  // namespace ov::fig
