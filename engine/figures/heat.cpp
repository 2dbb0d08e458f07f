// The heat grid of a table of numbers, and the two-input heat map of a short
// text output over a grid of values of two inputs.
#include <algorithm>
#include <cmath>

#include "engine/base/number_text.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/measure.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/resolved.hpp"

namespace ov::fig {

// Builds the figure text from the headline plus one square per cell, laid out in a region 394 wide
// starting 110 from the left, with rows starting at y 52. The column count comes from the first
// row only, while each row is drawn with its own length.
std::string heat_grid(const std::vector<std::vector<double>>& rows, std::span<const std::string> row_labels,
                      std::span<const std::string> column_labels, std::string_view headline) {
  std::string body;
  write_headline(body, headline);
  // An empty table, or one whose first row is empty, yields only the headline.
  if (rows.empty() || rows[0].empty()) return body;
  const double nrows = static_cast<double>(rows.size());
  const double ncols = static_cast<double>(rows[0].size());
  // The cell side is the smallest of the width share, the height share and 70. For example, 4 rows
  // by 10 columns gives min(39.4, 63.5, 70) = 39.4.
  const double f = std::min({394 / ncols, 254 / nrows, 70.0});
  // g is the largest finite absolute value, which scales every opacity. It stays 0 when all cells
  // are zero or not finite.
  double g = 0;
  for (const auto& row : rows)
    for (const double v : row)
      if (std::isfinite(v)) g = std::max(g, std::fabs(v));
  // The starting text size is 0.32 of the side, held to 8..14. For a side of 39.4 that is 12.6.
  double ts = std::min(std::max(0.32 * f, 8.0), 14.0);
  // This centres the grid in the 394-wide region. With 10 columns of 39.4 the grid fills the
  // region exactly, so x0 = 110.
  const double x0 = (394 - f * ncols) / 2 + 110;
  // The cell texts take one size at which the widest of them fits its cell,
  // and are left out when that size would be too small to read.
  bool value_texts = nrows * ncols <= 144;
  double widest = 0;
  for (const auto& row : rows)
    for (const double v : row)
      if (std::isfinite(v)) widest = std::max(widest, text_width(base::format_number(v, 3), FigureFont::mono, 1));
  // The widest text is measured at size 1, so the size is cut until it fits the cell less 3,
  // rounded down to half steps. For example, a width of 3.01 and a side of 39.4 give floor(36.4 /
  // 3.01 × 2) / 2 = 12, below 12.6.
  if (widest > 0) ts = std::min(ts, std::floor((f - 3) / widest * 2) / 2);
  // Numbers are written only for at most 144 cells and a size of at least 6.
  value_texts = value_texts && ts >= 6;
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const double v = rows[r][c];
      const double x = x0 + static_cast<double>(c) * f;
      const double y = 52 + static_cast<double>(r) * f;
      // A cell that is not finite gets a full-side square of its own class, with no number.
      if (!std::isfinite(v)) {
        body += format_text("<rect class=\"ovp-f\" x=\"{0}\" y=\"{1}\" width=\"{2}\" height=\"{2}\"/>", fmt1(x),
                            fmt1(y), fmt1(f));
        continue;
      }
      // Opacity runs from 0.12 for zero to 0.90 at the largest magnitude, and the sign picks the
      // class. For example, v = −5 with g = 10 gives 0.12 + 0.39 = 0.51 in class ovp-hn. Squares
      // are one unit short of the side, which leaves a gap between them.
      const double opacity = g == 0 ? 0.12 : 0.12 + 0.78 * std::fabs(v) / g;
      body += format_text("<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill-opacity=\"{}\"/>",
                          v < 0 ? "ovp-hn" : "ovp-hp", fmt1(x), fmt1(y), fmt1(f - 1), fmt1(f - 1), fmt2(opacity));
      if (value_texts)
        body += format_text(
            "<text class=\"ovp-ht\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" font-size=\"{}\">{}</text>",
            fmt1(x + f / 2), fmt1(y + f / 2 + 0.35 * ts), shortest_number(ts), xml_escape(base::format_number(v, 3)));
    }
  // Label size is 0.6 of the side, held to 8..12.
  const std::string ls = shortest_number(std::min(std::max(0.6 * f, 8.0), 12.0));
  // Strides keep each axis to at most 16 labels. For example, 40 rows give ceil(2.5) = 3, so
  // labels go on rows 0, 3, 6, … for 14 labels.
  const std::size_t rs = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(nrows / 16)), 1);
  const std::size_t cs = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(ncols / 16)), 1);
  // Labels are taken from row_labels by their own count, right-aligned 5 left of the grid and cut
  // to 10 characters.
  for (std::size_t i = 0; i < row_labels.size(); i += rs)
    body += format_text("<text class=\"ovp-lt\" x=\"{}\" y=\"{}\" text-anchor=\"end\" font-size=\"{}\">{}</text>",
                        fmt1(x0 - 5), fmt1(52 + (static_cast<double>(i) + 0.5) * f + 4), ls,
                        xml_escape(clip_text(row_labels[i], 10)));
  // The column label length limit grows with the space one stride of columns gives. A side of 39.4
  // and stride 1 give floor(5.25) = 5, any result under 3 becomes 2, and the limit is at most 8.
  std::size_t k = static_cast<std::size_t>(std::floor(f * static_cast<double>(cs) / 7.5));
  if (k < 3) k = 2;
  k = std::min<std::size_t>(k, 8);
  for (std::size_t j = 0; j < column_labels.size(); j += cs)
    body += format_text("<text class=\"ovp-lt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" font-size=\"{}\">{}</text>",
                        fmt1(x0 + (static_cast<double>(j) + 0.5) * f), fmt1(52 + nrows * f + 15), ls,
                        xml_escape(clip_start(column_labels[j], k)));
  return body;
}

