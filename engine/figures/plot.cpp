#include "engine/figures/plot.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <tuple>

#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/measure.hpp"
#include "engine/figures/texts.hpp"

namespace ov::fig {

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

std::int64_t saturate_i32(double x) {
  if (std::isnan(x)) return 0;
  return static_cast<std::int64_t>(std::clamp(x, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

std::string number4(double x) { return xml_escape(base::format_number(x, 4)); }

// Texts keep this far from the canvas edges and from each other.
constexpr double canvas_width = 520, canvas_margin = 2, label_gap = 4;
// Texts left of the plot start right of the rotated y title's ink.
constexpr double y_title_clear = 24;
// Tick labels are never set smaller than this, and neighbouring x tick
// labels keep this far apart (a digit and a half at the normal size).
constexpr double smallest_tick_size = 8, tick_gap = 12;

}  // namespace

double AxisScale::map(double v) const {
  const double t = log ? (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo)) : (v - lo) / (hi - lo);
  return pixel_lo + t * (pixel_hi - pixel_lo);
}

std::string series_class(std::string_view base, std::size_t i) {
  const std::size_t slot = i % 4;
  return slot == 0 ? std::string(base) : format_text("{}{}", base, slot + 1);
}

std::vector<std::size_t> RegionColours::slots(std::span<const std::string> names) {
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::vector<std::size_t> out(names.size(), none);
  std::array<bool, 4> in_figure{};
  const auto held = [&](const std::string& name) {
    return std::find_if(taken.begin(), taken.end(), [&](const auto& t) { return t.first == name; });
  };
  // The names met before keep their slots; then each new name takes a slot
  // that no name of the page holds, or failing that one no name of this
  // figure holds. (A page with more than four names shares a slot between
  // two names of different figures; a name that meets its slot taken in a
  // figure of more names borrows another there.)
  for (std::size_t i = 0; i < names.size(); ++i)
    if (const auto at = held(names[i]); at != taken.end() && !in_figure[at->second]) {
      out[i] = at->second;
      in_figure[out[i]] = true;
    }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (out[i] != none) continue;
    std::array<bool, 4> on_page{};
    for (const auto& t : taken) on_page[t.second] = true;
    std::size_t slot = none;
    for (std::size_t s = 0; s < 4 && slot == none; ++s)
      if (!in_figure[s] && !on_page[s]) slot = s;
    for (std::size_t s = 0; s < 4 && slot == none; ++s)
      if (!in_figure[s]) slot = s;
    if (slot == none) slot = i % 4;
    out[i] = slot;
    in_figure[slot] = true;
    if (held(names[i]) == taken.end()) taken.emplace_back(names[i], slot);
  }
  return out;
}

std::vector<std::size_t> region_slots(RegionColours* colours, std::span<const std::string> names) {
  if (colours) return colours->slots(names);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < names.size(); ++i) out.push_back(i % 4);
  return out;
}

