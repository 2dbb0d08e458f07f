// Arbitrary-precision binary floats: the cell behind Mpf values, the
// per-thread working precision, conversions, comparison and arithmetic.
//
// Results become runtime values through mpf_value: while the working
// precision is below 54 bits (it starts at 53 and this program never raises
// it) every result is a Float, so no Mpf value is ever made; the operations
// still accept Mpf operands.
#pragma once

#include <mpfr.h>

#include <compare>
#include <optional>
#include <string_view>

#include "engine/runtime/value.hpp"

namespace ov::rt {

struct MpfCell : RcBase {
  mpfr_t value;
  explicit MpfCell(mpfr_prec_t precision) { mpfr_init2(value, precision); }
  ~MpfCell() { mpfr_clear(value); }
  MpfCell(const MpfCell&) = delete;
  MpfCell& operator=(const MpfCell&) = delete;
};

// The precision in bits of Mpf results on this thread (53 unless changed).
mpfr_prec_t working_precision();

// Sets this thread's working precision (at least 1 bit) for the lifetime of
// the scope and restores the previous one on every exit. Nothing in the
// program uses it; it lets the Mpf results above 53 bits be exercised.
class WorkingPrecisionScope {
 public:
  explicit WorkingPrecisionScope(mpfr_prec_t bits);
  ~WorkingPrecisionScope();
  WorkingPrecisionScope(const WorkingPrecisionScope&) = delete;
  WorkingPrecisionScope& operator=(const WorkingPrecisionScope&) = delete;

 private:
  mpfr_prec_t saved_;
};

// The float nearest to a decimal number text at `precision` bits (ties to
// even). The text is the runtime's own (integer digits); a text that is not a
// number is a broken invariant.
Rc<MpfCell> parse_mpf(const std::string& text, mpfr_prec_t precision);

// An arbitrary-precision copy of a number at max(working precision, 64)
// bits: Bool, Int, Float exactly (infinities and NaN kept, zero unsigned),
// BigInt through its decimal text, Fraction as its numerator's text over its
// denominator's text, an Mpf unchanged; none for every other kind.
std::optional<Rc<MpfCell>> value_to_mpf(const ScriptValue& value);

// Rounds a finite value to `bits` mantissa bits, ties to even; a carry past
// the largest exponent gives the infinity of the value's sign. NaN,
// infinities, zero, a bit count of 0 and values already as short are
// returned unchanged.
Rc<MpfCell> mpf_round(const MpfCell& mpf, mpfr_prec_t bits);

// The nearest double: the top 53 bits rounded to nearest (ties to even, the
// lower bits deciding a tie), then scaled as scalbn does (overflow to
// infinity, gradual underflow). Zero of either sign gives 0.0.
double mpf_to_f64(const MpfCell& mpf);

// The runtime value of an arbitrary-precision result: the Float of
// mpf_to_f64 while the working precision is below 54 bits, else an Mpf
// rounded to the working precision.
ScriptValue mpf_value(const MpfCell& mpf);

// The ordering of two values as arbitrary-precision floats; none when either
// does not convert or the pair cannot be ordered (a NaN).
std::optional<std::strong_ordering> mpf_compare(const ScriptValue& a, const ScriptValue& b);

// The arbitrary-precision case of + - * / **: answers nullopt ("not mine")
// unless an operand is an Mpf and neither is Complex. `op` is the operator's
// text ("+", "-", "*", "/", "**"). Operands are converted by value_to_mpf
// and computed at max(working precision, 53) + 64 bits.
std::optional<ScriptResult> mpf_binary_op(const ScriptValue& a, const ScriptValue& b, std::string_view op);

}  // namespace ov::rt
