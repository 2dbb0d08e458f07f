// The readers of assignment lists and logic formulas. Neither evaluates
// anything: they find where the values and the variables stand so that the
// truth table can rewrite the text, and refuse every text outside their
// small grammar.
#include "engine/figures/logic.hpp"

#include <algorithm>
#include <array>

#include "engine/base/chars.hpp"

namespace ov::fig {

namespace {

// Longer texts are refused by both readers.
constexpr std::size_t max_logic_text = 400;
// Limits both the assignment entries and the distinct formula variables.
constexpr std::size_t max_variables = 6;

bool ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool ascii_letter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
// Characters allowed after the first one of a name.
bool name_char(char32_t c) { return ascii_letter(c) || ascii_digit(c) || c == '_'; }

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Bytes that c takes in UTF-8, which turns a scan by characters back into byte offsets. For
// example, U+2192 takes 3.
std::size_t utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Single-character operators only. The two- and three-character ASCII arrows are matched
// separately.
bool operator_symbol(char32_t c) {
  constexpr std::array<char32_t, 13> symbols{U'!',      U'&',      U'^',      U'|',      U'~',
                                             U'\u00ac', U'\u2192', U'\u2194', U'\u21d2', U'\u21d4',
                                             U'\u2227', U'\u2228', U'\u2295'};
  return std::find(symbols.begin(), symbols.end(), c) != symbols.end();
}

}  // namespace

// Entries are separated by white space, commas or semicolons, and each is a name, then ":" or "=",
// then a value. For example, "a=1, B : True" gives a with value bytes [2, 3) and B with [9, 13).
std::optional<std::vector<AssignmentEntry>> read_assignment_list(std::string_view text) {
  if (text.empty() || text.size() > max_logic_text) return std::nullopt;
  std::vector<AssignmentEntry> entries;
  std::size_t i = 0;
  const auto skip_space = [&] {
    while (i < text.size() && ascii_space(text[i])) ++i;
  };
  while (true) {
    while (i < text.size() && (ascii_space(text[i]) || text[i] == ',' || text[i] == ';')) ++i;
    // A text made only of separators yields nothing.
    if (i == text.size()) return entries.empty() ? std::nullopt : std::optional(std::move(entries));
    if (!ascii_letter(static_cast<unsigned char>(text[i])) && text[i] != '_') return std::nullopt;
    const std::size_t name_start = i;
    while (i < text.size() && name_char(static_cast<unsigned char>(text[i]))) ++i;
    const std::string_view name = text.substr(name_start, i - name_start);
    skip_space();
    if (i == text.size() || (text[i] != ':' && text[i] != '=')) return std::nullopt;
    ++i;
    skip_space();
    const std::size_t value_start = i;
    // The value runs over all letters and digits, so "10" or "tru" is read whole and then refused.
    while (i < text.size() &&
           (ascii_letter(static_cast<unsigned char>(text[i])) || ascii_digit(static_cast<unsigned char>(text[i]))))
      ++i;
    const std::string value = ascii_lower(text.substr(value_start, i - value_start));
    if (value != "true" && value != "false" && value != "1" && value != "0" && value != "t" && value != "f")
      return std::nullopt;
    // A seventh entry or a repeated name (compared by exact bytes) refuses the whole text.
    if (entries.size() == max_variables ||
        std::any_of(entries.begin(), entries.end(), [&](const AssignmentEntry& e) { return e.name == name; }))
      return std::nullopt;
    entries.push_back({std::string(name), value_start, i});
  }
}

// Scans character by character while keeping a byte offset, counts operators and records every
// identifier that is not a keyword.
std::optional<LogicFormula> read_logic_formula(std::string_view text) {
  if (text.size() > max_logic_text) return std::nullopt;
  // U+FFFD stands for a byte that is not UTF-8 too; it is refused like every
  // other character outside the grammar, so the offsets below are exact.
  const std::vector<char32_t> chars = base::collect_chars(text);
  std::size_t operators = 0;
  LogicFormula formula;
  std::size_t offset = 0;
  for (std::size_t i = 0; i < chars.size();) {
    const char32_t c = chars[i];
    const auto next = [&](std::size_t k) -> char32_t { return i + k < chars.size() ? chars[i + k] : 0; };
    if (base::is_white_space(c) || c == '(' || c == ')') {
      offset += utf8_length(c);
      ++i;
    } else if (operator_symbol(c)) {
      ++operators;
      offset += utf8_length(c);
      ++i;
    } else if (c == '-' || c == '=') {
      // "-" and "=" are accepted only as "->" or "=>", which are two ASCII bytes.
      if (next(1) != '>') return std::nullopt;
      ++operators;
      offset += 2;
      i += 2;
    } else if (c == '<') {
      // Only "<->" or "<=>" are accepted, three bytes each.
      if ((next(1) != '-' && next(1) != '=') || next(2) != '>') return std::nullopt;
      ++operators;
      offset += 3;
      i += 3;
    } else if (c == '0' || c == '1') {
      // A constant must stand alone, so "10", "1.5" and "1a" are refused.
      if (next(1) == '.' || ascii_letter(next(1)) || ascii_digit(next(1))) return std::nullopt;
      ++offset;
      ++i;
    } else if (ascii_letter(c) || c == '_') {
      const std::size_t start = offset;
      std::string name;
      while (i < chars.size() && name_char(chars[i])) name += static_cast<char>(chars[i++]);
      offset += name.size();
      const std::string word = ascii_lower(name);
      // Keywords match in any case. true and false are constants, and every other word is an
      // occurrence kept in its original case.
      if (word == "and" || word == "or" || word == "not" || word == "xor" || word == "nand" || word == "nor" ||
          word == "xnor" || word == "implies" || word == "iff")
        ++operators;
      else if (word != "true" && word != "false")
        formula.occurrences.push_back({start, offset, std::move(name)});
    } else {
      return std::nullopt;
    }
  }
  for (const VariableOccurrence& occurrence : formula.occurrences) formula.variables.push_back(occurrence.name);
  std::sort(formula.variables.begin(), formula.variables.end());
  formula.variables.erase(std::unique(formula.variables.begin(), formula.variables.end()), formula.variables.end());
  // A lone variable such as "a" has no operator and is refused.
  if (operators == 0 || formula.variables.empty() || formula.variables.size() > max_variables) return std::nullopt;
  return formula;
}

}  // namespace ov::fig
