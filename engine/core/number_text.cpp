/*
 * Formats a double as text: NaN, infinities and signed zeros get fixed words, and every other
 * value takes the shortest digits that read back to the same double, written positionally for
 * decimal exponents from -4 to 15 and in scientific form outside that range.
 */
#include "engine/core/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace ov::core {

namespace {

// The shortest round-trip digits of |x| (finite, non-zero) and the decimal
// exponent of the first digit: |x| = d1.d2...dk * 10^exponent.
struct ShortestDigits {
  char digits[24];
  int count = 0;
  int exponent = 0;
};

ShortestDigits shortest_digits(double magnitude) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  (void)ec;
  // Layout: d[.ddd]e(+|-)xx
  ShortestDigits out;
  const char* p = buffer;
  out.digits[out.count++] = *p++;
  if (*p == '.') {
    ++p;
    while (*p != 'e') out.digits[out.count++] = *p++;
  }
  ++p;  // 'e'
  int exponent = 0;
  // from_chars does not accept a leading '+', so the sign is skipped.
  std::from_chars(*p == '+' ? p + 1 : p, end, exponent);
  out.exponent = exponent;
  return out;
}

void append_exponent(std::string& out, int exponent) {
  out += 'e';
  out += exponent < 0 ? '-' : '+';
  int magnitude = exponent < 0 ? -exponent : exponent;
  // Pads the exponent to at least two digits: 5 gives e+05.
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
}

}  // namespace

std::string float_repr(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";

  const ShortestDigits d = shortest_digits(std::fabs(x));
  const int k = d.count;
  const int e = d.exponent;
  std::string out;
  if (std::signbit(x)) out += '-';
  if (e < -4 || e > 15) {
    out += d.digits[0];
    if (k > 1) {
      out += '.';
      out.append(d.digits + 1, k - 1);
    }
    append_exponent(out, e);
  } else if (e < 0) {
    // For 0.00123 the digits are 123 and e = -3, giving "0." then two zeros then 123.
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out.append(d.digits, k);
  } else if (k > e + 1) {
    // For 1234.5 the digits are 12345 and e = 3, so the point goes after the first four digits.
    out.append(d.digits, e + 1);
    out += '.';
    out.append(d.digits + e + 1, k - e - 1);
  } else {
    // For 100 the digit is 1 and e = 2, so two zeros and ".0" follow.
    out.append(d.digits, k);
    out.append(static_cast<std::size_t>(e + 1 - k), '0');
    out += ".0";
  }
  return out;
}

}  // namespace ov::core
