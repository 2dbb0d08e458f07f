// Canonical sums and products and the small operations built on them.
//
// build_sum merges like terms and folds the constant; build_product merges
// equal bases through pow_expr and folds the coefficient; both store their
// parts in key order. Nothing here fails: undefined results are nan and zoo.
#pragma once

#include <gmpxx.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/symbolic/expr.hpp"

namespace ov::sym {

// (c, rest) with e = c*rest: a rational r gives (r, 1); a product with a
// rational first factor gives that factor and the other factors (one alone,
// or a product of them in their stored order); anything else (1, e).
std::pair<mpq_class, Expr> split_coefficient(const Expr& e);

// The rational c times t, distributing over a sum and prefixing a product's
// factors, without going through build_product.
Expr scale_term(const mpq_class& c, Expr t);

Expr build_sum(std::vector<Expr> terms);
Expr build_product(std::vector<Expr> factors);

// build_product([c, t]) for every term t of a sum, in stored order.
std::vector<Expr> distribute_coefficient(const mpq_class& c, const std::vector<Expr>& terms);

Expr add_exprs(Expr a, Expr b);
Expr mul_expr(Expr a, Expr b);
Expr div_expr(Expr a, Expr b);  // a * b**-1: x/0 is zoo, 0/0 is nan
Expr neg_expr(Expr a);
Expr sqrt_expr(Expr a);

// The names of the symbols in e, each once, in order of first occurrence
// over the stored order (base before exponent).
std::vector<std::string> collect_symbols(const Expr& e);
bool has_no_symbols(const Expr& e);

// build_product([c_i, generator**i]) for each nonzero c_i, i ascending.
std::vector<Expr> nonzero_poly_terms(const std::vector<mpq_class>& coefficients, const Expr& generator);

}  // namespace ov::sym
