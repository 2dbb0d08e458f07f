// Symbolic values inside the runtime's operators.
#pragma once

#include <optional>
#include <string_view>

#include "engine/runtime/value.hpp"

namespace ov::sym {

// The symbolic case of + - * / **: answers nullopt ("not mine") unless an
// operand is an Expr or a Poly.
std::optional<rt::ScriptResult> sym_binary_op(const rt::ScriptValue& a, const rt::ScriptValue& b, std::string_view op);

// -x of an Expr or a Poly.
rt::ScriptResult sym_negate(const rt::ScriptValue& x);

}  // namespace ov::sym
