#include "engine/symbolic/sym_values.hpp"

#include <string>

namespace ov::sym {

// The arithmetic of expressions and polynomials arrives with the symbolic
// layer; until then an Expr or Poly operand, which no procedure of this model
// creates, is not accepted.
std::optional<rt::ScriptResult> sym_binary_op(const rt::ScriptValue& a, const rt::ScriptValue& b, std::string_view op) {
  if (!(a.is_expr() || a.is_poly() || b.is_expr() || b.is_poly())) return std::nullopt;
  return rt::fail(rt::ScriptError::type("unsupported operand for " + std::string(op)));
}

rt::ScriptResult sym_negate(const rt::ScriptValue&) {
  return rt::fail(rt::ScriptError::type("unsupported operand for unary -"));
}

}  // namespace ov::sym
