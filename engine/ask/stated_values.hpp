// The working state of one capability's reading of a question, and the
// steps that place the lists and the plain numbers the question states on
// the capability's list and number inputs.
#pragma once

#include <optional>
#include <vector>

#include "engine/ask/phrases.hpp"
#include "engine/ask/quantities.hpp"
#include "engine/ask/reading.hpp"

namespace ov::ask {

struct ReadingState {
  const core::Engine& engine;
  const SearchIndex& index;
  const core::Procedure& procedure;
  const Tokens& tokens;
  Reading& reading;
  std::vector<bool> used;  // one flag per token: an earlier step took it
  ValueMap values;
};

// The quantity kind of an input when it has dimensions; nothing for
// "number", an empty kind, a kind the engine does not have, or one whose
// exponents are all zero.
const core::Kind* dimensioned_kind(const core::Engine& engine, const core::InputSpec& input);

bool is_dimensionless(const core::Unit& unit);

// Whether a percentage may be the input's value: the input is marked as a
// fraction of one, or its meaning says it is written in percent.
bool takes_percentage(const core::InputSpec& input);

// The value of a percentage x % for an input that takes one: x itself when
// the input's meaning says it is in percent, else the fraction x / 100.
double percentage_value(const core::InputSpec& input, double x);

// 2^53, the engine's exact-integer bound: a whole number at or beyond it is
// passed on as a number, which coercion refuses for an integer input.
inline constexpr double exact_integer_bound = 9007199254740992.0;

// Collects the lists the question states and places them on the list
// inputs: by the words before them when that tells them apart, else in order.
void read_stated_lists(ReadingState& state);

// Places the plain numbers the question states on the number inputs their
// units fit, by the words around them.
void read_stated_numbers(ReadingState& state);

}  // namespace ov::ask
