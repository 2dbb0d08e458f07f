#include "engine/base/number_text.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/numbers.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using ov::base::float_repr;
using ov::base::format_number;
using ov::base::log10_f64;
using ov::base::log1p_f64;
using ov::base::parse_float_text;
using ov::base::whole_floor_text;

namespace {

using ov::test::inf;
using ov::test::not_a_number;
using ov::test::same_double;

// The double or the text of a table's hex field.
double double_from_hex(const std::string& hex) { return ov::test::double_from_hex(hex).value(); }
std::string text_from_hex(const std::string& hex) { return ov::test::text_from_hex(hex).value(); }

// The rows of one committed table of CPython's answers.
std::vector<std::string> golden_rows(const std::string& name) {
  return ov::test::golden_rows("float_text/" + name + ".txt");
}


}  // namespace

TEST(FloatRepr, PythonLayout) {
  struct Case {
    double x;
    const char* text;
  };
  const Case cases[] = {
      {0.1, "0.1"},
      {1e16, "1e+16"},
      {1e15, "1000000000000000.0"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {123456789.0, "123456789.0"},
      {-2.5, "-2.5"},
      {std::ldexp(1.0, -1074), "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {1e-7, "1e-07"},
      {0.00123, "0.00123"},
      {123.45, "123.45"},
      {120.0, "120.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {inf, "inf"},
      {-inf, "-inf"},
      {not_a_number, "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(float_repr(c.x), c.text) << c.text;
}

TEST(FloatRepr, AgreesWithPythonOnChosenValues) {
  const std::vector<std::string> rows = golden_rows("repr");
  ASSERT_GT(rows.size(), 1000u);
  for (const std::string& row : rows) {
    std::istringstream fields(row);
    std::string kind, hex, expected;
    fields >> kind >> hex >> expected;
    EXPECT_EQ(float_repr(double_from_hex(hex)), expected) << row;
  }
}

TEST(FormatNumber, WorkedExamples) {
  struct Case {
    double x;
    unsigned sig;
    const char* text;
  };
  const Case cases[] = {
      {0.0001, 6, "0.0001"},
      {0.00001, 6, "1e-05"},
      {123456, 6, "123456"},
      {123456789, 6, "1.23457e+08"},
      {0.1 + 0.2, 12, "0.3"},
      {12345.678, 12, "12345.678"},
      {1e16, 12, "1e+16"},
      {99999.95, 6, "99999.9"},
      {9.9999999, 3, "10"},
      {1234.5, 4, "1234"},
      {-1234.5, 4, "-1234"},
      {1.5, 0, "2"},
      {-2.5, 1, "-2"},
      {100, 1, "1e+02"},
      {299792458, 4, "2.998e+08"},
      {5e-324, 6, "4.94066e-324"},
      {1.7976931348623157e308, 6, "1.79769e+308"},
      {-0.0, 6, "-0"},
      {-0.0, 0, "-0"},
      {0.0, 12, "0"},
      {not_a_number, 6, "nan"},
      {-not_a_number, 6, "nan"},
      {inf, 3, "inf"},
      {-inf, 6, "-inf"},
      // Switch points and the shapes of the text.
      {0.0000999999, 6, "9.99999e-05"},
      {999999, 6, "999999"},
      {999999.5, 6, "1e+06"},
      {2.5, 6, "2.5"},
      {3.0, 6, "3"},
      {1e-5, 6, "1e-05"},
      {1.5e10, 6, "1.5e+10"},
      {1.0, 6, "1"},
      {1e100, 6, "1e+100"},
      {0.125, 2, "0.12"},
      {2.675, 3, "2.67"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_number(c.x, c.sig), c.text) << c.text << " sig " << c.sig;
}

TEST(FormatNumber, AgreesWithPythonOnChosenValues) {
  const std::vector<std::string> rows = golden_rows("g");
  ASSERT_GT(rows.size(), 1000u);
  for (const std::string& row : rows) {
    std::istringstream fields(row);
    std::string kind, hex, expected;
    unsigned sig = 0;
    fields >> kind >> sig >> hex >> expected;
    EXPECT_EQ(format_number(double_from_hex(hex), sig), expected) << row;
  }
}

TEST(FormatNumber, CountLimit) {
  // 65536 digits is the largest count: the exact value of 0.1 and then zeros,
  // which the %g layout drops.
  EXPECT_EQ(format_number(0.1, 65536), "0.1000000000000000055511151231257827021181583404541015625");
  EXPECT_EQ(format_number(1e300, 65536).size(), 301u);
  try {
    format_number(1.0, 65537);
    FAIL() << "no fault for a count of 65537";
  } catch (const std::logic_error& fault) {
    EXPECT_STREQ(fault.what(), "Formatting argument out of range");
  }
  // The non-finite and zero texts do not depend on the count.
  EXPECT_EQ(format_number(not_a_number, 100000), "nan");
}

TEST(WholeFloorText, AgreesWithPython) {
  // str(math.floor(x)) in CPython: every digit, never an exponent.
  const struct {
    double x;
    const char* expected;
  } cases[] = {
      {1e20, "100000000000000000000"},
      {-320.4, "-321"},
      {3.010299956639812e+16, "30102999566398120"},
      {0.5, "0"},
      {-0.5, "-1"},
      {-1.7976931348623157e308,
       "-179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953"
       "514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236"
       "903222948165808559332123348274797826204144723168738177180919299881250404026184124858368"},
  };
  for (const auto& c : cases) EXPECT_EQ(whole_floor_text(c.x), c.expected) << c.x;
}

TEST(ParseFloatText, Spellings) {
  struct Case {
    std::string text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"1.5", 1.5},
      {"  -2.5e3\n", -2500.0},
      {"\u00a0\u30001\u2028\u205f", 1.0},
      {"+.5", 0.5},
      {"5.", 5.0},
      {"1E-5", 1e-5},
      {"1_000.000_1e1_0", 1000.0001e10},
      {"iNfInItY", inf},
      {"-inf", -inf},
      {"1e999", inf},
      {"-1e-999", -0.0},
      {"1" + std::string(400, '0') + "e-400", 1.0},
      {"0." + std::string(400, '0') + "1e401", 1.0},
      {"0e999999999999999999999", 0.0},
      {"2.4703282292062328e-324", 5e-324},
      {"2.4703282292062327e-324", 0.0},
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740993.000000000000000000001", 9007199254740994.0},
      // Refused.
      {"", std::nullopt},
      {" \t", std::nullopt},
      {".", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"0x10", std::nullopt},
      {"+-1", std::nullopt},
      {"- 1", std::nullopt},
      {"1__0", std::nullopt},
      {"_1", std::nullopt},
      {"1_", std::nullopt},
      {"1_.5", std::nullopt},
      {"1e_5", std::nullopt},
      {"in_f", std::nullopt},
      {"infinit", std::nullopt},
      {"nan(1)", std::nullopt},
      {"1,000", std::nullopt},
      {"\u22125", std::nullopt},
      {"1\u200b", std::nullopt},  // zero-width space is not white space
      {"\x1c" "1", std::nullopt},  // nor are the information separators
      // Digits of other scripts are not read (Python's float() reads them as
      // their ASCII digits).
      {"\u0661\u0662", std::nullopt},
      {"1\uff15", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> got = parse_float_text(c.text);
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
    if (got) {
      EXPECT_TRUE(same_double(*got, *c.value)) << c.text << " gives " << float_repr(*got);
    }
  }
}

TEST(ParseFloatText, SignOfZeroAndNan) {
  EXPECT_TRUE(std::signbit(*parse_float_text("-0")));
  EXPECT_FALSE(std::signbit(*parse_float_text("+0.0")));
  EXPECT_TRUE(std::isnan(*parse_float_text("NaN")));
  EXPECT_FALSE(std::signbit(*parse_float_text("nan")));
  EXPECT_TRUE(std::signbit(*parse_float_text(" -nan ")));
}

TEST(ParseFloatText, InvalidUtf8IsNotANumber) {
  for (const char* text : {"\xff" "1", "1\xc3", "\xe2\x80", "1\x80"}) {
    EXPECT_FALSE(parse_float_text(text).has_value()) << text;
  }
}

TEST(ParseFloatText, AgreesWithPythonOnChosenTexts) {
  const std::vector<std::string> rows = golden_rows("parse");
  ASSERT_GT(rows.size(), 500u);
  for (const std::string& row : rows) {
    std::istringstream fields(row);
    std::string kind, hex, expected;
    fields >> kind >> hex >> expected;
    const std::optional<double> got = parse_float_text(text_from_hex(hex));
    if (expected == "NONE") {
      EXPECT_FALSE(got.has_value()) << row;
    } else {
      ASSERT_TRUE(got.has_value()) << row;
      EXPECT_TRUE(same_double(*got, double_from_hex(expected))) << row << " gives " << float_repr(*got);
    }
  }
}

TEST(Log10F64, Values) {
  // Expected values from CPython's math.log10.
  struct Case {
    double x;
    double expected;
  };
  const Case cases[] = {
      {2.0, 0.3010299956639812},
      {3.0, 0.47712125471966244},
      {0.5, -0.3010299956639812},
      {0.3, -0.5228787452803376},
      {7.0, 0.8450980400142568},
      {1234.5678, 3.0915149455092013},
      {0.999999, -4.34294699063126e-07},
      {1.000001, 4.342942647204277e-07},
      {123456789.0, 8.09151497716927},
      {65536.0, 4.816479930623699},
      {5e-324, -323.3062153431158},
      {8.095e-320, -319.0917954038201},
      {2.2250738585072014e-308, -307.6526555685888},
      {1.7976931348623157e308, 308.25471555991675},
      {1.0, 0.0},
      {inf, inf},
      {0.0, -inf},
      {-0.0, -inf},
  };
  for (const Case& c : cases) EXPECT_EQ(log10_f64(c.x), c.expected) << float_repr(c.x);
  EXPECT_TRUE(std::isnan(log10_f64(-1.0)));
  EXPECT_TRUE(std::isnan(log10_f64(-inf)));
  EXPECT_TRUE(std::isnan(log10_f64(not_a_number)));
}

TEST(Log10F64, PowersOfTenAreExact) {
  for (int k = -307; k <= 308; ++k) {
    const double x = *parse_float_text("1e" + std::to_string(k));
    EXPECT_EQ(log10_f64(x), static_cast<double>(k)) << k;
  }
}

TEST(Log1pF64, Values) {
  // Expected values from CPython's math.log1p.
  struct Case {
    double x;
    double expected;
  };
  const Case cases[] = {
      {1e-10, 9.999999999500001e-11},
      {1e-300, 1e-300},
      {5e-324, 5e-324},
      {-1e-17, -1e-17},
      {-0.5, -0.6931471805599453},
      {0.5, 0.4054651081081644},
      {1.0, 0.6931471805599453},
      {-0.9999999999999999, -36.7368005696771},
      {1e300, 690.7755278982137},
      {0.0, 0.0},
      {-1.0, -inf},
      {inf, inf},
  };
  for (const Case& c : cases) EXPECT_EQ(log1p_f64(c.x), c.expected) << float_repr(c.x);
  EXPECT_TRUE(std::signbit(log1p_f64(-0.0)));
  EXPECT_TRUE(std::isnan(log1p_f64(-1.5)));
  EXPECT_TRUE(std::isnan(log1p_f64(-inf)));
  EXPECT_TRUE(std::isnan(log1p_f64(not_a_number)));
}

namespace ov::base {
namespace {

// The rounding of procedure outputs reads no text: it must give what reading
// back format_number(x, sig) gives, bit for bit, and the reader's fast path
// what its full path gives. Random bit patterns cover every exponent; the
// listed values sit on rounding ties and at the ends of the range.
TEST(RoundToSignificant, AgreesWithTheTextRoundTrip) {
  std::vector<double> values = {1.0,         0.1,         2.5e-308,    4.9e-324,     1.7976931348623157e308,
                                123456789012.5, 1234567890125.0, 0.30000000000000004, 166.66666666666669,
                                -6.009252125773316, 1e22, 9.999999999995e-5, 1.25, 2.675, 0.125,
                                9.9999999999995, 999999999999.5, -9.99999999999951e300};
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 200000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const double x = std::bit_cast<double>(state);
    if (std::isfinite(x)) values.push_back(x);
  }
  for (const double x : values) {
    for (const int sig : {1, 2, 3, 6, 12, 16, 17}) {
      const std::string text = format_number(x, static_cast<unsigned>(sig));
      const std::optional<double> read = parse_float_text(text);
      ASSERT_TRUE(read) << text;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(round_to_significant(x, sig)), std::bit_cast<std::uint64_t>(*read))
          << text << " sig " << sig;
      // The same text with white space around it goes the full way.
      const std::optional<double> spaced = parse_float_text(" " + text + "\t");
      ASSERT_TRUE(spaced);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(*spaced), std::bit_cast<std::uint64_t>(*read)) << text;
    }
  }
}

// Doubles where the text-free paths work and where they must give way:
// decimals of 1 to 17 digits over the exponents of exact powers of ten and
// past them, the doubles next to each, and decimals that sit on or just off a
// rounding half at every count of digits.
std::vector<double> short_decimals_and_neighbours() {
  std::vector<double> values;
  std::uint64_t state = 0x2545F4914F6CDD1Du;
  const auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 60000; ++i) {
    const int digits = 1 + static_cast<int>(next() % 17);
    const int exponent = -34 + static_cast<int>(next() % 80);
    std::string text = std::to_string(1 + next() % 9);
    for (int d = 1; d < digits; ++d) text += static_cast<char>('0' + next() % 10);
    // Every third decimal ends in a 5, a half at one digit fewer.
    if (i % 3 == 0) text.back() = '5';
    text += "e" + std::to_string(exponent);
    const double x = *parse_float_text(text);
    for (const double y : {x, std::nextafter(x, 0.0), std::nextafter(x, inf)}) {
      values.push_back(y);
      values.push_back(-y);
    }
  }
  return values;
}

TEST(RoundToSignificant, AgreesWithTheTextRoundTripNearHalves) {
  for (const double x : short_decimals_and_neighbours()) {
    for (int sig = 1; sig <= 17; ++sig) {
      const std::string text = format_number(x, static_cast<unsigned>(sig));
      ASSERT_EQ(std::bit_cast<std::uint64_t>(round_to_significant(x, sig)),
                std::bit_cast<std::uint64_t>(*parse_float_text(text)))
          << text << " sig " << sig << " of " << float_repr(x);
    }
  }
}

// The significant digits of a number text, without sign, point, exponent and
// the zeros at either end.
std::string significant_digits(const std::string& text) {
  std::string digits;
  for (const char c : text) {
    if (c == 'e') break;
    if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits;
}

// The repr's digits are the shortest that read back: the digits of to_chars'
// shortest form, and the text reads back to the same double.
TEST(FloatRepr, ShortestDigitsOfShortDecimalsAndTheirNeighbours) {
  std::vector<double> values = short_decimals_and_neighbours();
  for (const double x : std::vector<double>(values)) values.push_back(round_to_significant(x, 12));
  for (const double x : values) {
    const std::string text = float_repr(x);
    char shortest[32];
    const char* end = std::to_chars(shortest, shortest + sizeof shortest, x, std::chars_format::scientific).ptr;
    ASSERT_EQ(significant_digits(text), significant_digits(std::string(shortest, static_cast<std::size_t>(end - shortest)))) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*parse_float_text(text)), std::bit_cast<std::uint64_t>(x)) << text;
  }
}

}  // namespace
}  // namespace ov::base
