#include "engine/runtime/symbolic_hook.hpp"

#include <string>

namespace ov::rt {

// The arithmetic of expressions and polynomials arrives with the symbolic
// layer; until then an Expr or Poly operand, which no procedure of this model
// creates, is not accepted.
std::optional<ScriptResult> symbolic_binary_op(const ScriptValue& a, const ScriptValue& b, std::string_view op) {
  if (!(a.is_expr() || a.is_poly() || b.is_expr() || b.is_poly())) return std::nullopt;
  return fail(ScriptError::type("unsupported operand for " + std::string(op)));
}

ScriptResult symbolic_negate(const ScriptValue&) {
  return fail(ScriptError::type("unsupported operand for unary -"));
}

}  // namespace ov::rt