namespace {

// About a fifth of the span, as 1, 2 or 5 times a power of ten.
double tick_step(double span) {
  const double raw = span / 5;
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  const double r = raw / mag;
  const double factor = r < 1.5 ? 1 : r < 3 ? 2 : r < 7 ? 5 : 10;
  return factor * mag;
}

// The next step of that kind: 1 -> 2 -> 5 -> 10 times the power of ten.
double wider_step(double step) {
  const double mag = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double factor = std::round(step / mag);
  return (factor < 1.5 ? 2 : factor < 3.5 ? 5 : 10) * mag;
}

// Ticks of a linear scale every `widen` steps of the next kinds past the
// normal one (0: the normal step), or of a logarithmic scale every
// `widen` decades more than the normal number.
std::vector<double> ticks_of(const AxisScale& scale, int widen) {
  const double lo = scale.lo;
  const double hi = scale.hi;
  std::vector<double> ticks;
  if (scale.log) {
    const std::int64_t a = saturate_i32(std::ceil(std::log10(lo)));
    const std::int64_t b = saturate_i32(std::floor(std::log10(hi)));
    std::int64_t n = b - a + 1;
    if (n < 2) n = 1;
    const std::int64_t step = std::max<std::int64_t>((n + 5) / 6, 1) + widen;
    if (b < a) return {std::sqrt(hi / lo) * lo};
    for (std::int64_t k = a; k <= b; k += step) ticks.push_back(std::pow(10.0, static_cast<double>(k)));
    return ticks;
  }
  const double span = hi - lo;
  if (!(span > 0) || !std::isfinite(span)) return {lo};
  double step = tick_step(span);
  if (scale.whole) step = std::max(step, 1.0);
  for (int i = 0; i < widen; ++i) step = wider_step(step);
  double t = std::ceil(lo / step) * step;
  const double eps = step * 1e-9;
  const double limit = hi + eps;
  while (t <= limit && ticks.size() < 12) {
    ticks.push_back(std::fabs(t) < eps ? 0.0 : t);
    t = t + step;
  }
  return ticks;
}

// A number with a fixed count of decimals, trailing zeros after the point
// dropped ("1.5", "15000", "0.0005"); never "-0".
std::string fixed_text(double x, int decimals) {
  char buffer[800];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed,
                                       std::clamp(decimals, 0, 400));
  if (ec != std::errc()) return base::format_number(x, 17);
  std::string text(buffer, end);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

// A whole number in superscript digits ("⁻⁶").
std::string superscript(std::int64_t k) {
  static constexpr std::string_view digits[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                                "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  std::string text = k < 0 ? "\u207b" : "";
  for (const char c : std::to_string(k < 0 ? -k : k)) text += digits[c - '0'];
  return text;
}

// The common factor that an axis title names for its tick labels ("×10³").
std::string power_text(int power) { return "\u00d710" + superscript(power); }

std::size_t longest(const std::vector<std::string>& labels) {
  std::size_t n = 0;
  for (const std::string& label : labels) n = std::max(n, char_count(label));
  return n;
}

// The labels of a scale's ticks, every one of an axis in one notation, and
// the power of ten that they leave to the axis title (0: none).
struct TickLabels {
  std::vector<std::string> texts;
  int power = 0;
};

// The ticks of a logarithmic scale are powers of ten: written out from 0.001
// to 10000, else all as powers ("10⁻⁶", "10⁰", "10³"). A tick that is not a
// power of ten (the middle of a range without one) keeps 4 digits.
TickLabels log_tick_labels(std::span<const double> ticks) {
  std::vector<std::int64_t> powers;
  for (const double v : ticks) {
    const double k = std::round(std::log10(v));
    if (!(std::fabs(std::pow(10.0, k) - v) <= 1e-9 * v)) {
      TickLabels out;
      for (const double t : ticks) out.texts.push_back(base::format_number(t, 4));
      return out;
    }
    powers.push_back(static_cast<std::int64_t>(k));
  }
  const bool written_out =
      std::all_of(powers.begin(), powers.end(), [](std::int64_t k) { return k >= -3 && k <= 4; });
  TickLabels out;
  for (std::size_t i = 0; i < ticks.size(); ++i)
    out.texts.push_back(written_out ? fixed_text(ticks[i], static_cast<int>(std::max<std::int64_t>(-powers[i], 0)))
                                    : "10" + superscript(powers[i]));
  return out;
}

// The place of a number's first digit (2 for 150, -3 for 0.005).
int digit_place(double v) { return static_cast<int>(std::floor(std::log10(std::fabs(v)) + 1e-9)); }

// The labels of a linear scale's ticks with as many digits as the step
// between them needs, so that neighbours differ however narrow the range:
// in plain digits divided by 10 to the `power` (none for 0), "15" for
// 15000000 and 6. Two ticks or more.
std::vector<std::string> scaled_labels(std::span<const double> ticks, int power) {
  const int last = digit_place(std::fabs(ticks[1] - ticks[0]));
  std::vector<std::string> texts;
  const double factor = std::pow(10.0, power);
  for (const double v : ticks) texts.push_back(fixed_text(power == 0 ? v : v / factor, std::max(power - last, 0)));
  return texts;
}

// The same labels each with an exponent ("1.5e+08", "-7e+11"), zero as "0".
// Two ticks or more.
std::vector<std::string> exponent_labels(std::span<const double> ticks) {
  const int last = digit_place(std::fabs(ticks[1] - ticks[0]));
  std::vector<std::string> texts;
  for (const double v : ticks) {
    if (v == 0 || !std::isfinite(v)) {
      texts.push_back(base::format_number(v, 4));
      continue;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", std::clamp(digit_place(v) - last, 0, 16), v);
    std::string text = buffer;
    const std::size_t e = text.find('e');
    std::size_t cut = e;
    if (text.find('.') < e) {
      while (text[cut - 1] == '0') --cut;
      if (text[cut - 1] == '.') --cut;
    }
    texts.push_back(text.substr(0, cut) + text.substr(e));
  }
  return texts;
}

// Whether a label writes a run of five or more zeros, which the eye cannot
// count at a glance ("100000", "-0.0000008": a point inside the run does not
// end it).
bool long_zero_run(std::string_view label) {
  std::size_t run = 0;
  for (const char c : label) {
    if (c == '0') {
      if (++run >= 5) return true;
    } else if (c != '.') {
      run = 0;
    }
  }
  return false;
}

// The labels of a linear axis in one notation: plain digits, the ticks
// divided by a common power of ten that a title names (from the power of
// the largest tick down to that of the step, and two below for a power of
// three), or an exponent on each. Labels read at a glance when none carries
// a long run of zeros and each fits in `room` characters at the normal size.
// The first of these groups with labels that read at a glance gives the
// shortest of them (labels and power together; plain digits win a tie, and a
// power of three, kilo or mega, wins among powers):
//   1. plain digits and the powers that the title takes as it is
//      (`takes_whole`), and on an axis without a title labels with exponents
//      where they are shorter;
//   2. labels with exponents;
//   3. the powers for which the title is shortened.
// When none reads at a glance (a narrow band about a large value needs more
// digits than fit), the labels without a long run of zeros win, then those
// that fit in `least_room` characters at the least size, then the first
// group, then the shortest.
TickLabels linear_tick_labels(std::span<const double> ticks, bool titled, const std::function<bool(int)>& takes_whole,
                              std::size_t room, std::size_t least_room) {
  TickLabels out;
  const double step = ticks.size() >= 2 ? std::fabs(ticks[1] - ticks[0]) : 0;
  if (!(step > 0) || !std::isfinite(step)) {
    for (const double v : ticks) out.texts.push_back(base::format_number(v, ticks.size() >= 2 ? 17 : 4));
    return out;
  }
  const int last = digit_place(step);
  int first = last;
  for (const double v : ticks)
    if (v != 0 && std::isfinite(v)) first = std::max(first, digit_place(v));
  constexpr int exponents = INT_MIN;  // the power of the candidate with an exponent on each label
  struct Candidate {
    TickLabels labels;
    int group;
  };
  std::vector<Candidate> candidates{{{scaled_labels(ticks, 0), 0}, 1},
                                    {{exponent_labels(ticks), exponents}, titled ? 2 : 1}};
  if (titled)
    for (int power = first; power >= last - 2 && power >= first - 40; --power)
      if (power != 0)
        candidates.push_back({{scaled_labels(ticks, power), power}, takes_whole(power) ? 1 : 3});
  const auto zero_run = [](const TickLabels& c) {
    return std::any_of(c.texts.begin(), c.texts.end(), [](const std::string& t) { return long_zero_run(t); });
  };
  const auto length = [](const TickLabels& c) {
    return longest(c.texts) + (c.power != 0 && c.power != exponents ? char_count(power_text(c.power)) : 0);
  };
  // Whether labels a are better than b: shorter, else plain digits, else a
  // power of three; exponents only when strictly shorter.
  const auto better = [&](const TickLabels& a, const TickLabels& b) {
    const std::size_t la = length(a), lb = length(b);
    if (la != lb) return la < lb;
    if (a.power == exponents || b.power == 0) return false;
    if (b.power == exponents || a.power == 0) return true;
    return b.power % 3 != 0 && a.power % 3 == 0;
  };
  const Candidate* best = nullptr;
  for (const Candidate& c : candidates) {
    if (zero_run(c.labels) || longest(c.labels.texts) > room) continue;
    if (!best || c.group < best->group || (c.group == best->group && better(c.labels, best->labels))) best = &c;
  }
  if (!best)
    for (const Candidate& c : candidates) {
      const auto rank = [&](const Candidate& t) {
        return std::tuple{zero_run(t.labels), longest(t.labels.texts) > least_room, t.group};
      };
      if (!best || rank(c) < rank(*best) || (rank(c) == rank(*best) && better(c.labels, best->labels))) best = &c;
    }
  out = best->labels;
  if (out.power == exponents) out.power = 0;
  return out;
}

// A title with the power of ten that its tick labels leave out: before its
// unit ("Force (×10³ kN)") or, without one, in a bracket at its end ("Ratio
// (×10³)").
std::string with_power(std::string title, int power) {
  const std::string factor = power_text(power);
  const std::size_t ending = distinguishing_ending(title);
  const std::size_t unit = title.rfind(" (");
  if (ending < title.size() && unit != std::string::npos && unit >= ending && title.ends_with(')'))
    return title.insert(unit + 2, factor + " ");
  return title.empty() ? factor : format_text("{} ({})", title, factor);
}

// The axis titles are shortened, in the middle so that their units and
// entries stay, to these counts of characters and to what the canvas holds
// on both sides of their centres (x 300 and y 161).
constexpr std::size_t x_title_chars = 62, y_title_chars = 34;
constexpr double x_title_width = 2 * (canvas_width - 300 - canvas_margin), y_title_width = 2 * (161 - canvas_margin);

// An axis title within `n` characters and `width`, with the power of ten
// (none for 0) that its tick labels leave out: whole when it fits with the
// power, else shortened by the room the power takes first.
std::string axis_title_text(std::string_view title, int power, std::size_t n, double width) {
  if (power == 0) return fit_title(title, n, FigureFont::bold, title_size, width);
  std::string whole = with_power(std::string(title), power);
  if (fit_title(whole, n, FigureFont::bold, title_size, width) == whole) return whole;
  const std::string factor = power_text(power);
  const std::size_t extra = char_count(factor) + 3;
  return with_power(fit_title(title, n > extra + 1 ? n - extra : 1, FigureFont::bold, title_size,
                              width - text_width(" (" + factor + ")", FigureFont::bold, title_size)),
                    power);
}

// The labels of an axis's ticks, each within `room` characters at the
// normal size where they can be, else within `least_room` at the least
// size. The title takes a power of ten as it is when it shows as much of
// itself with the power as without (all of it, or shortened either way).
TickLabels axis_labels(std::span<const double> ticks, bool log, std::string_view title, std::size_t n, double width,
                       std::size_t room = std::numeric_limits<std::size_t>::max(),
                       std::size_t least_room = std::numeric_limits<std::size_t>::max()) {
  if (log) return log_tick_labels(ticks);
  const bool shortened = fit_title(title, n, FigureFont::bold, title_size, width) != title;
  const auto takes_whole = [&](int power) {
    return shortened || axis_title_text(title, power, n, width) == with_power(std::string(title), power);
  };
  return linear_tick_labels(ticks, !title.empty(), takes_whole, room, least_room);
}

double widest(const std::vector<std::string>& labels, double size) {
  double w = 0;
  for (const std::string& label : labels) w = std::max(w, text_width(label, FigureFont::mono, size));
  return w;
}

// Tick labels set smaller than their class's size carry their own size.
std::string size_style(double size) {
  return size < tick_size ? format_text(" style=\"font-size:{}px\"", shortest_number(size)) : "";
}

// Where the labels of x ticks stand: centred under their ticks, moved inside
// the canvas at its edges; a label that would come within `tick_gap` of the
// one before it has no place, and then the row is not complete.
struct XLabelRow {
  std::vector<std::optional<double>> centres;
  bool complete = true;
};
XLabelRow x_label_row(const AxisScale& x, std::span<const double> ticks, const std::vector<std::string>& labels,
                      double size) {
  XLabelRow row;
  double free_from = -inf;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const double px = x.map(ticks[i]);
    if (!std::isfinite(px)) {  // a tick off the scale has neither grid line nor label
      row.centres.push_back(std::nullopt);
      continue;
    }
    const double w = text_width(labels[i], FigureFont::mono, size);
    const double at = std::clamp(px, canvas_margin + w / 2, canvas_width - canvas_margin - w / 2);
    if (at - w / 2 < free_from) {
      row.centres.push_back(std::nullopt);
      row.complete = false;
      continue;
    }
    row.centres.push_back(at);
    free_from = at + w / 2 + tick_gap;
  }
  return row;
}

}  // namespace

std::vector<double> tick_values(const AxisScale& scale) { return ticks_of(scale, 0); }

void write_headline(std::string& body, std::string_view headline) {
  if (headline.empty()) return;
  // A headline too long for x 96 starts further left (not past the rotated
  // y title); when it is still too long there, its last labels go whole,
  // and only a first label that is too long alone is shortened.
  const double room = canvas_width - canvas_margin;
  std::size_t last = 0;
  while (text_width(headline, FigureFont::mono, title_size) > room - y_title_clear &&
         (last = headline.rfind(";  ")) != std::string_view::npos)
    headline = headline.substr(0, last);
  const double w = text_width(headline, FigureFont::mono, title_size);
  const double x = std::max(std::min(96.0, room - w), y_title_clear);
  body += format_text("<text class=\"ovp-mt\" x=\"{}\" y=\"20\">{}</text>", shortest_number(std::floor(x)),
                      xml_escape(fit_text(headline, FigureFont::mono, title_size, room - std::floor(x))));
}

void write_axes(std::string& body, const std::optional<AxisScale>& x, const std::optional<AxisScale>& y,
                std::string_view x_title, std::string_view y_title, std::string_view headline) {
  int x_power = 0, y_power = 0;  // of ten, left out of the tick labels and named in the titles
  if (x) {
    // Every x tick is labelled. When neighbouring labels would touch, the
    // ticks take the next wider step, so that they stay evenly spaced over
    // the whole axis; when even two ticks would touch, the labels are set
    // smaller, and at the least size a label that still touches is left out.
    std::vector<double> ticks = ticks_of(*x, 0);
    TickLabels labels = axis_labels(ticks, x->log, x_title, x_title_chars, x_title_width);
    double size = tick_size;
    XLabelRow row = x_label_row(*x, ticks, labels.texts, size);
    for (int widen = 1; !row.complete && widen <= 30; ++widen) {
      std::vector<double> wider = ticks_of(*x, widen);
      if (wider.size() < 2) break;
      ticks = std::move(wider);
      labels = axis_labels(ticks, x->log, x_title, x_title_chars, x_title_width);
      row = x_label_row(*x, ticks, labels.texts, size);
    }
    while (!row.complete && size > smallest_tick_size) {
      size = std::max(size - 0.5, smallest_tick_size);
      row = x_label_row(*x, ticks, labels.texts, size);
    }
    x_power = labels.power;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      const double px = x->map(ticks[i]);
      if (!std::isfinite(px)) continue;
      body += format_text("<line class=\"ovp-g\" x1=\"{0}\" y1=\"44\" x2=\"{0}\" y2=\"278\"/>", fmt1(px));
      if (row.centres[i])
        body += format_text("<text class=\"ovp-t\" x=\"{}\" y=\"298\" text-anchor=\"middle\"{}>{}</text>",
                            fmt1(*row.centres[i]), size_style(size), xml_escape(labels.texts[i]));
    }
  }
  if (y) {
    // The y labels end at x 90 and start right of the rotated y title (or
    // at the canvas margin without one); labels that no notation fits there
    // (a narrow band about a large value) are set smaller.
    const std::vector<double> ticks = tick_values(*y);
    const double room = 90 - (y_title.empty() ? canvas_margin : y_title_clear);
    const TickLabels labels =
        axis_labels(ticks, y->log, y_title, y_title_chars, y_title_width,
                    static_cast<std::size_t>(room / text_width("0", FigureFont::mono, tick_size)),
                    static_cast<std::size_t>(room / text_width("0", FigureFont::mono, smallest_tick_size)));
    y_power = labels.power;
    const double w = widest(labels.texts, tick_size);
    const double size =
        w <= room ? tick_size : std::max(std::floor(10 * tick_size * room / w) / 10, smallest_tick_size);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      const double py = y->map(ticks[i]);
      if (!std::isfinite(py)) continue;
      body += format_text(
          "<line class=\"ovp-g\" x1=\"96\" y1=\"{0}\" x2=\"504\" y2=\"{0}\"/><text class=\"ovp-t\" x=\"90\" y=\"{1}\" "
          "text-anchor=\"end\"{2}>{3}</text>",
          fmt1(py), fmt1(py + 5), size_style(size),
          xml_escape(fit_text(labels.texts[i], FigureFont::mono, size, room)));
    }
  }
  body += "<rect class=\"ovp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>";
  if (!x_title.empty())
    body += format_text("<text class=\"ovp-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">{}</text>",
                        xml_escape(axis_title_text(x_title, x_power, x_title_chars, x_title_width)));
  if (!y_title.empty())
    body += format_text(
        "<text class=\"ovp-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">{}</text>",
        xml_escape(axis_title_text(y_title, y_power, y_title_chars, y_title_width)));
  write_headline(body, headline);
}

