/*
 * Turns the request's inputs into sweep parameters and finds which of them move the answer.
 * rank_parameters builds candidates with form_parameters: numbers, integers, list and matrix
 * entries, and up to two whole numbers inside each text input. It drops those that merely name
 * graph nodes and trims the rest to what the sampler's evaluation budget affords. It then probes
 * each one by re-solving with trial values written back through with_trial_value, and keeps those
 * whose watched outputs change, best score first. The style and half step recorded by probing then
 * select the interval in sweep_range and the points in sample_values.
 */
#include "engine/figures/params.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"
#include "engine/core/coerce.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/logic.hpp"

namespace ov::fig {

namespace {

// Rounds half away from zero into a signed 64-bit integer, saturating.
std::int64_t round_to_int(double x) {
  // NaN has no integer and becomes 0. The bounds are compared as doubles: 9223372036854775807.0 is
  // stored as 2^63, so any rounded value at or above it saturates to the maximum instead of
  // overflowing the cast. The lower bound is exactly -2^63.
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

// True for finite values with no fraction: 3.0 passes, while 3.5 and infinity do not.
bool is_whole(double x) { return std::isfinite(x) && x == std::trunc(x); }

// Clamps the interval into the spec's bounds and ignores missing or NaN bounds. When clamping
// leaves lo at or above hi, hi is reset to lo + 4 for integers and lo + 1 otherwise, and this can
// pass the upper bound. For example, an integer of value 5 with lower bound 10 gets [10, 9] and
// then [10, 14].
void apply_limits(const SweepParameter& p, double& lo, double& hi) {
  if (p.lower && !std::isnan(*p.lower)) lo = std::max(lo, *p.lower);
  if (p.upper && !std::isnan(*p.upper)) hi = std::min(hi, *p.upper);
  if (lo >= hi) hi = lo + (p.integer ? 4 : 1);
}

// The interval probed by the plain groups of an integer parameter, and swept
// for a parameter without a response style.
Range plain_range(const SweepParameter& p) {
  const double v = p.value;
  double lo = 0, hi = 0;
  // Integers of 10 and more get plus or minus 20. Smaller integers get a half-width of
  // ceil(0.75·|v|), at least 4, and stay at or above 0 unless the value is already negative: 6
  // gives width 5 and [1, 11], and -3 gives width 4 and [-7, 1].
  if (p.integer && v >= 10) {
    lo = v - 20;
    hi = v + 20;
  } else if (p.integer) {
    const double w = std::max(std::ceil(0.75 * std::fabs(v)), 4.0);
    lo = v < 0 ? v - w : std::max(v - w, 0.0);
    hi = v + w;
  } else if (v != 0 || std::isnan(v)) {
    lo = std::min(0.25 * v, 1.75 * v);
    hi = std::max(0.25 * v, 1.75 * v);
  } else {
    lo = -1;
    hi = 1;
  }
  apply_limits(p, lo, hi);
  return {lo, hi};
}

// One set of trial values. Its style and half step are copied onto the parameter when this set is
// the first one that shows a response.
struct ProbeGroup {
  std::vector<double> values;
  ResponseStyle style = ResponseStyle::None;
  double half_step = 0;
};

// Builds trial groups in order of preference, since probe accepts the first group that responds.
// Integers try symmetric pairs at k = max(1, round(0.4·|v|)) and then at 1, 2, 3, 4 and 6; for v =
// 25, k is 10, so 15 and 35 are tried first.
std::vector<ProbeGroup> probe_groups(const SweepParameter& p) {
  const double v = p.value;
  std::vector<ProbeGroup> groups;
  auto pair = [&](double a, double b, ResponseStyle style = ResponseStyle::None, double step = 0) {
    groups.push_back({{a, b}, style, step});
  };
  if (p.integer) {
    const double k = std::max(1.0, std::round(0.4 * std::fabs(v)));
    for (const double d : {k, 1.0, 2.0, 3.0, 4.0, 6.0}) pair(v - d, v + d);
    // A whole integer input of magnitude 10 or more also gets a dense group from v±1 up to v±40,
    // nearest offsets first. Probe reads at most 8 in-bounds values of it.
    if (std::fabs(v) >= 10 && p.whole()) {
      ProbeGroup dense{{}, ResponseStyle::DenseInteger, 0};
      for (int d = 1; d <= 40; ++d) {
        dense.values.push_back(v - d);
        dense.values.push_back(v + d);
      }
      groups.push_back(std::move(dense));
    }
    return groups;
  }
  // Non-integers try relative pairs at 40, 10 and 1 percent. Around zero, where a relative spread
  // would be empty, they try fixed pairs instead.
  if (v != 0) {
    pair(0.6 * v, 1.4 * v);
    pair(0.9 * v, 1.1 * v);
    pair(0.99 * v, 1.01 * v);
  } else {
    pair(-0.5, 0.5);
    pair(-0.05, 0.05);
  }
  // Half steps apply only to whole inputs at a multiple of 0.5 within ±50, such as 2.5 or -12.
  if (std::fabs(v) <= 50 && is_whole(2 * v) && p.whole()) {
    pair(v - 0.5, v + 0.5, ResponseStyle::HalfStep, 0.5);
    pair(v - 1, v + 1, ResponseStyle::HalfStep, 1);
  }
  const double w = v == 0 ? 3 : 2 * std::fabs(v);
  pair(v - w, v + w, ResponseStyle::Wide);
  // Decades need a positive value and are skipped for matrix entries, which are the only
  // parameters with a nonzero column count.
  if (v > 0 && p.columns == 0) groups.push_back({{v / 10, 10 * v, v / 3, 3 * v}, ResponseStyle::Decades, 0});
  return groups;
}

// What one re-solve gave for the probe targets.
struct ProbeReading {
  std::vector<std::optional<double>> series;
  std::vector<std::optional<std::string>> watched;
};

ProbeReading read_targets(const OutputRecords& outputs, const ProbeTargets& targets) {
  ProbeReading reading;
  for (const ValueRef& ref : targets.series) reading.series.push_back(value_ref_number(outputs, ref));
  for (const std::string& name : targets.watched) {
    const OutputRecord* record = find_record(outputs, name);
    reading.watched.push_back(record ? short_value_text(record->value) : std::nullopt);
  }
  return reading;
}

// Relative change between 0 and 1, symmetric in the two values: 2 to 3 gives 1/5 = 0.2, and a sign
// flip from 1 to -1 gives 1. The tiny constant turns 0/0 into 0 when both values are zero.
double relative_change(double y0, double y) { return std::fabs(y - y0) / (std::fabs(y0) + std::fabs(y) + 1e-300); }

// Probes one parameter; true when it responds (style, score, series and
// watched text are then set).
bool probe(SweepParameter& p, const FigureContext& context, FigureSampler& sampler, const ProbeTargets& targets,
           const ProbeReading& base) {
  const Range range = plain_range(p);
  std::size_t samples = 0;
  for (const ProbeGroup& group : probe_groups(p)) {
    const bool dense = group.style == ResponseStyle::DenseInteger;
    // Two evaluations are kept in reserve, and ordinary groups stop after 14 solves in total.
    // Using continue rather than break lets a later dense group still run, since it has its own
    // limit of 8.
    if (evaluations_left(sampler) <= 2 || (!dense && samples >= 14)) continue;
    std::vector<double> change(targets.series.size(), 0.0);
    std::vector<bool> text_changed(targets.watched.size(), false);
    std::size_t dense_samples = 0;
    for (const double x : group.values) {
      if (dense) {
        if (dense_samples >= 8 || evaluations_left(sampler) <= 2) break;
        // Dense values outside the spec's bounds are skipped without using an evaluation.
        if ((p.lower && x < *p.lower) || (p.upper && x > *p.upper)) continue;
        ++dense_samples;
      } else if (p.integer && (x < range.lo || x > range.hi || x == p.value)) {
        continue;
      }
      ++samples;
      const auto answer = sample_solve(sampler, with_trial_value(*context.inputs, p, x));
      // A failed solve still counts toward the 14 but gives no reading.
      if (!answer) continue;
      const ProbeReading reading = read_targets(answer_outputs(*sampler.engine, sampler.key, *answer), targets);
      for (std::size_t i = 0; i < change.size(); ++i) {
        if (!reading.series[i] || !base.series[i]) continue;
        const double c = relative_change(*base.series[i], *reading.series[i]);
        if (c > change[i]) change[i] = c;
      }
      for (std::size_t i = 0; i < text_changed.size(); ++i)
        if (reading.watched[i] != base.watched[i]) text_changed[i] = true;
    }
    // The score is the largest relative change over all series, plus 1 when any watched text
    // changed. A changed text therefore outranks any numeric change alone.
    double r = 0;
    for (const double c : change)
      if (c > r) r = c;
    const auto first_text = std::find(text_changed.begin(), text_changed.end(), true);
    if (first_text != text_changed.end()) r += 1;
    // The negated comparison also treats a NaN score as no response; the next group is then tried.
    if (!(r > 1e-9)) continue;

    p.style = group.style;
    p.half_step = group.half_step;
    p.score = r;
    // Picks the focus group when this group moved its first value, or whenever its first reference
    // has an index. Otherwise it picks the single target with the largest change, where ties go to
    // the later one through >=.
    const auto focus = context.focus_group.empty()
                           ? targets.series.end()
                           : std::find(targets.series.begin(), targets.series.end(), context.focus_group[0]);
    if (focus != targets.series.end() && change[static_cast<std::size_t>(focus - targets.series.begin())] > 1e-9) {
      p.series = context.focus_group;
    } else if (!context.focus_group.empty() && context.focus_group[0].index) {
      p.series = context.focus_group;
    } else {
      std::optional<std::size_t> best;
      for (std::size_t i = 0; i < change.size(); ++i)
        if (change[i] > 1e-9 && (!best || change[i] >= change[*best])) best = i;
      if (best) p.series = {targets.series[*best]};
    }
    // Takes the first watched text that changed, else the context's text output.
    if (first_text != text_changed.end())
      p.watched = targets.watched[static_cast<std::size_t>(first_text - text_changed.begin())];
    else
      p.watched = context.text_output;
    return true;
  }
  return false;
}

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The first two whole numbers of 1 to 6 digits written in a text that is
// neither an assignment list nor a logic formula; a run of digits next to a
// decimal point is part of a decimal and is passed over.
std::vector<SweepParameter> numbers_in_text(const SweepParameter& input, const std::string& text) {
  std::vector<SweepParameter> numbers;
  // Texts over 400 bytes, assignment lists and logic formulas give no numbers. Scanning "take 3.5
  // and 12 apples, 7" skips 3 (decimals follow) and 5 (after the point), then returns 12 and 7. A
  // run of more than 6 digits is skipped too.
  if (text.size() > 400 || read_assignment_list(text) || read_logic_formula(text)) return numbers;
  for (std::size_t i = 0; i < text.size() && numbers.size() < 2;) {
    if (!ascii_digit(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && ascii_digit(text[i])) ++i;
    const bool after_point = start > 0 && text[start - 1] == '.';
    const bool before_decimals = i + 1 < text.size() && text[i] == '.' && ascii_digit(text[i + 1]);
    if (i - start > 6 || after_point || before_decimals) continue;
    SweepParameter p = input;
    p.integer = true;
    std::int64_t n = 0;
    // The run holds 1 to 6 digits, so the value is at most 999999 and fits.
    std::from_chars(text.data() + start, text.data() + i, n);
    p.value = static_cast<double>(n);
    // The template keeps the whole text and the digit run's byte range, which with_trial_value
    // replaces with each trial integer.
    p.text_template = SweepParameter::TextTemplate{text, start, i};
    p.label = format_text("the number {} in {} ({})", n, input.name, clip_words(text, 24));
    numbers.push_back(std::move(p));
  }
  return numbers;
}

// The parameters of the request's inputs: scalars first, then list entries.
std::vector<SweepParameter> form_parameters(const FigureContext& context) {
  // Entries (list, matrix and text numbers) are gathered apart from scalars, so they only fill the
  // room the scalars leave.
  std::vector<SweepParameter> scalars, entries;
  for (const auto& [name, value] : *context.inputs) {
    const ParameterSpec* spec = context.spec(name);
    if (!spec) continue;
    SweepParameter p;
    p.name = name;
    p.label = spec->label;
    p.lower = spec->lower;
    p.upper = spec->upper;
    if (spec->type == "number" || spec->type == "integer") {
      const auto text = input_value_text(value);
      const auto split = text ? split_number_unit(*text) : std::nullopt;
      if (!split) continue;
      p.value = split->number;
      if (spec->type == "integer") {
        // Integer inputs with a unit, a fraction or a magnitude over 1e15 are left out, which
        // keeps the rounding and decimal writing of trial values exact.
        if (!split->unit.empty() || !is_whole(p.value) || std::fabs(p.value) > 1e15) continue;
        p.integer = true;
      } else {
        // The written unit is kept so it can be appended to trial values. The displayed unit falls
        // back to the spec's unit when none was written.
        p.written_unit = split->unit;
        p.unit = split->unit.empty() ? spec->unit : split->unit;
      }
      scalars.push_back(std::move(p));
      continue;
    }
    if (spec->type == "text") {
      const auto text = input_value_text(value);
      if (!text) continue;
      for (SweepParameter& number : numbers_in_text(p, *text)) entries.push_back(std::move(number));
      continue;
    }
    if ((spec->type != "vector" && spec->type != "matrix") || !spec->rules) continue;
    const auto coerced = core::coerce_input(*spec->rules, value);
    if (!coerced) continue;
    p.unit = spec->unit;
    if (const auto* list = std::get_if<std::vector<double>>(&*coerced)) {
      // Lists of 1 to 64 numbers qualify, and only their first six entries become parameters. Each
      // copy carries the whole list so that one entry can be replaced.
      if (list->empty() || list->size() > 64) continue;
      p.list_values = *list;
      for (std::size_t i = 0; i < std::min<std::size_t>(list->size(), 6); ++i) {
        SweepParameter e = p;
        e.entry = i;
        e.value = (*list)[i];
        e.label = format_text("{}, entry {}", spec->label, i + 1);
        entries.push_back(std::move(e));
      }
    } else if (const auto* matrix = std::get_if<std::vector<std::vector<double>>>(&*coerced)) {
      // Matrices of up to 400 cells qualify, flattened row by row with the first row's length as
      // the column count. The first four cells become parameters, labelled by one-based row and
      // column.
      if (matrix->empty() || matrix->size() * (*matrix)[0].size() > 400) continue;
      p.columns = (*matrix)[0].size();
      for (const auto& row : *matrix) p.list_values.insert(p.list_values.end(), row.begin(), row.end());
      for (std::size_t i = 0; i < std::min<std::size_t>(p.list_values.size(), 4); ++i) {
        SweepParameter e = p;
        e.entry = i;
        e.value = p.list_values[i];
        e.label = format_text("{}, row {} column {}", spec->label, i / p.columns + 1, i % p.columns + 1);
        entries.push_back(std::move(e));
      }
    }
  }
  // Entries fill the room up to ten parameters, with at most eight entries: 3 scalars and 12
  // entries give 3 + min(7, 8, 12) = 10.
  if (scalars.size() < 10) {
    const std::size_t add = std::min({10 - scalars.size(), std::size_t{8}, entries.size()});
    scalars.insert(scalars.end(), entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(add));
  }
  if (scalars.size() > 10) scalars.resize(10);
  return scalars;
}

// Drops numbers that name a node of an edge-list input.
void drop_node_numbers(const FigureContext& context, std::vector<SweepParameter>& params) {
  // Collects the distinct node names of the first 200 edges of each edge-list input.
  std::vector<std::string> nodes;
  for (const auto& [name, value] : *context.inputs) {
    const ParameterSpec* spec = context.spec(name);
    if (!spec || spec->type != "edges" || !spec->rules) continue;
    const auto coerced = core::coerce_input(*spec->rules, value);
    const auto* edges = coerced ? std::get_if<std::vector<rt::Edge>>(&*coerced) : nullptr;
    if (!edges) continue;
    for (std::size_t i = 0; i < std::min<std::size_t>(edges->size(), 200); ++i)
      for (const std::string* node : {&(*edges)[i].a, &(*edges)[i].b})
        if (std::find(nodes.begin(), nodes.end(), *node) == nodes.end()) nodes.push_back(*node);
  }
  if (nodes.empty()) return;
  // Compares only whole values of number and vector inputs: a value of 3.0 is written as 3 and
  // dropped when some edge has a node named 3. Integer-typed inputs and text numbers are kept.
  std::erase_if(params, [&](const SweepParameter& p) {
    const ParameterSpec* spec = context.spec(p.name);
    if (!spec || (spec->type != "number" && spec->type != "vector") || !is_whole(p.value)) return false;
    const std::string text = std::to_string(round_to_int(p.value));
    return std::find(nodes.begin(), nodes.end(), text) != nodes.end();
  });
}

}  // namespace

std::optional<NumberWithUnit> split_number_unit(std::string_view text) {
  // No white space is skipped before the optional sign. The run of digits and dots may hold
  // several dots, which parse_float_text then accepts or refuses. The run needs at least one
  // digit, so ".5" passes and "." does not.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) {
    if (text[i] != '.') ++digits;
    ++i;
  }
  if (digits == 0) return std::nullopt;
  // An exponent is taken only when at least one digit follows its sign. In "3em" nothing after 3
  // is consumed, and the unit becomes "em".
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t exponent_start = j;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    if (j > exponent_start) i = j;
  }
  const std::optional<double> number = base::parse_float_text(text.substr(0, i));
  if (!number || !std::isfinite(*number)) return std::nullopt;
  const std::string_view unit = base::trim_white_space(text.substr(i));
  // A remainder that starts with an operator or a bracket marks an expression, not a unit. So
  // "2*3" and "4 (x)" give nothing, while "2 m" gives 2 and "m".
  if (!unit.empty() && std::string_view("(*+-/^").find(unit[0]) != std::string_view::npos) return std::nullopt;
  return NumberWithUnit{*number, std::string(unit)};
}

core::RequestInputs with_trial_value(const core::RequestInputs& inputs, const SweepParameter& p, double x) {
  // Builds the input's new text. For a matrix entry the whole matrix is rewritten, with spaces
  // within a row and "; " between rows: columns 2, values 1 2 3 4 and entry 1 set to 9 give "1 9;
  // 3 4". A list is joined with ", ", and integers and text numbers are rounded half away from
  // zero before writing.
  std::string text;
  if (p.text_template) {
    const auto& t = *p.text_template;
    text = format_text("{}{}{}", t.text.substr(0, t.start), round_to_int(x), t.text.substr(t.end));
  } else if (p.entry) {
    std::vector<double> values = p.list_values;
    values[*p.entry] = x;
    if (p.columns > 0) {
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += i % p.columns == 0 ? "; " : " ";
        text += base::float_repr(values[i]);
      }
    } else {
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ", ";
        text += base::float_repr(values[i]);
      }
    }
  } else if (p.integer) {
    text = std::to_string(round_to_int(x));
  } else {
    text = base::float_repr(x);
    if (!p.written_unit.empty()) text += " " + p.written_unit;
  }
  return with_text_value(inputs, p.name, text);
}

