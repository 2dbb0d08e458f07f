/*
 * Turns number text into exact GMP rationals. rational_from_text trims white space and takes one
 * leading sign, then sends text containing a '/' to ratio_text and any other text to decimal_text,
 * negating the result at the end. decimal_text splits off the exponent and joins the digits on
 * both sides of the point into one integer. It then scales that integer by a power of ten, bounded
 * by max_decimal_power. fraction_from_text reads a finite double through the text from
 * base::float_repr.
 */
#include "engine/runtime/fraction.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/base/number_text.hpp"

namespace ov::rt {

namespace {

// The largest power of ten a decimal text may carry.
constexpr std::int64_t max_decimal_power = 100000;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view text) {
  for (char c : text)
    if (!is_ascii_digit(c)) return false;
  return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// The unbounded integer of a run of ASCII digits (0 when there are none).
mpz_class digits_value(const std::string& digits) {
  mpz_class n;
  // With no digits n keeps its default value of zero.
  if (!digits.empty()) mpz_set_str(n.get_mpz_t(), digits.c_str(), 10);
  return n;
}

// An optional sign and at least one ASCII digit, as a signed 64-bit integer.
std::optional<std::int64_t> exponent_value(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !all_digits(text)) return std::nullopt;
  // Accumulated on the negative side, whose range is one larger.
  std::int64_t value = 0;
  for (char c : text) {
    // Digits are subtracted, so "-9223372036854775808" reaches the int64 minimum without overflow;
    // the unsigned form of that value is refused below.
    if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, c - '0', &value))
      return std::nullopt;
  }
  if (negative) return value;
  if (value == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
  return -value;
}

std::optional<mpq_class> ratio_text(std::string_view text) {
  // Only reached when a '/' exists; a second '/' lands in the denominator and fails all_digits, so
  // "1/2/3" is refused.
  const std::size_t slash = text.find('/');
  const std::string_view numerator = text.substr(0, slash);
  const std::string_view denominator = text.substr(slash + 1);
  if (numerator.empty() || denominator.empty() || !all_digits(numerator) || !all_digits(denominator))
    return std::nullopt;
  const mpz_class d = digits_value(std::string(denominator));
  if (d == 0) return std::nullopt;
  mpq_class q(digits_value(std::string(numerator)), d);
  // Reduces to lowest terms, so "6/4" gives 3/2.
  q.canonicalize();
  return q;
}

std::optional<mpq_class> decimal_text(std::string_view text) {
  std::string_view mantissa = text;
  std::int64_t exponent = 0;
  if (const std::size_t marker = text.find_first_of("eE"); marker != std::string_view::npos) {
    mantissa = text.substr(0, marker);
    auto e = exponent_value(text.substr(marker + 1));
    if (!e) return std::nullopt;
    exponent = *e;
  }
  const std::size_t point = mantissa.find('.');
  const std::string_view whole = mantissa.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  // Refuses "", "." and a bare exponent such as "e5".
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (!all_digits(whole) || !all_digits(fraction)) return std::nullopt;

  std::int64_t k;
  // k is the net power of ten. For "1.25e1", the exponent is 1 and there are 2 fraction digits, so
  // k = -1 and the value is 125/10, which reduces to 25/2.
  if (__builtin_sub_overflow(exponent, static_cast<std::int64_t>(fraction.size()), &k)) return std::nullopt;
  if (k < -max_decimal_power || k > max_decimal_power) return std::nullopt;

  const mpz_class n = digits_value(std::string(whole) + std::string(fraction));
  mpz_class power;
  // Negating k cannot overflow, since k is bounded by max_decimal_power.
  mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(k < 0 ? -k : k));
  if (k >= 0) return mpq_class(n * power);
  mpq_class q(n, power);
  q.canonicalize();
  return q;
}

}  // namespace

std::optional<mpq_class> rational_from_text(std::string_view text) {
  text = trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  auto q = text.find('/') != std::string_view::npos ? ratio_text(text) : decimal_text(text);
  // The sign is applied after parsing, so a second sign inside the text ("--1", "+1/-2") fails the
  // digit checks.
  if (q && negative) *q = -*q;
  return q;
}

std::optional<mpq_class> fraction_from_text(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  return rational_from_text(base::float_repr(x));
}

}  // namespace ov::rt
