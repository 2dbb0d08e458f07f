// Canonical powers: exact rational powers with perfect powers taken out of
// roots, powers of powers and of products, and the special bases 0, 1, E
// and zoo. Whatever is not simplified stays a Power node.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/symbolic/expr.hpp"

namespace ov::sym {

Expr pow_expr(Expr base, Expr exponent);

// The exact value of a**b for two rationals, or none when there is no exact
// form here: a negative base with a fractional exponent, an exponent part
// beyond 64 bits or a root degree of 2**32 or more, or a result whose
// estimated size passes the exact-power bound.
std::optional<Expr> rational_power(const mpq_class& a, const mpq_class& b);

// (outside, inside) with m = outside**q * inside: factors f**q taken out for
// f from 2 while f*f fits in what is left (below 100000), then the rest when
// it is a perfect q-th power itself. m > 0, 2 <= q < 2**32.
std::pair<mpz_class, mpz_class> perfect_power_split(const mpz_class& m, std::uint64_t q);

// pow_expr(f, n) for each factor f, in stored order.
std::vector<Expr> power_each_factor(const std::vector<Expr>& factors, const Expr& n);

// The bound on the estimated size of an exact power: (bit length of the
// base's magnitude - 1) * exponent, as for integer powers in the runtime.
inline constexpr std::uint64_t max_exact_power_bits = std::uint64_t{1} << 22;

}  // namespace ov::sym