std::vector<SweepParameter> rank_parameters(const FigureContext& context, FigureSampler& sampler,
                                            const ProbeTargets& targets) {
  std::vector<SweepParameter> params = form_parameters(context);
  drop_node_numbers(context, params);
  // Keeps at most one parameter per ten evaluations left, and at least one: 45 left keeps four.
  const std::size_t affordable = std::max<std::size_t>(evaluations_left(sampler) / 10, 1);
  if (params.size() > affordable) params.resize(affordable);

  const std::uint64_t left = evaluations_left(sampler);
  // With nine or fewer evaluations there is no probing. The first parameter is kept with score 1
  // and the focus and text outputs.
  if (left <= 9) {
    if (params.empty()) return params;
    params.resize(1);
    SweepParameter& p = params[0];
    p.score = 1.0;
    p.series = context.focus_group;
    p.watched = context.text_output;
    const double v = p.value;
    // With two or fewer left, a whole integer of at least 16 is tried at distinct fractions of
    // itself. Each trial must be at least the lower bound (0 without one) and below the value: v =
    // 20 gives 10, 5, 15, 3, 8, 1, 18, and the 1 from 0.625 repeats and is dropped.
    if (p.integer && p.whole() && v >= 16 && left <= 2) {
      std::vector<double> trials;
      for (const double f : {0.5, 0.25, 0.75, 0.125, 0.375, 0.0625, 0.875, 0.03125}) {
        const double t = static_cast<double>(round_to_int(v * f));
        if (t >= p.lower.value_or(0) && t < v && std::find(trials.begin(), trials.end(), t) == trials.end())
          trials.push_back(t);
      }
      p.trial_values = std::move(trials);
    } else if (!p.integer && v != 0 && left <= 5) {
      // A non-integer with at most five left is tried at ±30 percent. Otherwise no trial values
      // are set, and the sweep uses the plain range.
      p.trial_values = std::vector<double>{0.7 * v, 1.3 * v};
    }
    return params;
  }

  // The unchanged answer is the baseline that every probe compares against.
  const ProbeReading base = read_targets(context.outputs, targets);
  std::vector<SweepParameter> responding;
  for (SweepParameter& p : params) {
    // Parameters not reached before fewer than three evaluations remain are left out of the
    // result.
    if (evaluations_left(sampler) < 3) break;
    if (probe(p, context, sampler, targets, base)) responding.push_back(std::move(p));
  }
  // The sort is stable, so equal scores keep form order, with scalars ahead of entries.
  std::stable_sort(responding.begin(), responding.end(),
                   [](const SweepParameter& a, const SweepParameter& b) { return a.score > b.score; });
  return responding;
}

