#include "engine/base/short_decimal.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/number_text.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/numbers.hpp"

using ov::base::parse_float_text;
using ov::base::read_short_decimal;
using ov::test::bits_of;

namespace {

// The double std::from_chars gives a literal with an optional sign, which it
// reads without the sign, or none when it does not read the literal whole.
std::optional<double> library_value(std::string_view literal) {
  const bool negative = !literal.empty() && literal.front() == '-';
  if (!literal.empty() && (literal.front() == '-' || literal.front() == '+')) literal.remove_prefix(1);
  double x = 0.0;
  const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), x);
  if (error != std::errc() || end != literal.data() + literal.size()) return std::nullopt;
  return negative ? -x : x;
}

}  // namespace

TEST(ReadShortDecimal, ExactLiteralsAndTheRestLeftToTheFullReader) {
  // The doubles are CPython's float() of the literal.
  struct Case {
    const char* literal;
    std::uint64_t bits;
    bool read;  // whether the short way reads it
  };
  const Case cases[] = {
      {"100000000", 0x4197d78400000000, true},
      {"0.1", 0x3fb999999999999a, true},
      {"0.3", 0x3fd3333333333333, true},
      {"-0.05", 0xbfa999999999999a, true},
      {"7e-10", 0x3e080d43de9cc603, true},
      {"2.5E+3", 0x40a3880000000000, true},
      {"5.", 0x4014000000000000, true},
      {"+.5", 0x3fe0000000000000, true},
      {"0.000", 0x0000000000000000, true},
      {"-0", 0x8000000000000000, true},
      // 2^53 is the largest whole part read; 2^53 + 1 is not a double.
      {"9007199254740992", 0x4340000000000000, true},
      {"9007199254740993", 0x4340000000000000, false},
      {"900719925474099.3", 0x430999999999999a, false},
      {"9007199254740991e-22", 0x3eae392010175ee5, true},
      // 10^22 is the largest exact power of ten.
      {"1e22", 0x4480f0cf064dd592, true},
      {"1e-22", 0x3b5e392010175ee6, true},
      {"1e23", 0x44b52d02c7e14af6, false},
      {"123e-22", 0x3bcd0ae4cf767531, true},
      {"123e-23", 0x3b973bea3f91f75a, false},
      {"1.7976931348623157e308", 0x7fefffffffffffff, false},
      {"4.9e-324", 0x0000000000000001, false},
      {"1234567890123456789", 0x43b12210f47de981, false},
      {"12345678901234567890", 0x43e56a95319d63e1, false},
      {"0.1234567890123456789", 0x3fbf9add3746f65f, false},
      {"3.14159e0000", 0x400921f9f01b866e, true},
      {"3.14159e00000", 0x400921f9f01b866e, false},
  };
  for (const Case& c : cases) {
    const std::optional<double> got = read_short_decimal(c.literal);
    ASSERT_EQ(got.has_value(), c.read) << c.literal;
    if (got) {
      EXPECT_EQ(bits_of(*got), c.bits) << c.literal;
    }
  }
  for (const char* refused : {"", "+", "-", ".", "e5", "5e", "5e+", "1_000", " 1", "1 ", "1.2.3", "0x10", "inf",
                              "nan", "1e5.", "--1", "1,5", "\xe2\x88\x92" "1"}) {
    EXPECT_FALSE(read_short_decimal(refused).has_value()) << refused;
  }
}

TEST(ReadShortDecimal, AgreesWithPythonWhereverItReads) {
  const std::vector<std::string> rows = ov::test::golden_rows("float_text/parse.txt");
  ASSERT_GT(rows.size(), 500u);
  for (const std::string& row : rows) {
    std::istringstream fields(row);
    std::string kind, hex, expected;
    fields >> kind >> hex >> expected;
    const std::optional<double> got = read_short_decimal(ov::test::text_from_hex(hex).value());
    if (!got) continue;
    ASSERT_NE(expected, "NONE") << row;
    EXPECT_EQ(bits_of(*got), bits_of(ov::test::double_from_hex(expected).value())) << row;
  }
}

TEST(ReadShortDecimal, AgreesWithTheLibraryReaderOnRandomLiterals) {
  // Literals of 1 to 20 digits with a point anywhere or none and exponents
  // around the exact range: every one the short way reads gives the double
  // of the library's reader and of the full reader, and every one within the
  // exact range (at most 15 significant digits, so below 2^53) is read.
  std::mt19937_64 random(20261213);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
  int read = 0;
  for (int round = 0; round < 50000; ++round) {
    std::string literal;
    if (below(3) == 0) literal += below(2) == 0 ? '-' : '+';
    const int digits = 1 + below(20);
    const int point = below(digits + 2);  // digits + 1: no point
    int significant = 0;
    int after_point = 0;
    for (int i = 0; i < digits; ++i) {
      if (i == point) literal += '.';
      const char digit = static_cast<char>('0' + (below(4) == 0 ? 0 : below(10)));
      if (significant > 0 || digit != '0') ++significant;
      if (i >= point) ++after_point;
      literal += digit;
    }
    if (point == digits) literal += '.';
    int exponent = 0;
    if (below(2) == 0) {
      exponent = below(61) - 30;
      literal += below(2) == 0 ? 'e' : 'E';
      literal += std::to_string(exponent);
    }
    const std::optional<double> got = read_short_decimal(literal);
    const std::optional<double> library = library_value(literal);
    ASSERT_TRUE(library.has_value()) << literal;
    const int power = exponent - after_point;
    if (significant <= 15 && power >= -22 && power <= 22) {
      EXPECT_TRUE(got.has_value()) << literal;
    }
    if (!got) continue;
    ++read;
    EXPECT_EQ(bits_of(*got), bits_of(*library)) << literal;
    EXPECT_EQ(bits_of(*got), bits_of(parse_float_text(literal).value())) << literal;
  }
  EXPECT_GT(read, 10000);
}
