// Polynomials in one generator with exact rational coefficients: the record
// behind the runtime's Poly values, its arithmetic, and the extraction of a
// polynomial from an expression.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <expected>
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

using Poly = base::Rc<PolyRecord>;

// The record with trailing zeros removed and no irrational coefficients.
Poly new_poly(std::vector<mpq_class> coefficients, base::Rc<SharedText> generator);

// The sum of c_i * generator**i over the nonzero coefficients; 0 for the
// zero polynomial. A polynomial with irrational coefficients gives the sum
// of those.
Expr poly_to_expr(const PolyRecord& p);

// Each result takes the generator of p.
Poly poly_add(const PolyRecord& p, const PolyRecord& q);
Poly poly_negate(const PolyRecord& p);
Poly poly_mul(const PolyRecord& p, const PolyRecord& q);
inline constexpr int max_poly_power = 512;
Poly poly_pow(const PolyRecord& p, int n);  // 0 <= n <= max_poly_power
Poly poly_monic(const PolyRecord& p);       // the zero polynomial unchanged
Poly poly_derivative(const PolyRecord& p);
mpq_class poly_eval_exact(const PolyRecord& p, const mpq_class& r);  // Horner's rule

// Whether a symbol of that name occurs anywhere in e.
bool contains_symbol(const Expr& e, const std::string& name);

// The coefficient expressions of e as a polynomial in the symbol `name`
// (index = degree), or none when e is not one: a function of the generator,
// a power of it that is not a whole number from 0 to 512.
std::optional<std::vector<Expr>> poly_coefficients(const Expr& e, const std::string& name);

// The product of two coefficient lists: entry k the canonical sum of the
// canonical products a_i * b_j with i + j = k.
std::vector<Expr> mul_coefficient_lists(const std::vector<Expr>& a, const std::vector<Expr>& b);

enum class NotPoly : std::uint8_t { NotPolynomial, IrrationalCoefficients };
// The polynomial of e in `name` with rational coefficients, or why not.
std::expected<Poly, NotPoly> expr_to_poly(const Expr& e, const std::string& name);

}  // namespace ov::sym