void write_legend(std::string& body, std::span<const LegendEntry> entries) {
  std::vector<const LegendEntry*> taken;
  for (auto it = entries.rbegin(); it != entries.rend() && taken.size() < 4; ++it)
    if (!it->name.empty()) taken.push_back(&*it);
  // Each entry takes its swatch (16), its label's width and a gap (6); when
  // the row would start left of the canvas, the longest labels are shortened
  // to one common width so that the row fits.
  std::vector<std::string> labels;
  std::vector<double> widths;
  for (const LegendEntry* entry : taken) {
    labels.push_back(clip_text(entry->name, 22));
    widths.push_back(text_width(labels.back(), FigureFont::book, label_size));
  }
  const double room = 504 - canvas_margin - 22 * static_cast<double>(taken.size());
  auto total = [&](double cap) {
    double sum = 0;
    for (const double w : widths) sum += std::min(w, cap);
    return sum;
  };
  double cap = inf;
  if (total(cap) > room) {
    double lo = 0, hi = *std::max_element(widths.begin(), widths.end());
    for (int i = 0; i < 40; ++i) (total((lo + hi) / 2) <= room ? lo : hi) = (lo + hi) / 2;
    cap = lo;
  }
  double x = 504;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    // An entry's index ("[2]") stays whole, so that the entries of one list
    // remain told apart.
    std::string label = fit_text(labels[i], FigureFont::book, label_size, cap);
    const std::size_t open = labels[i].rfind('[');
    if (label != labels[i] && open != std::string::npos && open > 0 && labels[i].ends_with(']')) {
      const std::string index = labels[i].substr(open);
      const double room = cap - text_width(index, FigureFont::book, label_size);
      const std::string head = fit_text(labels[i].substr(0, open), FigureFont::book, label_size, room);
      if (!head.empty()) label = head + index;
    }
    x = x - (std::min(widths[i], cap) + 22);
    body += format_text(
        "<rect class=\"{}\" x=\"{}\" y=\"28\" width=\"12\" height=\"10\"/><text class=\"ovp-lt\" x=\"{}\" "
        "y=\"37\">{}</text>",
        taken[i]->class_name, fmt1(x), fmt1(x + 16), xml_escape(label));
  }
}

