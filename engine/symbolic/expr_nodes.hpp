// Compound nodes made from parts already in canonical form. Only the
// canonical constructors of this folder use it; everything else builds
// through them.
#pragma once

#include <vector>

#include "engine/symbolic/expr.hpp"

namespace ov::sym {

struct RawNode {
  static Expr sum(std::vector<Expr> terms);
  static Expr product(std::vector<Expr> factors);
  static Expr power(Expr base, Expr exponent);
  static Expr function(FunctionId id, Expr argument);
};

}  // namespace ov::sym
