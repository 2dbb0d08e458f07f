// The place where symbolic values enter the runtime's operators. The runtime
// holds Expr and Poly values but does not compute with them itself: the
// operators hand any operation with such an operand to this hook.
#pragma once

#include <optional>
#include <string_view>

#include "engine/runtime/value.hpp"

namespace ov::rt {

// The symbolic case of + - * / **: answers nullopt ("not mine") unless an
// operand is an Expr or a Poly.
std::optional<ScriptResult> symbolic_binary_op(const ScriptValue& a, const ScriptValue& b, std::string_view op);

// -x of an Expr or a Poly.
ScriptResult symbolic_negate(const ScriptValue& x);

}  // namespace ov::rt