namespace {

// Walks the points of a series as its line is drawn: visit(move, px, py) for
// each point drawn, `move` when the line starts anew there.
template <class Visit>
void walk_line(std::span<const std::optional<PlotPoint>> points, const AxisScale& x, const AxisScale& y, Visit visit) {
  bool pen_down = false;
  struct Drawn {
    double y;   // data value
    double py;  // canvas coordinate
  };
  std::optional<Drawn> previous;
  for (const auto& point : points) {
    if (!point || (x.log && point->x <= 0) || (y.log && point->y <= 0)) {
      pen_down = false;
      continue;
    }
    const double px = x.map(point->x);
    const double py = y.map(point->y);
    if (!std::isfinite(px) || !std::isfinite(py)) {
      pen_down = false;
      continue;
    }
    const bool jump = previous && previous->y * point->y < 0 && std::fabs(py - previous->py) > 140.4;
    visit(jump || !pen_down, px, py);
    pen_down = true;
    previous = Drawn{point->y, py};
  }
}

}  // namespace

std::string path_data(std::span<const std::optional<PlotPoint>> points, const AxisScale& x, const AxisScale& y) {
  std::string d;
  walk_line(points, x, y,
            [&](bool move, double px, double py) { d += format_text("{}{},{} ", move ? 'M' : 'L', fmt1(px), fmt1(py)); });
  while (!d.empty() && d.back() == ' ') d.pop_back();
  return d;
}

void widen_range(double& lo, double& hi) {
  if (lo >= hi || !std::isfinite(hi - lo)) {
    const double d = lo == 0 ? 1 : 0.1 * std::fabs(lo);
    lo = lo - d;
    hi = hi + d;
  }
}

void pad_range(double& lo, double& hi) {
  widen_range(lo, hi);
  const double p = 0.06 * (hi - lo);
  lo = lo - p;
  hi = hi + p;
}

std::pair<AxisScale, AxisScale> equal_scales(const std::vector<double>& xs, const std::vector<double>& ys) {
  auto extremes = [](const std::vector<double>& v) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const double x : v) {
      if (std::isnan(x)) continue;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    return std::pair{lo, hi};
  };
  const auto [x_min, x_max] = extremes(xs);
  const auto [y_min, y_max] = extremes(ys);
  const double cx = (x_max + x_min) * 0.5, cy = (y_max + y_min) * 0.5;
  const double sx = x_max - x_min, sy = y_max - y_min;
  double h = std::isnan(sx) ? sy : std::isnan(sy) ? sx : std::max(sx, sy);
  h = std::isnan(h) ? 1e-300 : std::max(h, 1e-300);
  h = h * 0.58;
  double x_lo = cx - 408 * h / 234, x_hi = cx + 408 * h / 234, y_lo = cy - h, y_hi = cy + h;
  widen_range(x_lo, x_hi);
  widen_range(y_lo, y_hi);
  return {AxisScale{x_lo, x_hi, plot_left, plot_right, false}, AxisScale{y_lo, y_hi, plot_bottom, plot_top, false}};
}

std::string shortest_number(double x) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
  return ec == std::errc() ? std::string(buffer, end) : base::float_repr(x);
}

