// The truth table figure and its two writers: result columns over boolean
// variables drawn as a table (1 to 4 variables) or as a Karnaugh map (5 or
// 6). Every row is a re-solve with the text input rewritten, never an
// evaluation of our own.
#include <algorithm>
#include <cmath>

#include "engine/base/number_text.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/logic.hpp"
#include "engine/figures/plot.hpp"
#include "engine/figures/resolved.hpp"

namespace ov::fig {

namespace {

// Up to this many variables are drawn as a table; more are drawn as a Karnaugh map, whose writer
// stops at 6 variables.
constexpr std::size_t max_table_variables = 4;
// Only the first this-many text inputs that read as logic formulas are used; later ones are
// ignored.
constexpr std::size_t max_formulas = 3;

// The framed value of one cell and its text; a zero is grey.
void write_value_cell(std::string& body, double value, double x, double y, double w, double h, double tx, double ty,
                      const std::string& font_size) {
  body += format_text(
      "<rect class=\"{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/><text class=\"ovp-bt\" x=\"{}\" y=\"{}\" "
      "text-anchor=\"middle\" font-size=\"{}\">{}</text>",
      value == 0 ? "ovp-b4" : "ovp-b", fmt1(x), fmt1(y), fmt1(w), fmt1(h), fmt1(tx), fmt1(ty), font_size,
      xml_escape(base::format_number(value, 4)));
}

// Writes the reflected Gray code of i as `digits` bits, highest first, so that neighbouring map
// labels differ in one bit; with digits 2, i = 0..3 gives "00", "01", "11", "10" (for i = 2, g = 2
// ^ 1 = 3).
std::string gray_digits(std::size_t i, std::size_t digits) {
  const std::size_t g = i ^ (i >> 1);
  std::string out;
  for (std::size_t k = digits; k-- > 0;) out += (g >> k) & 1 ? '1' : '0';
  return out;
}

// A JSON boolean as 1 or 0, a finite JSON number as itself.
std::optional<double> output_value(const json::Value& value) {
  if (value.is_bool()) return value.as_bool() ? 1.0 : 0.0;
  return finite_number(value);
}

// Gives none both when no output has this name and when its value is neither a boolean nor a
// finite number.
std::optional<double> output_value_of(std::span<const OutputRecord> outputs, std::string_view name) {
  const OutputRecord* record = find_record(outputs, name);
  return record ? output_value(record->value) : std::nullopt;
}

// One re-solve through the sampler, read back as the named output. It gives none when the solve
// gives no answer, so a failed row becomes an empty cell rather than an error. Callers check
// evaluations_left before their loops of these calls.
std::optional<double> solved_value(FigureSampler& sampler, const core::RequestInputs& inputs, std::string_view name) {
  const auto answer = sample_solve(sampler, inputs);
  if (!answer) return std::nullopt;
  return output_value_of(answer_outputs(*sampler.engine, sampler.key, *answer), name);
}

// ASCII only; other letters count as neither case here.
bool ascii_upper_letter(char c) { return c >= 'A' && c <= 'Z'; }

// The replacement for a written value that keeps its style: a digit for a
// digit, a letter for a letter, a word for a word, in the written case.
std::string replacement(std::string_view written, bool bit) {
  // "0" and "1" keep digits, any other one-character value becomes t/f, and a longer one becomes
  // true/false. Case is then copied: "T" gives "F", "TRUE" gives "FALSE", and "True" gives
  // "False".
  if (written == "0" || written == "1") return bit ? "1" : "0";
  const bool letter = written.size() == 1;
  std::string out = letter ? (bit ? "t" : "f") : (bit ? "true" : "false");
  if (std::all_of(written.begin(), written.end(), ascii_upper_letter))
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return static_cast<char>(c - 'a' + 'A'); });
  else if (ascii_upper_letter(written[0]))
    out = capitalize_first(out);
  return out;
}

// A value counts as true only when present and nonzero; rows without a value count as not true.
std::size_t true_count(std::span<const std::optional<double>> values) {
  return static_cast<std::size_t>(
      std::count_if(values.begin(), values.end(), [](const std::optional<double>& v) { return v && *v != 0; }));
}

