/*
 * Routes the math module's calls on script values to double functions, keeping exact answers where
 * integers and fractions allow them. math_call resolves a name and hands off to math_apply.
 * math_apply sends floats straight to apply, rounds big integers, ints and fractions exactly, and
 * takes logarithms of integers beyond the double range through huge_integer_log; every other value
 * is converted to a double first. apply checks each function's domain before calling the C library
 * or a kernel, then turns a kernel's failure into a script error with math_failure_error.
 */
#include "engine/runtime/math_module.hpp"

#include <gmpxx.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/base/number_text.hpp"
#include "engine/runtime/builtins.hpp"
#include "engine/runtime/containers.hpp"
#include "engine/base/exact.hpp"
#include "engine/runtime/math_kernels.hpp"
#include "engine/runtime/operators.hpp"

namespace ov::rt {
namespace {

using MathName = MathFunction;

constexpr double degrees_per_radian = 57.29577951308232;
constexpr double radians_per_degree = 0.017453292519943295;
constexpr double log10_of_2 = 0.3010299956639812;
// Below this magnitude an integral double converts to int64 directly.
constexpr double direct_integer_bound = 9.2e18;

bool is_rounding(MathName f) { return f == MathName::Floor || f == MathName::Ceil || f == MathName::Trunc; }
bool is_logarithm(MathName f) { return f == MathName::Log || f == MathName::Log2 || f == MathName::Log10; }

std::unexpected<ScriptError> domain_error() { return fail(value_error("math domain error")); }

ScriptValue float_value(double x) { return ScriptValue::from_float(x); }

// Unwraps a kernel result: a failure becomes the script error of its MathFailure, a success
// becomes a float value.
ScriptResult kernel_value(const MathResult& r) {
  if (!r) return fail(math_failure_error(r.error()));
  return float_value(*r);
}

// The logarithm of a positive integer too large for a double: x = t * 2^m
// with m the bit length and t = x / 2^m rounded to the nearest double in
// [0.5, 1); a rounding up to 1.0 carries into m.
double huge_integer_log(MathName f, const mpz_class& x) {
  // For x = 2^1100, m is 1101 and the quotient is exactly 0.5, so t is 0.5 and log2 gives -1 +
  // 1101 = 1100.
  auto m = static_cast<double>(mpz_sizeinbase(x.get_mpz_t(), 2));
  mpq_class quotient(x);
  mpq_div_2exp(quotient.get_mpq_t(), quotient.get_mpq_t(), static_cast<mp_bitcnt_t>(m));
  double t = base::nearest_double(quotient);
  // When the top bits round up to 1.0, setting t to 0.5 and adding one to m keeps t * 2^m
  // unchanged and keeps t inside [0.5, 1).
  if (t == 1.0) {
    t = 0.5;
    m += 1.0;
  }
  switch (f) {
    case MathName::Log2: return std::log2(t) + m * 1.0;
    case MathName::Log10: return base::log10_f64(t) + m * log10_of_2;
    // Log, the only other case passed in, takes the natural logarithm.
    default: return std::log(t) + m * std::log(2.0);
  }
}

// floor, ceil and trunc of a Fraction, exactly.
ScriptValue round_fraction(MathName f, const mpq_class& q) {
  mpz_class n;
  // The three divisions differ only on a remainder: for -7/2, fdiv gives -4, while cdiv and tdiv
  // both give -3.
  switch (f) {
    case MathName::Floor: mpz_fdiv_q(n.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t()); break;
    case MathName::Ceil: mpz_cdiv_q(n.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t()); break;
    default: mpz_tdiv_q(n.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t()); break;
  }
  return int_value(n);
}

// floor, ceil and trunc of a double, as an exact integer value.
ScriptResult round_double(MathName f, double x) {
  // NaN and the infinities are rejected before the cast, which has no defined result for them.
  if (std::isnan(x)) return fail(value_error("cannot convert float NaN to integer"));
  if (std::isinf(x)) return fail(ScriptError::overflow());
  const double r = f == MathName::Floor ? std::floor(x) : f == MathName::Ceil ? std::ceil(x) : std::trunc(x);
  // 9.2e18 lies below 2^63, so the cast fits in int64; larger integral doubles go through
  // mpz_class without loss.
  if (std::fabs(r) < direct_integer_bound) return ScriptValue::from_int(static_cast<std::int64_t>(r));
  return int_value(mpz_class(r));  // exact: r is integral
}

// exp, expm1, sinh and cosh: a finite argument may not give a NaN or an
// infinity.
ScriptResult range_checked(double x, double r) {
  // Only finite arguments are checked, so exp(inf) still returns inf and a NaN argument still
  // returns NaN.
  if (std::isfinite(x)) {
    if (std::isnan(r)) return domain_error();
    if (std::isinf(r)) return fail(ScriptError::overflow());
  }
  return float_value(r);
}

ScriptResult apply(MathName f, double x) {
  switch (f) {
    case MathName::Sqrt:
      if (x < 0.0) return domain_error();
      return float_value(std::sqrt(x));
    case MathName::Log:
      // Zero is a domain error here, not -inf.
      if (x <= 0.0) return domain_error();
      return float_value(std::log(x));
    case MathName::Log2:
      if (x <= 0.0) return domain_error();
      return float_value(std::log2(x));
    case MathName::Log10:
      if (x <= 0.0) return domain_error();
      return float_value(base::log10_f64(x));
    case MathName::Log1p:
      if (x <= -1.0) return domain_error();
      return float_value(base::log1p_f64(x));
    case MathName::Exp: return range_checked(x, std::exp(x));
    case MathName::Expm1: return range_checked(x, std::expm1(x));
    case MathName::Sinh: return range_checked(x, std::sinh(x));
    case MathName::Cosh: return range_checked(x, std::cosh(x));
    case MathName::Tanh: return float_value(std::tanh(x));
    case MathName::Atan: return float_value(std::atan(x));
    case MathName::Asinh: return float_value(std::asinh(x));
    case MathName::Erf: return float_value(std::erf(x));
    case MathName::Erfc: return float_value(std::erfc(x));
    case MathName::Asin:
      if (!(std::fabs(x) <= 1.0)) return domain_error();  // a NaN fails too
      return float_value(std::asin(x));
    case MathName::Acos:
      if (!(std::fabs(x) <= 1.0)) return domain_error();
      return float_value(std::acos(x));
    case MathName::Acosh:
      // A NaN passes this test and acosh returns NaN.
      if (x < 1.0) return domain_error();
      return float_value(std::acosh(x));
    case MathName::Atanh:
      // A NaN fails this comparison and so reaches atanh, which returns NaN.
      if (std::fabs(x) >= 1.0) return domain_error();
      return float_value(std::atanh(x));
    case MathName::Sin:
      // A NaN passes and gives NaN; only the infinities fail.
      if (std::isinf(x)) return domain_error();
      return float_value(std::sin(x));
    case MathName::Cos:
      if (std::isinf(x)) return domain_error();
      return float_value(std::cos(x));
    case MathName::Tan:
      if (std::isinf(x)) return domain_error();
      return float_value(std::tan(x));
    case MathName::Fabs: return float_value(std::fabs(x));
    case MathName::Radians: return float_value(x * radians_per_degree);
    case MathName::Degrees: return float_value(x * degrees_per_radian);
    case MathName::Isnan: return ScriptValue::from_bool(std::isnan(x));
    case MathName::Isinf: return ScriptValue::from_bool(std::isinf(x));
    case MathName::Isfinite: return ScriptValue::from_bool(std::isfinite(x));
    case MathName::Gamma: return kernel_value(gamma_f64(x));
    case MathName::Lgamma: return kernel_value(lgamma_f64(x));
    case MathName::Floor:
    case MathName::Ceil:
    case MathName::Trunc: return round_double(f, x);
  }
  // Reached only by a value outside the listed enumerators.
  return fail(ScriptError::other("unknown math function"));
}

}  // namespace

ScriptResult math_call(std::string_view name, const ScriptValue& x) {
  const std::optional<MathFunction> f = math_function(name);
  // The resolution happens on every call; math_apply skips it for a function resolved in advance.
  if (!f) return fail(ScriptError::unsupported("math." + std::string(name)));
  return math_apply(*f, x);
}

ScriptResult math_apply(MathFunction f, const ScriptValue& x) {
  if (x.is_float()) return apply(f, x.as_float());

  // Exact integers and fractions first: their rounding is exact, and the
  // logarithm of an integer beyond the double range is still finite.
  if (x.is_big_int()) {
    // A big integer is already integral, so floor, ceil and trunc return it unchanged.
    if (is_rounding(f)) return x;
    // Only a big integer whose nearest double is infinite takes this path. A negative one fails,
    // and a positive one gets a finite logarithm from its bit length.
    if (is_logarithm(f) && std::isinf(base::nearest_double(x.as_big_int()))) {
      if (x.as_big_int() < 0) return domain_error();
      return float_value(huge_integer_log(f, x.as_big_int()));
    }
  }
  if (is_rounding(f)) {
    if (x.is_fraction()) return round_fraction(f, x.as_fraction());
    // An int is already integral.
    if (x.is_int()) return x;
  }
  // A value that cannot be converted to a double fails here, before apply runs.
  return apply(f, OV_TRY(value_to_f64(x)));
}

namespace {

ScriptResult fsum_of(std::span<const ScriptValue> items) {
  FsumAccumulator sum;
  for (const ScriptValue& item : items) {
    // Each item is converted as the sum reaches it, so a conversion error comes from the first bad
    // item, after the earlier ones were added.
    const double x = item.is_float() ? item.as_float() : OV_TRY(value_to_f64(item));
    // A failure from add, such as infinities of both signs or an overflowing sum, stops the loop
    // at that item.
    if (auto added = sum.add(x); !added) return fail(math_failure_error(added.error()));
  }
  return kernel_value(sum.sum());
}

}  // namespace

ScriptResult math_fsum(const ScriptValue& iterable) {
  // A list or tuple is read in place (reading numbers changes nothing).
  if (iterable.is_tuple()) return fsum_of(iterable.tuple().items);
  if (iterable.is_list()) {
    // A shared borrow of the list is held while its items are read in place.
    SharedBorrow borrow(iterable.list().borrow);
    return fsum_of(iterable.list().items);
  }
  // Any other iterable is first collected into Items; a collection error returns before anything
  // is summed.
  const Items items = OV_TRY(collect_items(iterable));
  return fsum_of(items);
}

ScriptResult math_atan2(const ScriptValue& y, const ScriptValue& x) {
  const double a = OV_TRY(value_to_f64(y));
  const double b = OV_TRY(value_to_f64(x));
  return float_value(std::atan2(a, b));
}

ScriptResult math_hypot(const ScriptValue& x, const ScriptValue& y) {
  const double a = OV_TRY(value_to_f64(x));
  const double b = OV_TRY(value_to_f64(y));
  return float_value(euclidean_norm_f64(a, b));
}

ScriptResult normal_inv_cdf(const ScriptValue& p, const ScriptValue& mu, const ScriptValue& sigma) {
  // mu and sigma go through builtin_float before conversion. sigma is checked before p is
  // converted, so a negative sigma is reported even when p would also fail.
  const double mean = OV_TRY(value_to_f64(OV_TRY(builtin_float(mu))));
  const double deviation = OV_TRY(value_to_f64(OV_TRY(builtin_float(sigma))));
  if (deviation < 0.0) return fail(math_failure_error(MathFailure::NegativeSigma));
  const double probability = OV_TRY(value_to_f64(p));
  return kernel_value(normal_inv_cdf_f64(probability, mean, deviation));
}

}  // namespace ov::rt