namespace {

// The ink of the marker's label about its baseline (the monospace bold face
// at the title size, descenders and brackets included), the room it keeps
// from the lines and dots of the series, and from the frame, other texts and
// the marker's ring.
constexpr double label_ascent = 11.5, label_descent = 3.5, curve_clearance = 4, solid_clearance = 3;

struct Box {
  double left, top, right, bottom;
};

// What a marker label keeps clear of: the lines and dots of the series (the
// whole label where it can, else its numbers), and what none of it may cover.
struct LabelObstacles {
  std::vector<std::array<double, 4>> lines;  // x1, y1, x2, y2 on the canvas
  std::vector<Box> dots;
  std::vector<Box> solid;
};

// Where a label stands: the left end of its ink and its baseline.
struct LabelSpot {
  double left, baseline;
};

// The stretches of a label of width w that must stay clear of the series,
// relative to its left end: the whole label, or only the numbers it quotes
// (the words after each " = ").
std::vector<std::pair<double, double>> number_stretches(const std::string& label) {
  std::vector<std::pair<double, double>> out;
  for (std::size_t at = 0; (at = label.find(" = ", at)) != std::string::npos;) {
    at += 3;
    const std::size_t end = std::min(label.find(' ', at), label.size());
    if (end > at)
      out.push_back({text_width(std::string_view(label).substr(0, at), FigureFont::mono, title_size),
                     text_width(std::string_view(label).substr(0, end), FigureFont::mono, title_size)});
  }
  return out;
}

// The x extent of a segment within the band of canvas y from top to bottom.
std::optional<std::pair<double, double>> extent_in_band(const std::array<double, 4>& s, double top, double bottom) {
  const auto [x1, y1, x2, y2] = s;
  if (y1 == y2) {
    if (y1 < top || y1 > bottom) return std::nullopt;
    return std::pair{std::min(x1, x2), std::max(x1, x2)};
  }
  double t0 = (top - y1) / (y2 - y1), t1 = (bottom - y1) / (y2 - y1);
  if (t0 > t1) std::swap(t0, t1);
  t0 = std::max(t0, 0.0);
  t1 = std::min(t1, 1.0);
  if (t0 > t1) return std::nullopt;
  const double a = x1 + t0 * (x2 - x1), b = x1 + t1 * (x2 - x1);
  return std::pair{std::min(a, b), std::max(a, b)};
}

// The spot for a label of width w nearest to the marker at (px, py) where its
// ink stays inside the plot, clear of the solid obstacles, and clear of the
// series over the given stretches; none when there is no such spot. The rows
// are tried every 2 units; on each the left ends that meet nothing form
// gaps, and each gap offers its left end nearest to the one that centres the
// label over the marker.
std::optional<LabelSpot> free_spot(const LabelObstacles& obstacles, double w,
                                   std::span<const std::pair<double, double>> stretches, double px, double py) {
  const double least_left = plot_left + solid_clearance, most_left = plot_right - solid_clearance - w;
  const double first = plot_top + solid_clearance + label_ascent, last = plot_bottom - solid_clearance - label_descent;
  if (most_left < least_left || last < first) return std::nullopt;
  // The rows nearest to the marker first: once a spot is found, no farther
  // row can offer a nearer one.
  std::vector<std::pair<double, double>> rows;  // distance up or down, baseline
  for (double baseline = first; baseline <= last; baseline += 2)
    rows.push_back({std::max({0.0, baseline - label_ascent - py, py - baseline - label_descent}), baseline});
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::optional<LabelSpot> best;
  double best_distance = inf;
  std::vector<std::pair<double, double>> blocked;  // left ends that meet something
  for (const auto& [dy, baseline] : rows) {
    if (dy >= best_distance) break;
    const double top = baseline - label_ascent, bottom = baseline + label_descent;
    blocked.clear();
    // A stretch [a, b] of the label meets [u, v] when its left end lies in (u - b, v - a).
    const auto block = [&](double u, double v, std::span<const std::pair<double, double>> parts) {
      for (const auto& [a, b] : parts) blocked.push_back({u - b, v - a});
    };
    const std::pair<double, double> whole[] = {{0.0, w}};
    const double c = curve_clearance;
    for (const auto& line : obstacles.lines)
      if (const auto e = extent_in_band(line, top - c, bottom + c)) block(e->first - c, e->second + c, stretches);
    for (const Box& dot : obstacles.dots)
      if (dot.bottom > top - c && dot.top < bottom + c) block(dot.left - c, dot.right + c, stretches);
    const double k = solid_clearance;
    for (const Box& box : obstacles.solid)
      if (box.bottom > top - k && box.top < bottom + k) block(box.left - k, box.right + k, whole);
    std::sort(blocked.begin(), blocked.end());
    // The free gaps of [least_left, most_left] between the blocked intervals.
    double from = least_left;
    const auto offer = [&](double to) {
      if (to < from) return;
      const double left = std::clamp(px - w / 2, from, to);
      const double dx = std::max({0.0, left - px, px - (left + w)});
      const double distance = std::hypot(dx, dy);
      if (distance < best_distance) {
        best_distance = distance;
        best = LabelSpot{left, baseline};
      }
    };
    for (const auto& [u, v] : blocked) {
      if (u >= most_left) break;
      if (v <= from) continue;
      if (u > from) offer(std::min(u, most_left));
      from = std::max(from, v);
    }
    if (from <= most_left) offer(most_left);
  }
  return best;
}

// Whether a label at the spot is clear of the solid obstacles and, over the
// given stretches, of the series.
bool spot_is_free(const LabelObstacles& obstacles, double w, std::span<const std::pair<double, double>> stretches,
                  const LabelSpot& spot) {
  const double top = spot.baseline - label_ascent, bottom = spot.baseline + label_descent;
  const double c = curve_clearance, k = solid_clearance;
  const auto meets = [&](double u, double v) {
    return std::any_of(stretches.begin(), stretches.end(),
                       [&](const auto& s) { return spot.left + s.first < v && spot.left + s.second > u; });
  };
  for (const auto& line : obstacles.lines)
    if (const auto e = extent_in_band(line, top - c, bottom + c); e && meets(e->first - c, e->second + c)) return false;
  for (const Box& dot : obstacles.dots)
    if (dot.bottom > top - c && dot.top < bottom + c && meets(dot.left - c, dot.right + c)) return false;
  for (const Box& box : obstacles.solid)
    if (box.bottom > top - k && box.top < bottom + k && spot.left < box.right + k && spot.left + w > box.left - k)
      return false;
  return true;
}

}  // namespace