// A table shows every column, while a map has room for one value per cell and so shows only the
// last column. Both callers pass at least one column.
std::string draw(std::span<const std::string> names, std::span<const TruthColumn> columns, bool ring,
                 std::size_t ring_row, std::string_view headline) {
  const std::size_t n = names.size();
  if (n <= max_table_variables) return write_truth_table(names, n, columns, ring, ring_row, headline);
  return write_karnaugh_map(names, n, columns.back().values, ring, ring_row, headline);
}

// The text is a list of named values, and each row rewrites those values in place and re-solves.
// The row matching the entered values reuses the current answer instead of solving again, so only
// rows - 1 solves are needed.
FigureContent assignment_mode(FigureSampler& sampler, const FigureContext& context, const OutputRecord& chosen,
                              const std::string& label, const std::string& input, const std::string& text,
                              const std::vector<AssignmentEntry>& entries) {
  const std::size_t n = entries.size();
  const std::size_t rows = std::size_t{1} << n;
  // For example, 3 entries give 8 rows and 7 solves, so at least 7 evaluations must be left.
  if (evaluations_left(sampler) + 1 < rows) return std::nullopt;
  std::vector<std::string> names;
  std::size_t own = 0;
  for (std::size_t k = 0; k < n; ++k) {
    names.push_back(entries[k].name);
    // The written value is lowercased (ASCII) only to test it; "true", "1" and "t" count as 1, and
    // anything else counts as 0. The first entry takes the highest bit: a=1, b=false, c=T gives
    // own = 0b101 = 5.
    std::string written = text.substr(entries[k].value_start, entries[k].value_end - entries[k].value_start);
    std::transform(written.begin(), written.end(), written.begin(),
                   [](char c) { return ascii_upper_letter(c) ? static_cast<char>(c - 'A' + 'a') : c; });
    if (written == "true" || written == "1" || written == "t") own |= std::size_t{1} << (n - 1 - k);
  }
  const std::optional<double> own_value = output_value_of(context.outputs, chosen.name);
  TruthColumn column{chosen.name, {}};
  for (std::size_t r = 0; r < rows; ++r) {
    if (r == own) {
      column.values.push_back(own_value);
      continue;
    }
    // The row's text keeps everything between entries as written and swaps only each value span,
    // so it relies on entries coming in text order. For example, "a=1, b=True" in the all-zero row
    // becomes "a=0, b=False".
    std::string row_text;
    std::size_t from = 0;
    for (std::size_t k = 0; k < n; ++k) {
      row_text.append(text, from, entries[k].value_start - from);
      row_text += replacement(
          std::string_view(text).substr(entries[k].value_start, entries[k].value_end - entries[k].value_start),
          row_bit(r, n, k) != 0);
      from = entries[k].value_end;
    }
    row_text.append(text, from);
    column.values.push_back(solved_value(sampler, with_text_value(*context.inputs, input, row_text), chosen.name));
  }
  // Fewer than two known cells would make an empty figure, so nothing is shown.
  if (std::count_if(column.values.begin(), column.values.end(), [](const auto& v) { return v.has_value(); }) < 2)
    return std::nullopt;
  const std::size_t nonzero = true_count(column.values);
  const bool map = n > max_table_variables;
  const TruthColumn columns[] = {std::move(column)};
  return FigureText{
      format_text("Truth table: {} for every value of {}", chosen.name, clip_words(join_texts(names, ", "), 40)),
      draw(names, columns, true, own, context.headline),
      format_text("{} for each of the {} assignments of 0 and 1 to {}{}, each computed with that assignment as {} and "
                  "your other inputs as entered; {} of {} give a nonzero value. {}: your {} ({}) gives {} = {}.",
                  capitalize_first(strip_paren_suffix(label)), rows, join_texts(names, ", "),
                  map ? " (cells ordered as a Karnaugh map)" : "", input, nonzero, rows,
                  map ? "Ringed cell" : "Ringed row", input, clip_text(text, 40), chosen.name,
                  own_value ? base::format_number(*own_value, 4) : "")};
}

// One text input that reads as a logic formula, with where each variable occurs in its text.
struct FormulaInput {
  std::string name;
  std::string text;
  std::vector<VariableOccurrence> occurrences;
};

