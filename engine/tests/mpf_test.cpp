/*
 * Checks the runtime's multiple-precision float values against mpmath-derived tables and against
 * hand-picked edge cases. The table tests read rows of tokens and build the operands with
 * read_operand. They run one operator under a WorkingPrecisionScope set to the row's precision,
 * then compare result_token's rendering with the row's expected token, so both sides must use the
 * same token forms. The remaining tests pin the runtime's own rules: results at the default 53
 * bits print like floats, wider precisions keep an mpf, the scope restores 53 on exit, conversions
 * into an mpf use 64 bits, and rounding ties go to even.
 */
#include "engine/runtime/mpf.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/builtins.hpp"
#include "engine/runtime/operators.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/tests/runtime_values.hpp"
#include "tests/support/golden.hpp"

namespace ov::rt {
namespace {

using namespace testing;

// ---------------------------------------------------------------------------
// mpmath at the runtime's precisions (tests/oracles/mpf.py): rows of the
// tables under tests/oracles/golden/mpf.

ScriptValue read_operand(std::string_view token) {
  // A token is a kind letter, one separator character and a body. For m (mpf) and f (float) the
  // body is a bit pattern read by read_bits, for b it is "1" for true, for i it is integer text,
  // and for q it is "numerator/denominator".
  const std::string_view body = token.substr(2);
  switch (token[0]) {
    case 'm': return Mpf(read_bits(body));
    case 'b': return B(body == "1");
    case 'i': return ScriptValue::from_integer(mpz_class(std::string(body)));
    case 'f': return F(read_bits(body));
    case 'q': {
      const std::size_t slash = body.find('/');
      return ScriptValue::from_fraction(
          mpq_class(mpz_class(std::string(body.substr(0, slash))), mpz_class(std::string(body.substr(slash + 1)))));
    }
  }
  // An unknown kind letter throws, so a malformed table row fails loudly instead of yielding a
  // default value.
  throw std::invalid_argument("bad operand " + std::string(token));
}

std::vector<std::string> table_rows(const std::string& name) { return ov::test::golden_rows("mpf/" + name); }

ScriptResult apply_op(const std::string& op, const ScriptValue& a, const ScriptValue& b) {
  // Maps the table's operation word to the runtime's binary operator. Any other word throws.
  if (op == "add") return op_add(a, b);
  if (op == "sub") return op_sub(a, b);
  if (op == "mul") return op_mul(a, b);
  if (op == "div") return op_div(a, b);
  if (op == "pow") return op_pow(a, b);
  throw std::invalid_argument("bad operation " + op);
}

// An Mpf result as the tables write it: x:<man>p<exp>, x:0, x:inf, x:-inf, x:nan.
std::string mpf_token(const MpfCell& mpf) {
  // NaN, the infinities and zero are handled first. This matters because the loop below would
  // never end on a zero mantissa.
  mpfr_srcptr x = mpf.value;
  if (mpfr_nan_p(x)) return "x:nan";
  if (mpfr_inf_p(x)) return mpfr_sgn(x) > 0 ? "x:inf" : "x:-inf";
  if (mpfr_zero_p(x)) return "x:0";
  mpz_class man;
  // mpfr_get_z_2exp gives an integer mantissa and an exponent such that x = man * 2^exp. The
  // mantissa carries the cell's full precision, so it has many trailing zero bits.
  long exp = mpfr_get_z_2exp(man.get_mpz_t(), x);
  // Halving out the factors of two gives one canonical form per value, whatever the precision. For
  // example, 0.75 ends as man 3, exp -2, written "x:3p-2".
  while (mpz_even_p(man.get_mpz_t())) {
    man /= 2;
    ++exp;
  }
  return "x:" + man.get_str() + "p" + std::to_string(exp);
}

std::string result_token(const ScriptResult& r) {
  // Errors become "E:" plus the variant name, floats become "f:" plus 16 hex digits of their bits,
  // mpf values use mpf_token, and anything else becomes "other:" plus its repr.
  if (!r) return "E:" + std::string(variant_name(r.error().variant));
  if (r->is_float()) {
    const double x = r->as_float();
    // Any NaN reads as the tables' one NaN pattern.
    const auto bits = std::isnan(x) ? std::bit_cast<std::uint64_t>(std::nan("")) : std::bit_cast<std::uint64_t>(x);
    char hex[17];
    // "%016llx" zero-pads to 16 lowercase hex digits, so 1.0 prints as 3ff0000000000000.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
    return std::string("f:") + hex;
  }
  if (r->is_mpf()) return mpf_token(r->mpf());
  return "other:" + value_repr(*r);
}

TEST(MpfOracle, OperatorsAgreeWithMpmath) {
  const auto rows = table_rows("operators.txt");
  ASSERT_FALSE(rows.empty()) << "golden table missing";
  for (const std::string& row : rows) {
    std::istringstream fields(row);
    long wp;
    std::string op, a, b, equals, want;
    // A row reads "<wp> <op> <a> <b> = <want>". The "=" is read into equals and never checked.
    fields >> wp >> op >> a >> b >> equals >> want;
    // The scope sets the working precision for this row only and restores it when the iteration
    // ends.
    const WorkingPrecisionScope precision(wp);
    const ScriptResult got = apply_op(op, read_operand(a), read_operand(b));
    std::string expected = want;
    // An expected NaN float is replaced by the canonical NaN token, which is the same
    // normalisation result_token applies to the result.
    if (want.starts_with("f:") && std::isnan(read_bits(want.substr(2)))) expected = result_token(F(std::nan("")));
    EXPECT_EQ(result_token(got), expected) << row;
    // Besides matching the value, an mpf result may carry at most the row's working precision in
    // bits.
    if (got && got->is_mpf()) {
      EXPECT_LE(mpfr_get_prec(got->mpf().value), wp) << row;
    }
  }
}

TEST(MpfOracle, NearestDoubleAgreesWithMpmath) {
  const auto rows = table_rows("to_f64.txt");
  ASSERT_FALSE(rows.empty()) << "golden table missing";
  for (const std::string& row : rows) {
    std::istringstream fields(row);
    std::string text, equals, want;
    fields >> text >> equals >> want;
    // A row reads "<decimal text> = <want>". The text is parsed at 300 bits and then rounded to
    // the nearest double, and the parse is assumed to succeed.
    EXPECT_EQ(result_token(F(mpf_to_f64(*parse_mpf(text, 300)))), want) << row;
  }
}

// ---------------------------------------------------------------------------
// The runtime's own rules.

Rc<MpfCell> cell(mpfr_prec_t precision, double x) {
  // Creates a cell of the given precision and sets it to x with round-to-nearest. This is exact
  // for a double whenever the precision is at least 53.
  auto c = Rc<MpfCell>::make(precision);
  mpfr_set_d(c->value, x, MPFR_RNDN);
  return c;
}

// 1 + 2^-k * m, at enough bits to hold it exactly.
Rc<MpfCell> one_plus(unsigned long m, long k) {
  // With m up to 2^60 + 1 and k = 113, the value spans 114 bits, so 128 bits hold it without
  // rounding.
  auto c = Rc<MpfCell>::make(128);
  mpfr_set_ui_2exp(c->value, m, -k, MPFR_RNDN);
  mpfr_add_ui(c->value, c->value, 1, MPFR_RNDN);
  return c;
}


// Every case is computed while the array is built, at the default precision of 53, and compared as
// repr or error text. A negative base is refused for any fractional or float exponent, including
// an integral double such as 1e9. The int exponent 999999999 is odd and overflows to -inf.
// Division by zero of either sign is ZeroDivision, and so is 0 raised to any negative exponent.
TEST(MpfOperators, EdgeCasesAtFiftyThreeBits) {
  // A str operand, which mpf arithmetic does not accept, drives the Type error cases.
  const ScriptValue none_kind = S("a");
  const struct {
    const char* what;
    ScriptResult result;
    const char* expected;
  } cases[] = {
      {"mpf 2 ** 3", op_pow(Mpf(2), I(3)), "8.0"},
      {"mpf 2 / 0", op_div(Mpf(2), I(0)), "ZeroDivision"},
      {"mpf 2 / mpf -0.0", op_div(Mpf(2), Mpf(-0.0)), "ZeroDivision"},
      {"mpf 2 / inf", op_div(Mpf(2), F(inf)), "0.0"},
      {"mpf -8 ** (1/3)", op_pow(Mpf(-8), Frac(1, 3)), "Unsupported(\"a complex power (mpc) of a negative mpf\")"},
      {"mpf -2 ** 1e9", op_pow(Mpf(-2), F(1e9)), "Unsupported(\"a complex power (mpc) of a negative mpf\")"},
      {"mpf -2 ** -inf", op_pow(Mpf(-2), F(-inf)), "Unsupported(\"a complex power (mpc) of a negative mpf\")"},
      {"mpf -2 ** 999999999", op_pow(Mpf(-2), I(999999999)), "-inf"},
      {"mpf 0 ** -1", op_pow(Mpf(0), I(-1)), "ZeroDivision"},
      {"mpf 0 ** -0.5", op_pow(Mpf(0), F(-0.5)), "ZeroDivision"},
      {"mpf 0 ** -inf", op_pow(Mpf(0), F(-inf)), "ZeroDivision"},
      {"mpf 0 ** -1e9", op_pow(Mpf(0), F(-1e9)), "ZeroDivision"},
      {"mpf 0 ** 0.5", op_pow(Mpf(0), F(0.5)), "0.0"},
      {"mpf 0 ** nan", op_pow(Mpf(0), F(nan)), "0.0"},
      {"mpf 0 ** inf", op_pow(Mpf(0), F(inf)), "0.0"},
      {"mpf 0 ** 0", op_pow(Mpf(0), I(0)), "1.0"},
      {"mpf -1 * 0 has no sign", op_mul(Mpf(-1), I(0)), "0.0"},
      {"mpf 1 + 'a'", op_add(Mpf(1), none_kind), "Type(\"unsupported operand type(s) for +\")"},
      {"'a' ** mpf 1", op_pow(none_kind, Mpf(1)), "Type(\"unsupported operand type(s) for **\")"},
      {"mpf 1 / None", op_div(Mpf(1), None()), "Type(\"unsupported operand type(s) for /\")"},
      {"mpf 1 + Expr x", op_add(Mpf(1), X(sym::Expr::symbol("x"))), "Type(\"unsupported operand type(s) for +\")"},
      {"mpf 1 + (1+1j) is the complex case", op_add(Mpf(1), C(1, 1)), "(2+1j)"},
      {"(1+1j) ** mpf 2 is the complex case", op_pow(C(1, 1), Mpf(2)), "2j"},
      {"mpf 1 // 2 is the float case", op_floordiv(Mpf(1), I(2)), "0.0"},
      {"mpf 7 % 2 is the float case", op_mod(Mpf(7), I(2)), "1.0"},
      {"-mpf 2", op_neg(Mpf(2)), "-2.0"},
      {"abs(mpf -2)", builtin_abs(Mpf(-2)), "2.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(repr_or_error(c.result), c.expected) << c.what;
  // mpf_binary_op declines when neither operand is an mpf, and also when the other operand is
  // complex. The (2+1j) and 2j cases above show that the complex path still answers in the second
  // situation.
  EXPECT_FALSE(mpf_binary_op(I(1), F(2), "+").has_value());
  EXPECT_FALSE(mpf_binary_op(Mpf(1), C(0, 1), "*").has_value());
}

// At 100 bits, 1/3 stays an mpf of exactly 100 bits equal to MPFR's round-to-nearest 1/3. Negating
// it keeps an mpf, and its repr shows 16 significant digits in mpf('...') form.
TEST(MpfOperators, ResultsAboveFiftyThreeBitsAreMpf) {
  const WorkingPrecisionScope precision(100);
  const ScriptResult third = op_div(Mpf(1), I(3));
  ASSERT_TRUE(third && third->is_mpf());
  MpfCell expected(100);
  mpfr_set_ui(expected.value, 1, MPFR_RNDN);
  mpfr_div_ui(expected.value, expected.value, 3, MPFR_RNDN);
  EXPECT_TRUE(mpfr_equal_p(third->mpf().value, expected.value));
  EXPECT_EQ(mpfr_get_prec(third->mpf().value), 100);
  const ScriptResult negated = op_neg(*third);
  ASSERT_TRUE(negated && negated->is_mpf());
  EXPECT_LT(mpfr_sgn(negated->mpf().value), 0);
  EXPECT_EQ(value_repr(*negated), "mpf('-0.3333333333333333')");
}

TEST(MpfOperators, WorkingPrecisionIsRestored) {
  // Relies on no earlier test leaving another precision in force: the default is 53.
  EXPECT_EQ(working_precision(), 53);
  {
    const WorkingPrecisionScope precision(200);
    EXPECT_EQ(working_precision(), 200);
  }
  EXPECT_EQ(working_precision(), 53);
}

TEST(MpfConversions, OperandsAtSixtyFourBits) {
  // 2^70 + 1 and 3^50 need more than 64 bits: both round.
  auto big = value_to_mpf(Pow(2, 70, 1));
  ASSERT_TRUE(big);
  // 2^70 + 1 has 71 significant bits, so at 64 bits the trailing 1 rounds away and exactly 2^70
  // remains.
  EXPECT_EQ(mpfr_cmp_d((*big)->value, 0x1p70), 0);
  EXPECT_EQ(mpfr_get_prec((*big)->value), 64);
  auto third = value_to_mpf(Frac(1, 3));
  ASSERT_TRUE(third);
  MpfCell expected(64);
  mpfr_set_ui(expected.value, 1, MPFR_RNDN);
  mpfr_div_ui(expected.value, expected.value, 3, MPFR_RNDN);
  EXPECT_TRUE(mpfr_equal_p((*third)->value, expected.value));
  auto negative_zero = value_to_mpf(F(-0.0));
  ASSERT_TRUE(negative_zero);
  // A negative zero converts to a zero without its sign bit, and NaN stays NaN. str, complex and
  // None are refused with an empty result.
  EXPECT_FALSE(mpfr_signbit((*negative_zero)->value));
  EXPECT_TRUE(mpfr_nan_p((*value_to_mpf(F(nan)))->value));
  EXPECT_FALSE(value_to_mpf(S("1")).has_value());
  EXPECT_FALSE(value_to_mpf(C(1, 0)).has_value());
  EXPECT_FALSE(value_to_mpf(None()).has_value());
}

TEST(MpfConversions, NearestDouble) {
  const auto negative_zero = cell(64, -0.0);
  // -0.0 converts to the all-zero bit pattern, so the sign of zero is dropped on the way back as
  // well.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(mpf_to_f64(*negative_zero)), 0u);
  // 1 + 2^-53 lies exactly halfway between 1 and the next double, 1 + 2^-52. 1 + 3·2^-54 equals 1
  // + 0.75·2^-52, which is past the half. The third value is 1 + 2^-53 + 2^-113, whose far low bit
  // breaks the tie upward.
  EXPECT_EQ(mpf_to_f64(*one_plus(1, 53)), 1.0);                             // a tie: to even
  EXPECT_EQ(mpf_to_f64(*one_plus(3, 54)), std::nextafter(1.0, 2.0));        // above the tie
  EXPECT_EQ(mpf_to_f64(*one_plus((1ul << 60) + 1, 113)), std::nextafter(1.0, 2.0));  // sticky bits
  // The top bits round first, then scale into the subnormals: 2^-1075 * (1 +
  // 2^-60) rounds to 2^-1075 and then, as a tie, to zero.
  auto tiny = Rc<MpfCell>::make(128);
  // 2^-1075 is half of the smallest subnormal, 2^-1074. The multiplication adds a part too small
  // to survive the first rounding.
  mpfr_set_ui_2exp(tiny->value, 1, -1075, MPFR_RNDN);
  mpfr_mul_d(tiny->value, tiny->value, 1.0 + 0x1p-60, MPFR_RNDN);
  EXPECT_EQ(mpf_to_f64(*tiny), 0.0);
  auto huge = Rc<MpfCell>::make(64);
  mpfr_set_ui_2exp(huge->value, 1, 5000, MPFR_RNDN);
  // 2^5000 lies beyond the double range, so it converts to the infinity of its sign, both ways.
  EXPECT_EQ(mpf_to_f64(*huge), inf);
  mpfr_neg(huge->value, huge->value, MPFR_RNDN);
  EXPECT_EQ(mpf_to_f64(*huge), -inf);
}

TEST(MpfConversions, Rounding) {
  // 15 to 2 bits carries into 16.
  auto fifteen = cell(64, 15.0);
  EXPECT_EQ(mpfr_get_d(mpf_round(*fifteen, 2)->value, MPFR_RNDN), 16.0);
  // 5 (101) to 2 bits is a tie and goes to even (100).
  EXPECT_EQ(mpfr_get_d(mpf_round(*cell(64, 5.0), 2)->value, MPFR_RNDN), 4.0);
  // A carry at the largest exponent overflows to the infinity of the sign.
  auto top = Rc<MpfCell>::make(8);
  // 255 sets eight one-bits just below 2^emax. Rounding to 2 bits carries into 2^emax, which MPFR
  // cannot represent.
  mpfr_set_ui_2exp(top->value, 255, mpfr_get_emax() - 8, MPFR_RNDN);
  mpfr_neg(top->value, top->value, MPFR_RNDN);
  auto rounded = mpf_round(*top, 2);
  EXPECT_TRUE(mpfr_inf_p(rounded->value) && mpfr_sgn(rounded->value) < 0);
  // Unchanged: zero bits asked, values already short, NaN.
  EXPECT_EQ(mpfr_get_prec(mpf_round(*fifteen, 0)->value), 64);
  EXPECT_EQ(mpfr_get_d(mpf_round(*fifteen, 4)->value, MPFR_RNDN), 15.0);
  EXPECT_TRUE(mpfr_nan_p(mpf_round(*cell(64, nan), 2)->value));
}

}  // namespace
}  // namespace ov::rt
