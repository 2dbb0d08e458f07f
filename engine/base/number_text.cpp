#include "engine/base/number_text.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

#include "engine/base/chars.hpp"

namespace ov::base {

namespace {

// The shortest round-trip digits of |x| (finite, non-zero) and the decimal
// exponent of the first digit: |x| = d1.d2...dk * 10^exponent. The digits
// are followed by zeros up to the end of the array, so a layout may copy
// them in fixed blocks.
struct ShortestDigits {
  char digits[32];
  int count = 0;
  int exponent = 0;
};

// The powers of ten a double holds exactly.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int largest_exact_power = 22;

// magnitude * 10^k in one correctly rounded step; |k| <= 22.
double scale_by_power_of_ten(double magnitude, int k) {
  return k >= 0 ? magnitude * exact_powers_of_ten[k] : magnitude / exact_powers_of_ten[-k];
}

// D * 10^-k in one correctly rounded step for an integer D below 2^53: the
// double that the decimal D * 10^-k reads as.
double unscale_by_power_of_ten(double digits, int k) {
  return k >= 0 ? digits / exact_powers_of_ten[k] : digits * exact_powers_of_ten[-k];
}

// The power k that brings magnitude to `count` digits before the point,
// 10^(count-1) <= magnitude * 10^k < 10^count, with that scaled value; nothing
// when k would need a power of ten a double does not hold exactly, or when
// magnitude is out of the normal range the fast paths cover.
struct Scaled {
  int k = 0;
  double value = 0.0;
};
std::optional<Scaled> scale_to_digits(double magnitude, int count) {
  if (!(magnitude >= 1e-30 && magnitude < 1e40)) return std::nullopt;
  // floor(e2 * log10(2)) is floor(log10(magnitude)) or one less, where
  // 2^e2 <= magnitude < 2^(e2 + 1); 78913 / 2^18 is log10(2) closely enough
  // for these exponents. The range test below catches any miss.
  const int e2 = static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
  const int e10 = (e2 * 78913) >> 18;
  int k = count - 1 - e10;
  if (k > largest_exact_power || k < -largest_exact_power) return std::nullopt;
  double value = scale_by_power_of_ten(magnitude, k);
  if (value >= exact_powers_of_ten[count]) {
    --k;
    if (k < -largest_exact_power) return std::nullopt;
    value = scale_by_power_of_ten(magnitude, k);
  }
  if (!(value >= exact_powers_of_ten[count - 1] && value < exact_powers_of_ten[count])) return std::nullopt;
  return Scaled{k, value};
}

// The eight decimal digits of n < 10^8, one a byte, the first at the lowest
// byte (the order they take in memory), as values 0 to 9. n / 10^4 and
// n % 10^4 go into the two halves of a word; each half is split into its
// hundreds and the rest by a multiplication that divides by 100 exactly for
// numbers below 10^4, and each quarter likewise by 10 for numbers below 100.
std::uint64_t eight_digits(std::uint32_t n) {
  const std::uint64_t merged = (n / 10000) | (static_cast<std::uint64_t>(n % 10000) << 32);
  const std::uint64_t high_pairs = ((merged * 10486) >> 20) & 0x0000007f0000007full;
  const std::uint64_t pairs = ((merged - 100 * high_pairs) << 16) + high_pairs;
  const std::uint64_t high_digits = ((pairs * 103) >> 10) & 0x000f000f000f000full;
  return high_digits + ((pairs - 10 * high_digits) << 8);
}

// The shortest digits without a full search, for doubles that are the
// reading of a decimal of at most 15 significant digits: D = round(|x| *
// 10^k) to 15 digits, kept when D * 10^-k reads back to |x|. Two different
// decimals of at most 15 digits never read as the same double (15 digits
// survive the trip through a double), so D without its trailing zeros is then
// the one shortest text that reads back, the same digits the full search finds.
bool shortest_digits_of_short_decimal(double magnitude, ShortestDigits& out) {
  const std::optional<Scaled> scaled = scale_to_digits(magnitude, 15);
  if (!scaled) return false;
  auto rounded = static_cast<std::uint64_t>(scaled->value + 0.5);
  if (unscale_by_power_of_ten(static_cast<double>(rounded), scaled->k) != magnitude) return false;
  out.exponent = 14 - scaled->k;
  if (rounded == 1'000'000'000'000'000) {  // rounded up to 16 digits: a 1 and zeros
    rounded /= 10;
    ++out.exponent;
  }
  // A zero, then the 15 digits in two words: the trailing zeros of the
  // digits are the highest zero bytes of the words.
  const std::uint64_t high = eight_digits(static_cast<std::uint32_t>(rounded / 100'000'000));
  const std::uint64_t low = eight_digits(static_cast<std::uint32_t>(rounded % 100'000'000));
  const int trailing_zeros = low != 0 ? std::countl_zero(low) / 8 : 8 + std::countl_zero(high) / 8;
  constexpr std::uint64_t zeros = 0x3030303030303030ull;
  char text[32];
  const std::uint64_t words[] = {high | zeros, low | zeros, zeros, zeros};
  std::memcpy(text, words, sizeof text);
  std::memcpy(out.digits, text + 1, sizeof out.digits - 1);
  out.digits[sizeof out.digits - 1] = '0';
  out.count = 15 - trailing_zeros;
  return true;
}

ShortestDigits shortest_digits(double magnitude) {
  if (ShortestDigits fast; shortest_digits_of_short_decimal(magnitude, fast)) return fast;
  char buffer[32];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific).ptr;
  // Layout: d[.ddd]e(+|-)xx[x]
  ShortestDigits out;
  std::memset(out.digits, '0', sizeof out.digits);
  const char* mark = std::find(buffer, end, 'e');
  out.digits[0] = buffer[0];
  out.count = 1;
  if (mark - buffer > 2) {
    out.count = static_cast<int>(mark - buffer) - 1;
    std::memcpy(out.digits + 1, buffer + 2, static_cast<std::size_t>(out.count - 1));
  }
  int exponent = 0;
  for (const char* p = mark + 2; p != end; ++p) exponent = exponent * 10 + (*p - '0');
  out.exponent = mark[1] == '-' ? -exponent : exponent;
  return out;
}

void append_exponent(std::string& out, int exponent) {
  out += 'e';
  out += exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) out += '0';
  char digits[8];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, magnitude).ptr);
}

}  // namespace