// The ringed row: an output holding an object of some of the variables with
// boolean or numeric values.
std::optional<std::pair<std::string, std::size_t>> ring_of(const OutputRecords& outputs,
                                                           const std::vector<std::string>& variables) {
  // Finds the first output holding an object whose keys are all among the variables and whose
  // values are booleans or numbers, and reads it as a row. For example, with variables a, b, c,
  // the object {"a": true, "c": 1} gives row 0b101 = 5; a variable the object leaves out stays 0.
  // A record with any unreadable value is skipped.
  const std::size_t n = variables.size();
  for (const OutputRecord& record : outputs) {
    if (!record.value.is_object()) continue;
    const json::Object& object = record.value.as_object();
    if (object.empty() || object.size() > n) continue;
    const bool all_variables = std::all_of(
        object.members().begin(), object.members().end(),
        [&](const json::Member& m) { return std::find(variables.begin(), variables.end(), m.key) != variables.end(); });
    if (!all_variables) continue;
    std::size_t row = 0;
    bool readable = true;
    for (std::size_t k = 0; k < n && readable; ++k) {
      const json::Value* value = object.find(variables[k]);
      if (!value) continue;
      const std::optional<double> v = output_value(*value);
      if (!v)
        readable = false;
      else if (*v != 0)
        row |= std::size_t{1} << (n - 1 - k);
    }
    if (readable) return std::pair{record.name, row};
  }
  return std::nullopt;
}

