// The unit reader: exact exponents, the expression reader's results and
// messages, conversion to SI, and the factors of GNU units for every table
// row, prefix and a set of compound texts (golden table written by
// tests/oracles/units.py).
#include "engine/core/units.hpp"

#include "engine/base/chars.hpp"
#include "tests/support/golden.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ov::core {
namespace {

// These limits are the edge values for the overflow checks below: a value equal to them must be
// read exactly, and one step beyond must be refused.
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();

// Fills the leading positions of a Dims with whole exponents (denominator 1) in the order these
// tables use: mass at 0, length at 1, time at 2, current at 3 and temperature at 4. The remaining
// positions stay as Dims{} leaves them, so integer_dims({0, 1}) is metres and integer_dims({2}) is
// kg squared.
Dims integer_dims(std::initializer_list<std::int64_t> exponents) {
  Dims dims{};
  std::size_t i = 0;
  for (std::int64_t e : exponents) dims[i++] = Rational{e, 1};
  return dims;
}

// Sets a single position, for exponents that are not whole numbers or for the angle at index 7;
// one_dim(1, {1, 2}) is m^(1/2).
Dims one_dim(std::size_t index, Rational exponent) {
  Dims dims{};
  dims[index] = exponent;
  return dims;
}

// Used only in failure messages; it prints every exponent as num/den followed by a space, so joule
// starts "1/1 2/1 -2/1 ".
std::string dims_text(const Dims& dims) {
  std::string out;
  for (const Rational& r : dims) out += std::to_string(r.num) + "/" + std::to_string(r.den) + " ";
  return out;
}

// --- Rational ---------------------------------------------------------------

TEST(RationalTest, ParsesTheThreeForms) {
  // An expected value of nullopt means parse_rational must refuse the text.
  struct Case {
    const char* text;
    std::optional<Rational> expected;
  };
  // Results are reduced and carry the sign on the numerator, so "3/-6" gives -1/2. A decimal
  // becomes digits over 10^n and is then reduced: "-1.25" is -125/100, which is -5/4. With 19
  // fraction digits the denominator 10^19 exceeds int64_max, so the text is refused. Exponent
  // notation and inner spaces between numbers are refused too.
  const Case cases[] = {
      {"-2", Rational{-2, 1}},
      {"+3", Rational{3, 1}},
      {" 0 ", Rational{0, 1}},
      {"1/2", Rational{1, 2}},
      {"3/-6", Rational{-1, 2}},
      {" 4 / 8 ", Rational{1, 2}},
      {"-0/5", Rational{0, 1}},
      {"0.5", Rational{1, 2}},
      {"-1.25", Rational{-5, 4}},
      {"2.", Rational{2, 1}},
      {".5", Rational{1, 2}},
      {"-0.0", Rational{0, 1}},
      {"0.000000000000000001", Rational{1, 1000000000000000000}},  // 18 fraction digits
      {"-9223372036854775808", Rational{int64_min, 1}},
      {"9223372036854775807/1", Rational{int64_max, 1}},
      {"0.0000000000000000001", std::nullopt},  // 10^19 does not fit
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775808/-1", std::nullopt},  // 2^63 does not fit
      {"1/0", std::nullopt},
      {"1/", std::nullopt},
      {"/2", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {".", std::nullopt},
      {"1.5.2", std::nullopt},
      {"1e3", std::nullopt},
      {"abc", std::nullopt},
      {"1 2", std::nullopt},
  };
  // The text is quoted so that failures on blank or padded input stay visible.
  for (const Case& c : cases) EXPECT_EQ(parse_rational(c.text), c.expected) << '"' << c.text << '"';
}

TEST(RationalTest, ArithmeticIsReducedAndChecked) {
  EXPECT_EQ(add({1, 2}, {1, 3}), (Rational{5, 6}));
  EXPECT_EQ(sub({1, 2}, {1, 2}), (Rational{0, 1}));
  EXPECT_EQ(mul({2, 3}, {-3, 4}), (Rational{-1, 2}));
  EXPECT_EQ(make_rational(6, -4), (Rational{-3, 2}));
  // int64_min is even, so halving it is exact and fits.
  EXPECT_EQ(make_rational(int64_min, 2), (Rational{int64_min / 2, 1}));
  EXPECT_EQ(make_rational(1, 0), std::nullopt);
  // Moving the sign to the numerator would need -int64_min, which does not fit.
  EXPECT_EQ(make_rational(int64_min, -1), std::nullopt);
  EXPECT_EQ(add({int64_max, 1}, {1, 1}), std::nullopt);
  EXPECT_EQ(sub({0, 1}, {int64_min, 1}), std::nullopt);
  // 1/int64_max + 1/2 needs the denominator int64_max * 2, so the sum fails even though the result
  // is small.
  EXPECT_EQ(add({1, int64_max}, {1, 2}), std::nullopt);  // the product of the denominators
  EXPECT_EQ(mul({int64_max, 1}, {2, 1}), std::nullopt);
}

// --- Units that read ---------------------------------------------------------

struct Reading {
  // The text to read, the factor to SI, the expected exponents, and an offset that stays 0 except
  // for the Celsius rows.
  const char* text;
  double scale;
  Dims dims;
  double offset = 0.0;
};

TEST(ParseUnitTest, ReadsScaleDimensionsAndOffset) {
  const Dims joule = integer_dims({1, 2, -2});
  // rpm and rad/s carry angle^1 at index 7 and time^-1, not plain s^-1.
  const Dims per_second_angle = integer_dims({0, 0, -1, 0, 0, 0, 0, 1});
  // Scales are compared with EXPECT_EQ, so each one is the exact double the reader must produce.
  // For example, km/h is 1000/3600. Case matters: "Nm" reads as N*m, while "nm" is a nanometre.
  // Characters such as "·", "⋅", "²" and "−" are accepted as "*", "^2" and "-".
  const Reading cases[] = {
      {"m", 1.0, integer_dims({0, 1})},
      {"mm", 0.001, integer_dims({0, 1})},
      {"mm^2", 1e-06, integer_dims({0, 2})},
      {"km/h", 0.2777777777777778, integer_dims({0, 1, -1})},
      {"N*m", 1.0, joule},
      {"N\u00b7m", 1.0, joule},
      {"N\u22c5m", 1.0, joule},
      {"kg*m\u00b2/s\u00b2", 1.0, joule},
      {"kN*m", 1000.0, joule},
      {"Nm", 1.0, joule},
      {"nm", 1e-9, integer_dims({0, 1})},
      {"kg**2", 1.0, integer_dims({2})},
      {"m^(1/2)", 1.0, one_dim(1, {1, 2})},
      {"m^0.5", 1.0, one_dim(1, {1, 2})},
      {"m^( -3 )", 1.0, integer_dims({0, -3})},
      {"m^(2 / 3)", 1.0, one_dim(1, {2, 3})},
      {"m^-1.5", 1.0, one_dim(1, {-3, 2})},
      {"m^\u22122", 1.0, integer_dims({0, -2})},  // the minus sign is "-"
      {"kg/m/s^2", 1.0, integer_dims({1, -1, -2})},
      {"1/K", 1.0, integer_dims({0, 0, 0, 0, -1})},
      {"1/s", 1.0, integer_dims({0, 0, -1})},
      {"rpm", 0.10471975511965977, per_second_angle},
      {"rad/s", 1.0, per_second_angle},
      {"Hz", 1.0, integer_dims({0, 0, -1})},
      {"\u00b0", 0.017453292519943295, one_dim(7, {1, 1})},
      {"deg", 0.017453292519943295, one_dim(7, {1, 1})},
      {"rev", 6.283185307179586, one_dim(7, {1, 1})},
      {"%", 0.01, Dims{}},
      {"1", 1.0, Dims{}},
      {"min", 60.0, integer_dims({0, 0, 1})},
      {"mi", 1609.344, integer_dims({0, 1})},
      {"\u00b5m", 1e-6, integer_dims({0, 1})},
      {"\u03bcs", 1e-6, integer_dims({0, 0, 1})},
      {"k\u03a9", 1000.0, integer_dims({1, 2, -3, -2})},
      {"\u00b0C", 1.0, integer_dims({0, 0, 0, 0, 1}), 273.15},
      {"degC", 1.0, integer_dims({0, 0, 0, 0, 1}), 273.15},
      {"(\u00b0C)", 1.0, integer_dims({0, 0, 0, 0, 1}), 273.15},
      {"  kN * m  ", 1000.0, joule},
  };
  for (const Reading& c : cases) {
    const auto unit = parse_unit(c.text);
    // ASSERT stops at the first text that cannot be read and prints the reader's error before any
    // field is touched.
    ASSERT_TRUE(unit.has_value()) << c.text << ": " << unit.error();
    EXPECT_EQ(unit->scale, c.scale) << c.text;
    EXPECT_EQ(unit->offset, c.offset) << c.text;
    EXPECT_TRUE(same_dimensions(unit->dims, c.dims)) << c.text << ": " << dims_text(unit->dims);
  }
}

TEST(ParseUnitTest, RpmHasTheDimensionsOfRadiansPerSecondNotHertz) {
  const Dims rpm = parse_unit("rpm")->dims;
  EXPECT_TRUE(same_dimensions(rpm, parse_unit("rad/s")->dims));
  EXPECT_FALSE(same_dimensions(rpm, parse_unit("Hz")->dims));
}

TEST(ParseUnitTest, SixtyCharactersAreTheLimit) {
  std::string sixty = "mm";
  // "mm" plus 29 copies of "*m" is 2 + 58 = 60 characters: one millimetre and 29 metres, so
  // length^30.
  for (int i = 0; i < 29; ++i) sixty += "*m";
  ASSERT_EQ(sixty.size(), 60u);
  const auto read = parse_unit(sixty);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->dims[1], (Rational{30, 1}));
  EXPECT_TRUE(parse_unit(" " + sixty + " ").has_value());  // trimmed before counting

  // One more "m" makes 61 characters, which is over the limit.
  EXPECT_EQ(parse_unit(sixty + "m").error(), "empty or oversized unit");
  // 60 characters as passed, 61 once the "²" is written "^2".
  std::string squared = "mm";
  // 58 characters, then "m²" brings the count to 60 as collect_chars counts them. Normalising "²"
  // to "^2" adds one, so the limit applies to the normalised text.
  for (int i = 0; i < 28; ++i) squared += "*m";
  squared += "m\u00b2";
  ASSERT_EQ(base::collect_chars(squared).size(), 60u);
  EXPECT_EQ(parse_unit(squared).error(), "empty or oversized unit");
}

// --- Failures ------------------------------------------------------------------

TEST(ParseUnitTest, FailuresGiveTheirMessages) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Prefixes attach only to some rows, so kNm, krpm and kkg are refused as unknown. Syntax errors
  // echo the whole text exactly as passed, including padding. An offset unit may stand alone or in
  // parentheses, but it cannot be combined with another unit or raised to a power, not even ^1.
  const Case cases[] = {
      {"", "empty or oversized unit"},
      {"   ", "empty or oversized unit"},
      {"kNm", "unknown unit: kNm"},
      {"krpm", "unknown unit: krpm"},
      {"mcd", "unknown unit: mcd"},
      {"kt", "unknown unit: kt"},
      {"kCal", "unknown unit: kCal"},
      {"mmin", "unknown unit: mmin"},
      {"kkg", "unknown unit: kkg"},
      {"kdeg", "unknown unit: kdeg"},
      {"in", "unknown unit: in"},
      {"psi", "unknown unit: psi"},
      {"l", "unknown unit: l"},
      {"\u00b0F", "unknown unit: \u00b0F"},
      {"degF", "unknown unit: degF"},
      {"\u00b5", "unknown unit: \u00b5"},
      {"\u00b0C*foo", "unknown unit: foo"},  // the inner factor's error comes first
      {"N m", "not a unit: N m"},
      {" m2 ", "not a unit:  m2 "},  // the text exactly as passed
      {"m)", "not a unit: m)"},
      {"()", "not a unit: ()"},
      {"m/", "not a unit: m/"},
      {"m*", "not a unit: m*"},
      {"m*/s", "not a unit: m*/s"},
      {"^2", "not a unit: ^2"},
      {"m^ 2", "not a unit: m^ 2"},
      {"m^+2", "not a unit: m^+2"},
      {"m^", "not a unit: m^"},
      {"m^2^3", "not a unit: m^2^3"},
      {"m^(1/0)", "not a unit: m^(1/0)"},
      {"m^(1/-2)", "not a unit: m^(1/-2)"},
      {"m^(1.5)", "not a unit: m^(1.5)"},
      {"10", "not a unit: 10"},
      {"1.5", "not a unit: 1.5"},
      {"1m", "not a unit: 1m"},
      {"1_", "not a unit: 1_"},
      {"1 m", "not a unit: 1 m"},
      {"m+s", "not a unit: m+s"},
      {"[m]", "not a unit: [m]"},
      {"m^99999999999999999999", "not a unit: m^99999999999999999999"},
      {"km^200", "not a unit: km^200"},
      {"mm^200", "not a unit: mm^200"},
      {"N*km^120/km^120", "not a unit: N*km^120/km^120"},
      {"(m", "unbalanced parenthesis"},
      {"((m)", "unbalanced parenthesis"},
      {"1/\u00b0C", "an offset unit cannot be combined with another unit"},
      {"\u00b0C*m", "an offset unit cannot be combined with another unit"},
      {"degC/s", "an offset unit cannot be combined with another unit"},
      {"\u00b0C^1", "an offset unit cannot be raised to a power"},
      {"(degC)^2", "an offset unit cannot be raised to a power"},
  };
  for (const Case& c : cases) {
    const auto unit = parse_unit(c.text);
    ASSERT_FALSE(unit.has_value()) << '"' << c.text << '"';
    EXPECT_EQ(unit.error(), c.message) << '"' << c.text << '"';
  }
}

