// The Answer of a computation: outcome code, message, headline value, the
// computed values and the given quantities, with the constructors that carry
// the engine's fixed messages and the compact JSON form the desktop reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/json/json.hpp"

namespace ov::core {

struct Engine;
struct Procedure;

// A computed value as the procedure delivered it: a float as its double,
// finite and with -0.0 made 0.0, which the answer writes in its shortest text
// (a JSON number like Value::number's); anything else as its JSON value.
using OutputValue = std::variant<double, json::Value>;

// The JSON value of an output.
json::Value output_json(const OutputValue& value);

// One computed value: the output symbol, its value, and the display unit of
// the output's declared kind.
struct ValueEntry {
  std::string name;
  OutputValue value;
  std::string unit;
};

// One input as it entered the computation. A quantity has its SI value and
// an empty text; a text input has a NaN value and its accepted text.
struct GivenInput {
  std::string name;
  std::string unit;
  double value = 0.0;
  std::string text;
};

using SiList = std::vector<std::pair<std::string, double>>;
// The accepted texts of text inputs, by input symbol.
using TextInputs = std::unordered_map<std::string, std::string>;

struct Answer {
  std::string outcome;
  std::string message;
  std::optional<double> value;
  std::optional<std::string> unit;
  std::optional<std::string> solved_for;
  SiList si;
  std::vector<ValueEntry> values;
  std::optional<std::string> target;
  std::string phrase;
  std::vector<std::string> assumptions;
  std::string name;
  std::string equation;
  std::vector<GivenInput> given;  // kept in memory only, never written
};

inline constexpr std::string_view internal_error_message =
    "Internal error: this is a defect in the engine, not a property of your question. Please report it "
    "with the question.";
inline constexpr std::string_view check_failed_message =
    "I computed a value but it did not pass the checks, so I am not showing it.";
// Why a computation whose values left the range of doubles gives no value: an
// input below the normal doubles, or a result that overflows from finite
// inputs.
inline constexpr std::string_view range_message =
    "the inputs are too large or too small to compute with (an intermediate value leaves the range of "
    "double-precision numbers)";

// An Answer with this outcome and message and nothing else.
Answer failed_answer(std::string_view outcome, std::string_view message);

// "INTERNAL_ERROR" with the engine's fixed message.
Answer internal_error_answer();

// "INVALID_INPUT" with "{name}: {message}.", the given quantities and the
// procedure's primary output as solved_for.
Answer procedure_error_answer(const Procedure& procedure, const SiList& si, std::string_view message);

// The Answer of a computation that delivered outputs: "SOLVED" when the
// residual is at most 1e-9, else "INTERNAL_ERROR" without the values. The
// given inputs are the quantities of si, then the text inputs.
Answer solved_answer(const Procedure& procedure, std::vector<ValueEntry> entries, double residual, SiList si,
                     const TextInputs& text_inputs, const Engine& engine);

// The display unit of a kind: empty for "number" and for a kind the engine
// does not know, else the kind's unit.
std::string display_unit(const Engine& engine, std::string_view kind);

// The compact JSON text of an Answer, members in their fixed order, the
// optional ones left out when absent or empty; given is never written.
std::string answer_to_json(const Answer& answer);
void answer_to_json_into(std::string& out, const Answer& answer);

}  // namespace ov::core
