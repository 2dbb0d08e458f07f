/*
 * Reads what a question writes next to a number. read_unit_after grows a unit text token by token
 * and keeps the longest run that core::parse_unit accepts. read_list_value turns a list written as
 * text into a JSON array of numbers. It tries the strict JSON reader first and falls back to
 * parse_loose_list. Either result must then pass check_list_level, which bounds the depth and the
 * elements per array.
 */
#include "engine/ask/quantities.hpp"

#include <cmath>
#include <utility>

#include "engine/base/chars.hpp"

namespace ov::ask {

namespace {

constexpr std::size_t max_unit_tokens = 7;
// The deepest list the lenient reader builds, counting the outermost; the
// strict JSON read of a list text stops at the same depth.
constexpr std::size_t max_loose_levels = 4;

// The first token after the number may only be "%" or the degree sign. A later token may be any
// symbol whose text occurs in the operator set.
bool is_unit_symbol(std::string_view raw, bool first) {
  if (first) return raw == "%" || raw == "\u00B0";
  return !raw.empty() && std::string_view("/^*()\u00B0%-").find(raw) != std::string_view::npos;
}

// The outer value must be an array, and its elements are checked as level 1. With max_list_levels
// at 3, [[[1]]] passes and [[[[1]]]] fails, because the fourth bracket reaches level 3.
bool list_passes(const json::Value& value) {
  if (!value.is_array() || value.as_array().size() > max_list_elements) return false;
  for (const json::Value& element : value.as_array())
    if (!check_list_level(0, element)) return false;
  return true;
}

std::size_t skip_white_space(const std::vector<char32_t>& chars, std::size_t position) {
  while (position < chars.size() && base::is_white_space(chars[position])) ++position;
  return position;
}

bool is_number_run_char(char32_t c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

}  // namespace

std::optional<StatedUnit> read_unit_after(const Tokens& tokens, std::size_t n) {
  std::optional<StatedUnit> found;
  std::string text;
  for (std::size_t i = 1; i <= max_unit_tokens && n + i < tokens.size(); ++i) {
    const QuestionToken& token = tokens[n + i];
    // Only the first token may stand apart from the number; a spaced later token ends the unit.
    if (i > 1 && token.spaced) break;
    if (token.kind == TokenKind::List) break;
    if (token.kind == TokenKind::Symbol && !is_unit_symbol(token.raw, i == 1)) break;
    // A number straight after the number is no unit, but a later number, such as an exponent, may
    // join the text.
    if (token.kind == TokenKind::Number && i == 1) break;
    text += token.raw;
    const char last = text.back();
    // A text ending in an operator cannot be a whole unit, so the parser is not asked and the run
    // goes on.
    if (last == '(' || last == '*' || last == '-' || last == '/' || last == '^') continue;
    // found is overwritten on each success, so the longest accepted run wins, and its span counts
    // the tokens.
    if (auto unit = core::parse_unit(text)) found = StatedUnit{text, *unit, i};
  }
  return found;
}

std::optional<json::Value> read_list_value(std::string_view text) {
  std::string trimmed(base::trim_white_space(text));
  // "(1, 2)" is rewritten as "[1, 2]" before either reader sees it.
  if (trimmed.size() >= 2 && trimmed.front() == '(' && trimmed.back() == ')')
    trimmed = "[" + trimmed.substr(1, trimmed.size() - 2) + "]";
  // The strict read stops at the lenient reader's depth, so a pasted run of
  // brackets costs no deeper work than the lenient reader would do.
  if (auto strict = json::parse(trimmed, json::RepeatedKeys::Merge, max_loose_levels)) {
    // A strict read that is no valid number list is refused outright, not retried loosely.
    if (list_passes(*strict)) return std::move(*strict);
    return std::nullopt;
  }
  const std::vector<char32_t> chars = base::collect_chars(base::trim_white_space(trimmed));
  std::size_t position = 0;
  std::optional<json::Value> loose = parse_loose_list(chars, position, 0);
  // Any text left after the closing bracket rejects the whole list.
  if (!loose || position != chars.size() || !list_passes(*loose)) return std::nullopt;
  return loose;
}

std::optional<json::Value> parse_loose_list(const std::vector<char32_t>& chars, std::size_t& position,
                                            std::size_t depth) {
  // Depth starts at 0 for the outer list, so four levels of brackets are read at most.
  if (depth >= max_loose_levels || position >= chars.size() || chars[position] != '[') return std::nullopt;
  ++position;
  json::Array items;
  for (;;) {
    position = skip_white_space(chars, position);
    if (position >= chars.size()) return std::nullopt;
    if (chars[position] == '[') {
      std::optional<json::Value> nested = parse_loose_list(chars, position, depth + 1);
      if (!nested) return std::nullopt;
      items.push_back(std::move(*nested));
    } else if (chars[position] == ']') {
      ++position;
      return json::Value::array(std::move(items));
    } else {
      std::string run;
      while (position < chars.size() && is_number_run_char(chars[position]))
        run += static_cast<char>(chars[position++]);
      const std::optional<double> x = read_decimal(run);
      // A run that read_decimal refuses, or that reads as infinite, rejects the whole list.
      if (!x || std::isinf(*x)) return std::nullopt;
      items.push_back(json::Value::number(*x));
    }
    // The count is checked as each array grows, so a long paste stops at the first element over
    // the bound.
    if (items.size() > max_list_elements) return std::nullopt;
    position = skip_white_space(chars, position);
    if (position >= chars.size()) return std::nullopt;
    // After a comma the loop may meet "]", so "[1, 2,]" reads as two elements. Two numbers with no
    // comma between them fail below.
    if (chars[position] == ',') {
      ++position;
    } else if (chars[position] != ']') {
      return std::nullopt;
    }
  }
}

// A number passes at any level. An array at level 3 or deeper, or one over the element bound,
// fails.
bool check_list_level(std::size_t parent_level, const json::Value& value) {
  const std::size_t level = parent_level + 1;
  if (value.is_number()) return true;
  if (!value.is_array() || level >= max_list_levels || value.as_array().size() > max_list_elements) return false;
  for (const json::Value& element : value.as_array())
    if (!check_list_level(level, element)) return false;
  return true;
}

}  // namespace ov::ask
