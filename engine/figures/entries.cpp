// The entries figure: list outputs drawn entry by entry, or one list plotted
// against another that rises steadily.
#include <algorithm>
#include <cmath>

#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"
#include "engine/figures/diagrams.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/plot.hpp"

namespace ov::fig {

namespace {

// One list output with its values. record points into context.outputs, so a ListOutput must not
// outlive those records.
struct ListOutput {
  const OutputRecord* record;
  std::vector<double> values;

  // True when every value has no fractional part: 3.0 counts as whole, 2.5 does not. An empty list
  // counts as whole.
  bool whole() const {
    return std::all_of(values.begin(), values.end(), [](double v) { return v - std::trunc(v) == 0; });
  }
};

// Keeps arrays of 2 to 400 items that finite_numbers accepts, in output order.
std::vector<ListOutput> list_outputs(const OutputRecords& outputs) {
  std::vector<ListOutput> lists;
  for (const OutputRecord& record : outputs) {
    if (!record.value.is_array()) continue;
    const std::size_t n = record.value.as_array().size();
    if (n < 2 || n > 400) continue;
    if (auto values = finite_numbers(record.value)) lists.push_back({&record, std::move(*values)});
  }
  return lists;
}

// Alike when equal, when both are under 3 bytes, or when the first three or the last three decoded
// characters match: "load_max" and "load_min" share "loa". The byte test comes first, so a 2-byte
// name against a longer one ends up false at the character check.
bool names_alike(std::string_view a, std::string_view b) {
  if (a == b || (a.size() < 3 && b.size() < 3)) return true;
  const std::vector<char32_t> x = base::collect_chars(a);
  const std::vector<char32_t> y = base::collect_chars(b);
  if (x.size() < 3 || y.size() < 3) return false;
  return std::equal(x.begin(), x.begin() + 3, y.begin()) || std::equal(x.end() - 3, x.end(), y.end() - 3);
}

// base has at least four values and each partner has the same count as base, so partner.values[k]
// is always in range.
FigureContent plot_against(const FigureContext& context, const ListOutput& base,
                           const std::vector<const ListOutput*>& partners) {
  double x_lo = *std::min_element(base.values.begin(), base.values.end());
  double x_hi = *std::max_element(base.values.begin(), base.values.end());
  pad_range(x_lo, x_hi);
  // The y range starts at zero, so the zero line is always inside the plot; the drop lines run
  // from it.
  double y_lo = 0, y_hi = 0;
  for (const ListOutput* partner : partners)
    for (const double y : partner->values) {
      y_lo = std::min(y_lo, y);
      y_hi = std::max(y_hi, y);
    }
  pad_range(y_lo, y_hi);
  const AxisScale xs{x_lo, x_hi, plot_left, plot_right, false};
  const AxisScale ys{y_lo, y_hi, plot_bottom, plot_top, false};
  const std::string x_title = value_ref_label(context.outputs, {base.record->name, std::nullopt});
  const std::string y_title =
      partners.size() == 1 ? value_ref_label(context.outputs, {partners[0]->record->name, std::nullopt}) : "Value";
  std::string body;
  write_axes(body, xs, ys, x_title, y_title, context.headline);
  const double y0 = ys.map(0);
  std::vector<LegendEntry> legend;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < partners.size(); ++i) {
    const ListOutput& partner = *partners[i];
    std::vector<std::optional<PlotPoint>> points;
    for (std::size_t k = 0; k < base.values.size(); ++k) points.push_back(PlotPoint{base.values[k], partner.values[k]});
    body += format_text("<path class=\"{}\" d=\"{}\"/>", series_class("ovp-c", i), path_data(points, xs, ys));
    // At most 200 markers per series. Drop lines from zero are drawn only when there are 40 points
    // or fewer.
    for (std::size_t k = 0; k < std::min<std::size_t>(points.size(), 200); ++k) {
      const double px = xs.map(points[k]->x);
      const double py = ys.map(points[k]->y);
      if (!all_finite({px, py, y0})) continue;
      if (points.size() <= 40)
        body += format_text("<line class=\"ovp-g\" x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\"/>", fmt1(px), fmt1(y0),
                            fmt1(py));
      body += format_text("<circle class=\"{}\" cx=\"{}\" cy=\"{}\" r=\"3.5\"/>", series_class("ovp-d", i), fmt1(px),
                          fmt1(py));
    }
    legend.push_back({partner.record->name, series_class("ovp-d", i)});
    names.push_back(partner.record->name);
  }
  // A single partner is named by the y axis title, so the legend appears only for two or more.
  if (partners.size() >= 2) write_legend(body, legend);
  return FigureText{
      format_text("{} against {}", clip_label(strip_paren_suffix(y_title), 50),
                  lowercase_first(clip_label(strip_paren_suffix(x_title), 50))),
      std::move(body),
      format_text("The computed {} plotted against {} ({} points, from your inputs).", join_texts(names, " and "),
                  base.record->name, base.values.size())};
}

// lists[0] is the reference and always matches itself (same length, unit and wholeness, and
// names_alike of equal names is true), so the group is never empty. At most three lists join.
FigureContent draw_entries(const FigureContext& context, const std::vector<ListOutput>& lists) {
  const ListOutput& r = lists[0];
  std::vector<const ListOutput*> group;
  for (const ListOutput& p : lists) {
    if (group.size() >= 3) break;
    if (p.values.size() == r.values.size() && p.record->unit == r.record->unit && p.whole() == r.whole() &&
        names_alike(p.record->name, r.record->name))
      group.push_back(&p);
  }
  const std::size_t n = r.values.size();
  const std::string y_title =
      group.size() == 1 ? value_ref_label(context.outputs, {r.record->name, std::nullopt})
                        : "Value" + (shows_unit(r.record->unit) ? format_text(" ({})", r.record->unit) : "");
  std::vector<std::string> names;
  for (const ListOutput* p : group) names.push_back(p->record->name);
  std::string body;
  // Up to 40 entries are drawn as bars. Their labels come from the first output that is an
  // all-string array of the same length, each label clipped to 10; otherwise the labels are 1 to
  // n. Longer lists become a line plot over x = 1 to n.
  if (n <= 40) {
    std::vector<std::string> categories;
    for (const OutputRecord& record : context.outputs) {
      if (!record.value.is_array() || record.value.as_array().size() != n) continue;
      const json::Array& items = record.value.as_array();
      if (!std::all_of(items.begin(), items.end(), [](const json::Value& v) { return v.is_string(); })) continue;
      for (const json::Value& item : items) categories.push_back(clip_text(item.as_string(), 10));
      break;
    }
    if (categories.empty())
      for (std::size_t i = 1; i <= n; ++i) categories.push_back(std::to_string(i));
    std::vector<BarSeries> series;
    for (const ListOutput* p : group) series.push_back({p->record->name, {p->values.begin(), p->values.end()}});
    body = bar_figure(categories, series, {}, "Entry", y_title, context.headline);
  } else {
    PlotFrame frame;
    for (const ListOutput* p : group) {
      PlotSeries series{p->record->name, {}};
      for (std::size_t i = 0; i < p->values.size(); ++i)
        series.points.push_back(PlotPoint{static_cast<double>(i + 1), p->values[i]});
      frame.series.push_back(std::move(series));
    }
    frame.x_min = 1;
    frame.x_max = static_cast<double>(n);
    frame.x_title = "Entry";
    frame.y_title = y_title;
    frame.headline = context.headline;
    frame.discrete_x = true;
    body = plot_frame(frame);
  }
  std::string title = group.size() == 1 ? computed_title(strip_paren_suffix(y_title))
                                        : format_text("The computed {}", join_texts(names, ", "));
  std::vector<std::string> first_values;
  // The caption quotes at most the first eight values of the reference list. The trailing "..."
  // appears from nine entries on, when values are left out.
  for (std::size_t i = 0; i < std::min<std::size_t>(n, 8); ++i) first_values.push_back(base::format_number(r.values[i], 4));
  std::string caption = format_text("Every entry of {} as computed for your inputs ({} entries{}: {}{}).",
                                    join_texts(names, ", "), n,
                                    group.size() > 1 ? format_text(", {} first", r.record->name) : "",
                                    join_texts(first_values, ", "), n >= 9 ? ", ..." : "");
  return FigureText{std::move(title), std::move(body), std::move(caption)};
}

}  // namespace

