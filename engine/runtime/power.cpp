// The power operator **.
#include <cmath>
#include <limits>
#include <string>

#include "engine/runtime/mpf.hpp"
#include "engine/runtime/operators.hpp"
#include "engine/runtime/symbolic_hook.hpp"

namespace ov::rt {

namespace {

using Complex = std::pair<double, double>;

// The largest estimated size, in bits, of an exact integer power.
constexpr std::uint64_t max_power_bits = std::uint64_t{1} << 22;

// The one error for every exact integer power refused as too large: a small-integer exponent of
// 2**32 or more, a big exponent that does not fit a long, or a result estimated above
// max_power_bits.
ScriptError beyond_64_bits() { return ScriptError::unsupported("an integer beyond 64 bits"); }

// A Bool counts as a small integer, True as 1 and False as 0, so True ** 3 takes the same exact
// path as 1 ** 3.
bool is_small_integer(const ScriptValue& v) { return v.is_int() || v.is_bool(); }
bool is_integer(const ScriptValue& v) { return is_small_integer(v) || v.is_big_int(); }
bool is_number(const ScriptValue& v) { return is_integer(v) || v.is_float() || v.is_mpf(); }
std::int64_t small_integer(const ScriptValue& v) { return v.is_bool() ? (v.as_bool() ? 1 : 0) : v.as_int(); }
// Widens any integer operand, Bool included, to an mpz_class so the big-integer path can mix Int,
// Bool and BigInt freely.
mpz_class exact_integer(const ScriptValue& v) {
  return v.is_big_int() ? v.as_big_int() : mpz_class(static_cast<long>(small_integer(v)));
}

// |base| ** exponent with the sign of base for an odd exponent, for a base
// other than 0, 1 and -1; refused when (bits of |base| - 1) * exponent, the
// size estimate, passes the limit.
ScriptResult unbounded_power(const mpz_class& base, std::uint64_t exponent) {
  // Checked first because n ** 0 is 1 for every base and needs no size estimate; mpz_sizeinbase
  // gives at least 1, so bits - 1 cannot wrap below zero.
  if (exponent == 0) return ScriptValue::from_int(1);
  const std::uint64_t bits = mpz_sizeinbase(base.get_mpz_t(), 2);
  std::uint64_t estimate;
  // |base| is at least 2 ** (bits - 1), so the estimate is a lower bound on the result's size.
  // Base 3 (2 bits) to the 10th: 1 * 10 bits passes. A 101-bit base to the 50000th: 100 * 50000 =
  // 5,000,000 exceeds 4,194,304 and is refused before any work.
  if (__builtin_mul_overflow(bits - 1, exponent, &estimate) || estimate > max_power_bits) return fail(beyond_64_bits());
  mpz_class result;
  mpz_pow_ui(result.get_mpz_t(), base.get_mpz_t(), exponent);
  return int_value(result);
}

// x ** n for a non-negative n, by squaring while the products fit 64 bits.
ScriptResult small_integer_power(std::int64_t x, std::int64_t n) {
  // Bases -1, 0 and 1 are answered for any exponent here, before the exponent cap below would
  // refuse them.
  if (x == -1) return ScriptValue::from_int(n % 2 == 0 ? 1 : -1);
  if (x == 0) return ScriptValue::from_int(n == 0 ? 1 : 0);
  if (x == 1) return ScriptValue::from_int(1);
  // For |x| of 2 or more, an exponent of 2**32 or more needs at least 2**32 bits, far past
  // max_power_bits, so it is refused without trying.
  if (n >= (std::int64_t{1} << 32)) return fail(beyond_64_bits());
  std::int64_t result = 1;
  std::int64_t running = x;
  bool overflow = false;
  // Square-and-multiply over the exponent's bits. For 3 ** 5 (binary 101): result 3, running 9;
  // then running 81; then result 243. The last squaring is skipped because its value would never
  // be used and could report a false overflow.
  for (std::int64_t bits = n; bits != 0 && !overflow; bits >>= 1) {
    if (bits & 1) overflow = __builtin_mul_overflow(result, running, &result);
    if ((bits >> 1) != 0 && !overflow) overflow = __builtin_mul_overflow(running, running, &running);
  }
  if (!overflow) return ScriptValue::from_int(result);
  // On any 64-bit overflow the power is recomputed from the start in mpz, subject to the same size
  // estimate.
  return unbounded_power(mpz_class(static_cast<long>(x)), static_cast<std::uint64_t>(n));
}

// Square-and-multiply on complex doubles for a non-negative n; n of 0 leaves (1, 0).
Complex complex_integer_power(Complex base, std::int64_t n) {
  Complex result{1.0, 0.0};
  Complex running = base;
  for (std::int64_t bits = n; bits != 0; bits >>= 1) {
    if (bits & 1) result = complex_product(result, running);
    running = complex_product(running, running);
  }
  return result;
}

// Lets complex_power report overflow only when every input part was finite, so an infinite input
// may give an infinite result.
bool all_finite(Complex a, Complex b) {
  return std::isfinite(a.first) && std::isfinite(a.second) && std::isfinite(b.first) && std::isfinite(b.second);
}

// Integral real exponents up to 100 in magnitude use repeated products, which keep exact results
// such as (1+1j)**2 = 2j; a non-positive n takes the reciprocal of base ** -n, so 0 ** 0 is 1 and
// a failure of complex_quotient passes straight out.
ScriptResult complex_power(Complex base, Complex exponent) {
  const auto [p, q] = base;
  const auto [c, d] = exponent;
  Complex result;
  if (d == 0.0 && c == std::trunc(c) && std::fabs(c) <= 100.0) {
    const auto n = static_cast<std::int64_t>(c);
    if (n >= 1) {
      result = complex_integer_power(base, n);
    } else {
      const Complex power = complex_integer_power(base, -n);
      result = OV_TRY(complex_quotient({1.0, 0.0}, power));
    }
  } else if (c == 0.0 && d == 0.0) {
    result = {1.0, 0.0};
  } else if (p == 0.0 && q == 0.0) {
    // A zero base with a non-real or negative exponent has no value; a non-negative real exponent
    // gives 0.
    if (d != 0.0 || c < 0.0) return fail(ScriptError::zero_division());
    result = {0.0, 0.0};
  } else {
    // Polar form: with v = |base| and θ its angle, base ** (c + di) = v**c * e**(-dθ) * e**(i(cθ +
    // d ln v)). For 1j ** 1j: v 1, θ π/2, length e**(-π/2) ≈ 0.2079, phase 0, a real result.
    const double v = std::hypot(p, q);
    double length = std::pow(v, c);
    const double angle = std::atan2(q, p);
    double phase = angle * c;
    if (d != 0.0) {  // a NaN d takes this branch too
      length /= std::exp(angle * d);
      phase += d * std::log(v);
    }
    result = {length * std::cos(phase), length * std::sin(phase)};
  }
  if (all_finite(base, exponent) && !(std::isfinite(result.first) && std::isfinite(result.second)))
    return fail(ScriptError::overflow());
  return ScriptValue::from_complex(result.first, result.second);
}

// Both operands go to double first, so Fraction, Mpf and integer operands all land here when no
// exact path applies. The special cases are ordered: y of 0 gives 1.0 even for a NaN x.
ScriptResult float_power(const ScriptValue& a, const ScriptValue& b) {
  const double x = OV_TRY(value_to_f64(a));
  const double y = OV_TRY(value_to_f64(b));
  if (y == 0.0) return ScriptValue::from_float(1.0);
  if (std::isnan(x)) return ScriptValue::from_float(x);
  // A NaN exponent gives NaN except for base 1, which gives 1.0.
  if (std::isnan(y)) return ScriptValue::from_float(x == 1.0 ? 1.0 : y);
  if (x == 0.0 && std::isfinite(y) && y < 0.0) return fail(ScriptError::zero_division());
  // A negative base with a finite non-integral exponent switches to a complex result: -8.0 **
  // (1/3) gives length 2, phase π/3, about (1, 1.732).
  if (x < 0.0 && std::isfinite(y) && std::trunc(y) != y) return complex_power({x, 0.0}, {y, 0.0});
  const double r = std::pow(x, y);
  // An infinite result from finite inputs, such as 10.0 ** 400, is an overflow error rather than
  // inf.
  if (std::isfinite(x) && std::isfinite(y) && std::isinf(r)) return fail(ScriptError::overflow());
  return ScriptValue::from_float(note_range(x, y, r));
}

}  // namespace

// Exact power of a rational, exponent limited to ±100000. A negative exponent inverts the base
// first (zero fails), then numerator and denominator are raised separately: (-2/3) ** -3 uses -3/2
// and gives -27/8. canonicalize restores the normalized sign and reduced form.
Fallible<mpq_class> rational_pow(const mpq_class& q, std::int64_t e) {
  if (e < -100000 || e > 100000) return fail(ScriptError::unsupported("an exact power beyond 100000"));
  mpq_class base = q;
  if (e < 0) {
    if (q == 0) return fail(ScriptError::zero_division());
    base = 1 / q;
  }
  const auto n = static_cast<unsigned long>(e < 0 ? -e : e);
  mpq_class result;
  mpz_pow_ui(result.get_num_mpz_t(), base.get_num_mpz_t(), n);
  mpz_pow_ui(result.get_den_mpz_t(), base.get_den_mpz_t(), n);
  result.canonicalize();
  return result;
}

namespace {

// An exponent counts as integral when it is an Int, a Bool or a Fraction with denominator 1 that
// fits a long. Integer bases then stay exact: non-negative exponents go back through op_pow,
// negative ones give a Fraction, so 2 ** Fraction(-3) is 1/8. Any non-integral Fraction exponent
// falls to the float power.
ScriptResult fraction_power(const ScriptValue& a, const ScriptValue& b) {
  std::optional<std::int64_t> integral;
  if (is_small_integer(b)) {
    integral = small_integer(b);
  } else if (b.is_fraction() && b.as_fraction().get_den() == 1) {
    const mpz_class& n = b.as_fraction().get_num();
    if (!mpz_fits_slong_p(n.get_mpz_t())) return fail(beyond_64_bits());
    integral = n.get_si();
  }
  if (integral) {
    const std::int64_t e = *integral;
    if (is_integer(a)) {
      if (e >= 0) return op_pow(a, ScriptValue::from_int(e));
      return ScriptValue::from_fraction(OV_TRY(rational_pow(mpq_class(exact_integer(a)), e)));
    }
    if (a.is_float() || a.is_mpf()) return float_power(a, b);
    if (a.is_fraction()) return ScriptValue::from_fraction(OV_TRY(rational_pow(a.as_fraction(), e)));
    return fail(ScriptError::type("unsupported operand for **"));
  }
  if (is_number(a) || a.is_fraction()) return float_power(a, b);
  return fail(ScriptError::type("unsupported operand for **"));
}

}  // namespace

// The dispatch order matters: Mpf operands are tried first, then symbolic ones, then complex,
// Fraction and the integer paths, each handler returning nothing when it does not apply.
ScriptResult op_pow(const ScriptValue& a, const ScriptValue& b) {
  // A Float base with a Float or Int exponent: the float power, which every
  // case below also reaches for this pair.
  if (a.is_float() && (b.is_float() || b.is_int())) return float_power(a, b);
  if (auto result = mpf_binary_op(a, b, "**")) return *std::move(result);
  if (auto result = sym_binary_op(a, b, "**")) return *std::move(result);

  if (a.is_complex() || b.is_complex()) {
    auto x = complex_parts(a);
    // If either operand has no complex parts the pair falls through to the later cases instead of
    // failing here.
    auto y = x ? complex_parts(b) : std::nullopt;
    if (x && y) return complex_power(*x, *y);
  }
  if (a.is_fraction() || b.is_fraction()) return fraction_power(a, b);
  if (is_small_integer(a) && is_small_integer(b)) {
    const std::int64_t x = small_integer(a);
    const std::int64_t n = small_integer(b);
    // A negative Int exponent gives a Float, so 2 ** -1 is 0.5, but 0 ** -1 is a division by zero
    // rather than inf.
    if (n < 0) {
      if (x == 0) return fail(ScriptError::zero_division());
      return float_power(a, b);
    }
    return small_integer_power(x, n);
  }
  // Either side being a BigInt sends the pair through mpz; a negative exponent gives a Float, and
  // bases 0, 1 and -1 are settled without a size check.
  if ((a.is_big_int() && is_integer(b)) || (b.is_big_int() && is_integer(a))) {
    const mpz_class base = exact_integer(a);
    const mpz_class exponent = exact_integer(b);
    if (exponent < 0) return float_power(a, b);
    if (base == 0) return ScriptValue::from_int(0);
    if (base == 1) return ScriptValue::from_int(1);
    if (base == -1) return ScriptValue::from_int(mpz_odd_p(exponent.get_mpz_t()) ? -1 : 1);
    // For |base| of 2 or more, an exponent that does not fit a long cannot give a representable
    // result.
    if (!mpz_fits_slong_p(exponent.get_mpz_t())) return fail(beyond_64_bits());
    return unbounded_power(base, static_cast<std::uint64_t>(exponent.get_si()));
  }
  if (!is_number(a) || !is_number(b)) return fail(ScriptError::type("unsupported operand for **"));
  return float_power(a, b);
}

}  // namespace ov::rt