// Exponents that leave 64 bits anywhere in a text make it unreadable instead
// of wrapping around.
TEST(ParseUnitTest, ExponentOverflowIsNotAUnit) {
  // Each text overflows in an intermediate step. int64_max + 1 and 2^62 * 2 both reach 2^63, and
  // -int64_min cannot be negated. The fraction 1/int64_max - 1/2 needs the denominator 2 *
  // int64_max. The last case multiplies two denominators of 3037000500, whose square exceeds
  // int64_max.
  const char* texts[] = {
      "m^9223372036854775807*m",
      "m^-9223372036854775808/m",
      "1/m^-9223372036854775808",
      "(m^4611686018427387904)^2",
      "m^(1/9223372036854775807)/m^(1/2)",
      "(m^(1/3037000500))^(1/3037000500)",
  };
  for (const char* text : texts) {
    const auto unit = parse_unit(text);
    ASSERT_FALSE(unit.has_value()) << text;
    EXPECT_EQ(unit.error(), std::string("not a unit: ") + text);
  }
  // Large exponents that fit are exact.
  const auto near_limit = parse_unit("m^9223372036854775806*m");
  ASSERT_TRUE(near_limit.has_value());
  EXPECT_EQ(near_limit->dims[1], (Rational{int64_max, 1}));
}

