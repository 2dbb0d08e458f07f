// The matrix-cells figure of a matrix output and the letter-shift figure of a
// text input and a text output of the same length.
#include <algorithm>

#include "engine/figures/diagrams.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/plot.hpp"

namespace ov::fig {

namespace {

// Keeps ASCII letters only, in order. Digits, spaces, punctuation and every byte of a multi-byte
// UTF-8 character are dropped, so "Hé 1o" gives "Ho".
std::string ascii_letters(std::string_view text) {
  std::string out;
  for (const char c : text)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += c;
  return out;
}

// Zero-based alphabet position with case ignored, so 'c' and 'C' both give 2. It is meaningful
// only for the letters ascii_letters keeps.
int upper_index(char c) { return c >= 'a' ? c - 'a' : c - 'A'; }

// The labels "1" to "n"; empty when n is zero.
std::vector<std::string> counting_labels(std::size_t n) {
  std::vector<std::string> labels;
  for (std::size_t i = 1; i <= n; ++i) labels.push_back(std::to_string(i));
  return labels;
}

}  // namespace

FigureContent matrix_cells_figure(const FigureContext& context) {
  for (const OutputRecord& record : context.outputs) {
    if (record.name.find("edge") != std::string::npos) continue;
    const auto matrix = number_matrix(record.value);
    // number_matrix returns only non-empty rectangular matrices, so row 0 exists; a 1 x 1 matrix
    // is skipped as well. The first record that passes gives the figure.
    if (!matrix || matrix->size() * (*matrix)[0].size() <= 1) continue;
    const std::size_t rows = matrix->size(), columns = (*matrix)[0].size();
    const std::string& label = record.meaning.empty() ? record.name : record.meaning;
    return FigureText{
        format_text("{} ({} x {})", computed_title(clip_label(label, 60)), rows, columns),
        heat_grid(*matrix, counting_labels(rows), counting_labels(columns), context.headline),
        format_text("Each cell is one entry of {} for your inputs (row by row; shade by size and sign).", record.name)};
  }
  return std::nullopt;
}

FigureContent letter_shift_figure(const FigureContext& context) {
  if (context.inputs->empty() || context.specs.empty()) return std::nullopt;
  for (const auto& [name, value] : *context.inputs) {
    const ParameterSpec* spec = context.spec(name);
    if (!spec || spec->type != "text") continue;
    const auto text = input_value_text(value);
    // A text input whose value has no text ends the whole figure; later inputs are not tried.
    if (!text) return std::nullopt;
    const std::string a = ascii_letters(*text);
    for (const OutputRecord& record : context.outputs) {
      if (!record.value.is_string()) continue;
      const std::string b = ascii_letters(record.value.as_string());
      // The output must have exactly as many letters as the input after filtering, between 2 and
      // 400.
      if (b.size() != a.size() || a.size() < 2 || a.size() > 400) continue;
      std::vector<std::string> categories;
      std::vector<std::optional<double>> shifts;
      // At most the first 40 letter pairs become bars; the caption says so when the text is
      // longer.
      for (std::size_t i = 0; i < a.size() && i < 40; ++i) {
        categories.push_back(format_text("{}{}", a[i], b[i]));
        // Adding 26 keeps the shift in 0 to 25. For "y" to "b": (1 - 24) % 26 is -23, then -23 +
        // 26 = 3 and 3 % 26 is 3.
        shifts.push_back(((upper_index(b[i]) - upper_index(a[i])) % 26 + 26) % 26);
      }
      const BarSeries series[] = {{"", std::move(shifts)}};
      return FigureText{
          format_text("How far each letter of {} moves", name),
          bar_figure(categories, series, {}, "Letter (in, out)", "Shift in the alphabet", context.headline),
          format_text("For each letter of {} and the same position of {}: how many places along the alphabet (A to Z, "
                      "wrapping round) it moved{}.",
                      name, record.name, a.size() > 40 ? " (first 40 letters)" : "")};
    }
  }
  return std::nullopt;
}

}  // namespace ov::fig
