/*
 * Tests format_value, which renders a ScriptValue under a format spec, in three ways. Golden rows
 * from the "python" and "departures" tables are each turned into a value and a spec, formatted,
 * and compared with the row's outcome. Hand-written cases cover kinds the tables leave out, the
 * error texts, and specs that must stay bounded. The helpers parse_format_spec, group_thousands
 * and pad_formatted are then tested on their own.
 */
#include "engine/runtime/format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <string>
#include <vector>

#include "engine/tests/runtime_values.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/text_fields.hpp"

namespace ov::rt {
namespace {

using namespace testing;
using Variant = ScriptError::Variant;
using ov::test::split_fields;
using ov::test::unescape;

// ---------------------------------------------------------------- golden tables

ScriptValue value_of(const std::string& kind, const std::string& text) {
  // A float is written as the hex text of its 64-bit pattern and rebuilt with bit_cast, so signed
  // zeros, NaNs and subnormals come back exactly; under IEEE 754, "3ff0000000000000" gives 1.0.
  if (kind == "float") {
    std::uint64_t bits = 0;
    std::from_chars(text.data(), text.data() + text.size(), bits, 16);
    return F(std::bit_cast<double>(bits));
  }
  // Any other kind is an integer whose hex digits follow a two-character prefix, or three
  // characters when a '-' leads; "-0x1f" keeps "1f", reads it as 31 and negates it.
  const bool negative = text.starts_with('-');
  mpz_class n(text.substr(negative ? 3 : 2), 16);
  // -n is wrapped in mpz_class so that both branches of the conditional have the same type.
  return ScriptValue::from_integer(negative ? mpz_class(-n) : n);
}

// Rows of format_spec.py: kind, value, spec, outcome, text (and, in the
// departures table, the departure's name).
void check_golden(const std::string& name) {
  // Rows are counted so that an empty or missing table fails the final check instead of passing
  // with no rows.
  int rows = 0;
  for (const std::string& line : ov::test::golden_rows("format_spec/" + name + ".txt")) {
    ++rows;
    const std::vector<std::string> f = split_fields(line);
    // Each row needs at least five fields: kind, value, spec, outcome and text.
    ASSERT_GE(f.size(), 5u) << line;
    const ScriptResult got = format_value(value_of(f[0], f[1]), unescape(f[2]));
    // An "ok" row compares the rendered text. An "Overflow" row checks only the error variant. Any
    // other outcome expects a value error whose message is the row's unescaped text.
    if (f[3] == "ok") {
      ASSERT_TRUE(got) << line << "\n" << got.error().debug_text();
      EXPECT_EQ(got->as_str(), unescape(f[4])) << line;
    } else if (f[3] == "Overflow") {
      ASSERT_FALSE(got) << line;
      EXPECT_EQ(got.error().variant, Variant::Overflow) << line;
    } else {
      // If the call succeeded, the rendered text is printed to show what came back instead of the
      // error.
      ASSERT_FALSE(got) << line << "\n" << got->as_str();
      EXPECT_EQ(got.error(), ScriptError::value(unescape(f[4]))) << line;
    }
  }
  // More than 40 rows must have been read, so a cut-short table fails.
  EXPECT_GT(rows, 40);
}

// Each test runs one table through the same row checker.
TEST(FormatGolden, AgreesWithCPython) { check_golden("python"); }
TEST(FormatGolden, DeparturesGiveTheirOwnText) { check_golden("departures"); }

// ---------------------------------------------------------------- format_value by kind

struct TextCase {
  const char* label;
  ScriptValue value;
  const char* spec;
  std::string expected;
};

// Fraction specs with 'f' are rounded exactly, with ties to even: 5/2 gives 2, 7/2 gives 4, and
// 1/8 at two places gives 0.12. ".20f" yields twenty 3s, more digits than a double holds. ".f"
// falls back to six places. ".+2f" is accepted here, although parse_format_spec rejects ".+3f".
TEST(FormatValue, KindsWithoutAnOracle) {
  const TextCase cases[] = {
      {"bool, empty spec", B(true), "", "True"},
      {"bool, false", B(false), "", "False"},
      {"bool as int", B(true), "d", "1"},
      {"bool as float", B(false), ".1f", "0.0"},
      {"text, empty spec", S("abc"), "", "abc"},
      {"list, empty spec", L({I(1)}), "", "[1]"},
      {"none, empty spec", None(), "", "None"},
      {"complex, empty spec", C(1, 2), "", "(1+2j)"},
      {"complex, fixed", C(1, -2), ".1f", "1.0-2.0j"},
      {"complex, plus sign not doubled", C(1, 2), "+.1f", "+1.0+2.0j"},
      {"complex, negative zero imaginary", C(1, -0.0), ".1f", "1.0-0.0j"},
      {"fraction, empty spec", Frac(1, 3), "", "1/3"},
      {"fraction, whole", Frac(4, 2), "", "2"},
      {"fraction, three places", Frac(1, 3), ".3f", "0.333"},
      {"fraction, negative rounds to zero", Frac(-1, 1000), ".2f", "-0.00"},
      {"fraction, tie to even down", Frac(5, 2), ".0f", "2"},
      {"fraction, tie to even up", Frac(7, 2), ".0f", "4"},
      {"fraction, tie past the point", Frac(1, 8), ".2f", "0.12"},
      {"fraction, plus in precision", Frac(1, 3), ".+2f", "0.33"},
      {"fraction, exact beyond a double", Frac(1, 3), ".20f", "0.33333333333333333333"},
      {"fraction, g through the double", Frac(1, 3), ".3g", "0.333"},
      {"fraction, padded through the double", Frac(1, 4), ">8.2f", "    0.25"},
      {"fraction, no digits", Frac(1, 3), ".f", "0.333333"},
  };
  // ASSERT_TRUE stops at the first case that fails, and the label names it.
  for (const TextCase& c : cases) {
    const ScriptResult got = format_value(c.value, c.spec);
    ASSERT_TRUE(got) << c.label << ": " << got.error().debug_text();
    EXPECT_EQ(got->as_str(), c.expected) << c.label;
  }
}

struct ErrorCase {
  const char* label;
  ScriptValue value;
  std::string spec;
  ScriptError expected;
};

TEST(FormatValue, Errors) {
  // Every one of the five spec forms below, the empty spec included, must hit this same
  // digit-limit error.
  const ScriptError digit_limit = ScriptError::value(
      "Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() to increase "
      "the limit");
  // 10**4300 has 4301 digits, one more than the limit named in the message.
  const ScriptValue digits_4301 = Pow(10, 4300);
  // Text, list, None and dict accept only the empty spec. An integer of 2**1024 overflows for 'e'
  // and even for the unknown type 'q'. 'c' rejects negatives, values from 0x110000 up, surrogates
  // and big integers with one message.
  const ErrorCase cases[] = {
      {"text with a spec", S("abc"), ">5", ScriptError::unsupported("format spec >5 for this value")},
      {"list with a spec", L({I(1)}), "d", ScriptError::unsupported("format spec d for this value")},
      {"none with a spec", None(), "s", ScriptError::unsupported("format spec s for this value")},
      {"dict with a spec", D({}), ".2f", ScriptError::unsupported("format spec .2f for this value")},
      {"4301 digits, empty", digits_4301, "", digit_limit},
      {"4301 digits, d", digits_4301, "d", digit_limit},
      {"4301 digits, grouped", digits_4301, ",", digit_limit},
      {"4301 digits, plus", digits_4301, "+d", digit_limit},
      {"4301 digits, padded", digits_4301, ">100", digit_limit},
      {"beyond the double range", Big("2**1024"), ".3e", ScriptError::overflow()},
      {"beyond the double range, unknown type", Big("2**1024"), "q", ScriptError::overflow()},
      {"c below zero", I(-1), "c", ScriptError::value("%c arg not in range(0x110000)")},
      {"c past the last scalar", I(0x110000), "c", ScriptError::value("%c arg not in range(0x110000)")},
      {"c of a surrogate", I(0xDFFF), "c", ScriptError::value("%c arg not in range(0x110000)")},
      {"c of a big integer", Big("2**70"), "c", ScriptError::value("%c arg not in range(0x110000)")},
      {"integer precision", I(5), ".2", ScriptError::value("Precision not allowed in integer format specifier")},
      {"comma with hex", I(255), ",x", ScriptError::value("Cannot specify ',' with 'x'.")},
      {"comma with binary", I(5), ",b", ScriptError::value("Cannot specify ',' with 'b'.")},
  };
  for (const ErrorCase& c : cases) {
    const ScriptResult got = format_value(c.value, c.spec);
    // The rendered text is printed when a case wrongly succeeds.
    ASSERT_FALSE(got) << c.label << " gives " << got->as_str();
    EXPECT_EQ(got.error(), c.expected) << c.label;
  }
}

// Out-of-range widths and precisions, odd fills and malformed specs never
// fail a float and never make an unbounded text.
TEST(FormatValue, HostileSpecsStayBounded) {
  // The cases include widths beyond 1048576, precisions past 65535 or 32 bits, invalid UTF-8
  // bytes, and stray punctuation. Each one is run against five kinds of value.
  const char* specs[] = {"99999999999999999999999", ">1048577", ".99999999999999999999f", ".65536e",
                         ".4294967296g", "\xff>5.1f", "\xc3", "{}", "%%", "..", "+,", "\x80\x80\x80"};
  for (const char* spec : specs) {
    for (const ScriptValue& value : {F(1.5), I(7), Big("2**100"), Frac(1, 3), C(1, 1)}) {
      const ScriptResult got = format_value(value, spec);
      ASSERT_TRUE(got) << spec;
      // Every result must succeed and stay under 100 bytes, whatever width or precision the spec
      // asked for.
      EXPECT_LT(got->as_str().size(), 100u) << spec;
    }
  }
  // The largest width is honoured.
  const ScriptResult wide = format_value(F(1.5), "1048576");
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->as_str().size(), 1048576u);
  // A fill that is no character of the text is the replacement character.
  const ScriptResult replaced = format_value(F(1.5), "\xff>5");
  ASSERT_TRUE(replaced);
  // Width 5 minus the three characters of "1.5" leaves two fill characters. Each replacement
  // character is three bytes in UTF-8.
  EXPECT_EQ(replaced->as_str(), "\xef\xbf\xbd\xef\xbf\xbd" "1.5");
}

// ---------------------------------------------------------------- the parts

TEST(ParseFormatSpec, Fields) {
  // A multi-byte fill is read as one character, and every field after it is then parsed in turn.
  const std::optional<FormatSpec> full = parse_format_spec("\xe2\x86\x92^+z#012,.3e");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->fill, U'\u2192');
  EXPECT_EQ(full->align, U'^');
  EXPECT_EQ(full->sign, U'+');
  EXPECT_TRUE(full->alternate);
  EXPECT_TRUE(full->zero);
  EXPECT_EQ(full->width, 12u);
  EXPECT_EQ(full->grouping, ',');
  EXPECT_EQ(full->precision, 3u);
  EXPECT_EQ(full->type, U'e');

