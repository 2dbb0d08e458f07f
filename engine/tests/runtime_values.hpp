// Short constructors for runtime values in tests.
#pragma once

#include <gmpxx.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/runtime/mpf.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/runtime/value.hpp"
#include "engine/symbolic/expr.hpp"
#include "tests/support/numbers.hpp"
#include "tests/support/script_text.hpp"

namespace ov::rt::testing {

inline ScriptValue None() { return ScriptValue::none(); }
inline ScriptValue B(bool b) { return ScriptValue::from_bool(b); }
inline ScriptValue I(std::int64_t n) { return ScriptValue::from_int(n); }
inline ScriptValue F(double x) { return ScriptValue::from_float(x); }
inline ScriptValue C(double re, double im) { return ScriptValue::from_complex(re, im); }
inline ScriptValue S(std::string_view text) { return new_str(text); }
inline ScriptValue L(Items items) { return new_list(std::move(items)); }
inline ScriptValue T(Items items) { return new_tuple(std::move(items)); }
inline ScriptValue D(Pairs pairs) { return new_dict(std::move(pairs)); }
inline ScriptValue St(Items items) { return new_set(std::move(items)); }
inline ScriptValue Frac(long num, long den) { return ScriptValue::from_fraction(mpq_class(num, den)); }
// An integer from its decimal text, or 2**e when given as "2**e".
inline ScriptValue Big(const std::string& text) {
  if (text.starts_with("2**")) {
    mpz_class n;
    mpz_ui_pow_ui(n.get_mpz_t(), 2, std::stoul(text.substr(3)));
    return ScriptValue::from_integer(n);
  }
  return ScriptValue::from_integer(mpz_class(text));
}
inline ScriptValue Pow(long base, unsigned long exponent, long add = 0) {
  mpz_class n;
  mpz_ui_pow_ui(n.get_mpz_t(), static_cast<unsigned long>(std::labs(base)), exponent);
  if (base < 0 && exponent % 2) n = -n;
  return ScriptValue::from_integer(n + add);
}

inline ScriptValue X(const sym::Expr& e) { return ScriptValue::from_expr(e); }
// An Mpf of 64 bits holding x (this program never makes one; the operations
// still accept them).
inline ScriptValue Mpf(double x) {
  auto cell = Rc<MpfCell>::make(64);
  mpfr_set_d(cell->value, x, MPFR_RNDN);
  return ScriptValue::from_mpf(std::move(cell));
}

// A result as one comparable line: the type name and repr of a value, or the
// error's diagnostics form.
inline std::string outcome(const ScriptResult& result) {
  if (!result) return "error " + result.error().debug_text();
  return std::string(result->type_name()) + " " + value_repr(*result);
}

using ov::test::repr_or_error;

// The double of 16 hex digits of IEEE 754 bits, as the golden tables write it.
inline double read_bits(std::string_view hex) { return ov::test::double_from_hex(hex).value(); }

using ov::test::inf;
using ov::test::nan;

}  // namespace ov::rt::testing
