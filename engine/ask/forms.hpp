// Documented forms: the knowledge base's example questions compiled into
// templates whose slots read an input's value from a question that repeats
// the template's words, and the matching of a question against them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/ask/words.hpp"
#include "engine/core/knowledge_base.hpp"
#include "engine/core/request.hpp"
#include "engine/core/solve.hpp"
#include "engine/json/json.hpp"

namespace ov::ask {

// The ways a slot reads its value from the asked question's token.
namespace slot {
struct Plain {  // the number; an integer when whole
  bool whole = false;
};
struct Percent {};  // the number / 100
struct Quantity {   // "{number as written} {unit}"
  std::string unit;
  bool negate = false;
};
struct Scaled {  // the number converted to SI through unit
  std::string unit;
};
struct ListElement {  // one element of a list
  std::size_t index = 0;
  bool whole = false;
};
struct ListArray {};  // the whole list as a JSON array
struct ListText {     // the list's text without its brackets (or with them)
  bool bracketed = false;
};
}  // namespace slot

using SlotKind = std::variant<slot::Plain, slot::Percent, slot::Quantity, slot::Scaled, slot::ListElement,
                              slot::ListArray, slot::ListText>;

struct Slot {
  std::size_t position = 0;
  SlotKind kind;
};

// A documented input: a fixed JSON value, or a slot of the template.
using FormBinding = std::variant<json::Value, Slot>;

struct FormInput {
  std::string name;
  FormBinding binding;
};

struct CompiledForm {
  Tokens tokens;
  std::vector<std::uint8_t> slot_flags;  // 1: a slot's unit token, repeated exactly
  std::string outcome;
  std::string key;  // empty unless the outcome is SOLVED
  std::vector<FormInput> inputs;
  std::optional<std::string> target;
};

// Inputs as a request takes them: (input name, value), in order.
using NamedInputs = core::RequestInputs;

// Compiles one element of the knowledge base's "forms"; nothing when it
// cannot serve as a template.
std::optional<CompiledForm> compile_form(const core::Engine& engine, const json::Value& form);

// The token range [start, end) left after the leading courtesy and command
// phrases ("please", "what is", "the", ...) and the closing ".", "?", "!".
std::pair<std::size_t, std::size_t> strip_question_frame(const Tokens& tokens);

// The tokens start .. end - 1, copied.
Tokens copy_tokens(const Tokens& tokens, std::size_t start, std::size_t end);

// The inputs a question's stripped tokens give through a form, in the form's
// order; nothing when the question does not repeat the form.
std::optional<NamedInputs> match_form(const CompiledForm& form, const Tokens& tokens);

// A word compared byte for byte: a symbol or unit such as "b", "Sy", "kN".
bool is_exact_word(const QuestionToken& token);

// The text without its white-space characters.
std::string strip_spaces(std::string_view text);

// The JSON form of a request value (a Float that is not finite is null).
json::Value input_value_to_json(const core::InputValue& value);

// Equality of JSON values: numbers by their literal text, objects by their
// members in any order.
bool json_equal(const json::Value& a, const json::Value& b);

// Numbers within a relative 1e-9, arrays element by element.
bool values_close(const json::Value& a, const json::Value& b);

// The looser equality of documented values: numbers within 1e-6, texts as
// lists or as tokens ('100 mm' matches '100.0 mm').
bool values_match(const json::Value& a, const json::Value& b, bool si);

}  // namespace ov::ask