std::string plot_frame(const PlotFrame& frame) {
  std::string body;
  // x scale
  double x_min = frame.x_min;
  double x_max = frame.x_max;
  const bool log_x = frame.log_x_allowed && x_min > 0 && x_max > x_min;
  if (log_x) {
    if (frame.discrete_x) {
      x_min = x_min / 1.3;
      x_max = x_max * 1.3;
    }
  } else {
    const bool equal_ends = frame.x_min == frame.x_max;
    widen_range(x_min, x_max);
    if (equal_ends || frame.discrete_x) {
      const double s = x_max - x_min;
      x_min = x_min - 0.06 * s;
      x_max = x_max + 0.06 * s;
    }
  }
  const AxisScale xs{x_min, x_max, plot_left, plot_right, log_x, frame.whole_x};

  // y values
  std::vector<double> ys;
  for (const PlotSeries& series : frame.series)
    for (const auto& point : series.points)
      if (point) ys.push_back(point->y);
  if (frame.marker && !ys.empty()) ys.push_back(frame.marker->y);
  std::optional<AxisScale> y_scale;
  if (!ys.empty()) {
    double lo = inf, hi = -inf;
    for (const double v : ys) {
      if (std::isnan(v)) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    if (lo > 0 && hi / lo > 1000) {
      y_scale = AxisScale{lo / 1.3, hi * 1.3, plot_bottom, plot_top, true};
    } else {
      if (ys.size() >= 10) {
        std::vector<double> sorted = ys;
        std::stable_sort(sorted.begin(), sorted.end(), [](double a, double b) { return a < b; });
        const std::size_t n = sorted.size();
        const double p10 = sorted[n / 10];
        const double p90 = sorted[9 * n / 10];
        if (p90 > p10 && hi - lo > 8 * (p90 - p10)) {
          const double spread = p90 - p10;
          lo = std::max(lo, p10 - spread);
          hi = std::min(hi, p90 + spread);
          if (frame.marker && !std::isnan(frame.marker->y)) {
            lo = std::min(lo, frame.marker->y);
            hi = std::max(hi, frame.marker->y);
          }
        }
      }
      pad_range(lo, hi);
      y_scale = AxisScale{lo, hi, plot_bottom, plot_top, false};
    }
  }

  // What the marker's label keeps clear of, gathered as they are drawn.
  LabelObstacles obstacles;

  // Shaded regions, in colours that no series has. Their legend stands on a
  // patch of the plot that the shading leaves bare, so that each swatch
  // shows the colour of its region.
  std::vector<std::string> labels;
  for (const RegionSample& sample : frame.regions)
    if (sample.label && std::find(labels.begin(), labels.end(), *sample.label) == labels.end())
      labels.push_back(*sample.label);
  const std::vector<std::size_t> slots = region_slots(frame.region_colours, labels);
  const std::size_t rows = std::min<std::size_t>(labels.size(), 4);
  std::vector<std::string> legend_texts;
  double legend_right = 0;
  for (std::size_t i = 0; i < rows; ++i) {
    legend_texts.push_back(fit_text(clip_text(labels[i], 40), FigureFont::book, label_size, plot_right - 4 - 120));
    legend_right = std::max(legend_right, 120 + text_width(legend_texts.back(), FigureFont::book, label_size));
  }
  const double first_baseline = 270 - 16 * static_cast<double>(rows > 0 ? rows - 1 : 0);
  // The bare patch: the swatches and texts with a margin of 4.
  const double patch_left = 100, patch_right = legend_right + 4, patch_top = first_baseline - 14;
  const auto shade = [&](std::size_t slot, double left, double right, double top) {
    if (!(right > left) || !all_finite({left, right})) return;
    const std::string cls = series_class("ovp-s", slot);
    if (top == plot_top)
      body += format_text("<rect class=\"{}\" x=\"{}\" y=\"44\" width=\"{}\" height=\"234\"/>", cls, fmt1(left),
                          fmt1(right - left));
    else
      body += format_text("<rect class=\"{}\" x=\"{}\" y=\"44\" width=\"{}\" height=\"{}\"/>", cls, fmt1(left),
                          fmt1(right - left), fmt1(top - plot_top));
  };
  const auto& regions = frame.regions;
  for (std::size_t j = 0; j < regions.size();) {
    if (!regions[j].label) {
      ++j;
      continue;
    }
    const std::string& label = *regions[j].label;
    std::size_t last = j;
    while (last + 1 < regions.size() && regions[last + 1].label == label) ++last;
    const std::size_t next = last + 1;
    const std::size_t slot =
        slots[static_cast<std::size_t>(std::find(labels.begin(), labels.end(), label) - labels.begin())];
    const double x0 = j == 0 ? regions[j].x : (regions[j - 1].x + regions[j].x) / 2;
    const double x1 = next < regions.size() ? (regions[last].x + regions[next].x) / 2 : regions[last].x;
    const double px0 = std::max(plot_left, xs.map(x0));
    const double px1 = std::min(plot_right, xs.map(x1));
    if (px1 > px0 && all_finite({px0, px1})) {
      if (rows == 0 || px1 <= patch_left || px0 >= patch_right) {
        shade(slot, px0, px1, plot_top);
      } else {
        shade(slot, px0, patch_left, plot_top);
        shade(slot, std::max(px0, patch_left), std::min(px1, patch_right), patch_top);
        shade(slot, patch_right, px1, plot_top);
      }
    }
    j = next;
  }
  for (std::size_t i = 0; i < rows; ++i) {
    const double baseline = first_baseline + 16 * static_cast<double>(i);
    body += format_text(
        "<rect class=\"{}\" x=\"104\" y=\"{}\" width=\"12\" height=\"10\"/><text class=\"ovp-lt\" x=\"120\" "
        "y=\"{}\">{}</text>",
        series_class("ovp-s", slots[i]), fmt1(baseline - 9), fmt1(baseline), xml_escape(legend_texts[i]));
    obstacles.solid.push_back(
        {104, baseline - 10, 120 + text_width(legend_texts[i], FigureFont::book, label_size), baseline + 3});
  }

  write_axes(body, xs, y_scale, frame.x_title, frame.y_title, frame.headline);
  if (!y_scale) return body;

  body += "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
          "<g clip-path=\"url(#CLIPID)\">";
  for (std::size_t i = 0; i < frame.series.size(); ++i) {
    const PlotSeries& series = frame.series[i];
    const std::string d = path_data(series.points, xs, *y_scale);
    if (!d.empty()) body += format_text("<path class=\"{}\" d=\"{}\"/>", series_class("ovp-c", i), d);
    if (frame.marker) {
      std::array<double, 2> from{};
      walk_line(series.points, xs, *y_scale, [&](bool move, double px, double py) {
        if (!move) obstacles.lines.push_back({from[0], from[1], px, py});
        from = {px, py};
      });
    }
    const std::size_t present =
        static_cast<std::size_t>(std::count_if(series.points.begin(), series.points.end(), [](const auto& p) { return p.has_value(); }));
    if (!(series.points.empty() || frame.discrete_x || present < 13)) continue;
    std::size_t taken = 0;
    for (const auto& point : series.points) {
      if (!point) continue;
      if (++taken > 64) break;
      if (y_scale->log && point->y <= 0) continue;
      const double px = xs.map(point->x);
      const double py = y_scale->map(point->y);
      if (!all_finite({px, py})) continue;
      body += format_text("<circle class=\"{}\" cx=\"{}\" cy=\"{}\" r=\"3\"/>", series_class("ovp-d", i), fmt1(px),
                          fmt1(py));
      obstacles.dots.push_back({px - 3, py - 3, px + 3, py + 3});
    }
  }
  body += "</g>";
  if (frame.series.size() >= 2) {
    std::vector<LegendEntry> entries;
    for (std::size_t i = 0; i < frame.series.size(); ++i)
      entries.push_back({frame.series[i].name, series_class("ovp-d", i)});
    write_legend(body, entries);
  }
  if (frame.marker && !(y_scale->log && frame.marker->y <= 0)) {
    const double px = xs.map(frame.marker->x);
    const double py = y_scale->map(frame.marker->y);
    const std::string label = clip_text(frame.marker_label, 40);
    const double w = text_width(label, FigureFont::mono, title_size);
    std::string_view anchor = "middle";
    double x = std::clamp(300.0, plot_left + w / 2, plot_right - w / 2);
    if (px + 10 + w <= plot_right) {
      anchor = "start";
      x = px + 10;
    } else if ((px - 10) - w >= plot_left) {
      anchor = "end";
      x = px - 10;
    }
    double ty = py < 74 ? py + 22 : py - 10;
    // The label stands there unless a line or dot of a series or another
    // text crosses it; then at the free spot nearest to the marker, and
    // when no spot is free of the series for the whole label, at the nearest
    // spot that keeps its numbers clear.
    if (all_finite({px, py, x, ty})) {
      const double left = anchor == "start" ? x : anchor == "end" ? x - w : x - w / 2;
      const std::pair<double, double> whole[] = {{0.0, w}};
      obstacles.solid.push_back({px - 6, py - 6, px + 6, py + 6});
      if (!spot_is_free(obstacles, w, whole, {left, ty})) {
        std::optional<LabelSpot> spot = free_spot(obstacles, w, whole, px, py);
        if (!spot) spot = free_spot(obstacles, w, number_stretches(label), px, py);
        if (spot) {
          ty = spot->baseline;
          if (spot->left >= px) {
            anchor = "start";
            x = spot->left;
          } else if (spot->left + w <= px) {
            anchor = "end";
            x = spot->left + w;
          } else {
            anchor = "middle";
            x = spot->left + w / 2;
          }
        }
      }
    }
    if (all_finite({px, py, x, ty}))
      body += format_text(
          "<circle class=\"ovp-m\" cx=\"{}\" cy=\"{}\" r=\"6\"/><text class=\"ovp-mt\" x=\"{}\" y=\"{}\" "
          "text-anchor=\"{}\">{}</text>",
          fmt1(px), fmt1(py), fmt1(x), fmt1(ty), anchor, xml_escape(label));
  }
  return body;
}

namespace {

// The ink of a value text about its baseline (bold digits at the value
// size), and the room it keeps from lines and from the end of its bar.
constexpr double value_ascent = 10, value_descent = 1, value_clearance = 3;

// The baseline of a value text whose ink lies within [from, to] (canvas y)
// as near to its `from` end (`from_top`) or its `to` end as the lines allow:
// no line within the clearance of the ink. None when it does not fit.
std::optional<double> clear_baseline(double from, double to, bool from_top, std::span<const double> lines) {
  const double height = value_ascent + value_descent;
  double top = from_top ? from : to - height;
  for (;;) {
    if (!(top >= from && top + height <= to)) return std::nullopt;
    // Past the line that is too close, farthest along the way of the search.
    std::optional<double> hit;
    for (const double line : lines)
      if (line > top - value_clearance && line < top + height + value_clearance)
        hit = !hit ? line : from_top ? std::max(*hit, line) : std::min(*hit, line);
    if (!hit) return top + value_ascent;
    // A hair past the clearance, so that rounding never finds the same line
    // again.
    constexpr double hair = 1e-6;
    top = from_top ? *hit + value_clearance + hair : *hit - value_clearance - height - hair;
  }
}

// The baseline of a value text beyond the end of a bar from `base` to `end`
// (canvas y), inside the plot and clear of the frame and the grid lines.
std::optional<double> beyond_baseline(double base, double end, std::span<const double> lines) {
  const double c = value_clearance;
  return end <= base ? clear_baseline(plot_top, end - c, false, lines)
                     : clear_baseline(end + c, plot_bottom, true, lines);
}

// The baseline of the value text of a bar from `base` to `end` (canvas y)
// that stays inside the plot and clear of the frame and the grid lines:
// beyond the bar's end where there is room, else inside the bar near its
// end, else on the other side of the base (a bar too short to hold it).
double value_baseline(double base, double end, std::span<const double> lines) {
  const bool up = end <= base;
  const double c = value_clearance;
  std::optional<double> y = beyond_baseline(base, end, lines);
  if (!y) y = up ? clear_baseline(end + c, base - c, true, lines) : clear_baseline(base + c, end - c, false, lines);
  if (!y)
    y = up ? clear_baseline(base + c, plot_bottom, true, lines) : clear_baseline(plot_top, base - c, false, lines);
  if (y) return *y;
  return std::clamp(up ? end - c - value_descent : end + c + value_ascent, plot_top + value_ascent,
                    plot_bottom - value_descent);
}

// What a value text needs beyond its bar: its ink and the clearance on
// either side of it.
constexpr double value_room = value_clearance + value_ascent + value_descent + value_clearance;
// The value axis never leaves more than this share of the plot to the texts.
constexpr double most_value_room = 0.5 * (plot_bottom - plot_top);

// The value axis from `lo` to `hi` (data; zero included on a linear axis)
// with `top` and `bottom` units of the plot left beyond them.
AxisScale padded_scale(double lo, double hi, bool log, double top, double bottom) {
  const double height = plot_bottom - plot_top;
  const double a = log ? std::log10(lo) : lo, b = log ? std::log10(hi) : hi;
  const double span = (b - a) / (1 - (top + bottom) / height);
  const double from = a - bottom * span / height, to = b + top * span / height;
  return log ? AxisScale{std::pow(10.0, from), std::pow(10.0, to), plot_bottom, plot_top, true}
             : AxisScale{from, to, plot_bottom, plot_top, false};
}

struct Bar {
  std::size_t category, series;
  double value;
  double x;  // left edge
};

// Strings of characters (code points) and their widths in the tick font.
using Chars = std::vector<char32_t>;
double mono_width(std::span<const char32_t> chars) {
  return text_width(base::string_from_chars(chars), FigureFont::mono, tick_size);
}
bool separator(char32_t c) { return c == U'_' || c == U'-' || c == U' ' || c == U'.' || c == U'/'; }

// A label of at most `n` characters and `width` that keeps `ending` whole
// after a start and "…"; empty when not one character of the start fits.
std::string cut_before(const Chars& text, std::size_t ending, std::size_t n, double width) {
  const std::span<const char32_t> all(text);
  const std::span<const char32_t> end = all.last(ending);
  std::size_t kept = std::min(text.size() - ending, n > ending + 1 ? n - ending - 1 : 0);
  Chars label;
  for (; kept > 0; --kept) {
    label.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept));
    while (!label.empty() && (separator(label.back()) || base::is_white_space(label.back()))) label.pop_back();
    if (label.empty()) continue;
    label.push_back(U'\u2026');
    label.insert(label.end(), end.begin(), end.end());
    if (mono_width(label) <= width) return base::string_from_chars(label);
  }
  return {};
}

