// Substitution, expansion and differentiation: recursions over an
// expression that rebuild every changed node through the canonical
// constructors, so every result is canonical again. None of them fails.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/symbolic/expr.hpp"

namespace ov::sym {

// Ordered (symbol name, replacement) pairs; the first pair of a name wins.
using Substitutions = std::vector<std::pair<std::string, Expr>>;

// Every symbol named in `pairs` replaced at once (replacements are not
// substituted again, so {x: y, y: x} swaps x and y).
Expr substitute(const Expr& e, const Substitutions& pairs);

// Products multiplied out and whole powers of sums from 1 to 64 expanded;
// the exponents themselves are left as they are.
Expr expand_expr(const Expr& e);
inline constexpr long max_expand_power = 64;

// The expanded product of two expanded expressions: every term of a times
// every term of b, a's terms in the outer loop.
Expr expand_product(const Expr& a, const Expr& b);

// The derivative of e with respect to the symbol `name`.
Expr diff_expr(const Expr& e, const std::string& name);

}  // namespace ov::sym
