#include "engine/runtime/mpf.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace ov::rt {

namespace {

constinit thread_local mpfr_prec_t thread_working_precision = 53;

// The largest integral exponent that takes the exact integer power.
constexpr double integer_power_bound = 1e9;

// MPFR keeps the constants that decimal conversion and general powers need
// in per-thread caches; this releases them when the thread ends.
struct ConstantsRelease {
  ~ConstantsRelease() { mpfr_free_cache(); }
};

void mpf_constants() {
  thread_local ConstantsRelease release;
  (void)release;
}

Rc<MpfCell> new_mpf(mpfr_prec_t precision) { return Rc<MpfCell>::make(precision); }

// Mpf zeros carry no sign: a zero result is stored as +0.
void unsign_zero(mpfr_ptr x) {
  if (mpfr_zero_p(x)) mpfr_set_zero(x, 1);
}

Rc<MpfCell> copy_of(const MpfCell& mpf) {
  auto out = new_mpf(mpfr_get_prec(mpf.value));
  mpfr_set(out->value, mpf.value, MPFR_RNDN);
  return out;
}

std::string decimal_text(const mpz_class& n) { return n.get_str(10); }

ScriptError complex_power_of_negative() {
  return ScriptError::unsupported("a complex power (mpc) of a negative mpf");
}

// a ** b at `precision` bits.
Fallible<Rc<MpfCell>> mpf_power(mpfr_srcptr a, mpfr_srcptr b, mpfr_prec_t precision) {
  auto out = new_mpf(precision);
  mpfr_ptr r = out->value;
  const bool integral = mpfr_integer_p(b) != 0;  // false for NaN and infinities
  if (integral && std::fabs(mpfr_get_d(b, MPFR_RNDN)) < integer_power_bound) {
    const long n = mpfr_get_si(b, MPFR_RNDN);
    if (mpfr_zero_p(a) && n < 0) return fail(ScriptError::zero_division());
    if (n >= 0) {
      mpfr_pow_ui(r, a, static_cast<unsigned long>(n), MPFR_RNDN);
    } else {
      MpfCell power(precision);
      mpfr_pow_ui(power.value, a, static_cast<unsigned long>(-n), MPFR_RNDN);
      mpfr_ui_div(r, 1, power.value, MPFR_RNDN);
    }
    return out;
  }
  if (mpfr_nan_p(a) || (mpfr_inf_p(a) && mpfr_sgn(a) > 0) || (mpfr_number_p(a) && mpfr_sgn(a) > 0)) {
    mpf_constants();
    mpfr_pow(r, a, b, MPFR_RNDN);
    return out;
  }
  if (mpfr_zero_p(a)) {
    if (mpfr_inf_p(b) ? mpfr_sgn(b) < 0 : !mpfr_nan_p(b) && mpfr_sgn(b) < 0) return fail(ScriptError::zero_division());
    mpfr_set_zero(r, 1);
    return out;
  }
  return fail(complex_power_of_negative());
}

}  // namespace

mpfr_prec_t working_precision() { return thread_working_precision; }

WorkingPrecisionScope::WorkingPrecisionScope(mpfr_prec_t bits) : saved_(thread_working_precision) {
  thread_working_precision = std::max<mpfr_prec_t>(bits, 1);
}
WorkingPrecisionScope::~WorkingPrecisionScope() { thread_working_precision = saved_; }

Rc<MpfCell> parse_mpf(const std::string& text, mpfr_prec_t precision) {
  mpf_constants();
  auto out = new_mpf(precision);
  // MPFR's decimal conversion is correctly rounded.
  if (mpfr_set_str(out->value, text.c_str(), 10, MPFR_RNDN) != 0)
    throw std::logic_error("not a decimal number: " + text);
  return out;
}

std::optional<Rc<MpfCell>> value_to_mpf(const ScriptValue& value) {
  const mpfr_prec_t precision = std::max<mpfr_prec_t>(working_precision(), 64);
  switch (value.kind()) {
    case Kind::Bool:
    case Kind::Int: {
      auto out = new_mpf(precision);
      mpfr_set_si(out->value, value.is_bool() ? (value.as_bool() ? 1 : 0) : value.as_int(), MPFR_RNDN);
      return out;
    }
    case Kind::BigInt: return parse_mpf(decimal_text(value.as_big_int()), precision);
    case Kind::Float: {
      auto out = new_mpf(precision);
      mpfr_set_d(out->value, value.as_float(), MPFR_RNDN);  // exact: precision >= 53
      unsign_zero(out->value);
      return out;
    }
    case Kind::Fraction: {
      // Numerator and denominator are each rounded first, then divided.
      auto out = parse_mpf(decimal_text(value.as_fraction().get_num()), precision);
      auto denominator = parse_mpf(decimal_text(value.as_fraction().get_den()), precision);
      mpfr_div(out->value, out->value, denominator->value, MPFR_RNDN);
      return out;
    }
    case Kind::Mpf: return copy_of(value.mpf());
    default: return std::nullopt;
  }
}

