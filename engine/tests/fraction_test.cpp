/*
 * Tests the runtime's fractions, first against golden tables and then against rules of its own.
 * Each table row holds tokens, then "=", then one expected token. read_value turns typed tokens
 * into ScriptValues, apply_op or a conversion computes the result, and same_value or
 * fraction_token compares it with the expected token. The oracle tables cover operators, the exact
 * ratio of a double, the shortest decimal value of a double, and the parsing of number texts.
 * Hand-written Outcome tables then check result kinds, errors, power limits and the reader's
 * bounds.
 */
#include "engine/runtime/fraction.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/exact.hpp"
#include "engine/runtime/operators.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/tests/outcome_table.hpp"
#include "engine/tests/runtime_values.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/numbers.hpp"

namespace ov::rt {
namespace {

using namespace testing;

// ---------------------------------------------------------------------------
// CPython's fractions.Fraction (tests/oracles/fraction_ops.py): rows of the
// tables under tests/oracles/golden/fractions.

std::string read_hex_text(std::string_view hex) {
  std::string text;
  // Each pair of hex digits becomes one byte, so "6162" gives "ab"; an odd last digit is dropped.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) text += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return text;
}

mpq_class read_fraction(std::string_view text) {
  const std::size_t slash = text.find('/');
  return mpq_class(mpz_class(std::string(text.substr(0, slash))), mpz_class(std::string(text.substr(slash + 1))));
}

// A value token of the tables (see fraction_ops.py).
ScriptValue read_value(std::string_view token) {
  // Apart from "n", a token is a one-letter kind, a separator, and a body starting at index 2. The
  // body is a boolean flag, a decimal integer, "num/den", a 16-digit bit pattern, two such
  // patterns split by one character, or hex bytes. Any other kind throws, which fails the test.
  if (token == "n") return None();
  const std::string_view body = token.substr(2);
  switch (token[0]) {
    case 'b': return B(body == "1");
    case 'i': return ScriptValue::from_integer(mpz_class(std::string(body)));
    case 'q': return ScriptValue::from_fraction(read_fraction(body));
    case 'f': return F(read_bits(body));
    case 'c': return C(read_bits(body.substr(0, 16)), read_bits(body.substr(17)));
    case 's': return S(read_hex_text(body));
  }
  throw std::invalid_argument("bad value token " + std::string(token));
}

// A NaN matches any NaN whatever its sign bit, while 0.0 and -0.0 still differ bit for bit.
bool same_double(double x, double y) { return ov::test::same_double(x, y, ov::test::NanSign::Ignored); }

// Same kind and same value: exact for integers and fractions, bit for bit
// for doubles (any NaN matches any NaN).
bool same_value(const ScriptValue& got, const ScriptValue& want) {
  if (got.kind() != want.kind()) return false;
  switch (want.kind()) {
    case Kind::Float: return same_double(got.as_float(), want.as_float());
    case Kind::Complex: return same_double(got.real(), want.real()) && same_double(got.imag(), want.imag());
    // Every other kind is compared by repr, which is exact for integers and fractions.
    default: return value_repr(got) == value_repr(want);
  }
}

std::vector<std::string> table_rows(const std::string& name) { return ov::test::golden_rows("fractions/" + name); }

// The fields of a row: the tokens before "=" and the one after it.
std::pair<std::vector<std::string>, std::string> split_row(const std::string& row) {
  std::istringstream fields(row);
  std::vector<std::string> left;
  std::string token;
  while (fields >> token && token != "=") left.push_back(token);
  fields >> token;
  return {left, token};
}

// Dispatch goes by the name in the row. The argument count is taken on trust from the table, and
// an unknown name throws.
ScriptResult apply_op(const std::string& op, const std::vector<ScriptValue>& args) {
  if (op == "add") return op_add(args[0], args[1]);
  if (op == "sub") return op_sub(args[0], args[1]);
  if (op == "mul") return op_mul(args[0], args[1]);
  if (op == "div") return op_div(args[0], args[1]);
  if (op == "floordiv") return op_floordiv(args[0], args[1]);
  if (op == "mod") return op_mod(args[0], args[1]);
  if (op == "pow") return op_pow(args[0], args[1]);
  if (op == "neg") return op_neg(args[0]);
  throw std::invalid_argument("bad operation " + op);
}

TEST(FractionOracle, OperatorsAgreeWithCPython) {
  const auto rows = table_rows("operators.txt");
  ASSERT_FALSE(rows.empty()) << "golden table missing";
  for (const std::string& row : rows) {
    const auto [left, want] = split_row(row);
    std::vector<ScriptValue> args;
    // left[0] is the operation name, and the tokens after it are its operands.
    for (std::size_t i = 1; i < left.size(); ++i) args.push_back(read_value(left[i]));
    const ScriptResult got = apply_op(left[0], args);
    // An expected token of "E:" followed by a name requires an error whose variant has that name.
    if (want.starts_with("E:")) {
      const std::string variant = want.substr(2);
      ASSERT_FALSE(got) << row << " gave " << repr_or_error(got);
      EXPECT_EQ(variant_name(got.error().variant), variant) << row;
      continue;
    }
    ASSERT_TRUE(got) << row << " failed with " << repr_or_error(got);
    EXPECT_TRUE(same_value(*got, read_value(want))) << row << " gave " << repr_or_error(got);
  }
}

std::string fraction_token(const std::optional<mpq_class>& q) {
  // Gives the tables' own form, "q:num/den" or "none", so one string comparison checks both
  // presence and value.
  return q ? "q:" + q->get_num().get_str() + "/" + q->get_den().get_str() : "none";
}

TEST(FractionOracle, ExactBinaryValueOfDoubles) {
  const auto rows = table_rows("ratio.txt");
  ASSERT_FALSE(rows.empty()) << "golden table missing";
  for (const std::string& row : rows) {
    const auto [left, want] = split_row(row);
    // float_as_ratio gives the exact binary value of the double, for example 0.75 as q:3/4.
    EXPECT_EQ(fraction_token(base::float_as_ratio(read_value(left[0]).as_float())), want) << row;
  }
}

TEST(FractionOracle, ShortestTextOfDoubles) {
  const auto rows = table_rows("text.txt");
  ASSERT_FALSE(rows.empty()) << "golden table missing";
  for (const std::string& row : rows) {
    const auto [left, want] = split_row(row);
    // fraction_from_text gives the value of the double's shortest decimal text, so 0.1 gives 1/10
    // rather than its binary ratio.
    EXPECT_EQ(fraction_token(fraction_from_text(read_value(left[0]).as_float())), want) << row;
  }
}

TEST(FractionOracle, NumberTexts) {
  const auto rows = table_rows("parse.txt");
  ASSERT_FALSE(rows.empty()) << "golden table missing";
  for (const std::string& row : rows) {
    const auto [left, want] = split_row(row);
    EXPECT_EQ(fraction_token(rational_from_text(read_value(left[0]).as_str())), want) << row;
  }
}

// ---------------------------------------------------------------------------
// The runtime's own rules, where CPython is no oracle.

ScriptValue Q(const char* text) { return ScriptValue::from_fraction(mpq_class(text)); }


// A fraction with an int stays a fraction even when whole, with a float it gives a float, and with
// a complex it gives a complex. // floors: -7/2 // 1 is -4 and -7/2 % 1 is 1/2, since -4 + 1/2 is
// -7/2. (2**80 + 1/2) // (1/2) is 2**81 + 1 and comes back as a BigInt. Zero divisors, False among
// them, raise zero division.
TEST(FractionOperators, KindStaysClosed) {
  const Outcome cases[] = {
      {"1/2 + 1", op_add(Q("1/2"), I(1)), is("Fraction(3, 2)", Kind::Fraction)},
      {"1/2 + 1/2", op_add(Q("1/2"), Q("1/2")), is("Fraction(1, 1)", Kind::Fraction)},
      {"1/2 + 0.5", op_add(Q("1/2"), F(0.5)), is("1.0", Kind::Float)},
      {"1/2 * (2+0j)", op_mul(Q("1/2"), C(2, 0)), is("(1+0j)", Kind::Complex)},
      {"7/2 // 2", op_floordiv(Q("7/2"), I(2)), is("1", Kind::Int)},
      {"7/2 % 2", op_mod(Q("7/2"), I(2)), is("Fraction(3, 2)", Kind::Fraction)},
      {"-7/2 // 1", op_floordiv(Q("-7/2"), I(1)), is("-4", Kind::Int)},
      {"-7/2 % 1", op_mod(Q("-7/2"), I(1)), is("Fraction(1, 2)", Kind::Fraction)},
      {"(2**80+1)/2 // 1/2", op_floordiv(ScriptValue::from_fraction(mpq_class(mpz_class(1) << 80) + mpq_class(1, 2)),
                                         Q("1/2")),
       is("2417851639229258349412353", Kind::BigInt)},
      {"7/2 / 0", op_div(Q("7/2"), I(0)), ScriptError::zero_division()},
      {"7/2 // 0/1", op_floordiv(Q("7/2"), Q("0")), ScriptError::zero_division()},
      {"7/2 % False", op_mod(Q("7/2"), B(false)), ScriptError::zero_division()},
      {"-(1/2)", op_neg(Q("1/2")), is("Fraction(-1, 2)", Kind::Fraction)},
      {"1/2 + Mpf 1 is the arbitrary-precision case", op_add(Q("1/2"), Mpf(1.0)), is("1.5", Kind::Float)},
      {"1/2 // Mpf 1 has no case", op_floordiv(Q("1/2"), Mpf(1.0)),
       ScriptError::type("unsupported operand for //")},
      {"1/2 % 'a'", op_mod(Q("1/2"), S("a")), ScriptError::type("unsupported operand for %")},
      {"1/2 + None", op_add(Q("1/2"), None()), ScriptError::type("unsupported operand for +")},
      {"1/2 // 1j", op_floordiv(Q("1/2"), C(0, 1)), ScriptError::type("unsupported operand for //")},
      // A fraction beyond the double range meets a float as an infinity.
      {"10**400/3 * 1.0", op_mul(ScriptValue::from_fraction(mpq_class(mpz_class("1" + std::string(400, '0')), 3)), F(1.0)),
       is("inf", Kind::Float)},
  };
  for (const Outcome& c : cases) check(c);
}

TEST(FractionOperators, Powers) {
  // Integer exponents stay exact, and a negative one inverts. Non-integer exponents give floats.
  // int ** Fraction(-1) gives a fraction. An exponent of 2**64 as an integer takes the float path
  // and underflows to 0.0.
  const Outcome cases[] = {
      {"(2/3) ** 2", op_pow(Q("2/3"), I(2)), is("Fraction(4, 9)", Kind::Fraction)},
      {"(2/3) ** -2", op_pow(Q("2/3"), I(-2)), is("Fraction(9, 4)", Kind::Fraction)},
      {"(2/3) ** 0", op_pow(Q("2/3"), I(0)), is("Fraction(1, 1)", Kind::Fraction)},
      {"0 ** 0 as fractions", op_pow(Q("0"), I(0)), is("Fraction(1, 1)", Kind::Fraction)},
      {"(0/1) ** -1", op_pow(Q("0"), I(-1)), ScriptError::zero_division()},
      {"0 ** Fraction(-1)", op_pow(I(0), Q("-1")), ScriptError::zero_division()},
      {"(1/2) ** 0.5", op_pow(Q("1/2"), F(0.5)), is("0.7071067811865476", Kind::Float)},
      {"2 ** Fraction(3)", op_pow(I(2), Q("3")), is("8", Kind::Int)},
      {"2 ** Fraction(-1)", op_pow(I(2), Q("-1")), is("Fraction(1, 2)", Kind::Fraction)},
      {"2 ** Fraction(1, 2)", op_pow(I(2), Q("1/2")), is("1.4142135623730951", Kind::Float)},
      {"(1/2) ** 100001", op_pow(Q("1/2"), I(100001)), ScriptError::unsupported("an exact power beyond 100000")},
      {"(1/2) ** -100001", op_pow(Q("1/2"), I(-100001)), ScriptError::unsupported("an exact power beyond 100000")},
      {"2 ** Fraction(-100001)", op_pow(I(2), Q("-100001")), ScriptError::unsupported("an exact power beyond 100000")},
      {"(1/2) ** Fraction(2**63)", op_pow(Q("1/2"), Q("9223372036854775808")),
       ScriptError::unsupported("an integer beyond 64 bits")},
      {"(1/2) ** 2**64 takes the float power", op_pow(Q("1/2"), Pow(2, 64)), is("0.0", Kind::Float)},
      {"'a' ** Fraction(2)", op_pow(S("a"), Q("2")), ScriptError::type("unsupported operand for **")},
      {"(1/2) ** 'a'", op_pow(Q("1/2"), S("a")), ScriptError::type("a number is required")},
  };
  for (const Outcome& c : cases) check(c);

  // The largest exponent is computed exactly.
  const ScriptResult big = op_pow(Q("1/2"), I(100000));
  ASSERT_TRUE(big);
  mpz_class denominator;
  // The expected denominator is built separately with GMP's own power function.
  mpz_ui_pow_ui(denominator.get_mpz_t(), 2, 100000);
  EXPECT_EQ(big->as_fraction(), mpq_class(1, denominator));
}

TEST(FractionConversions, ExactBinaryValue) {
  // 0.1 is exactly 3602879701896397/2**55, and 36028797018963968 is 2**55. -0.0 gives 0, the
  // smallest subnormal gives 1/2**1074, and infinities and NaN throw.
  EXPECT_EQ(base::float_as_ratio(0.75), mpq_class(3, 4));
  EXPECT_EQ(base::float_as_ratio(0x1p60), mpq_class(mpz_class(1) << 60));
  EXPECT_EQ(base::float_as_ratio(0.1), mpq_class(mpz_class("3602879701896397"), mpz_class("36028797018963968")));
  EXPECT_EQ(base::float_as_ratio(-0.0), mpq_class(0));
  EXPECT_EQ(base::float_as_ratio(0x1p-1074), mpq_class(1, mpz_class(1) << 1074));
  EXPECT_THROW(base::float_as_ratio(inf), std::logic_error);
  EXPECT_THROW(base::float_as_ratio(nan), std::logic_error);
}

TEST(FractionConversions, ShortestText) {
  // The shortest text decides the result, and infinities and NaN give nullopt instead of throwing.
  EXPECT_EQ(fraction_from_text(0.1), mpq_class(1, 10));
  EXPECT_EQ(fraction_from_text(1e-07), mpq_class(1, 10000000));
  EXPECT_EQ(fraction_from_text(1e16), mpq_class(mpz_class("10000000000000000")));
  EXPECT_EQ(fraction_from_text(123.0), mpq_class(123));
  EXPECT_EQ(fraction_from_text(-0.0), mpq_class(0));
  EXPECT_EQ(fraction_from_text(-2.5), mpq_class(-5, 2));
  EXPECT_EQ(fraction_from_text(inf), std::nullopt);
  EXPECT_EQ(fraction_from_text(-inf), std::nullopt);
  EXPECT_EQ(fraction_from_text(nan), std::nullopt);
}

// Texts whose answers depend on the reader's own bounds and character set.
TEST(FractionConversions, NumberTextBounds) {
  // The decimal text of 10**100000, the largest scale the reader accepts.
  const std::string ten_to_100000 = "1" + std::string(100000, '0');
  // The bound applies to the value's scale, not only to the written exponent: 0.1e-100000 is
  // 10**-100001 and is rejected. Exponents past 64 bits are rejected too. Underscores and
  // non-ASCII characters are refused, while ASCII \v and \f around the text are skipped.
  const struct {
    const char* text;
    std::optional<mpq_class> expected;
  } cases[] = {
      {"1e100000", mpq_class(mpz_class(ten_to_100000))},
      {"1e-100000", mpq_class(mpz_class(1), mpz_class(ten_to_100000))},
      {"1.0e100000", mpq_class(mpz_class(ten_to_100000))},
      {"1e100001", std::nullopt},
      {"0.1e-100000", std::nullopt},
      {"1e9223372036854775807", std::nullopt},
      {"1e9223372036854775808", std::nullopt},
      {"1e-9223372036854775808", std::nullopt},
      {"1_000", std::nullopt},
      {"\u0661", std::nullopt},
      {"\u00a01", std::nullopt},
      {"\v-1/3\f", mpq_class(-1, 3)},
  };
  // Compared as a truth value: a failure would print 100000 digits.
  for (const auto& c : cases) EXPECT_TRUE(rational_from_text(c.text) == c.expected) << c.text;
}

}  // namespace
}  // namespace ov::rt
