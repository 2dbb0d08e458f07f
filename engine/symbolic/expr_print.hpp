// The text of an expression in the manner of SymPy's str: 'x**2 + 2*x + 1',
// '2*x/3', 'sqrt(x + 1)', '1/(x*y)'. A sum is shown highest degree first
// with its constant last; a product is split into numerator and
// denominator; the stored expression is never changed.
#pragma once

#include <string>

#include "engine/symbolic/expr.hpp"

namespace ov::sym {

std::string expr_str(const Expr& e);

}  // namespace ov::sym
