// Exact rationals from number text.
#pragma once

#include <gmpxx.h>

#include <optional>
#include <string_view>

namespace ov::rt {

// The exact rational that a number text denotes, or none when the text is
// not one: an optional sign, then either "digits/digits" (a nonzero
// denominator) or a decimal mantissa (digits, "digits.", "digits.digits" or
// ".digits") with an optional exponent (e or E, an optional sign, digits that
// fit 64 bits). White space at both ends is ignored. A decimal whose power of
// ten (the exponent less the digits after the point) passes 100000 in
// magnitude is refused, so no text can ask for an unbounded power.
std::optional<mpq_class> rational_from_text(std::string_view text);

// The exact rational of a double's shortest text (its Python repr): 0.1 gives
// 1/10, not the binary value of the double. None for a NaN or an infinity.
std::optional<mpq_class> fraction_from_text(double x);

}  // namespace ov::rt
