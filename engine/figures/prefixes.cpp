// The text-prefix figures: the focus value over the growing prefixes of a
// word or phrase, or over the prefixes of two of them.
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/resolved.hpp"

namespace ov::fig {

namespace {

// Every code point must be the plain space U+0020 or carry ICU's Unicode Alphabetic property, so
// digits, punctuation, tabs and newlines all fail; an empty list passes, though the only caller
// also demands at least three code points.
bool letters_and_spaces(const std::vector<char32_t>& chars) {
  return std::all_of(chars.begin(), chars.end(), [](char32_t c) {
    return c == U' ' || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
  });
}

// Cuts at code points, not bytes, so a multi-byte letter is never split; callers pass lengths from
// prefix_lengths, which never exceed chars.size().
std::string prefix(std::span<const char32_t> chars, std::size_t length) {
  return base::string_from_chars(chars.subspan(0, length));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> text_inputs(const FigureContext& context) {
  std::vector<std::pair<std::string, std::string>> out;
  // The order is that of iterating context.inputs; an input is skipped when it has no spec, its
  // spec type is not "text", or input_value_text yields nothing.
  for (const auto& [name, value] : *context.inputs) {
    const ParameterSpec* spec = context.spec(name);
    if (!spec || spec->type != "text") continue;
    if (auto text = input_value_text(value)) out.emplace_back(name, std::move(*text));
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> letter_text_inputs(const FigureContext& context, std::size_t count) {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& [name, text] : text_inputs(context)) {
    // Stops once count texts are kept, so with count 2 only the first two qualifying inputs are
    // used even when more qualify.
    if (out.size() >= count) break;
    const std::vector<char32_t> chars = base::collect_chars(text);
    // The length limits of 3 to 400 count code points.
    if (chars.size() >= 3 && chars.size() <= 400 && letters_and_spaces(chars)) out.emplace_back(name, std::move(text));
  }
  return out;
}

// Returns up to k strictly increasing lengths that always begin at 1 and end at n; for example n =
// 10, k = 4 gives 1 + i*9/3 = 1, 4, 7, 10. If k >= n every length from 1 to n is used (none when n
// is 0), and k of 0 or 1 gives n alone.
std::vector<std::size_t> prefix_lengths(std::size_t n, std::size_t k) {
  std::vector<std::size_t> lengths;
  if (k >= n) {
    for (std::size_t i = 1; i <= n; ++i) lengths.push_back(i);
  } else if (k >= 2) {
    for (std::size_t i = 0; i < k; ++i) lengths.push_back(1 + i * (n - 1) / (k - 1));
  } else {
    lengths.push_back(n);
  }
  return lengths;
}

std::vector<std::string> prefix_labels(std::span<const std::size_t> lengths, std::span<const char32_t> chars) {
  std::vector<std::string> labels;
  // Each label goes through clip_start with a limit of 6; the heat-map caption tells readers that
  // the rows show their last letters.
  for (const std::size_t length : lengths) labels.push_back(clip_start(prefix(chars, length), 6));
  return labels;
}

FigureContent text_prefix_figure(FigureSampler& sampler, const FigureContext& context) {
  // Only a focus on a whole output (no index) is handled.
  if (context.focus_group.empty() || context.focus_group[0].index) return std::nullopt;
  const ValueRef r = context.focus_group[0];
  const auto texts = letter_text_inputs(context, 2);
  if (texts.empty()) return std::nullopt;
  const std::string y = value_ref_label(context.outputs, r);
  const std::optional<double> full = value_ref_number(context.outputs, r);
  if (!full) return std::nullopt;  // a whole focus output always has one

  if (texts.size() == 1) {
    const auto& [name, text] = texts[0];
    const std::vector<char32_t> chars = base::collect_chars(text);
    const std::size_t n = chars.size();
    const std::uint64_t e = evaluations_left(sampler);
    PlotSeries series;
    std::optional<double> lo, hi;
    std::size_t present = 0;
    // Asks for at most 40 points and no more than the sampler says it can afford; with nothing
    // left, k is 0 and only the full length remains, which then fails the three-point test below.
    for (const std::size_t length : prefix_lengths(n, static_cast<std::size_t>(std::min<std::uint64_t>(e, 40)))) {
      const std::optional<double> v =
          length == n ? full
                      : sampled_number(sampler, with_text_value(*context.inputs, name, prefix(chars, length)), r);
      // A failed sample still adds an empty point, so each value keeps its place beside its
      // length.
      series.points.push_back(v ? std::optional(PlotPoint{static_cast<double>(length), *v}) : std::nullopt);
      if (!v) continue;
      ++present;
      lo = std::min(lo.value_or(*v), *v);
      hi = std::max(hi.value_or(*v), *v);
    }
    // The short-circuit checks present first, so *lo and *hi are set when they are read. A flat
    // curve is rejected: lo = hi = 5 gives 0 > 5e-12, which is false, and both at 0 or a NaN also
    // fail.
    if (present < 3 || !(*hi - *lo > 1e-12 * std::max(std::fabs(*lo), std::fabs(*hi)))) return std::nullopt;
    PlotFrame frame;
    frame.series.push_back(std::move(series));
    frame.x_min = 1;
    frame.x_max = static_cast<double>(n);
    frame.x_title = format_text("Length of the prefix of {}", name);
    frame.y_title = y;
    frame.marker = PlotPoint{static_cast<double>(n), *full};
    frame.marker_label = "your full input";
    frame.headline = context.headline;
    frame.discrete_x = true;
    return FigureText{
        format_text("{} for growing prefixes of {}", clip_label(strip_paren_suffix(y), 50), name), plot_frame(frame),
        format_text("{} for the first 1, 2, ... letters of {}; the last point is your full input ({} = {}).",
                    capitalize_first(strip_paren_suffix(y)), name, value_ref_name(r), base::format_number(*full, 4))};
  }

  const auto& [name1, text1] = texts[0];
  const auto& [name2, text2] = texts[1];
  const std::vector<char32_t> chars1 = base::collect_chars(text1), chars2 = base::collect_chars(text2);
  // The grid side is the square root of the solves left, so side * side cells fit; 50 left gives 7
  // and 49 cells, under 9 left gives no figure, and the cap of 10 limits the grid to 100 cells.
  const auto s = static_cast<std::size_t>(std::floor(std::sqrt(static_cast<double>(evaluations_left(sampler)))));
  if (s < 3) return std::nullopt;
  const std::size_t side = std::min<std::size_t>(s, 10);
  const std::vector<std::size_t> rows = prefix_lengths(chars1.size(), side);
  const std::vector<std::size_t> columns = prefix_lengths(chars2.size(), side);
  // Cells start as NaN, so a failed sample stays non-finite and heat_grid draws it empty.
  std::vector<std::vector<double>> grid(rows.size(), std::vector<double>(columns.size(), std::nan("")));
  std::size_t finite = 0;
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < columns.size(); ++j) {
      const std::optional<double> v =
          rows[i] == chars1.size() && columns[j] == chars2.size()
              ? full
              : sampled_number(sampler,
                               with_text_value(with_text_value(*context.inputs, name1, prefix(chars1, rows[i])), name2,
                                               prefix(chars2, columns[j])),
                               r);
      if (!v) continue;
      grid[i][j] = *v;
      ++finite;
    }
  if (finite < 4) return std::nullopt;
  return FigureText{
      format_text("{} for the prefixes of {} and {}", clip_label(strip_paren_suffix(y), 50), name1, name2),
      heat_grid(grid, prefix_labels(rows, chars1), prefix_labels(columns, chars2), context.headline),
      format_text("Each cell: {} for the first letters of {} (row, its last letters shown) and of {} (column); the "
                  "bottom-right cell is your full input.",
                  lowercase_first(strip_paren_suffix(y)), name1, name2)};
}

}  // namespace ov::fig