// The category labels of a bar chart (empty where a category carries none):
// each cut to `n` characters and its room. Labels of different categories
// that would read alike are cut in the middle instead, before the shortest
// ending that tells them apart (from the separator before it), so that no
// two bars carry the same label.
std::vector<std::string> category_labels(std::span<const std::string> categories, std::size_t stride, std::size_t n,
                                         std::span<const double> rooms) {
  std::vector<std::string> labels(categories.size());
  for (std::size_t l = 0; l < categories.size(); l += stride)
    labels[l] = fit_text(clip_text(categories[l], n), FigureFont::mono, tick_size, rooms[l]);
  std::vector<bool> recut(categories.size(), false);
  for (std::size_t a = 0; a < categories.size(); a += stride)
    for (std::size_t b = a + stride; b < categories.size(); b += stride)
      if (labels[a] == labels[b] && categories[a] != categories[b]) recut[a] = recut[b] = true;
  const std::vector<std::string> alike = labels;
  for (std::size_t l = 0; l < categories.size(); l += stride) {
    if (!recut[l]) continue;
    const Chars text = base::collect_chars(categories[l]);
    // The shortest ending that differs from the ending of every other
    // category whose label reads alike.
    std::size_t ending = 1;
    for (std::size_t o = 0; o < categories.size(); o += stride) {
      if (o == l || alike[o] != alike[l] || categories[o] == categories[l]) continue;
      const Chars other = base::collect_chars(categories[o]);
      std::size_t common = 0;
      while (common < text.size() && common < other.size() &&
             text[text.size() - 1 - common] == other[other.size() - 1 - common])
        ++common;
      ending = std::max(ending, common + 1);
    }
    ending = std::min(ending, text.size());
    if (ending < text.size() && separator(text[text.size() - ending - 1])) ++ending;
    if (std::string cut = cut_before(text, ending, n, rooms[l]); !cut.empty()) labels[l] = std::move(cut);
  }
  return labels;
}

}  // namespace