// Picks count values spread from the first to the last by integer steps. For example, 5 values and
// count 3 take indices 0, 2 and 4. A count at least the size returns every value, and a count of 0
// or 1 returns that many from the start.
std::vector<double> pick_evenly(std::span<const double> values, std::size_t count) {
  if (count >= values.size()) return {values.begin(), values.end()};
  if (count < 2) return {values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count)};
  std::vector<double> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(values[i * (values.size() - 1) / (count - 1)]);
  return out;
}

// Gives nothing when there is no name or no record carries it, otherwise the short text of that
// record's value.
std::optional<std::string> named_output_text(std::span<const OutputRecord> outputs,
                                             const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  const OutputRecord* record = find_record(outputs, *name);
  return record ? short_value_text(record->value) : std::nullopt;
}

namespace {

// The padded scale over a list of grid values.
AxisScale grid_scale(const std::vector<double>& values, double pixel_lo, double pixel_hi) {
  // The first and last values bound the range, so values must not be empty.
  double lo = values.front(), hi = values.back();
  pad_range(lo, hi);
  return {lo, hi, pixel_lo, pixel_hi, false};
}

// The lower and upper edge of the cell of value i: halfway to each neighbour,
// half a step beyond the ends.
std::pair<double, double> cell_edges(const std::vector<double>& v, std::size_t i) {
  // A single value gives a cell of zero width, which heat_map_figure skips when drawing.
  if (v.size() == 1) return {v[0], v[0]};
  // For example, v = {0, 2, 6} gives cells [−1, 1], [1, 4] and [4, 8].
  const double lower = i == 0 ? v[0] - (v[1] - v[0]) / 2 : (v[i - 1] + v[i]) / 2;
  const double upper = i + 1 == v.size() ? v[i] + (v[i] - v[i - 1]) / 2 : (v[i] + v[i + 1]) / 2;
  return {lower, upper};
}

}  // namespace

