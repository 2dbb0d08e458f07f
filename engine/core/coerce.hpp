// Input coercion: one value of a computation request turned into the typed
// input a native procedure receives, by the input's declared type ("text",
// "boolean", "choice", "integer", "vector", "matrix", "edges").
//
// Every message begins with the input's symbol, a colon and a blank, and has
// no final period (the solve path adds it). Values quoted in messages are
// shown by input_value_repr, the text Python gives the corresponding value.
// Nothing here keeps state; the edge-list rule uses this thread's pattern
// cache.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/knowledge_base.hpp"
#include "engine/core/request.hpp"
#include "engine/runtime/procedure_io.hpp"

namespace ov::core {

// Why a value could not be coerced: a finished message (Message), or a value
// whose kind cannot be read as the declared type at all (WrongKind, worded
// by the caller with the declared type and the repr of the whole value).
struct CoerceFailure {
  enum class Case : std::uint8_t { Message, WrongKind };
  Case what = Case::WrongKind;
  std::string message;  // Message only

  static CoerceFailure with_message(std::string text) { return {Case::Message, std::move(text)}; }
  static CoerceFailure wrong_kind() { return {Case::WrongKind, {}}; }
  bool is_wrong_kind() const { return what == Case::WrongKind; }
  friend bool operator==(const CoerceFailure&, const CoerceFailure&) = default;
};

// The typed input for the declaration and the request value.
std::expected<rt::NativeInput, CoerceFailure> coerce_input(const InputSpec& spec, const InputValue& value);

// A finite double read from an int, a float or a number text (U+2212 read as
// "-", "," removed anywhere); otherwise the message naming the value.
std::expected<double, std::string> coerce_number(const InputValue& value, std::string_view symbol);

// Whether the text is a whole number: after trimming and one optional sign
// ("+", "-" or U+2212), a digit and then only digits, "," and "_".
bool is_integer_text(std::string_view text);

// The elements of a list (each converted as a top-level request value) or the
// keys of a map (as texts); none for every other kind.
std::optional<std::vector<InputValue>> value_as_list(const InputValue& value);

// The pieces of a list written as text: trimmed, one enclosing "[" "]" pair
// removed, split at white space, "," and ";", empty pieces dropped.
std::vector<std::string> split_items(std::string_view text);

// The repr Python gives the value ('text', 3, 2.0, None, True, [1, 'x'],
// {'a': 1}).
std::string input_value_repr(const InputValue& value);
// A text as it is; every other value as its repr.
std::string input_value_text(const InputValue& value);

}  // namespace ov::core
