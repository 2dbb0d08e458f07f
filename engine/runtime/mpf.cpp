#include "engine/runtime/mpf.hpp"

#include <algorithm>

namespace ov::rt {

namespace {
constinit thread_local mpfr_prec_t thread_working_precision = 53;
}

mpfr_prec_t working_precision() { return thread_working_precision; }

std::optional<Rc<MpfCell>> value_to_mpf(const ScriptValue& value) {
  const mpfr_prec_t precision = std::max<mpfr_prec_t>(working_precision(), 64);
  auto out = Rc<MpfCell>::make(precision);
  mpfr_ptr x = out->value;
  switch (value.kind()) {
    case Kind::Bool:
      mpfr_set_si(x, value.as_bool() ? 1 : 0, MPFR_RNDN);
      break;
    case Kind::Int:
      mpfr_set_si(x, value.as_int(), MPFR_RNDN);
      break;
    case Kind::BigInt:
      mpfr_set_z(x, value.as_big_int().get_mpz_t(), MPFR_RNDN);
      break;
    case Kind::Float:
      mpfr_set_d(x, value.as_float(), MPFR_RNDN);
      break;
    case Kind::Fraction: {
      // Numerator and denominator are each rounded first, then divided.
      MpfCell denominator(precision);
      mpfr_set_z(x, value.as_fraction().get_num_mpz_t(), MPFR_RNDN);
      mpfr_set_z(denominator.value, value.as_fraction().get_den_mpz_t(), MPFR_RNDN);
      mpfr_div(x, x, denominator.value, MPFR_RNDN);
      break;
    }
    case Kind::Mpf:
      mpfr_set_prec(x, mpfr_get_prec(value.mpf().value));
      mpfr_set(x, value.mpf().value, MPFR_RNDN);
      break;
    default:
      return std::nullopt;
  }
  return out;
}

double mpf_to_f64(const MpfCell& mpf) { return mpfr_get_d(mpf.value, MPFR_RNDN); }

std::optional<std::strong_ordering> mpf_compare(const ScriptValue& a, const ScriptValue& b) {
  auto x = value_to_mpf(a);
  auto y = value_to_mpf(b);
  if (!x || !y) return std::nullopt;
  if (mpfr_unordered_p((*x)->value, (*y)->value)) return std::nullopt;
  const int c = mpfr_cmp((*x)->value, (*y)->value);
  return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace ov::rt

namespace ov::rt {

// Mpf arithmetic arrives with the arbitrary-precision module; until then an
// Mpf operand, which this program never creates, is not accepted.
std::optional<ScriptResult> mpf_binary_op(const ScriptValue& a, const ScriptValue& b, std::string_view op) {
  if (!(a.is_mpf() || b.is_mpf()) || a.is_complex() || b.is_complex()) return std::nullopt;
  return fail(ScriptError::type("unsupported operand for " + std::string(op)));
}

}  // namespace ov::rt
