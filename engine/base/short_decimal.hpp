// The double of a short decimal literal by one exact operation.
#pragma once

#include <optional>
#include <string_view>

namespace ov::base {

// A literal of an optional sign, ASCII digits with at most one point and an
// optional exponent ("e" or "E", a sign, digits), read as a whole number w
// and a power of ten: when w is below 2^53 and the power lies within
// 10^-22 ... 10^22, both are exact doubles and the one correctly rounded
// product or quotient is the correctly rounded value of the literal, the
// double every correct reader gives. Nothing for every other text, including
// the literals this way cannot read exactly, which are left to a full reader.
std::optional<double> read_short_decimal(std::string_view literal);

}  // namespace ov::base
