// The engine's request: input values as solve receives them, and the JSON
// entry that reads a request text, solves it and writes the Answer back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/json/json.hpp"

namespace ov::core {

struct Engine;

// One input value of a request. The alternatives in their declared order:
// a JSON value of kind null, boolean, array or object, kept as the request
// carried it (numbers inside keep their literal text); Str, a text; Int, a
// signed 64-bit integer; Float, a double. A text or a number at the top level
// is always Str, Int or Float, never the JSON alternative.
using InputValue = std::variant<json::Value, std::string, std::int64_t, double>;

// The index of each alternative of InputValue.
enum class InputValueKind : std::size_t { Json, Str, Int, Float };

inline InputValueKind input_value_kind(const InputValue& value) {
  return static_cast<InputValueKind>(value.index());
}

// The input value of a request's JSON value: a text is Str; a number is Int
// when its literal is an optional sign and decimal digits that fit 64 bits,
// else Float (NaN when the literal does not read or is not finite); null,
// booleans, arrays and objects stay JSON values.
InputValue input_from_json(const json::Value& value);

// The inputs of a request by name, in the request's order.
using RequestInputs = std::vector<std::pair<std::string, InputValue>>;

// The inputs of a parsed request: the members of its "inputs" object in
// document order, or its array of [name, value] pairs; none otherwise.
RequestInputs request_inputs(const json::Value& request);

// What the JSON entry takes from a request: the "key" text (empty when it is
// absent or not a text), the inputs and the "target" text.
struct Request {
  std::string_view key;  // inside the request text
  RequestInputs inputs;
  std::optional<std::string> target;
};

// The request a parsed document holds; the key and the target refer into it.
Request request_of(const json::Value& document);

// The request read in one pass without a document tree, when the text has
// the plain form almost every request has: an object whose members are
// texts, numbers, true, false or null, apart from an "inputs" object of such
// values; no text holds an escape or a byte outside ASCII, and no key of the
// outer object comes twice. Gives what reading the document would, and
// nothing for every other text, which is left to the JSON reader.
std::optional<Request> read_plain_request(std::string_view text);

// Reads one request text, solves it on the engine and returns the Answer's
// JSON text; a text that is not JSON gets the two-member
// "UNRECOGNIZED_FORMAT" response. Never throws.
std::string solve_json(const Engine& engine, std::string_view request);

}  // namespace ov::core