FigureContent formula_mode(FigureSampler& sampler, const FigureContext& context,
                           const std::vector<std::pair<std::string, std::string>>& texts) {
  // Formula mode needs a boolean answer: the focused output if it is boolean, else the first
  // boolean output.
  const OutputRecord* chosen = find_record(context.outputs, context.focus);
  if (!chosen || !chosen->value.is_bool()) {
    const auto first = std::find_if(context.outputs.begin(), context.outputs.end(),
                                    [](const OutputRecord& r) { return r.value.is_bool(); });
    chosen = first == context.outputs.end() ? nullptr : &*first;
  }
  if (!chosen) return std::nullopt;
  const std::string& label = chosen->meaning.empty() ? chosen->name : chosen->meaning;

  std::vector<FormulaInput> formulas;
  std::vector<std::string> variables;
  for (const auto& [name, text] : texts) {
    if (formulas.size() == max_formulas) break;
    if (auto formula = read_logic_formula(text)) {
      for (const VariableOccurrence& o : formula->occurrences) variables.push_back(o.name);
      formulas.push_back({name, text, std::move(formula->occurrences)});
    }
  }
  if (formulas.empty()) return std::nullopt;
  // Sorting and removing duplicates makes each variable appear once, in alphabetical order; that
  // order also fixes which variable takes the highest row bit.
  std::sort(variables.begin(), variables.end());
  variables.erase(std::unique(variables.begin(), variables.end()), variables.end());
  // Six is the most the map writer draws.
  if (variables.size() > 6) return std::nullopt;
  const std::size_t n = variables.size();
  const std::size_t rows = std::size_t{1} << n;
  // The budget must cover one probe plus one column of rows; each formula's column is checked
  // again below.
  if (evaluations_left(sampler) < rows + 1) return std::nullopt;

  // Replaces the whole text of every formula input with one constant.
  const auto all_set = [&](const core::RequestInputs& from, std::string_view text) {
    core::RequestInputs inputs = from;
    for (const FormulaInput& f : formulas) inputs = with_text_value(inputs, f.name, text);
    return inputs;
  };
  // The probe sets every formula to "1" and, if that does not solve, to "true". The spelling that
  // solves is the one used in every substitution below. The probe value is the answer when every
  // formula is true.
  std::string true_text = "1", false_text = "0";
  std::optional<double> probe = solved_value(sampler, all_set(*context.inputs, "1"), chosen->name);
  if (!probe) {
    true_text = "true";
    false_text = "false";
    probe = solved_value(sampler, all_set(*context.inputs, "true"), chosen->name);
  }
  if (!probe) return std::nullopt;
  // Each formula's column varies that formula alone, with the other formulas held true.
  const core::RequestInputs base = all_set(*context.inputs, true_text);
  const auto substituted = [&](const FormulaInput& f, std::size_t r) {
    return substitute_variables(f.text, f.occurrences, variables, r, true_text, false_text);
  };

  std::vector<TruthColumn> columns;
  for (const FormulaInput& f : formulas) {
    // Keeping one evaluation back, there must be room for this column and the answer column after
    // it. For example, with 8 rows and no column yet, 16 evaluations must remain after one is
    // kept.
    const std::uint64_t left = evaluations_left(sampler);
    if ((left > 0 ? left - 1 : 0) < (columns.size() + 2) * rows) continue;
    // If setting this formula to false leaves the answer unchanged, the answer does not reveal the
    // formula's value, so the formula gets no column.
    const std::optional<double> v = solved_value(sampler, with_text_value(base, f.name, false_text), chosen->name);
    if (!v || *v == *probe) continue;
    TruthColumn column{f.name, {}};
    for (std::size_t r = 0; r < rows; ++r) {
      const std::optional<double> value =
          solved_value(sampler, with_text_value(base, f.name, substituted(f, r)), chosen->name);
      // A row reads 1 when the answer equals the all-true probe and 0 for any other answer.
      column.values.push_back(value ? std::optional(*value == *probe ? 1.0 : 0.0) : std::nullopt);
    }
    columns.push_back(std::move(column));
  }
  // With one formula that got its own column, the answer column would repeat it, so it is left
  // out. Otherwise each row substitutes every formula at once into the inputs as entered, not into
  // the all-true base.
  if (!(formulas.size() == 1 && columns.size() == 1)) {
    TruthColumn answer{chosen->name, {}};
    for (std::size_t r = 0; r < rows; ++r) {
      core::RequestInputs inputs = *context.inputs;
      for (const FormulaInput& f : formulas) inputs = with_text_value(inputs, f.name, substituted(f, r));
      answer.values.push_back(solved_value(sampler, inputs, chosen->name));
    }
    columns.push_back(std::move(answer));
  }
  // The figure needs at least one column with two or more known rows.
  const bool drawable = std::any_of(columns.begin(), columns.end(), [](const TruthColumn& c) {
    return std::count_if(c.values.begin(), c.values.end(), [](const auto& v) { return v.has_value(); }) >= 2;
  });
  if (!drawable) return std::nullopt;

  const auto ring = ring_of(context.outputs, variables);
  const std::size_t trues = true_count(columns.back().values);
  std::vector<std::string> formula_names, names;
  for (const FormulaInput& f : formulas) formula_names.push_back(f.name);
  // These are the formula columns, without the answer column.
  for (const TruthColumn& c : columns)
    if (c.name != chosen->name) names.push_back(c.name);
  const bool map = n > max_table_variables;
  std::string caption = format_text(
      "Every assignment of true (1) and false (0) to {} ({} {}), each computed with the variables of {} replaced by "
      "those values. ",
      join_texts(variables, ", "), rows, map ? "cells, ordered as a Karnaugh map" : "rows",
      join_texts(formula_names, " and "));
  // This branch covers the single formula with no answer column after it, where the last column is
  // that formula's.
  if (names.size() == 1 && columns.back().name != chosen->name) {
    caption +=
        format_text("Column {}: the formula's value in that row; {} of {} rows make it true.", names[0], trues, rows);
  } else {
    // A map shows only the last column, so formula columns are named only for a table.
    if (!map && !names.empty())
      caption += format_text("Columns {}: each formula's value in that row; ", join_texts(names, ", "));
    caption += format_text("column {} ({}): the answer for that row's values alone; {} of {} rows give true.",
                           chosen->name, lowercase_first(label), trues, rows);
  }
  if (ring) {
    std::vector<std::string> pairs;
    for (std::size_t k = 0; k < n; ++k)
      pairs.push_back(format_text("{} = {}", variables[k], row_bit(ring->second, n, k)));
    caption += format_text(" Ringed: {} ({}).", ring->first, join_texts(pairs, ", "));
  }
  return FigureText{format_text("Truth table of {} over {}", clip_words(join_texts(formula_names, " and "), 30),
                                clip_words(join_texts(variables, ", "), 30)),
                    draw(variables, columns, ring.has_value(), ring ? ring->second : 0, context.headline),
                    std::move(caption)};
}

}  // namespace