std::string float_repr(double x) {
  std::string out;
  append_float_repr(out, x);
  return out;
}

void append_float_repr(std::string& out, double x) {
  char text[float_repr_room];
  out.append(text, static_cast<std::size_t>(write_float_repr(text, x) - text));
}

char* write_float_repr(char* out, double x) {
  char* w = out;
  const auto put = [&](const char* from, int count) {
    std::memcpy(w, from, static_cast<std::size_t>(count));
    w += count;
  };
  if (std::isnan(x)) {
    put("nan", 3);
    return w;
  }
  if (std::isinf(x)) {
    if (x < 0) *w++ = '-';
    put("inf", 3);
    return w;
  }
  if (x == 0.0) {
    if (std::signbit(x)) *w++ = '-';
    put("0.0", 3);
    return w;
  }

  // At most a sign, 17 digits, "0.000" or a point and ".0", or an exponent
  // of five. The text is laid out in a scratch buffer by copies of fixed
  // size, the digits being followed by zeros, and handed over whole.
  const ShortestDigits d = shortest_digits(std::fabs(x));
  const int k = d.count;
  const int e = d.exponent;
  char text[64];
  char* t = text;
  if (std::signbit(x)) *t++ = '-';
  if (e < -4 || e > 15) {
    *t++ = d.digits[0];
    if (k > 1) {
      *t++ = '.';
      std::memcpy(t, d.digits + 1, 16);
      t += k - 1;
    }
    *t++ = 'e';
    *t++ = e < 0 ? '-' : '+';
    const int magnitude = e < 0 ? -e : e;  // written with two digits at least
    if (magnitude >= 100) *t++ = static_cast<char>('0' + magnitude / 100);
    *t++ = static_cast<char>('0' + magnitude / 10 % 10);
    *t++ = static_cast<char>('0' + magnitude % 10);
  } else if (e < 0) {
    // "0.", -e - 1 zeros, the digits.
    std::memcpy(t, "0.0000", 6);
    std::memcpy(t + 1 - e, d.digits, 24);
    t += 1 - e + k;
  } else {
    // At most 16 digits before the point, zeros among them past the digits.
    std::memcpy(t, d.digits, 16);
    if (k > e + 1) {
      t[e + 1] = '.';
      std::memcpy(t + e + 2, d.digits + e + 1, 16);
      t += k + 1;
    } else {
      std::memcpy(t + e + 1, ".0", 2);
      t += e + 3;
    }
  }
  std::memcpy(out, text, float_repr_room);
  return out + (t - text);
}

std::string whole_floor_text(double x) {
  char text[400];  // the largest double has 309 digits
  const auto written = std::to_chars(text, text + sizeof text, std::floor(x), std::chars_format::fixed, 0);
  return std::string(text, written.ptr);
}

