// Explanation texts: the plain-words sentence or paragraph shown under a
// solved result, filled from one computation's inputs and outputs, and the
// display text of a JSON value that those sentences and the outputs list use.
//
// A template names values through placeholders "{kind:name}": {in:b} takes an
// input, {out:A} an output, {val:P} an output or else an input (value and
// unit), {unit:P} an output's or else an input's unit alone. The context is a
// JSON object {"inputs": {name: entry}, "outputs": {name: entry}} whose
// entries are {"value": any, "unit": text}. Rendering is all or nothing: one
// placeholder that cannot be filled rejects the whole template, so the caller
// can fall back to its next candidate text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/json.hpp"

namespace ov::core {

enum class PlaceholderKind : std::uint8_t { In, Out, Val, Unit };

struct Placeholder {
  PlaceholderKind kind = PlaceholderKind::In;
  std::string_view name;  // a view into the text given to parse_placeholder
  std::size_t consumed = 0;  // kind, ":", name and "}"
};

// Reads a placeholder from the text that follows a "{": a kind among "in",
// "out", "val", "unit", then ":", an identifier (ASCII letter or "_", then
// ASCII letters, digits or "_") and "}". nullopt when the text does not start
// with one.
std::optional<Placeholder> parse_placeholder(std::string_view rest);

// The template with every placeholder filled from the context, or nullopt when
// any well-formed placeholder cannot be filled. Text that merely looks like a
// placeholder ("{x}", "{in: b}") is copied as written.
std::optional<std::string> render_explanation(std::string_view template_text, const ov::json::Value& context);

// The display text of a JSON value: "yes"/"no" for booleans, integer literals
// exactly as written ("-0" as "0"), other numbers with 6 significant digits,
// texts as they are, lists as "[a, b]", {re, im} objects as "3 - 4i", other
// objects as "{key: value, ...}". nullopt for null and for any list or object
// that holds a value without a text.
std::optional<std::string> format_value_text(const ov::json::Value& value);

// The double of a JSON number (its literal read as a decimal float; a literal
// beyond the double range reads as an infinity or zero), or nullopt for any
// other value or a literal that is not a decimal number.
std::optional<double> json_number_as_f64(const ov::json::Value& value);

// The "im" member of a {re, im} object; the caller has found both members.
const ov::json::Value& complex_im_entry(const ov::json::Object& complex);

}  // namespace ov::core