// Nothing unless there are 1 to 40 rows, each of 1 to 40 finite numbers and all as long as the
// first; [[1,2],[3]] fails.
std::optional<NumberMatrix> number_matrix(const json::Value& value) {
  if (!value.is_array() || value.as_array().empty() || value.as_array().size() > 40) return std::nullopt;
  NumberMatrix rows;
  for (const json::Value& item : value.as_array()) {
    auto row = finite_numbers(item);
    if (!row || row->empty() || row->size() > 40 || (!rows.empty() && row->size() != rows[0].size()))
      return std::nullopt;
    rows.push_back(std::move(*row));
  }
  return rows;
}

// The first list of at least four strictly rising values becomes the x axis for up to three other
// lists. Each must have a different name, the same length and at least one fractional value. A NaN
// breaks the rise because the comparison fails. With no such pair every list falls to
// draw_entries.
FigureContent entries_figure(const FigureContext& context) {
  const std::vector<ListOutput> lists = list_outputs(context.outputs);
  if (lists.empty()) return std::nullopt;
  for (const ListOutput& x : lists) {
    if (x.values.size() < 4) continue;
    bool rising = true;
    for (std::size_t i = 1; i < x.values.size(); ++i)
      if (!(x.values[i] > x.values[i - 1])) rising = false;
    if (!rising) continue;
    std::vector<const ListOutput*> partners;
    for (const ListOutput& y : lists)
      if (partners.size() < 3 && y.record->name != x.record->name && y.values.size() == x.values.size() && !y.whole())
        partners.push_back(&y);
    if (!partners.empty()) return plot_against(context, x, partners);
  }
  return draw_entries(context, lists);
}

}  // namespace ov::fig