// Rows are at most 24 high and fit 300 with the header; columns are at most 72 wide, fit 440 and
// are centred in 520. For example, 3 variables and 1 column give h = min(300/9, 24) = 24, height
// 216 and y0 = 76; then m = 4, c = 72, width 288, x0 = 116, font 14, and headers clipped to
// floor(72/6.8) = 10 characters. Bad sizes give just the headline.
std::string write_truth_table(std::span<const std::string> names, std::size_t n, std::span<const TruthColumn> columns,
                              bool ring, std::size_t ring_row, std::string_view headline) {
  std::string body;
  write_headline(body, headline);
  if (n == 0 || n > names.size() || n > max_table_variables + 2) return body;
  const std::size_t rows = std::size_t{1} << n;
  const double h = std::min(300.0 / static_cast<double>(rows + 1), 24.0);
  const double height = h * static_cast<double>(rows + 1);
  const double y0 = (300 - height) / 2 + 34;
  const double m = static_cast<double>(n + columns.size());
  const double c = std::min(440 / m, 72.0);
  const double width = c * m;
  const double x0 = (520 - width) / 2;
  const std::string f = shortest_number(std::min(14.0, std::max(8.0, 0.72 * h)));
  // Header texts are clipped to what roughly fits the column, never below 3 characters.
  const std::size_t keep = std::max<std::size_t>(static_cast<std::size_t>(std::floor(c / 6.8)), 3);
  const auto column_x = [&](double k) { return x0 + k * c; };
  for (std::size_t k = 0; k < n + columns.size(); ++k)
    body += format_text("<text class=\"ovp-bt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" font-size=\"{}\">{}</text>",
                        fmt1(column_x(static_cast<double>(k) + 0.5)), fmt1(y0 + 0.72 * h), f,
                        xml_escape(clip_text(k < n ? names[k] : columns[k - n].name, keep)));
  // A vertical line separates the variable bits from the result columns, and a horizontal line
  // sits under the header.
  body += format_text(
      "<line class=\"ovp-g\" x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\"/><line class=\"ovp-g\" x1=\"{3}\" y1=\"{4}\" "
      "x2=\"{5}\" y2=\"{6}\"/>",
      fmt1(column_x(static_cast<double>(n))), fmt1(y0), fmt1(y0 + height), fmt1(x0), fmt1(y0 + h), fmt1(x0 + width),
      fmt1(y0 + h));
  for (std::size_t r = 0; r < rows; ++r) {
    const double top = y0 + static_cast<double>(r + 1) * h;
    const double baseline = top + 0.72 * h;
    for (std::size_t k = 0; k < n; ++k)
      body += format_text("<text class=\"ovp-t\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" font-size=\"{}\">{}</text>",
                          fmt1(column_x(static_cast<double>(k) + 0.5)), fmt1(baseline), f, row_bit(r, n, k));
    for (std::size_t j = 0; j < columns.size(); ++j) {
      const double left = column_x(static_cast<double>(n + j));
      const auto& values = columns[j].values;
      // A row missing from a column, or a row without a value, shows "-".
      if (r < values.size() && values[r])
        write_value_cell(body, *values[r], left + 3, top + 1, c - 6, h - 2, left + c / 2, baseline, f);
      else
        body += format_text("<text class=\"ovp-t\" x=\"{}\" y=\"{}\" text-anchor=\"middle\" font-size=\"{}\">-</text>",
                            fmt1(left + c / 2), fmt1(baseline), f);
    }
    // The ring frames the whole row, from the first variable to the last column.
    if (ring && r == ring_row)
      body += format_text("<rect class=\"ovp-k\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", fmt1(x0 - 2),
                          fmt1(top), fmt1(width + 4), fmt1(h));
  }
  return body;
}