Range sweep_range(const SweepParameter& p) {
  const double v = p.value;
  double lo = 0, hi = 0;
  // Each style spans the interval its probe group used, widened for half steps to eight steps each
  // way. Decades with a value of zero or less, and the None and DenseInteger styles, use the plain
  // range, which applies the limits itself.
  if (p.style == ResponseStyle::HalfStep) {
    lo = v - 8 * p.half_step;
    hi = v + 8 * p.half_step;
  } else if (p.style == ResponseStyle::Decades && v > 0) {
    lo = v / 10;
    hi = 10 * v;
  } else if (p.style == ResponseStyle::Wide) {
    const double w = v == 0 ? 3 : 2 * std::fabs(v);
    lo = v - w;
    hi = v + w;
  } else {
    return plain_range(p);
  }
  apply_limits(p, lo, hi);
  return {lo, hi};
}

std::vector<double> sample_values(const SweepParameter& p, std::size_t n) {
  const double v = p.value;
  std::vector<double> values;
  // Given trial values are used as they are: finite ones only, at most 64.
  if (p.trial_values) {
    for (const double t : *p.trial_values)
      if (std::isfinite(t) && values.size() < 64) values.push_back(t);
  } else {
    const auto [lo, hi] = sweep_range(p);
    if (p.style == ResponseStyle::HalfStep) {
      // Half steps give up to n/2 steps on each side (at most 8, at least 1), kept inside the
      // range. With n = 9, v = 2 and a half step of 0.5, the values run from 0 to 4 by 0.5.
      std::size_t h = std::min<std::size_t>(n / 2, 8);
      if (h == 0) h = 1;
      for (std::int64_t k = -static_cast<std::int64_t>(h); k <= static_cast<std::int64_t>(h); ++k) {
        const double x = v + static_cast<double>(k) * p.half_step;
        if (lo <= x && x <= hi) values.push_back(x);
      }
    } else if (p.integer) {
      // Integers are spread by a whole stride over the m points of the range. Lo 5, hi 45 and n 12
      // give m = 41, stride 4 and 11 values: 5, 9, ..., 45.
      const double span = hi - lo;
      const double m = span >= 0 ? std::floor(span) + 1 : 1;
      const double stride = std::max(std::ceil(m / static_cast<double>(n)), 1.0);
      const double count = std::ceil(m / stride);
      for (double i = 0; i < count; ++i) values.push_back(lo + i * stride);
    } else if (p.style == ResponseStyle::Decades && lo > 0) {
      // Decades are spaced evenly in logarithm from lo to hi; with n of 1, only lo is produced.
      const double last = static_cast<double>(std::max<std::size_t>(n - 1, 1));
      for (std::size_t i = 0; i < n; ++i) values.push_back(lo * std::pow(hi / lo, static_cast<double>(i) / last));
    } else {
      const double last = static_cast<double>(std::max<std::size_t>(n - 1, 1));
      for (std::size_t i = 0; i < n; ++i) values.push_back(lo + static_cast<double>(i) * (hi - lo) / last);
    }
  }
  // Unless a sample already lies within a relative 1e-12 of the current value, that value is added
  // and the list sorted, so the sweep includes the present answer.
  const double tolerance = std::max(std::fabs(v), 1e-300) * 1e-12;
  for (const double x : values)
    if (std::fabs(x - v) <= tolerance) return values;
  values.push_back(v);
  std::stable_sort(values.begin(), values.end(), [](double a, double b) { return a < b; });
  return values;
}

