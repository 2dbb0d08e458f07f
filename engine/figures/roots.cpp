// The roots figure: the complex outputs of an answer as points of the complex
// plane on equal scales, the line each traces as one input varies, and the
// unit circle when an output speaks of a radius.
#include <algorithm>
#include <cmath>

#include "engine/base/number_text.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/resolved.hpp"

namespace ov::fig {

namespace {

// A value counts as complex when it is a JSON object with both "re" and "im" keys; whether they
// read as numbers is left to complex_value.
bool has_re_and_im(const json::Value& value) { return value.is_object() && value.find("re") && value.find("im"); }

struct GivenRoot {
  std::string name;
  Complex z;
};

struct RootSample {
  double x = 0;
  std::vector<std::optional<Complex>> roots;
};

// Gives one slot per name in the order of names, empty where the output is missing or not readable
// as complex, so index j means the same root in every sample.
std::vector<std::optional<Complex>> read_roots(std::span<const OutputRecord> outputs,
                                               const std::vector<std::string>& names) {
  std::vector<std::optional<Complex>> roots;
  for (const std::string& name : names) {
    const OutputRecord* record = find_record(outputs, name);
    roots.push_back(record ? complex_value(record->value) : std::nullopt);
  }
  return roots;
}

}  // namespace

FigureContent roots_figure(FigureSampler& sampler, const FigureContext& context, const SweepParameter* p) {
  std::vector<std::string> names;
  for (const OutputRecord& record : context.outputs)
    if (names.size() < 4 && has_re_and_im(record.value)) names.push_back(record.name);
  if (names.empty()) return std::nullopt;
  // An answer none of whose roots reads as a number has nothing to mark:
  // no figure rather than an empty first sentence.
  std::vector<GivenRoot> given;
  const auto own = read_roots(context.outputs, names);
  for (std::size_t j = 0; j < names.size(); ++j)
    if (own[j]) given.push_back({names[j], *own[j]});
  if (given.empty()) return std::nullopt;

  std::vector<RootSample> samples;
  if (p) {
    const std::uint64_t e = evaluations_left(sampler);
    // k = max(min(e, 9), floor(0.3 e)), then anything under 3 becomes 2 and the result is capped
    // at 31. For example e = 100 gives max(9, 30) = 30, e = 50 gives 15, and e = 0 gives 2.
    std::uint64_t k = std::max<std::uint64_t>(std::min<std::uint64_t>(e, 9),
                                              static_cast<std::uint64_t>(std::floor(0.3 * static_cast<double>(e))));
    if (k < 3) k = 2;
    k = std::min<std::uint64_t>(k, 31);
    const std::vector<double> trials = sample_values(*p, k);
    for (const std::size_t i : bisection_order(trials.size())) {
      // The gate is checked before each solve and ends the loop once it holds; failed solves add
      // no sample.
      if (sampler.gate_holds()) break;
      const auto answer = sample_solve(sampler, with_trial_value(*context.inputs, *p, trials[i]));
      if (!answer) continue;
      samples.push_back({trials[i], read_roots(answer_outputs(*sampler.engine, sampler.key, *answer), names)});
    }
    // Sorting by x lets each locus run in order of the parameter however the trials were visited;
    // stability keeps equal x values in visit order.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const RootSample& a, const RootSample& b) { return a.x < b.x; });
  }
  std::vector<std::vector<std::optional<PlotPoint>>> loci(names.size());
  for (const RootSample& sample : samples)
    for (std::size_t j = 0; j < names.size(); ++j)
      if (sample.roots[j]) loci[j].push_back(PlotPoint{sample.roots[j]->re, sample.roots[j]->im});

  // The circle is drawn when any output is named exactly "radius" or has "radius" anywhere in its
  // meaning.
  const bool circle = std::any_of(context.outputs.begin(), context.outputs.end(), [](const OutputRecord& r) {
    return r.meaning.find("radius") != std::string::npos || r.name == "radius";
  });
  std::vector<double> xs, ys;
  for (const auto& locus : loci)
    for (const auto& point : locus) {
      xs.push_back(point->x);
      ys.push_back(point->y);
    }
  for (const GivenRoot& root : given) {
    xs.push_back(root.z.re);
    ys.push_back(root.z.im);
  }
  // The origin is always included so the axes take in 0. With the circle, the points (-1, -1) and
  // (1, 1) are added too, so the whole unit circle fits.
  xs.push_back(0);
  ys.push_back(0);
  if (circle) {
    xs.insert(xs.end(), {-1, 1});
    ys.insert(ys.end(), {-1, 1});
  }
  const auto [sx, sy] = equal_scales(xs, ys);

  std::string body;
  write_axes(body, sx, sy, "Real part", "Imaginary part", context.headline);
  // The clip rectangle is the plot area: 504 - 96 = 408 wide and 278 - 44 = 234 high.
  body +=
      "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath><g "
      "clip-path=\"url(#CLIPID)\">";
  // The radius in pixels is the x-distance of one unit; equal_scales gives y the same length per
  // unit, so the circle stays round.
  const double ox = sx.map(0), oy = sy.map(0), r = std::fabs(sx.map(1) - ox);
  if (circle && all_finite({ox, oy, r}))
    body += format_text("<circle class=\"ovp-c4\" stroke-dasharray=\"5 4\" cx=\"{}\" cy=\"{}\" r=\"{}\"/>", fmt1(ox),
                        fmt1(oy), fmt1(r));
  for (std::size_t j = 0; j < loci.size(); ++j) {
    const std::string d = path_data(loci[j], sx, sy);
    if (!d.empty()) body += format_text("<path class=\"{}\" d=\"{}\"/>", series_class("ovp-c", j), d);
  }
  body += "</g>";
  std::vector<std::string> given_texts;
  for (std::size_t i = 0; i < given.size(); ++i) {
    const std::string text = format_text("{} = {}", given[i].name, complex_text(given[i].z.re, given[i].z.im));
    given_texts.push_back(text);
    const double px = sx.map(given[i].z.re), py = sy.map(given[i].z.im);
    if (!all_finite({px, py})) continue;
    // Each label starts 9 px right of its marker and 8 px up, and the label of the i-th root sits
    // a further 16 px lower. Roots with non-finite pixels get no marker but still appear in the
    // caption.
    body += format_text(
        "<circle class=\"ovp-m\" cx=\"{}\" cy=\"{}\" r=\"6\"/><text class=\"ovp-mt\" x=\"{}\" "
        "y=\"{}\">{}</text>",
        fmt1(px), fmt1(py), fmt1(px + 9), fmt1(py - 8 + 16 * static_cast<double>(i)), xml_escape(text));
  }

  std::string caption = format_text("Your inputs give {}.", join_texts(given_texts, ", "));
  if (p) {
    const Range range = sweep_range(*p);
    caption += format_text(" The lines trace each root as {} runs from {} to {} (the other inputs as entered).",
                           parameter_name(*p), base::format_number(range.lo, 4), base::format_number(range.hi, 4));
  }
  if (circle) caption += " Dashed: the unit circle.";
  return FigureText{p ? format_text("The roots in the complex plane as {} varies", parameter_name(*p))
                      : std::string("The roots in the complex plane"),
                    std::move(body), std::move(caption)};
}

}  // namespace ov::fig
