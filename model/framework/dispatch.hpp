// The native dispatcher: the engine's hook for this model. It finds the
// procedure of a capability key, hands the body its inputs in the order of
// the knowledge base with the defaults of absent optional inputs, and lets
// the check wrapper judge the outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/knowledge_base.hpp"
#include "engine/runtime/value.hpp"

namespace me {

using ov::core::InputMap;
using ov::core::NativeResult;
using ov::rt::ScriptResult;
using ov::rt::ScriptValue;

// One input of a capability, in the order its body takes it: required, or
// optional with the value an absent input takes.
struct DispatchInput {
  enum class Absent : std::uint8_t { Required, None, Float, Int };

  std::string symbol;
  Absent absent = Absent::Required;
  double float_default = 0.0;
  std::int64_t int_default = 0;

  bool required() const { return absent == Absent::Required; }
  // The default of an optional input as a runtime value: None, a float or an int.
  ScriptValue default_value() const;
};

// The arguments of one body call, in input order; the body takes them over.
using Arguments = std::vector<ScriptValue>;
using Body = ScriptResult (*)(Arguments& arguments);

// One capability as its topic file lists it beside its body: the key, the
// inputs as symbols in the knowledge base's order (an optional input as
// symbol=default: None, a float written with "." or "e", or an int), and the
// body with its number of parameters.
struct DispatchRow {
  std::string_view key;
  std::string_view inputs;
  Body body = nullptr;
  std::size_t arity = 0;
};

namespace detail {

template <class... Parameters>
constexpr std::size_t arity(ScriptResult (*)(Parameters...)) {
  return sizeof...(Parameters);
}

template <auto body, std::size_t... I>
ScriptResult call_with(Arguments& arguments, std::index_sequence<I...>) {
  return body(std::move(arguments[I])...);
}

// A body written with one parameter per input, called with the arguments.
template <auto body>
ScriptResult call_body(Arguments& arguments) {
  return call_with<body>(arguments, std::make_index_sequence<arity(body)>{});
}

}  // namespace detail

template <auto body>
constexpr DispatchRow procedure_row(std::string_view key, std::string_view inputs) {
  return {key, inputs, &detail::call_body<body>, detail::arity(body)};
}

// The row of a body named after its capability key:
//   OV_PROCEDURE(thick_walled_cylinder, "pi po a b r=None")
#define OV_PROCEDURE(key, inputs) ::me::procedure_row<&key>(#key, inputs)

struct DispatchEntry {
  std::string_view key;
  std::vector<DispatchInput> inputs;
  Body body = nullptr;
};

// The 90 capabilities of the model: the rows of the topic files.
const std::vector<DispatchEntry>& dispatch_table();
// The entry of exactly this key, or nullptr.
const DispatchEntry* find_dispatch_entry(std::string_view key);

// The arguments of a body for the given inputs, in the entry's order with
// the defaults of absent optional inputs; nothing when a required input is
// missing.
std::optional<Arguments> dispatch_arguments(const DispatchEntry& entry, const InputMap& inputs);

// The model's native hook.
NativeResult native_dispatch(std::string_view key, const InputMap& inputs);

}  // namespace me
