// How the procedure tests read a body's result: the outputs as compact JSON
// (floats in their shortest form, so 0.0 and 0 differ, keys in the body's
// order), or the error in its diagnostics form: Value("message"), Overflow.
#pragma once

#include <string>
#include <string_view>

#include "engine/json/json.hpp"
#include "engine/runtime/procedure_io.hpp"
#include "engine/runtime/val.hpp"

namespace me::test {

inline std::string outcome(const ov::rt::ScriptResult& result) {
  if (!result) return result.error().debug_text();
  return ov::json::write(ov::rt::value_to_json(*result));
}
inline std::string outcome(const ov::rt::Val& v) { return outcome(v.result()); }

// The outcome of a body that refuses its inputs with this message.
inline std::string refusal(std::string_view message) { return ov::rt::value_error(message).debug_text(); }

}  // namespace me::test
