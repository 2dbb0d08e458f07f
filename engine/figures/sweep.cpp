// The sweep figure: outputs of the answer over one input varied around the
// user's value, every other input as entered.
#include "engine/figures/sweep.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/number_text.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/plot.hpp"

namespace ov::fig {

namespace {

// One sampled value of the varied input: the numbers of the requested series, in the order of
// p.series, each empty when that output gave no finite number, plus the watched output's short
// text when it has one.
struct SamplePoint {
  double x = 0;
  std::vector<std::optional<double>> values;
  std::optional<std::string> text;

  // A point counts for the figure when it carries the watched text or at least one number; a point
  // with neither stands for a value where the inputs gave no answer.
  bool useful() const {
    return text || std::any_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); });
  }
};

// Collects the points of one sweep. Values refused while the sampler is marked exceeded go to
// too_long instead of points, so the caption can count them apart from values with no answer.
struct Sampling {
  const FigureContext& context;
  FigureSampler& sampler;
  const SweepParameter& p;
  std::vector<SamplePoint> points;
  std::vector<double> too_long;
  bool user_point_added = false;

  // Reads one point from already solved outputs; a missing output, a non-number or an out-of-range
  // list entry leaves that series slot empty.
  SamplePoint read_point(double x, const OutputRecords& outputs) const {
    SamplePoint point{x, {}, std::nullopt};
    for (const ValueRef& ref : p.series) point.values.push_back(value_ref_number(outputs, ref));
    if (p.watched)
      if (const OutputRecord* record = find_record(outputs, *p.watched)) point.text = short_value_text(record->value);
    return point;
  }

  // The user's point is read from the outputs already in the context, so it spends nothing of the
  // sampler's count, allowance or window.
  void add_user_point() {
    points.push_back(read_point(p.value, context.outputs));
    user_point_added = true;
  }

  // A re-solve ends in one of three ways: an answer becomes a point; a refusal with the sampler
  // marked exceeded records x as too long; any other refusal becomes an empty point with one empty
  // slot per series, which later shows as a gap.
  void resolve_at(double x) {
    const auto answer = sample_solve(sampler, with_trial_value(*context.inputs, p, x));
    if (answer) {
      points.push_back(read_point(x, answer_outputs(*sampler.engine, sampler.key, *answer)));
    } else if (sampler.exceeded) {
      too_long.push_back(x);
    } else {
      points.push_back(SamplePoint{x, std::vector<std::optional<double>>(p.series.size()), std::nullopt});
    }
  }

  // One pass over the values, ends first, then coarse to fine.
  void pass(const std::vector<double>& values) {
    const double v = p.value;
    // A value counts as the user's own within a relative 1e-12, with a tiny floor so a user value
    // of 0 still has a positive tolerance; for v = 200 the tolerance is 2e-10.
    const double tolerance = std::max(std::fabs(v), 1e-300) * 1e-12;
    for (const std::size_t index : bisection_order(values.size())) {
      const double x = values[index];
      // Exact matches against earlier points and too-long values keep a second pass from solving
      // the same x again.
      const bool known = std::any_of(points.begin(), points.end(), [&](const SamplePoint& q) { return q.x == x; });
      if (known || std::find(too_long.begin(), too_long.end(), x) != too_long.end()) continue;
      if (std::fabs(x - v) <= tolerance) {
        // Every value within the tolerance stands for the user's own point.
        if (!user_point_added) add_user_point();
        continue;
      }
      // A refused value is skipped rather than ending the pass, so a later value at the user's
      // point is still added, since that costs no solve.
      if (sampler.gate_holds()) continue;
      resolve_at(x);
    }
    // Later steps rely on ascending x: the first and last useful indexes, the range filter and the
    // series order all take points as sorted.
    std::stable_sort(points.begin(), points.end(), [](const SamplePoint& a, const SamplePoint& b) { return a.x < b.x; });
  }

  // Steps outward from the user's point by whole units, v-1, v+1, v-2, v+2 and so on, up to 400
  // steps each way. It stops once it has made cap solves, has more than 15 useful points, or the
  // gate holds; with n = 10 the cap is 4 * 24 = 96. Values outside the bounds are skipped without
  // counting toward the cap.
  void dense_integer(std::size_t n) {
    add_user_point();
    const std::size_t cap = 4 * std::max<std::size_t>(n, 24);
    std::size_t made = 0;
    for (int k = 1; k <= 400; ++k) {
      for (const double x : {p.value - k, p.value + k}) {
        // Counted afresh before each value, so the limit of 15 useful points includes the user's
        // point and the one just solved.
        const auto useful = std::count_if(points.begin(), points.end(), [](const SamplePoint& q) { return q.useful(); });
        if (made >= cap || useful > 15 || sampler.gate_holds()) return;
        if ((p.lower && x < *p.lower) || (p.upper && x > *p.upper)) continue;
        ++made;
        resolve_at(x);
      }
    }
  }
};

}  // namespace

