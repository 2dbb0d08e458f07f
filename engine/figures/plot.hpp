// The shared renderers of figures with axes: scales and ticks, the axes
// themselves, legends, the line plot with its marker and shaded regions, and
// bar charts. Each appends SVG elements to a figure body.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/figures/document.hpp"

namespace ov::fig {

struct FigureContext;

// The plot area of every figure with axes.
inline constexpr double plot_left = 96, plot_right = 504, plot_top = 44, plot_bottom = 278;

struct AxisScale {
  double lo = 0;
  double hi = 1;
  double pixel_lo = 0;
  double pixel_hi = 1;
  bool log = false;
  bool whole = false;  // the values are whole numbers: no tick between two

  double map(double v) const;
};

struct PlotPoint {
  double x = 0;
  double y = 0;
};
struct PlotSeries {
  std::string name;
  std::vector<std::optional<PlotPoint>> points;
};
struct RegionSample {
  double x = 0;
  std::optional<std::string> label;
};
// The colours of the regions of one page: a region name keeps the slot it
// first took in every later figure of the page, and the names of one figure
// take different slots while there are slots enough.
struct RegionColours {
  std::vector<std::pair<std::string, std::size_t>> taken;  // each name met, with its slot

  // The slot of each of a figure's distinct names, in order.
  std::vector<std::size_t> slots(std::span<const std::string> names);
};
struct LegendEntry {
  std::string name;
  std::string class_name;
};
struct BarSeries {
  std::string name;
  std::vector<std::optional<double>> values;
};

std::vector<double> tick_values(const AxisScale& scale);
void write_headline(std::string& body, std::string_view headline);
void write_axes(std::string& body, const std::optional<AxisScale>& x, const std::optional<AxisScale>& y,
                std::string_view x_title, std::string_view y_title, std::string_view headline);
void write_legend(std::string& body, std::span<const LegendEntry> entries);
std::string path_data(std::span<const std::optional<PlotPoint>> points, const AxisScale& x, const AxisScale& y);

struct PlotFrame {
  std::vector<PlotSeries> series;
  std::vector<RegionSample> regions;
  double x_min = 0;
  double x_max = 1;
  std::string x_title;
  std::string y_title;
  std::optional<PlotPoint> marker;
  std::string marker_label;
  std::string headline;
  bool discrete_x = false;
  bool log_x_allowed = false;
  bool whole_x = false;  // the x values are whole numbers
  RegionColours* region_colours = nullptr;  // the page's; none: the regions' order of first appearance
};
std::string plot_frame(const PlotFrame& frame);

// Widens a degenerate or non-finite range (d = 1 at 0, else a tenth of |lo|).
void widen_range(double& lo, double& hi);
// Widens, then pads by 6% of the span on both sides.
void pad_range(double& lo, double& hi);
// Scales of the plot area over the given values (NaN ignored) with one unit
// as long across as up.
std::pair<AxisScale, AxisScale> equal_scales(const std::vector<double>& xs, const std::vector<double>& ys);

// A number in the shortest form that reads back the same (14, 9.6), for
// font sizes.
std::string shortest_number(double x);

std::string bar_figure(std::span<const std::string> categories, std::span<const BarSeries> series,
                       std::span<const std::size_t> highlighted, std::string_view x_title, std::string_view y_title,
                       std::string_view headline);
std::string computed_title(std::string_view label);
// A table of numbers as shaded cells (zero and positive, negative, empty
// when not finite), with row and column labels thinned to about 16 a side.
std::string heat_grid(const std::vector<std::vector<double>>& rows, std::span<const std::string> row_labels,
                      std::span<const std::string> column_labels, std::string_view headline);
FigureContent keyed_bars_figure(const FigureContext& context, std::size_t least);
FigureContent values_side_by_side(const FigureContext& context, std::size_t least);

// The classes of colour slot i (mod 4).
std::string series_class(std::string_view base, std::size_t i);
// The slots of a figure's distinct region names: the page's colours when
// there are any, else the names' order.
std::vector<std::size_t> region_slots(RegionColours* colours, std::span<const std::string> names);

}  // namespace ov::fig
