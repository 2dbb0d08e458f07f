// A result of the script runtime as the tests compare it.
#pragma once

#include <string>

#include "engine/runtime/text_forms.hpp"
#include "engine/runtime/value.hpp"

namespace ov::test {

// The repr of a value (as Python writes it: nan stays nan), or the error's
// diagnostics form.
inline std::string repr_or_error(const rt::ScriptResult& result) {
  return result ? rt::value_repr(*result) : result.error().debug_text();
}

}  // namespace ov::test