// --- Conversion to SI ------------------------------------------------------------

TEST(ToSiTest, CelsiusOffsetAppliesOnlyToTemperatures) {
  struct Case {
    double x;
    const char* unit;
    bool difference;
    double si;
  };
  // A difference skips the offset: 10 °C as a temperature is 10 + 273.15 = 283.15 K, but as a
  // difference it is 10 K. Units without an offset give the same result either way.
  const Case cases[] = {
      {10.0, "\u00b0C", false, 283.15},
      {10.0, "\u00b0C", true, 10.0},
      {20.0, "degC", false, 293.15},
      {20.0, "degC", true, 20.0},
      {20.0, "K", false, 20.0},
      {3.0, "mm", false, 0.003},
      {36.0, "km/h", false, 36.0 * 0.2777777777777778},
      {50.0, "%", false, 0.5},
  };
  for (const Case& c : cases) {
    const auto unit = parse_unit(c.unit);
    ASSERT_TRUE(unit.has_value()) << c.unit;
    EXPECT_EQ(to_si(c.x, *unit, c.difference), c.si) << c.x << ' ' << c.unit;
  }
}

// --- Text utilities -------------------------------------------------------------

TEST(UnitTextTest, NormalizeAndReplace) {
  // Superscripts become "^n", both dot characters become "*", and the minus sign becomes "-". Any
  // other character, such as Ω, comes back as its own UTF-8.
  EXPECT_EQ(normalize_unit_char(U'\u00b2'), "^2");
  EXPECT_EQ(normalize_unit_char(U'\u00b3'), "^3");
  EXPECT_EQ(normalize_unit_char(U'\u00b7'), "*");
  EXPECT_EQ(normalize_unit_char(U'\u22c5'), "*");
  EXPECT_EQ(normalize_unit_char(U'\u2212'), "-");
  EXPECT_EQ(normalize_unit_char(U'\u03a9'), "\u03a9");
  EXPECT_EQ(replace_all("kg**2", "**", "^"), "kg^2");
  // "a***b" matches "**" at the start of the stars, leaving one "*" after the "^".
  EXPECT_EQ(replace_all("a***b", "**", "^"), "a^*b");  // non-overlapping, left to right
  // An empty pattern leaves the text unchanged rather than looping.
  EXPECT_EQ(replace_all("abc", "", "x"), "abc");
}

