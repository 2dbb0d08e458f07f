#include "engine/base/short_decimal.hpp"

#include <cstdint>

namespace ov::base {

namespace {

constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int largest_exact_power = 22;
constexpr std::uint64_t two_53 = std::uint64_t{1} << 53;
// More digits than this could overflow 64 bits; such a literal is left to
// the full reader.
constexpr int most_digits = 19;
// An exponent of more digits is far outside the exact range, or has zeros
// the full reader is left to skip.
constexpr int most_exponent_digits = 4;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> read_short_decimal(std::string_view literal) {
  const char* p = literal.data();
  const char* const end = p + literal.size();
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';

  std::uint64_t whole = 0;
  int digits = 0;         // digits of whole, leading zeros not counted
  int point_shift = 0;    // digits after the point
  bool any_digit = false;
  for (; p != end && is_digit(*p); ++p) {
    any_digit = true;
    if (whole == 0 && *p == '0') continue;
    if (++digits > most_digits) return std::nullopt;
    whole = whole * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  if (p != end && *p == '.') {
    for (++p; p != end && is_digit(*p); ++p) {
      any_digit = true;
      ++point_shift;
      if (whole == 0 && *p == '0') continue;
      if (++digits > most_digits) return std::nullopt;
      whole = whole * 10 + static_cast<std::uint64_t>(*p - '0');
    }
  }
  if (!any_digit) return std::nullopt;

  int exponent = 0;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negative_exponent = false;
    if (p != end && (*p == '+' || *p == '-')) negative_exponent = *p++ == '-';
    int exponent_digits = 0;
    for (; p != end && is_digit(*p); ++p) {
      if (++exponent_digits > most_exponent_digits) return std::nullopt;
      exponent = exponent * 10 + (*p - '0');
    }
    if (exponent_digits == 0) return std::nullopt;
    if (negative_exponent) exponent = -exponent;
  }
  if (p != end) return std::nullopt;

  if (whole == 0) return negative ? -0.0 : 0.0;
  if (whole > two_53) return std::nullopt;
  const int power = exponent - point_shift;
  if (power > largest_exact_power || power < -largest_exact_power) return std::nullopt;
  const double w = static_cast<double>(whole);
  const double magnitude = power >= 0 ? w * exact_powers_of_ten[power] : w / exact_powers_of_ten[-power];
  return negative ? -magnitude : magnitude;
}

}  // namespace ov::base
