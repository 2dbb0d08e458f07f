// What a question writes after or instead of a plain number: the unit after
// a number token, and a list of numbers written as text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ask/words.hpp"
#include "engine/core/units.hpp"
#include "engine/json/json.hpp"

namespace ov::ask {

// The unit written after a number: its text as written, the unit read from
// it, and the number of tokens it spans after the number (1 to 7).
struct StatedUnit {
  std::string text;
  core::Unit unit;
  std::size_t span = 0;
};

// The bounds of a list value: elements per array and levels of brackets.
inline constexpr std::size_t max_list_elements = 2000;
inline constexpr std::size_t max_list_levels = 3;

// The longest run of up to 7 tokens after the number at position n that
// reads as a unit; only the first may stand apart from the number.
std::optional<StatedUnit> read_unit_after(const Tokens& tokens, std::size_t n);

// A text read as a list of numbers ("[1, 2]", "(1, 2)", "[1, 2,]"), at most
// three levels and 2000 elements per array; nothing for anything else.
std::optional<json::Value> read_list_value(std::string_view text);

// The lenient list reader behind read_list_value: reads "[...]" at position
// and moves position past its "]". At most four levels deep.
std::optional<json::Value> parse_loose_list(const std::vector<char32_t>& chars, std::size_t& position,
                                            std::size_t depth);

// Whether a value may stand in a list one level below parent_level.
bool check_list_level(std::size_t parent_level, const json::Value& value);

}  // namespace ov::ask