std::string axis_title(const SweepParameter& p) {
  // Takes the label without its unit note, capitalised and clipped to 52, then adds the unit in
  // brackets when shows_unit allows it.
  return clip_label(capitalize_first(without_unit_note(p.label, p.unit)), 52) +
         (shows_unit(p.unit) ? format_text(" ({})", p.unit) : "");
}

std::string parameter_name(const SweepParameter& p) {
  if (p.text_template) return format_text("the number in {}", p.name);
  if (!p.entry) return p.name;
  // Entries are shown one-based. A matrix entry is split row-major, so with 3 columns entry 4 is
  // [2,2].
  if (p.columns == 0) return format_text("{}[{}]", p.name, *p.entry + 1);
  const std::size_t c = std::max<std::size_t>(p.columns, 1);
  return format_text("{}[{},{}]", p.name, *p.entry / c + 1, *p.entry % c + 1);
}

std::string output_display_name(std::span<const OutputRecord> outputs, std::string_view name) {
  const OutputRecord* record = find_record(outputs, name);
  // Uses the record's meaning when it has one, else the raw name.
  return record && !record->meaning.empty() ? record->meaning : std::string(name);
}

// Lists each index from 0 to n-1 once: both ends first, then midpoints breadth-first, so any
// prefix spreads over the whole range. For n = 5 the order is 0, 4, 2, 1, 3.
std::vector<std::size_t> bisection_order(std::size_t n) {
  std::vector<std::size_t> order;
  if (n == 0) return order;
  order.push_back(0);
  if (n > 1) order.push_back(n - 1);
  std::vector<std::pair<std::size_t, std::size_t>> queue{{0, n - 1}};
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const auto [lo, hi] = queue[head];
    const std::size_t mid = (lo + hi) / 2;
    if (mid != lo && mid != hi) {
      order.push_back(mid);
      queue.emplace_back(lo, mid);
      queue.emplace_back(mid, hi);
    }
  }
  return order;
}

}  // namespace ov::fig