TEST(UnitTableTest, LookupFindsExactNamesOnly) {
  // The table holds 49 rows.
  EXPECT_EQ(unit_table().size(), 49u);
  ASSERT_NE(lookup_unit("mmHg"), nullptr);
  // Lookup is exact and case-sensitive, and it does not strip prefixes; prefixes are handled only
  // by parse_unit.
  EXPECT_EQ(lookup_unit("mmHg")->scale, 133.322387415);
  EXPECT_EQ(lookup_unit("MMHG"), nullptr);
  EXPECT_EQ(lookup_unit("mm"), nullptr);  // a prefixed name, not a row
}

// --- GNU units ----------------------------------------------------------------------

// GNU units' doubles are written with 17 digits, so each golden factor is
// GNU's own double. The two sides reach it by different chains of rounded
// operations (GNU builds the mile from the foot and the litre from the
// centimetre, we multiply a prefix by a row's scale and use pow for
// exponents), each step off by at most half an ulp; the largest gap in the
// table is one ulp (2.2e-16). 1e-14 leaves room for chains of a few dozen
// roundings and still catches a wrong 14th significant digit in any scale.
constexpr double gnu_relative_tolerance = 1e-14;

// Exact equality is checked first, so that equal values of 0 or infinity pass. Otherwise the
// allowed gap scales with GNU's value: for 1609.344 it is about 1.6e-11. A non-zero value against
// a golden 0 always fails.
bool close(double ours, double theirs) {
  if (ours == theirs) return true;
  return std::fabs(ours - theirs) <= gnu_relative_tolerance * std::fabs(theirs);
}