// Needs a watched output on x. The grid side comes from the evaluations left: e = 100 gives
// max(25, 60) = 60 and a side of floor(√60) = 7, while e = 20 gives 20 and a side of 4, which
// yields nothing. The cap of 121 keeps the side at most 11.
FigureContent heat_map_figure(FigureSampler& sampler, const FigureContext& context, const SweepParameter& x,
                              const SweepParameter& y) {
  if (!x.watched) return std::nullopt;
  const std::uint64_t e = evaluations_left(sampler);
  const std::uint64_t c = std::max<std::uint64_t>(std::min<std::uint64_t>(e, 25),
                                                  static_cast<std::uint64_t>(std::floor(0.6 * static_cast<double>(e))));
  const auto s = static_cast<std::size_t>(std::floor(std::sqrt(static_cast<double>(std::min<std::uint64_t>(c, 121)))));
  if (s < 5) return std::nullopt;
  const std::size_t side = std::min<std::size_t>(s, 11);
  // pick_evenly returns every value when given fewer than side, so xs and ys may be shorter than
  // side.
  const std::vector<double> xs = pick_evenly(sample_values(x, side - 1), side);
  const std::vector<double> ys = pick_evenly(sample_values(y, side - 1), side);

  // Grid indices of an answered point, and the index of its output text in texts.
  struct Cell {
    std::size_t xi, yi, text;
  };
  std::vector<std::string> texts;
  std::vector<Cell> cells;
  for (std::size_t yi = 0; yi < ys.size(); ++yi)
    for (std::size_t xi = 0; xi < xs.size(); ++xi) {
      // Each point re-solves with only x and y replaced. A failed solve or a missing output text
      // leaves that cell blank.
      const auto answer =
          sample_solve(sampler, with_trial_value(with_trial_value(*context.inputs, x, xs[xi]), y, ys[yi]));
      if (!answer) continue;
      const auto text = named_output_text(answer_outputs(*sampler.engine, sampler.key, *answer), x.watched);
      if (!text) continue;
      auto at = std::find(texts.begin(), texts.end(), *text);
      if (at == texts.end()) {
        // A fifth distinct text ends the figure with nothing. Texts keep the order in which they
        // are first seen.
        if (texts.size() == 4) return std::nullopt;
        at = texts.insert(texts.end(), *text);
      }
      cells.push_back({xi, yi, static_cast<std::size_t>(at - texts.begin())});
    }
  // The figure needs at least two distinct texts and at least 8 answered cells.
  if (texts.size() < 2 || cells.size() < 8) return std::nullopt;

  AxisScale sx = grid_scale(xs, plot_left, plot_right);
  AxisScale sy = grid_scale(ys, plot_bottom, plot_top);
  sx.whole = x.integer;
  sy.whole = y.integer;
  // Each text is a region: it takes the colour it has in the page's other
  // figures, one that no curve has.
  const std::vector<std::size_t> slots = region_slots(context.regions, texts);
  std::string body;
  for (const Cell& cell : cells) {
    const auto [x_lower, x_upper] = cell_edges(xs, cell.xi);
    const auto [y_lower, y_upper] = cell_edges(ys, cell.yi);
    // End cells reach half a step past the outer values, so each edge is clamped to the plot area.
    // Larger y maps nearer plot_top, which is why top comes from y_upper.
    const double left = std::max(sx.map(x_lower), plot_left);
    const double right = std::min(sx.map(x_upper), plot_right);
    const double top = std::max(sy.map(y_upper), plot_top);
    const double bottom = std::min(sy.map(y_lower), plot_bottom);
    const double width = right - left, height = bottom - top;
    // Skips cells that are empty after clamping or not finite.
    if (!(width > 0 && height > 0) || !all_finite({left, top, width, height})) continue;
    body += format_text("<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>",
                        series_class("ovp-s", slots[cell.text]), fmt1(left), fmt1(top), fmt1(width),
                        fmt1(height));
  }
  // Axes are written after the cells so that they lie on top of them.
  write_axes(body, sx, sy, axis_title(x), axis_title(y), context.headline);
  // The ring marks the current inputs and is drawn only where both coordinates map to finite
  // positions.
  const double px = sx.map(x.value), py = sy.map(y.value);
  if (all_finite({px, py}))
    body += format_text(
        "<circle class=\"ovp-k\" cx=\"{0}\" cy=\"{1}\" r=\"8\"/><circle class=\"ovp-m\" cx=\"{0}\" "
        "cy=\"{1}\" r=\"4\"/>",
        fmt1(px), fmt1(py));
  std::vector<LegendEntry> legend;
  // Legend entries follow the texts' order and use the same slot classes as the cells.
  for (std::size_t i = 0; i < texts.size(); ++i) legend.push_back({texts[i], series_class("ovp-s", slots[i])});
  write_legend(body, legend);

  const std::string label = output_display_name(context.outputs, *x.watched);
  // Title, body and description. The description's final value is the watched output of the
  // entered inputs, or empty when that output has no text.
  return FigureText{
      format_text("{} over {} and {}", clip_label(capitalize_first(label), 50), parameter_name(x), parameter_name(y)),
      std::move(body),
      format_text("{} for {} {} x {} combinations of {} and {} around your inputs (the other inputs as entered); the "
                  "ring marks your inputs, which give {}. Blank cells admit no answer.",
                  capitalize_first(label), cells.size(), xs.size(), ys.size(), parameter_name(x), parameter_name(y),
                  named_output_text(context.outputs, x.watched).value_or(""))};
}

}  // namespace ov::fig
