// Exact numbers at the boundary with doubles.
#pragma once

#include <gmpxx.h>

#include <optional>

namespace ov::base {

// The double nearest to q (ties to even), subnormals included; beyond the
// double range +inf or -inf.
double nearest_double(const mpq_class& q);
// The double nearest to n (ties to even); +inf or -inf beyond the range.
double nearest_double(const mpz_class& n);

// The exact binary value of a finite double as a reduced rational: 0.1 gives
// 3602879701896397/36028797018963968. A NaN or an infinity has no ratio; the
// callers sort them out first, and passing one is a broken invariant
// (std::logic_error).
mpq_class float_as_ratio(double x);

// n as an int64_t when it fits.
std::optional<std::int64_t> to_int64(const mpz_class& n);

}  // namespace ov::base
