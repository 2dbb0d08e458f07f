// The boundary between procedure bodies and the engine: coerced inputs
// become runtime values, returned values become JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/json/json.hpp"
#include "engine/runtime/value.hpp"

namespace ov::rt {

// One edge of a graph input: two node names and an optional weight.
struct Edge {
  std::string a;
  std::string b;
  std::optional<double> weight;
};

// One input of a native procedure after coercion. The alternatives in their
// declared order: Float (a quantity in SI), Int, Str, Bool, Vector, Matrix
// (rows of equal length), Edges.
using NativeInput = std::variant<double, std::int64_t, std::string, bool, std::vector<double>,
                                 std::vector<std::vector<double>>, std::vector<Edge>>;

// The index of each alternative of NativeInput.
enum class InputVariant : std::size_t { Float, Int, Str, Bool, Vector, Matrix, Edges };

// The runtime value of an input; every text, list and row is a new value.
ScriptValue value_from_input(const NativeInput& input);

// The JSON form of a value a procedure returns. Never fails: what has no JSON
// form (None, non-finite doubles, integers past the 4300-digit text limit,
// functions, patterns, matches, a container met again inside itself) is null.
json::Value value_to_json(const ScriptValue& value);

// The JSON values of a run of values, in order.
json::Array values_to_json(std::span<const ScriptValue> items);

// Takes the first keyword pair whose key is the text "name" out of the list
// and gives its value; the list is unchanged and the answer none when there
// is no such pair.
std::optional<ScriptValue> take_name_keyword(Pairs& keywords);

}  // namespace ov::rt
