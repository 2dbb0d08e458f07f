// Canonical elementary functions: the exact values at simple arguments
// (multiples of pi for the trigonometric functions, 0, 1 and -1 for their
// inverses, exp and log of each other), and the parity of odd and even
// functions. Whatever is not simplified stays a Function node.
#pragma once

#include <gmpxx.h>

#include <optional>

#include "engine/symbolic/expr.hpp"

namespace ov::sym {

Expr apply_function(FunctionId id, Expr argument);

// sin(m*pi) exactly for the residues 0, 1/6, 1/4, 1/3 and 1/2 of m (up to
// the symmetries of sin), else none.
std::optional<Expr> sin_pi_multiple(const mpq_class& m);

// Whether e carries a negative sign: a negative coefficient, or a sum whose
// first non-constant term has one (x - 1 does not look negative, 1 - x does).
bool looks_negative(const Expr& e);

// -e when e is to be written as a negation, else none; of e and -e at most
// one is negated.
std::optional<Expr> negate_if_negative(const Expr& e);

mpq_class abs_rational(const mpq_class& r);

}  // namespace ov::sym
