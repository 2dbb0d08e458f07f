// The engine's one compute entry: finds the capability, checks and converts
// the given inputs in request order, reports missing inputs, tests the
// conditions and runs the native procedure through the hook or evaluates the
// procedure's formulas; a relation goes to the relation path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/answer.hpp"
#include "engine/core/knowledge_base.hpp"
#include "engine/core/request.hpp"

namespace ov::core {

// Solves one request. Always gives an Answer; keeps nothing between calls.
Answer solve(const Engine& engine, std::string_view key, const RequestInputs& inputs,
             const std::optional<std::string>& target);

// Why an input whose value is no finite double is refused, naming it:
// "{name}={repr} is not a number." for a NaN, else that it lies beyond the
// range of double-precision numbers, "once converted to SI units" where the
// number as typed was finite.
std::string non_finite_input_message(std::string_view name, const InputValue& value, double typed, double in_si);

// A number with its unit text.
struct NumberAndUnit {
  double number = 0.0;
  std::string unit;
  bool unit_given = false;  // the unit came from the text, not the default
};

// Reads a quantity value: a bare number takes default_unit; a text is a
// leading decimal number and the rest, trimmed, as its unit (empty rest:
// default_unit). Nothing for any other value or a text that does not start
// with a number.
std::optional<NumberAndUnit> read_number_and_unit(const InputValue& value, std::string_view default_unit);

// Reads a dimensionless value: numbers as they are, booleans as 1 and 0, a
// text without white space as a decimal, a quotient "a/b" or a percentage
// "95%" (0.95; a solve takes one only for an input marked percent). Nothing
// when the value is not a number.
std::optional<double> read_plain_number(const InputValue& value);

}  // namespace ov::core