Rc<MpfCell> mpf_round(const MpfCell& mpf, mpfr_prec_t bits) {
  if (bits == 0) return copy_of(mpf);
  auto out = new_mpf(bits);
  // Rounding to nearest, ties to even; a carry past the largest exponent
  // overflows to the infinity of the value's sign. NaN, infinities, zero and
  // values already as short keep their value.
  mpfr_set(out->value, mpf.value, MPFR_RNDN);
  return out;
}

double mpf_to_f64(const MpfCell& mpf) {
  mpfr_srcptr x = mpf.value;
  if (mpfr_nan_p(x)) return std::nan("");
  if (mpfr_inf_p(x)) return mpfr_sgn(x) > 0 ? HUGE_VAL : -HUGE_VAL;
  if (mpfr_zero_p(x)) return 0.0;
  // The top 53 bits, rounded to nearest with the lower bits deciding a
  // tie; the 53-bit integer may carry up to 2^53.
  MpfCell top(53);
  mpfr_set(top.value, x, MPFR_RNDN);
  mpz_class n;
  const mpfr_exp_t exponent = mpfr_get_z_2exp(n.get_mpz_t(), top.value);
  // Beyond +-2000 the scaled value is infinite or zero either way.
  const int scale = static_cast<int>(std::clamp<mpfr_exp_t>(exponent, -2000, 2000));
  return std::scalbn(n.get_d(), scale);
}

ScriptValue mpf_value(const MpfCell& mpf) {
  const mpfr_prec_t precision = working_precision();
  if (precision < 54) return ScriptValue::from_float(mpf_to_f64(mpf));
  auto rounded = mpf_round(mpf, precision);
  unsign_zero(rounded->value);
  return ScriptValue::from_mpf(std::move(rounded));
}

std::optional<std::strong_ordering> mpf_compare(const ScriptValue& a, const ScriptValue& b) {
  auto x = value_to_mpf(a);
  auto y = value_to_mpf(b);
  if (!x || !y) return std::nullopt;
  if (mpfr_unordered_p((*x)->value, (*y)->value)) return std::nullopt;
  const int c = mpfr_cmp((*x)->value, (*y)->value);
  return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

std::optional<ScriptResult> mpf_binary_op(const ScriptValue& a, const ScriptValue& b, std::string_view op) {
  if (!(a.is_mpf() || b.is_mpf()) || a.is_complex() || b.is_complex()) return std::nullopt;
  auto x = value_to_mpf(a);
  auto y = x ? value_to_mpf(b) : std::nullopt;
  if (!x || !y) return ScriptResult(fail(ScriptError::type("unsupported operand type(s) for " + std::string(op))));
  mpfr_srcptr u = (*x)->value;
  mpfr_srcptr v = (*y)->value;
  const mpfr_prec_t precision = std::max<mpfr_prec_t>(working_precision(), 53) + 64;

  Rc<MpfCell> result;
  if (op == "+" || op == "-" || op == "*" || op == "/") {
    if (op == "/" && mpfr_zero_p(v)) return ScriptResult(fail(ScriptError::zero_division()));
    result = new_mpf(precision);
    mpfr_ptr r = result->value;
    if (op == "+") mpfr_add(r, u, v, MPFR_RNDN);
    else if (op == "-") mpfr_sub(r, u, v, MPFR_RNDN);
    else if (op == "*") mpfr_mul(r, u, v, MPFR_RNDN);
    else mpfr_div(r, u, v, MPFR_RNDN);
  } else {
    auto power = mpf_power(u, v, precision);
    if (!power) return ScriptResult(fail(std::move(power.error())));
    result = std::move(*power);
  }
  unsign_zero(result->value);
  return ScriptResult(mpf_value(*result));
}

}  // namespace ov::rt
