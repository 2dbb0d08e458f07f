// Polynomials in one generator with exact rational coefficients: the record
// behind the runtime's Poly values.
#pragma once

#include <gmpxx.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/rc.hpp"
#include "engine/symbolic/expr.hpp"

namespace ov::sym {

struct PolyRecord : base::RcBase {
  // Coefficient of generator**i at index i; never ends with a zero (the zero
  // polynomial has no coefficients).
  std::vector<mpq_class> coefficients;
  base::Rc<SharedText> generator;
  // Present only for a polynomial whose coefficients are not all rational:
  // then `coefficients` is empty and this list holds them, index = degree.
  base::Rc<ExprList> irrational_coefficients;
};

}  // namespace ov::sym