TEST(UnitsGoldenTest, FactorsAndDimensionsMatchGnuUnits) {
  int rows = 0;
  // Each golden line holds four tab-separated fields: the text, the scale, the offset, and the
  // space-separated exponents.
  for (const std::string& line : ov::test::golden_rows("units/factors.txt")) {
    std::istringstream fields(line);
    std::string text, scale_text, offset_text, exponents_text;
    ASSERT_TRUE(std::getline(fields, text, '\t') && std::getline(fields, scale_text, '\t') &&
                std::getline(fields, offset_text, '\t') && std::getline(fields, exponents_text))
        << line;
    const double scale = std::stod(scale_text);
    const double offset = std::stod(offset_text);
    std::istringstream exponents(exponents_text);
    Dims dims{};
    // Only the numerators are read, one per Dims position, so golden exponents are whole numbers.
    // A short list of exponents fails the line.
    for (Rational& r : dims) ASSERT_TRUE(exponents >> r.num) << line;

    const auto unit = parse_unit(text);
    // Rows are counted before the checks, so a row that fails to read still shows that the table
    // was present.
    ++rows;
    ASSERT_TRUE(unit.has_value()) << text << ": " << unit.error();
    EXPECT_TRUE(close(unit->scale, scale)) << text << ": " << unit->scale << " vs " << scale_text;
    EXPECT_TRUE(close(unit->offset, offset)) << text << ": " << unit->offset << " vs " << offset_text;
    EXPECT_TRUE(same_dimensions(unit->dims, dims)) << text << ": " << dims_text(unit->dims);
  }
  // An empty or missing table would otherwise pass with nothing checked.
  ASSERT_GT(rows, 0) << "golden table missing";
}

}  // namespace
}  // namespace ov::core
