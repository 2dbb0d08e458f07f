// Truth tables of boolean questions: the readers that recognise an
// assignment list (a=1, b=0) or a logic formula (a and not b) in a text
// input, the writers that draw result columns as a table or a Karnaugh map,
// and the figure that fills them by re-solving with rewritten texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/figures/document.hpp"
#include "engine/figures/sampler.hpp"

namespace ov::fig {

struct FigureContext;

struct AssignmentEntry {
  std::string name;
  std::uint64_t value_start = 0;  // byte offsets of the value in the text
  std::uint64_t value_end = 0;
};

struct VariableOccurrence {
  std::uint64_t start = 0;  // byte offsets of the identifier in the text
  std::uint64_t end = 0;
  std::string name;
};

struct LogicFormula {
  std::vector<std::string> variables;  // distinct, sorted by bytes
  std::vector<VariableOccurrence> occurrences;
};

// 1 to 6 entries in text order, or nothing for a text outside the grammar.
std::optional<std::vector<AssignmentEntry>> read_assignment_list(std::string_view text);
// The variables and their occurrences of a formula with at least one
// operator and 1 to 6 variables, or nothing.
std::optional<LogicFormula> read_logic_formula(std::string_view text);

// One result column: a value per row, absent where the row has none.
struct TruthColumn {
  std::string name;
  std::vector<std::optional<double>> values;
};

// The bit of variable k (of n) in row r: the first variable is the most
// significant.
inline unsigned row_bit(std::size_t r, std::size_t n, std::size_t k) { return (r >> (n - 1 - k)) & 1U; }

std::string write_truth_table(std::span<const std::string> names, std::size_t n, std::span<const TruthColumn> columns,
                              bool ring, std::size_t ring_row, std::string_view headline);
std::string write_karnaugh_map(std::span<const std::string> names, std::size_t n,
                               std::span<const std::optional<double>> values, bool ring, std::size_t ring_index,
                               std::string_view headline);

// The formula with every occurrence of a variable replaced by the true or
// false text of its bit in row r (variables in sorted order).
std::string substitute_variables(std::string_view text, std::span<const VariableOccurrence> occurrences,
                                 std::span<const std::string> variables, std::size_t row, std::string_view true_text,
                                 std::string_view false_text);

// The truth table (or Karnaugh map) of the answer over the variables of an
// assignment list or of up to three formulas.
FigureContent truth_table_figure(FigureSampler& sampler, const FigureContext& context);

}  // namespace ov::fig
