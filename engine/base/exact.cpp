#include "engine/base/exact.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace ov::base {

namespace {

// a / b for a >= 0 and b > 0, correctly rounded to a double.
double nearest_quotient(const mpz_class& a, const mpz_class& b) {
  if (a == 0) return 0.0;
  const long na = static_cast<long>(mpz_sizeinbase(a.get_mpz_t(), 2));
  const long nb = static_cast<long>(mpz_sizeinbase(b.get_mpz_t(), 2));
  // Scale so the quotient carries 55 or 56 bits: 53 for the result and at
  // least two more for rounding; the remainder becomes a sticky flag.
  const long shift = 55 - (na - nb);
  mpz_class q, r;
  if (shift >= 0) {
    mpz_class scaled = a;
    mpz_mul_2exp(scaled.get_mpz_t(), scaled.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
    mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), scaled.get_mpz_t(), b.get_mpz_t());
  } else {
    mpz_class scaled = b;
    mpz_mul_2exp(scaled.get_mpz_t(), scaled.get_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
    mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), a.get_mpz_t(), scaled.get_mpz_t());
  }
  const bool sticky = r != 0;
  const long bits = static_cast<long>(mpz_sizeinbase(q.get_mpz_t(), 2));
  // The value lies in [2^top, 2^(top+1)); its last kept bit has the weight
  // 2^ulp, 53 bits below the top for normal numbers, 2^-1074 for subnormals.
  const long top = bits - 1 - shift;
  if (top > 1024) return std::numeric_limits<double>::infinity();
  const long ulp = std::max(top - 52, -1074L);
  const long drop = ulp + shift;  // bits of q below the last kept bit (>= 2)
  if (drop > bits) return 0.0;    // below half the smallest subnormal
  mpz_class kept, rest;
  mpz_fdiv_q_2exp(kept.get_mpz_t(), q.get_mpz_t(), static_cast<mp_bitcnt_t>(drop));
  mpz_fdiv_r_2exp(rest.get_mpz_t(), q.get_mpz_t(), static_cast<mp_bitcnt_t>(drop));
  mpz_class half;
  mpz_setbit(half.get_mpz_t(), static_cast<mp_bitcnt_t>(drop - 1));
  const int against_half = cmp(rest, half);
  if (against_half > 0 || (against_half == 0 && (sticky || mpz_odd_p(kept.get_mpz_t())))) ++kept;
  // kept <= 2^53 is exact as a double; ldexp overflows to infinity.
  return std::ldexp(kept.get_d(), static_cast<int>(ulp));
}

}  // namespace

double nearest_double(const mpq_class& q) {
  const int sign = sgn(q);
  mpz_class magnitude = abs(q.get_num());
  const double d = nearest_quotient(magnitude, q.get_den());
  return sign < 0 ? -d : d;
}

double nearest_double(const mpz_class& n) {
  if (mpz_fits_slong_p(n.get_mpz_t())) return static_cast<double>(n.get_si());
  const double d = nearest_quotient(abs(n), mpz_class(1));
  return sgn(n) < 0 ? -d : d;
}

mpq_class float_as_ratio(double x) {
  if (!std::isfinite(x)) throw std::logic_error("float_as_ratio of a non-finite double");
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<long>((bits >> 52) & 0x7ff);
  const std::uint64_t field = bits & ((std::uint64_t{1} << 52) - 1);
  // x = sign * m * 2^(biased - 1075); zero and subnormals have biased 0.
  const std::uint64_t m = biased != 0 ? field | (std::uint64_t{1} << 52) : field << 1;
  mpz_class significand;
  mpz_import(significand.get_mpz_t(), 1, 1, sizeof m, 0, 0, &m);
  if (negative) significand = -significand;
  const long shift = biased - 1075;
  mpq_class q;
  if (shift >= 0) {
    mpz_mul_2exp(q.get_num_mpz_t(), significand.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
  } else {
    q.get_num() = significand;
    mpz_set_ui(q.get_den_mpz_t(), 0);
    mpz_setbit(q.get_den_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
    q.canonicalize();
  }
  return q;
}

std::optional<std::int64_t> to_int64(const mpz_class& n) {
  if (!mpz_fits_slong_p(n.get_mpz_t())) return std::nullopt;
  return static_cast<std::int64_t>(n.get_si());
}

}  // namespace ov::base