  // A leading '0' with no explicit alignment sets the fill to '0' and the alignment to '='.
  const std::optional<FormatSpec> zero = parse_format_spec("08");
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->fill, U'0');
  EXPECT_EQ(zero->align, U'=');
  EXPECT_EQ(zero->width, 8u);

  // The empty spec defaults the sign to '-' and leaves precision and type unset.
  const std::optional<FormatSpec> empty = parse_format_spec("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->sign, U'-');
  EXPECT_FALSE(empty->precision);
  EXPECT_FALSE(empty->type);

  // These are rejected: an unknown type, a width over 1048576, a '.' with no digits, precision
  // 65536, both grouping marks, '+' inside the precision, and a run of four '<'.
  for (const char* bad : {"xx", "1048577", ".", "5.", ".65536", ",_d", ".+3f", "<<<<"}) {
    EXPECT_FALSE(parse_format_spec(bad)) << bad;
  }
  // The upper bounds 1048576 and 65535 are accepted. "<<" is read as fill '<' with alignment '<'.
  for (const char* good : {"1048576", ".65535", "<<", "z", "_b", ">"}) {
    EXPECT_TRUE(parse_format_spec(good)) << good;
  }
}

TEST(GroupThousands, LeadingDigitRunOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"1234567.891", "1,234,567.891"}, {"-1234", "-1,234"}, {"123", "123"},       {"1000", "1,000"},
      {"1.23457e+06", "1.23457e+06"},   {"nan", "nan"},      {"-inf", "-inf"},     {"", ""},
      {"123456.7890123", "123,456.7890123"},
  };
  // Commas go only into the first run of digits after a sign. That run ends at '.' or 'e', and
  // "nan", "inf" and "" pass through unchanged.
  for (const auto& [text, expected] : cases) EXPECT_EQ(group_thousands(text), expected) << text;
}

TEST(PadFormatted, Alignments) {
  FormatSpec spec;
  spec.fill = U'*';
  spec.width = 9;
  const struct {
    char32_t align;
    const char* expected;
  } cases[] = {{'<', "-0x1f****"}, {'>', "****-0x1f"}, {'=', "-0x****1f"}, {'^', "**-0x1f**"}, {0, "****-0x1f"}};
  for (const auto& c : cases) {
    spec.align = c.align;
    EXPECT_EQ(pad_formatted(spec, "-", "0x", "1f", '>'), c.expected);
  }
  spec.align = '^';
  spec.width = 6;
  // Width 6 around one two-byte character leaves 5 fill characters: '^' puts 2 on the left and 3
  // on the right.
  EXPECT_EQ(pad_formatted(spec, "", "", "\xc3\xa9", '>'), "**\xc3\xa9***") << "width counts characters";
  spec.width = 1;
  // A width smaller than the text leaves the text unpadded.
  EXPECT_EQ(pad_formatted(spec, "-", "", "12", '>'), "-12");
}

}  // namespace
}  // namespace ov::rt
