// The native dispatcher: the engine's hook for this model. It finds the
// procedure of a capability key, hands the body its inputs in the order of
// the knowledge base with the defaults of absent optional inputs, and lets
// the check wrapper judge the outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

struct DispatchEntry {
  std::string_view key;
  std::vector<DispatchInput> inputs;
  // The procedure body; empty while the capability's body is not built, and
  // such a key is not handled.
  Body body = nullptr;
};

// The 90 capabilities of the model, by topic and key.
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