// Samples the parameter, then judges whether the result is worth drawing; every return of nullopt
// means no figure. Continuous sweeps get one pass over sample_values and may get a second, finer
// pass; dense integer sweeps step outward from the user's value.
FigureContent sweep_figure(FigureSampler& sampler, const FigureContext& context, const SweepParameter& p,
                           std::size_t n) {
  // With neither series nor a watched output there is nothing to read at any x.
  if (p.series.empty() && !p.watched) return std::nullopt;
  Sampling s{context, sampler, p, {}, {}, false};
  const double v = p.value;
  if (p.style == ResponseStyle::DenseInteger) {
    s.dense_integer(n);
    // The points arrive in outward order, so they are sorted by x before use.
    if (s.points.size() < 2) return std::nullopt;
    std::stable_sort(s.points.begin(), s.points.end(),
                     [](const SamplePoint& a, const SamplePoint& b) { return a.x < b.x; });
  } else {
    // At least three values are asked for even when n is smaller.
    s.pass(sample_values(p, std::max<std::size_t>(n, 3)));
    const std::size_t useful = static_cast<std::size_t>(
        std::count_if(s.points.begin(), s.points.end(), [](const SamplePoint& q) { return q.useful(); }));
    // A second pass runs only for a continuous input with generated values, when some but fewer
    // than half of the points are useful and at least eight evaluations remain: the answers then
    // lie in a narrow part of the range, which is sampled again more finely.
    if (!p.integer && p.style != ResponseStyle::HalfStep && !p.trial_values && useful > 0 &&
        2 * useful < s.points.size() && evaluations_left(sampler) >= 8) {
      std::optional<std::size_t> first;
      std::size_t last = 0;
      for (std::size_t i = 0; i < s.points.size(); ++i)
        if (s.points[i].useful()) {
          if (!first) first = i;
          last = i;
        }
      // The window reaches one point past the first and last useful points, clamped to the ends;
      // first is set because useful > 0.
      const std::size_t i0 = *first == 0 ? 0 : *first - 1;
      const std::size_t i1 = std::min(last + 1, s.points.size() - 1);
      const double a = s.points[i0].x;
      const double b = s.points[i1].x;
      const std::uint64_t e = evaluations_left(sampler);
      // m is at least 8 or half of what is left, and k caps it at 25; the k - 1 values strictly
      // between a and b are spaced (b - a) / k apart. With 10 left, m = max(8, 5) = 8 and k = 8,
      // giving 7 values; with 100 left, m = 50 and k = 25, giving 24.
      const std::uint64_t m = std::max(std::min<std::uint64_t>(e, 8), e / 2);
      const std::uint64_t k = std::min<std::uint64_t>(m, 25);
      std::vector<double> refined;
      if (m >= 2)
        for (std::uint64_t i = 1; i < k; ++i)
          refined.push_back(a + (static_cast<double>(i) * (b - a)) / static_cast<double>(k));
      // The second pass merges with the first: known values are skipped and all points are sorted
      // again.
      s.pass(refined);
    }
  }

  // assessment
  std::vector<const SamplePoint*> useful;
  for (const SamplePoint& q : s.points)
    if (q.useful()) useful.push_back(&q);
  // Discrete inputs need two useful points, continuous ones three.
  const std::size_t required = p.integer || p.style == ResponseStyle::HalfStep ? 2 : 3;
  if (useful.size() < required) return std::nullopt;
  double y_lo = std::numeric_limits<double>::infinity(), y_hi = -y_lo;
  bool any_y = false;
  std::vector<std::string> keys;
  for (const SamplePoint* q : useful) {
    for (const auto& y : q->values)
      if (y) {
        any_y = true;
        y_lo = std::min(y_lo, *y);
        y_hi = std::max(y_hi, *y);
      }
    // Distinct watched texts, in order of first appearance along x.
    if (q->text) {
      if (std::find(keys.begin(), keys.end(), *q->text) == keys.end()) keys.push_back(*q->text);
    }
  }
  // Shading is drawn only for two to four distinct texts.
  const bool shading = keys.size() >= 2 && keys.size() <= 4;
  // Flat means no numbers at all or a spread within 1e-12 of the larger magnitude; values 5 and 5
  // are flat, as are all zeros.
  const bool flat = !any_y || y_hi - y_lo <= 1e-12 * std::max(std::fabs(y_hi), std::fabs(y_lo));
  if (flat && !shading) return std::nullopt;
  const double xa = useful.front()->x;
  const double xb = useful.back()->x;
  // The x range spans the useful points and is widened to include the user's value unless that is
  // NaN, so the marker lies on the axis.
  const double lo = std::isnan(v) ? xa : std::min(xa, v);
  const double hi = std::isnan(v) ? xb : std::max(xb, v);
  std::vector<const SamplePoint*> in_range;
  // Points without an answer inside the range stay in, so they show as gaps in the series and are
  // counted in the caption.
  for (const SamplePoint& q : s.points)
    if (q.x >= lo && q.x <= hi) in_range.push_back(&q);

  PlotFrame frame;
  const OutputRecords& outputs = context.outputs;
  if (!flat) {
    for (std::size_t i = 0; i < p.series.size(); ++i) {
      PlotSeries series{value_ref_name(p.series[i]), {}};
      std::size_t present = 0;
      for (const SamplePoint* q : in_range) {
        if (q->values[i]) {
          series.points.push_back(PlotPoint{q->x, *q->values[i]});
          ++present;
        } else {
          series.points.push_back(std::nullopt);
        }
      }
      // A series with fewer than two numbers in range is left out of the plot.
      if (present >= 2) frame.series.push_back(std::move(series));
    }
  }
  if (shading)
    for (const SamplePoint* q : in_range) frame.regions.push_back({q->x, q->text});
  // The user's own value of the first series: the marked point.
  bool has_base = false;
  double marked_y = 0;
  // The marked value is the user's own result for the first series, not a sampled one.
  if (!p.series.empty())
    if (const std::optional<double> y = value_ref_number(outputs, p.series[0])) {
      has_base = true;
      marked_y = *y;
    }
  if (!frame.series.empty()) {
    const ValueRef& first = p.series[0];
    const OutputRecord* record = find_record(outputs, first.name);
    const std::string unit = record && shows_unit(record->unit) ? format_text(" ({})", record->unit) : "";
    // With one series to show, its full label is the axis title when it has under 35 characters,
    // else its name with the first series' unit; several series share "Value", with that unit only
    // when the first series is a whole output.
    if (p.series.size() == 1 || frame.series.size() == 1) {
      const std::string l1 = value_ref_label(outputs, first);
      frame.y_title = char_count(l1) < 35 ? l1 : value_ref_name(first) + unit;
    } else {
      frame.y_title = !first.index && !unit.empty() ? "Value" + unit : "Value";
    }
  }
  const std::string unit_part = shows_unit(p.unit) ? " " + p.unit : "";
  const bool has_marker = !flat && has_base;
  if (has_marker) {
    frame.marker = PlotPoint{v, marked_y};
    // Reads like "F = 12.5 at L = 3", with both numbers from format_number at 4.
    frame.marker_label = format_text("{} = {} at {} = {}", value_ref_name(p.series[0]), base::format_number(marked_y, 4),
                                     parameter_name(p), base::format_number(v, 4));
  }
  frame.x_min = lo;
  frame.x_max = hi;
  frame.x_title = axis_title(p);
  frame.headline = context.headline;
  frame.discrete_x = p.integer || p.style == ResponseStyle::HalfStep;
  frame.whole_x = p.integer;
  frame.log_x_allowed = p.style == ResponseStyle::Decades;
  frame.region_colours = context.regions;
  std::string body = plot_frame(frame);

  std::string l;
  // When the series are flat, shading must be on, which needs watched texts, so the watched
  // output's name becomes the title's subject.
  if (!p.series.empty() && !flat)
    l = value_ref_label(outputs, p.series[0]);
  else if (p.watched)
    l = output_display_name(outputs, *p.watched);
  // A title shortens one of its two parts at most: when the output's label
  // comes shortened, the varied input goes by its name, as in the caption.
  const std::string shown = clip_label(strip_paren_suffix(l), 60);
  std::string varied = clip_label(p.label, 50);
  if (shown.find("...") != std::string::npos && varied.find("...") != std::string::npos) varied = parameter_name(p);
  std::string title = format_text("{} as {} varies", capitalize_first(shown), lowercase_first(varied));
  // The range given is that of the useful points, and the count of solutions includes the user's
  // own point.
  std::string caption = format_text(
      "{} as {} runs from {} to {}{}, every other input as you entered it ({} solutions).",
      capitalize_first(strip_paren_suffix(l)), parameter_name(p), base::format_number(xa, 4),
      base::format_number(xb, 4), unit_part, useful.size());
  const std::size_t no_answer = static_cast<std::size_t>(
      std::count_if(in_range.begin(), in_range.end(), [](const SamplePoint* q) { return !q->useful(); }));
  if (no_answer > 0)
    caption += format_text(" Values in this range where the inputs admit no answer ({} of {}) are left out.",
                           no_answer, in_range.size());
  // Only too-long values inside the plotted range are counted.
  const std::size_t slow = static_cast<std::size_t>(
      std::count_if(s.too_long.begin(), s.too_long.end(), [&](double x) { return x >= lo && x <= hi; }));
  if (slow > 0)
    caption += format_text(" {} value{} that would take too long to compute here {} left out.", slow,
                           slow == 1 ? "" : "s", slow == 1 ? "is" : "are");
  if (has_marker)
    caption += format_text(" Marked: your {} = {}{} gives {} = {}.", parameter_name(p), base::format_number(v, 4),
                           unit_part, value_ref_name(p.series[0]), base::format_number(marked_y, 4));
  if (shading) {
    const std::vector<std::string> shown(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(keys.size(), 4)));
    caption += format_text(" Shaded by {}: {}.", lowercase_first(output_display_name(outputs, *p.watched)),
                           join_texts(shown, ", "));
  }
  return FigureText{std::move(title), std::move(body), std::move(caption)};
}

}  // namespace ov::fig