std::string format_number(double x, unsigned sig) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (x == 0.0) return std::signbit(x) ? "-0" : "0";
  if (sig > 65536) throw std::logic_error("Formatting argument out of range");
  const int precision = sig == 0 ? 1 : static_cast<int>(sig);

  // to_chars with a precision gives the exact binary value rounded to
  // precision digits, ties to even: "d[.ddd]e(+|-)xx[x]". The digits beyond
  // the 767 a double can hold are zeros.
  std::string scientific(static_cast<std::size_t>(precision) + 16, '\0');
  const auto [end, ec] = std::to_chars(scientific.data(), scientific.data() + scientific.size(), std::fabs(x),
                                       std::chars_format::scientific, precision - 1);
  (void)ec;
  const char* exponent_mark = end;
  while (*exponent_mark != 'e') --exponent_mark;
  int e = 0;
  const char* exponent_digits = exponent_mark + 1;
  std::from_chars(*exponent_digits == '+' ? exponent_digits + 1 : exponent_digits, end, e);

  // The significant digits without the point, trailing zeros dropped.
  std::string digits;
  digits.reserve(static_cast<std::size_t>(precision));
  for (const char* p = scientific.data(); p != exponent_mark; ++p) {
    if (*p != '.') digits += *p;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int k = static_cast<int>(digits.size());

  std::string out;
  if (std::signbit(x)) out += '-';
  if (e < -4 || e >= precision) {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1);
    }
    append_exponent(out, e);
  } else if (e < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out += digits;
  } else if (k > e + 1) {
    out.append(digits, 0, static_cast<std::size_t>(e + 1));
    out += '.';
    out.append(digits, static_cast<std::size_t>(e + 1));
  } else {
    out += digits;
    out.append(static_cast<std::size_t>(e + 1 - k), '0');
  }
  return out;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }


// Reads an unsigned decimal literal without separators: digits with an
// optional point (digits on at least one side) and an optional exponent.
// The significant digits are handed to from_chars with a bounded exponent,
// so exponents of any size and mantissas of any length read correctly:
// far beyond the double range the result is decided here (infinity or
// zero), and near it from_chars' own range report decides.
std::optional<double> read_decimal_literal(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  std::string significant;  // the digits, leading zeros dropped
  std::int64_t fraction_digits = 0;  // digits after the point, leading zeros included
  std::size_t digit_count = 0;
  while (i < n && is_digit(text[i])) {
    if (!significant.empty() || text[i] != '0') significant += text[i];
    ++digit_count;
    ++i;
  }
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && is_digit(text[i])) {
      if (!significant.empty() || text[i] != '0') significant += text[i];
      ++fraction_digits;
      ++digit_count;
      ++i;
    }
  }
  if (digit_count == 0) return std::nullopt;

  // The exponent saturates: past a billion the value is far outside the
  // double range either way.
  constexpr std::int64_t exponent_cap = 1'000'000'000;
  std::int64_t exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      negative = text[i] == '-';
      ++i;
    }
    if (i == n || !is_digit(text[i])) return std::nullopt;
    while (i < n && is_digit(text[i])) {
      if (exponent < exponent_cap) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (negative) exponent = -exponent;
  }
  if (i != n) return std::nullopt;
  if (significant.empty()) return 0.0;

  // value = significant * 10^scale. Leading zeros of the fraction were
  // dropped but still count as fraction digits.
  std::int64_t scale = exponent - fraction_digits;
  while (significant.back() == '0') {
    significant.pop_back();
    ++scale;
  }
  const auto count = static_cast<std::int64_t>(significant.size());
  const std::int64_t leading_exponent = scale + count - 1;  // value ~ 10^leading_exponent
  if (leading_exponent > 310) return HUGE_VAL;
  if (leading_exponent < -330) return 0.0;

  // Halfway points between doubles have at most 768 significant digits, so
  // beyond 800 digits only "is anything non-zero left" matters: keep 799
  // digits and a final 1 (the dropped tail ends in a non-zero digit).
  constexpr std::int64_t kept_digits = 800;
  if (count > kept_digits) {
    significant.resize(kept_digits);
    significant.back() = '1';
    scale += count - kept_digits;
  }
  significant += 'e';
  significant += std::to_string(scale);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(significant.data(), significant.data() + significant.size(), value);
  (void)end;
  if (ec == std::errc::result_out_of_range) return leading_exponent >= 0 ? HUGE_VAL : 0.0;
  return value;
}

}  // namespace

