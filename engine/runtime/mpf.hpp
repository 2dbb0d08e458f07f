// Arbitrary-precision binary floats: the cell behind Mpf values and the
// conversions that comparisons use.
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

// An Mpf copy of a number at max(working precision, 64) bits: Bool, Int,
// BigInt, Float, Fraction and Mpf; none for every other kind.
std::optional<Rc<MpfCell>> value_to_mpf(const ScriptValue& value);

// The value rounded to a double.
double mpf_to_f64(const MpfCell& mpf);

// The ordering of two values as arbitrary-precision floats; none when either
// does not convert or the pair cannot be ordered (a NaN).
std::optional<std::strong_ordering> mpf_compare(const ScriptValue& a, const ScriptValue& b);

}  // namespace ov::rt

namespace ov::rt {

// The arbitrary-precision case of + - * / **: answers nullopt ("not mine")
// unless an operand is an Mpf and neither is Complex. `op` is the operator's
// text ("+", "-", "*", "/", "**").
std::optional<ScriptResult> mpf_binary_op(const ScriptValue& a, const ScriptValue& b, std::string_view op);

}  // namespace ov::rt