// The first n/2 variables label the rows and the rest label the columns. For example, n = 5 gives
// 4 rows by 8 columns, cell size s = min(47.5, 60, 48) = 47.5, left edge u = 120 and font 14.
std::string write_karnaugh_map(std::span<const std::string> names, std::size_t n,
                               std::span<const std::optional<double>> values, bool ring, std::size_t ring_index,
                               std::string_view headline) {
  std::string body;
  write_headline(body, headline);
  if (n == 0 || n > names.size() || n > 6) return body;
  const std::size_t row_bits = n / 2, column_bits = n - row_bits;
  const std::size_t rows = std::size_t{1} << row_bits, cols = std::size_t{1} << column_bits;
  const double s = std::min({380.0 / static_cast<double>(cols), 240.0 / static_cast<double>(rows), 48.0});
  const double u = (380 - static_cast<double>(cols) * s) / 2 + 120;
  const double font = std::min(14.0, std::max(8.0, 0.4 * s));
  const std::string f = shortest_number(font);
  const std::vector<std::string> row_names(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(row_bits));
  const std::vector<std::string> column_names(names.begin() + static_cast<std::ptrdiff_t>(row_bits),
                                              names.begin() + static_cast<std::ptrdiff_t>(n));
  body += format_text(
      "<text class=\"ovp-l\" x=\"{}\" y=\"48\" text-anchor=\"middle\">{}</text><text class=\"ovp-l\" x=\"{}\" y=\"{}\" "
      "text-anchor=\"end\">{}</text>",
      fmt1(u + static_cast<double>(cols) * s / 2), xml_escape(join_texts(column_names, " ")), fmt1(u - 40), fmt1(68),
      xml_escape(join_texts(row_names, " ")));
  for (std::size_t i = 0; i < cols; ++i)
    body += format_text("<text class=\"ovp-lt\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>",
                        fmt1(u + (static_cast<double>(i) + 0.5) * s), fmt1(68), gray_digits(i, column_bits));
  for (std::size_t i = 0; i < rows; ++i) {
    const double top = 74 + static_cast<double>(i) * s;
    body += format_text("<text class=\"ovp-lt\" x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>", fmt1(u - 6),
                        fmt1(top + s / 2 + 4), gray_digits(i, row_bits));
    for (std::size_t j = 0; j < cols; ++j) {
      const double x = u + static_cast<double>(j) * s;
      // A cell's value index takes the row's Gray code in its high bits and the column's in its
      // low bits, so each cell matches the bits printed beside it. For example, with n = 5, i = 2
      // (Gray 3) and j = 3 (Gray 2) give index 3 << 3 | 2 = 26.
      const std::size_t index = ((i ^ (i >> 1)) << column_bits) | (j ^ (j >> 1));
      // A cell without a value is drawn as an empty frame.
      if (index < values.size() && values[index])
        write_value_cell(body, *values[index], x, top, s - 2, s - 2, x + s / 2 - 1, top + s / 2 + 0.35 * font, f);
      else
        body += format_text("<rect class=\"ovp-f\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", fmt1(x), fmt1(top),
                            fmt1(s - 2), fmt1(s - 2));
      if (ring && index == ring_index)
        body += format_text("<rect class=\"ovp-k\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", fmt1(x - 2),
                            fmt1(top - 2), fmt1(s + 2), fmt1(s + 2));
    }
  }
  return body;
}

// Copies the text, replacing each occurrence with the true or false text by its variable's bit in
// the row; the occurrences must be in text order. An occurrence naming no listed variable gets the
// false text. For example, "a and b" with a = 1 and b = 0 gives "1 and 0".
std::string substitute_variables(std::string_view text, std::span<const VariableOccurrence> occurrences,
                                 std::span<const std::string> variables, std::size_t row, std::string_view true_text,
                                 std::string_view false_text) {
  const std::size_t n = variables.size();
  std::string out;
  std::size_t from = 0;
  for (const VariableOccurrence& o : occurrences) {
    out.append(text.substr(from, o.start - from));
    const auto at = std::find(variables.begin(), variables.end(), o.name);
    const bool bit = at != variables.end() && row_bit(row, n, static_cast<std::size_t>(at - variables.begin())) != 0;
    out += bit ? true_text : false_text;
    from = o.end;
  }
  out.append(text.substr(from));
  return out;
}

// The first text input that reads as an assignment list decides the mode, and its result is
// returned even when empty, with no fall back to formula mode. Formula mode picks its own boolean
// output, yet nothing is drawn unless some output reads as a number or boolean.
FigureContent truth_table_figure(FigureSampler& sampler, const FigureContext& context) {
  const auto texts = text_inputs(context);
  const OutputRecord* chosen = find_record(context.outputs, context.focus);
  if (!chosen || !output_value(chosen->value)) {
    const auto first = std::find_if(context.outputs.begin(), context.outputs.end(),
                                    [](const OutputRecord& r) { return output_value(r.value).has_value(); });
    chosen = first == context.outputs.end() ? nullptr : &*first;
  }
  if (!chosen) return std::nullopt;
  const std::string& label = chosen->meaning.empty() ? chosen->name : chosen->meaning;
  for (const auto& [name, text] : texts)
    if (const auto entries = read_assignment_list(text))
      return assignment_mode(sampler, context, *chosen, label, name, text, *entries);
  return formula_mode(sampler, context, texts);
}

}  // namespace ov::fig