namespace {

// x rounded to `sig` (1 to 15) significant digits without text: P = |x| *
// 10^k scaled to sig digits before the point is computed with one rounding,
// so it lies within half a unit in the last place of the exact product.
// Unless that leaves P near a half, its nearest integer D is exactly the
// correctly rounded digits, and D * 10^-k, again one rounding of exact
// operands, is the double those digits read as. Nothing near a half, for
// more digits, or outside the range of exact powers of ten.
std::optional<double> round_without_text(double x, int sig) {
  if (sig < 1 || sig > 15) return std::nullopt;
  const double magnitude = std::fabs(x);
  const std::optional<Scaled> scaled = scale_to_digits(magnitude, sig);
  if (!scaled) return std::nullopt;
  const double p = scaled->value;
  const auto whole = static_cast<std::uint64_t>(p);
  const double fraction = p - static_cast<double>(whole);  // exact: p is below 2^53
  // A unit in the last place of p is at most p * 2^-52; the margin is four.
  if (std::fabs(fraction - 0.5) <= p * 0x1p-50) return std::nullopt;
  const double rounded = static_cast<double>(whole + (fraction > 0.5 ? 1 : 0));
  return std::copysign(unscale_by_power_of_ten(rounded, scaled->k), x);
}

}  // namespace

double round_to_significant(double x, int sig) {
  if (const std::optional<double> fast = round_without_text(x, sig)) return *fast;
  // The scientific layout with sig - 1 digits after the point carries the
  // same correctly rounded digits as format_number's text, and from_chars
  // reads them back correctly rounded.
  char text[48];
  const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, sig - 1);
  double y = 0.0;
  // Digits beyond the double range (a rounding up past the largest double)
  // read as the full reader reads them.
  if (std::from_chars(text, written.ptr, y).ec != std::errc()) return *parse_float_text({text, written.ptr});
  return y;
}

namespace {

// The common float text, an optional sign and a plain decimal literal of
// ASCII digits, point and exponent, read by from_chars straight from the
// text; nullopt for everything else (white space, separators, words, texts
// from_chars does not take whole or cannot represent), which the full reader
// decides.
std::optional<double> read_plain_float_text(std::string_view text) {
  std::string_view rest = text;
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty() || !(is_digit(rest[0]) || rest[0] == '.')) return std::nullopt;
  for (const char c : rest) {
    if (!(is_digit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return std::nullopt;
  }
  double magnitude = 0.0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), magnitude);
  if (ec != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  return negative ? -magnitude : magnitude;
}

}  // namespace

std::optional<double> parse_float_text(std::string_view text) {
  if (const std::optional<double> plain = read_plain_float_text(text)) return plain;
  std::string_view rest = trim_white_space(text);
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (equals_ignoring_ascii_case(rest, "inf") || equals_ignoring_ascii_case(rest, "infinity")) return sign * HUGE_VAL;
  if (equals_ignoring_ascii_case(rest, "nan")) return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);

  // Each "_" stands between two ASCII digits; the literal is read without
  // them.
  std::string literal;
  literal.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '_') {
      literal += rest[i];
      continue;
    }
    if (i == 0 || i + 1 == rest.size() || !is_digit(rest[i - 1]) || !is_digit(rest[i + 1])) return std::nullopt;
  }
  const std::optional<double> magnitude = read_decimal_literal(literal);
  if (!magnitude) return std::nullopt;
  return std::copysign(*magnitude, sign);
}

// ln(x) / ln(10) with n * log10(2) split into a high part exact for every
// exponent and a small correction: x = m * 2^n where m lies in [1, 2) for
// x >= 1 and in [0.5, 1) below 1, so that ln(m) never cancels against the
// exponent term; subnormal x are first scaled by 2^54 into the normal range.
double log10_f64(double x) {
  constexpr double two54 = 18014398509481984.0;
  constexpr double ivln10 = 0.4342944819032518;
  constexpr double log10_2hi = 0.30102999566361177;
  constexpr double log10_2lo = 3.694239077158931e-13;

  if (std::isnan(x)) return x;
  if (x == 0.0) return -HUGE_VAL;
  if (x < 0.0) return std::numeric_limits<double>::quiet_NaN();
  if (std::isinf(x)) return x;

  int k = 0;
  if (x < std::numeric_limits<double>::min()) {
    k -= 54;
    x *= two54;
  }
  std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  k += static_cast<int>(bits >> 52) - 1023;
  const std::uint64_t below_one = k < 0 ? 1 : 0;
  bits = (bits & 0x000f'ffff'ffff'ffffULL) | ((0x3ffULL - below_one) << 52);
  const double n = static_cast<double>(k + static_cast<int>(below_one));
  const double m = std::bit_cast<double>(bits);
  return n * log10_2hi + (std::log(m) * ivln10 + n * log10_2lo);
}

double log1p_f64(double x) { return std::log1p(x); }

}  // namespace ov::base
