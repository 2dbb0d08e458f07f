// Number texts shared by the runtime, the engine, the figures and the desktop:
// Python's repr of a double, the %g-style text with a count of significant
// digits, the reader of a float text, and the two logarithms whose exact
// rounding the runtime's math module depends on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ov::base {

// Python's repr of a double: the shortest digits that read back to x, laid
// out positionally for decimal exponents -4..15 and scientifically otherwise
// ("0.1", "1e+16", "1.5e-05", "120.0", "-0.0", "nan", "inf", "-inf").
std::string float_repr(double x);
// The same text appended to out.
void append_float_repr(std::string& out, double x);
// The longest text float_repr gives ("-2.2250738585072014e-308" and the like).
inline constexpr std::size_t float_repr_room = 32;
// The same text written at out, which has room for float_repr_room chars;
// gives the end of what was written.
char* write_float_repr(char* out, double x);

// x with max(sig, 1) significant digits by the %g rule, correctly rounded,
// without trailing zeros: "nan", "inf", "-inf", "0", "-0", "1e-05",
// "1.23457e+08", "0.3". sig above 65536 is a caller's broken invariant.
std::string format_number(double x, unsigned sig);

// floor(x) in full decimal digits, never in exponent notation: 1e20 gives
// "100000000000000000000", -320.4 gives "-321" ("inf" and "nan" as they are).
std::string whole_floor_text(double x);

// x correctly rounded to `sig` significant decimal digits (1 to 17): the
// double that format_number(x, sig) reads back to, without the text. x must
// be finite.
double round_to_significant(double x, int sig);

// Reads a float text as float() does: Unicode white space trimmed at both
// ends, an optional sign, "inf", "infinity" or "nan" in any ASCII case, or a
// decimal literal whose "_" separators each stand between two digits.
// Correctly rounded; nullopt when the text is not a number.
std::optional<double> parse_float_text(std::string_view text);

// log10 by the fdlibm rule: n*log10(2) split in two parts plus ln(m)/ln(10).
double log10_f64(double x);
// ln(1 + x), accurate for small x.
double log1p_f64(double x);

}  // namespace ov::base