std::string bar_figure(std::span<const std::string> categories, std::span<const BarSeries> series,
                       std::span<const std::size_t> highlighted, std::string_view x_title, std::string_view y_title,
                       std::string_view headline) {
  std::vector<double> values;
  for (const BarSeries& s : series)
    for (const auto& v : s.values)
      if (v) values.push_back(*v);
  if (categories.empty() || values.empty()) return {};
  double lo = inf, hi = -inf;
  for (const double v : values) {
    if (std::isnan(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  const bool log = lo > 0 && hi / lo > 10000;
  if (!log) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    if (!(hi > lo) || !std::isfinite(hi - lo)) widen_range(lo, hi);
  }
  const double data_lo = lo, data_hi = hi;
  if (log) {
    lo = lo / 1.3;
    hi = hi * 1.3;
  } else {
    const double p = 0.06 * (hi - lo);
    lo = lo - p;
    hi = hi + p;
  }
  AxisScale ys{lo, hi, plot_bottom, plot_top, log};

  const double n = static_cast<double>(categories.size());
  const double s = static_cast<double>(std::max<std::size_t>(series.size(), 1));
  const double slot = 408 / n;
  const double step = std::min(0.78 * slot / s, 60.0);
  const std::size_t k = std::max<std::size_t>((categories.size() + 13) / 14, 1);
  const std::size_t label_length = categories.size() < 9 ? 12 : 6;
  // Value texts stand over their bars only when each fits the distance to
  // its neighbour's; category labels are shortened to their share of the axis.
  const double pitch = series.size() <= 1 ? slot : step;
  bool value_texts = std::max<std::size_t>(series.size(), 1) * categories.size() <= 16;
  for (const BarSeries& each : series)
    for (std::size_t l = 0; value_texts && l < std::min(each.values.size(), categories.size()); ++l)
      if (each.values[l] &&
          text_width(base::format_number(*each.values[l], 4), FigureFont::bold, label_size) > pitch - label_gap)
        value_texts = false;
  std::vector<Bar> bars;
  for (std::size_t l = 0; l < categories.size(); ++l) {
    const double cx = 96 + (static_cast<double>(l) + 0.5) * slot;
    for (std::size_t i = 0; i < series.size(); ++i) {
      if (l >= series[i].values.size() || !series[i].values[l]) continue;
      const double v = *series[i].values[l];
      if (log && v <= 0) continue;
      bars.push_back({l, i, v, cx - s * step / 2 + static_cast<double>(i) * step});
    }
  }

  // The value axis leaves room for each value beyond its bar, clear of the
  // grid lines: the side where a value does not fit is padded further.
  const auto lines_of = [](const AxisScale& scale) {
    std::vector<double> lines{plot_top, plot_bottom};
    for (const double v : tick_values(scale)) lines.push_back(scale.map(v));
    return lines;
  };
  std::vector<double> lines = lines_of(ys);
  if (value_texts && std::isfinite(data_lo) && std::isfinite(data_hi)) {
    double top = ys.map(data_hi) - plot_top, bottom = plot_bottom - ys.map(data_lo);
    for (;;) {
      const double base = log ? plot_bottom : ys.map(0);
      bool top_fits = true, bottom_fits = true;
      for (const Bar& bar : bars) {
        const double end = ys.map(bar.value);
        if (!std::isfinite(end) || beyond_baseline(base, end, lines)) continue;
        (end <= base ? top_fits : bottom_fits) = false;
      }
      if (top_fits && bottom_fits) break;
      const double wider_top = top_fits ? top : std::max(top + 1, value_room);
      const double wider_bottom = bottom_fits ? bottom : std::max(bottom + 1, value_room);
      if (!(wider_top + wider_bottom <= most_value_room)) break;
      top = wider_top;
      bottom = wider_bottom;
      ys = padded_scale(data_lo, data_hi, log, top, bottom);
      lines = lines_of(ys);
    }
  }
  const double baseline = log ? plot_bottom : ys.map(0);

  std::string body;
  write_axes(body, std::nullopt, ys, x_title, y_title, headline);
  const double label_room = slot * static_cast<double>(k) - label_gap;
  std::vector<double> rooms;
  for (std::size_t l = 0; l < categories.size(); ++l) {
    const double cx = 96 + (static_cast<double>(l) + 0.5) * slot;
    rooms.push_back(std::min(label_room, 2 * std::min(cx, canvas_width - cx) - 2 * canvas_margin));
  }
  const std::vector<std::string> labels = category_labels(categories, k, label_length, rooms);
  auto next = bars.begin();
  for (std::size_t l = 0; l < categories.size(); ++l) {
    const double cx = 96 + (static_cast<double>(l) + 0.5) * slot;
    for (; next != bars.end() && next->category == l; ++next) {
      const Bar& bar = *next;
      const double yv = ys.map(bar.value);
      const double top = std::min(yv, baseline);
      const double h = std::fabs(yv - baseline);
      const double height = std::max(h, 0.5);
      if (!all_finite({bar.x, top, height})) continue;
      std::string bar_class = series_class("ovp-b", bar.series);
      if (series.size() == 1 && !highlighted.empty())
        bar_class = std::find(highlighted.begin(), highlighted.end(), l) != highlighted.end() ? "ovp-b" : "ovp-b4";
      body += format_text("<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", bar_class,
                          fmt1(bar.x), fmt1(top), fmt1(std::max(step - 1, 1.0)), fmt1(height));
      if (value_texts)
        body += format_text("<text class=\"ovp-bt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>",
                            fmt1(bar.x + step / 2), fmt1(value_baseline(baseline, yv, lines)), number4(bar.value));
    }
    if (l % k == 0)
      body += format_text("<text class=\"ovp-t\" x=\"{}\" y=\"298\" text-anchor=\"middle\">{}</text>", fmt1(cx),
                          xml_escape(labels[l]));
  }
  if (series.size() >= 2) {
    std::vector<LegendEntry> entries;
    for (std::size_t i = 0; i < series.size(); ++i) entries.push_back({series[i].name, series_class("ovp-b", i)});
    write_legend(body, entries);
  }
  return body;
}

std::string computed_title(std::string_view label) {
  const std::string t = clip_label(label, 70);
  std::string lower = t.substr(0, std::min<std::size_t>(t.size(), 4));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "the ") return format_text("{}, as computed", capitalize_first(t));
  return format_text("The computed {}", lowercase_first(t));
}

FigureContent keyed_bars_figure(const FigureContext& context, std::size_t least) {
  for (const OutputRecord& record : context.outputs) {
    if (!record.value.is_object()) continue;
    const json::Object& object = record.value.as_object();
    if (object.find("re") && object.find("im")) continue;
    if (object.size() < least || object.size() > 30) continue;
    std::vector<std::string> keys, categories, items;
    std::vector<std::optional<double>> numbers;
    for (const json::Member& member : object.members()) {
      const auto x = finite_number(member.value);
      if (!x) continue;
      categories.push_back(member.key);
      numbers.push_back(*x);
      items.push_back(format_text("{} {}", member.key, base::format_number(*x, 4)));
    }
    if (numbers.size() < least) continue;
    const std::string label = value_ref_label(context.outputs, {record.name, std::nullopt});
    const BarSeries series[] = {{record.name, numbers}};
    std::string body = bar_figure(categories, series, {}, "", label, context.headline);
    return FigureText{computed_title(strip_paren_suffix(label)), std::move(body),
                      format_text("{} for your inputs: {}.", capitalize_first(strip_paren_suffix(label)),
                                  join_texts(items, ", "))};
  }
  return std::nullopt;
}

FigureContent values_side_by_side(const FigureContext& context, std::size_t least) {
  std::vector<const OutputRecord*> numeric;
  for (const OutputRecord& record : context.outputs)
    if (finite_number(record.value)) numeric.push_back(&record);
  std::vector<const OutputRecord*> group;
  for (const OutputRecord* record : numeric) {
    std::vector<const OutputRecord*> members;
    for (const OutputRecord* other : numeric)
      if (other->unit == record->unit) members.push_back(other);
    if (members.size() > group.size()) group = std::move(members);
  }
  if (numeric.empty() || group.size() < least) return std::nullopt;
  const std::size_t shown = std::min<std::size_t>(group.size(), 12);
  const std::string& unit = group[0]->unit;
  const std::string y_title = shows_unit(unit) ? format_text("Value ({})", unit) : "Value";
  std::vector<std::string> categories, items;
  std::vector<std::optional<double>> values;
  for (std::size_t i = 0; i < shown; ++i) {
    const OutputRecord& record = *group[i];
    const double x = *finite_number(record.value);
    categories.push_back(record.name);
    values.push_back(x);
    items.push_back(format_text("{} ({}) = {}", record.name, record.meaning.empty() ? record.name : record.meaning,
                                base::format_number(x, 4)));
  }
  const BarSeries series[] = {{"", values}};
  std::string body = bar_figure(categories, series, {}, "", y_title, context.headline);
  const bool single = group.size() == 1;
  std::string title = single ? computed_title(strip_paren_suffix(value_ref_label(context.outputs, {group[0]->name, std::nullopt})))
                             : "The computed values side by side";
  const std::string_view lead = single ? "The answer" : "Every answer of one unit";
  return FigureText{std::move(title), std::move(body),
                    format_text("{} for your inputs: {}.", lead, join_texts(items, "; "))};
}

}  // namespace ov::fig
