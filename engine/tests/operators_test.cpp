/*
 * Tests the runtime's arithmetic operators against script-level outcomes. Each case pairs a label
 * with an operator's result and either an expected text and kind or an expected ScriptError, and
 * the shared check compares them. The cases cover integers moving between Int and BigInt,
 * repetition and joining of texts and containers, division by zero, mixed complex and Fraction
 * operands, and the size limits on products and powers. The last tests call euclidean_norm
 * directly and read the work counter: only +, -, * and / take work, and a refused allowance is
 * reported before any operand error.
 */
#include "engine/runtime/operators.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <variant>

#include "engine/runtime/text_forms.hpp"
#include "engine/runtime/work.hpp"
#include "engine/tests/outcome_table.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

using namespace testing;

// The int64 ends are the points where an Int result must become a BigInt, e.g. max + 1 or -min.
constexpr std::int64_t int_min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int_max = std::numeric_limits<std::int64_t>::max();

// Builds the type error the operators give for an operand pair they do not accept, e.g.
// unsupported("+") is "unsupported operand for +".
ScriptError unsupported(const char* op) { return ScriptError::type(std::string("unsupported operand for ") + op); }

// A result that leaves int64 becomes a BigInt, and a BigInt result back in range becomes an Int
// again, so 2**70 - 2**70 + 5 is Int 5. The product limit lies between 4194304 bits, which is
// accepted, and 4194305 bits, which is refused.
TEST(Operators, IntegersGrowAndShrink) {
  const Outcome cases[] = {
      {"max + 1", op_add(I(int_max), I(1)), is("9223372036854775808", Kind::BigInt)},
      {"min - 1", op_sub(I(int_min), I(1)), is("-9223372036854775809", Kind::BigInt)},
      {"2**70 - 2**70 + 5", op_add(*op_sub(Pow(2, 70), Pow(2, 70)), I(5)), is("5", Kind::Int)},
      {"2**70 - (2**70 - 5)", op_sub(Pow(2, 70), Pow(2, 70, -5)), is("5", Kind::Int)},
      {"-min", op_neg(I(int_min)), is("9223372036854775808", Kind::BigInt)},
      {"-(-min)", op_neg(*op_neg(I(int_min))), is("-9223372036854775808", Kind::Int)},
      {"max * 2", op_mul(I(int_max), I(2)), is("18446744073709551614", Kind::BigInt)},
      {"True + True", op_add(B(true), B(true)), is("2", Kind::Int)},
      {"-True", op_neg(B(true)), is("-1", Kind::Int)},
      {"-False", op_neg(B(false)), is("0", Kind::Int)},
      {"2**2097152 * 2**2097151 (4194304 bits)", op_mul(Pow(2, 2097152), Pow(2, 2097151)), is(nullptr, Kind::BigInt)},
      {"2**2097152 * 2**2097152 (4194305 bits)", op_mul(Pow(2, 2097152), Pow(2, 2097152)),
       ScriptError::unsupported("an integer beyond 64 bits")},
  };
  for (const Outcome& c : cases) {
    // A null expected text means only the kind is checked, since the 4194304-bit product is too
    // long to write as text.
    if (const auto* e = std::get_if<std::pair<const char*, Kind>>(&c.expected); e && e->first == nullptr) {
      ASSERT_TRUE(c.result) << c.what;
      EXPECT_EQ(c.result->kind(), e->second) << c.what;
      continue;
    }
    // Every other case, whether it expects a value or an error, goes through the shared check.
    check(c);
  }
}

// Bool and tuple operands do not repeat, and a count of zero or below gives an empty value. An
// empty text or list times 2**62 stays empty, while 'ab' times 2**62 overflows. List subtraction
// yields a set, and 1 and 1.0 count as one element there.
TEST(Operators, TextsAndContainers) {
  const Outcome cases[] = {
      {"'ab' * 3", op_mul(S("ab"), I(3)), is("'ababab'", Kind::Str)},
      {"3 * 'ab'", op_mul(I(3), S("ab")), is("'ababab'", Kind::Str)},
      {"'ab' * -2", op_mul(S("ab"), I(-2)), is("''", Kind::Str)},
      {"True * 'ab'", op_mul(B(true), S("ab")), unsupported("*")},
      {"'ab' * 2**70", op_mul(S("ab"), Pow(2, 70)), unsupported("*")},
      {"[1, 2] * 0", op_mul(L({I(1), I(2)}), I(0)), is("[]", Kind::List)},
      {"2 * [1]", op_mul(I(2), L({I(1)})), is("[1, 1]", Kind::List)},
      {"(1,) * 2", op_mul(T({I(1)}), I(2)), unsupported("*")},
      {"'' * (2**62)", op_mul(S(""), I(std::int64_t{1} << 62)), is("''", Kind::Str)},
      {"[] * (2**62)", op_mul(L({}), I(std::int64_t{1} << 62)), is("[]", Kind::List)},
      {"'ab' * (2**62)", op_mul(S("ab"), I(std::int64_t{1} << 62)), ScriptError::overflow()},
      {"[1, 2] + [3]", op_add(L({I(1), I(2)}), L({I(3)})), is("[1, 2, 3]", Kind::List)},
      {"[1, 2] + (3,)", op_add(L({I(1), I(2)}), T({I(3)})), unsupported("+")},
      {"(1,) + (2,)", op_add(T({I(1)}), T({I(2)})), is("(1, 2)", Kind::Tuple)},
      {"'a' + 'b'", op_add(S("a"), S("b")), is("'ab'", Kind::Str)},
      {"'a' + 1", op_add(S("a"), I(1)), unsupported("+")},
      {"[1, 2, 2, 3] - [2]", op_sub(L({I(1), I(2), I(2), I(3)}), L({I(2)})), is("{1, 3}", Kind::Set)},
      {"{1, 2} - [1.0]", op_sub(St({I(1), I(2)}), L({F(1.0)})), is("{2}", Kind::Set)},
      {"[1, 1.0, 2] - []", op_sub(L({I(1), F(1.0), I(2)}), L({})), is("{1, 2}", Kind::Set)},
      {"{} + {}", op_add(D({}), D({})), unsupported("+")},
      {"None + 1", op_add(None(), I(1)), unsupported("+")},
  };
  for (const Outcome& c : cases) check(c);
}

// 10**400 and 10**399 both lie past the largest double, about 1.8e308, yet their quotient is 10.0.
// So true division does not first turn each integer into a double, while 2**2000 / 1, whose
// quotient is too large, overflows.
TEST(Operators, DivisionAndRemainder) {
  mpz_class big;
  mpz_ui_pow_ui(big.get_mpz_t(), 10, 400);
  mpz_class smaller;
  mpz_ui_pow_ui(smaller.get_mpz_t(), 10, 399);
  // Division by a negative integer past the double range still keeps the quotient's sign, so 3 /
  // -(3**701) is -0.0.
  const Outcome cases[] = {
      {"7 / 2", op_div(I(7), I(2)), is("3.5", Kind::Float)},
      {"(2**53 + 1) / 1", op_div(Pow(2, 53, 1), I(1)), is("9007199254740992.0", Kind::Float)},
      {"1 / 0", op_div(I(1), I(0)), ScriptError::zero_division()},
      {"1.0 / -0.0", op_div(F(1.0), F(-0.0)), ScriptError::zero_division()},
      {"2**2000 / 1", op_div(Pow(2, 2000), I(1)), ScriptError::overflow()},
      {"10**400 / 10**399", op_div(ScriptValue::from_integer(big), ScriptValue::from_integer(smaller)),
       is("10.0", Kind::Float)},
      {"2**70 / 0", op_div(Pow(2, 70), I(0)), ScriptError::zero_division()},
      {"3 / -(3**700) keeps the quotient's sign", op_div(I(3), Pow(-3, 701)), is("-0.0", Kind::Float)},
      {"-4 / -(3**700)", op_div(I(-4), Pow(-3, 701)), is("0.0", Kind::Float)},
      {"Fraction(1, 2) / 0", op_div(Frac(1, 2), I(0)), ScriptError::zero_division()},
      {"1 / Fraction(1, 3)", op_div(I(1), Frac(1, 3)), is("Fraction(3, 1)", Kind::Fraction)},
      {"Fraction(1, 2) / 0.25", op_div(Frac(1, 2), F(0.25)), is("2.0", Kind::Float)},
      {"'a' / 1", op_div(S("a"), I(1)), unsupported("/")},
      {"7 // -2", op_floordiv(I(7), I(-2)), is("-4", Kind::Int)},
      {"7 % -2", op_mod(I(7), I(-2)), is("-1", Kind::Int)},
      {"-7 // 2", op_floordiv(I(-7), I(2)), is("-4", Kind::Int)},
      {"-7 % 2", op_mod(I(-7), I(2)), is("1", Kind::Int)},
      {"min // -1", op_floordiv(I(int_min), I(-1)), is("9223372036854775808", Kind::BigInt)},
      {"min % -1", op_mod(I(int_min), I(-1)), is("0", Kind::Int)},
      {"5 // 0", op_floordiv(I(5), I(0)), ScriptError::zero_division()},
      {"5.0 % 0.0", op_mod(F(5.0), F(0.0)), ScriptError::zero_division()},
      {"-5.0 % 3.0", op_mod(F(-5.0), F(3.0)), is("1.0", Kind::Float)},
      {"5.0 % -3.0", op_mod(F(5.0), F(-3.0)), is("-1.0", Kind::Float)},
      {"0.0 % -2.0", op_mod(F(0.0), F(-2.0)), is("-0.0", Kind::Float)},
      {"-1.0 // 2.0", op_floordiv(F(-1.0), F(2.0)), is("-1.0", Kind::Float)},
      {"1.0 // inf", op_floordiv(F(1.0), F(inf)), is("0.0", Kind::Float)},
      {"-(2**70) // 3", op_floordiv(Pow(-2, 71), I(3)), is("-787061080478274202283", Kind::BigInt)},
      {"2**70 % -3", op_mod(Pow(2, 70), I(-3)), is("-2", Kind::Int)},
      {"Fraction(7, 2) // 1", op_floordiv(Frac(7, 2), I(1)), is("3", Kind::Int)},
      {"Fraction(-7, 2) % 2", op_mod(Frac(-7, 2), I(2)), is("Fraction(1, 2)", Kind::Fraction)},
      {"complex // 1", op_floordiv(C(1, 1), I(1)), unsupported("//")},
      {"'a' % 1", op_mod(S("a"), I(1)), unsupported("%")},
  };
  for (const Outcome& c : cases) check(c);
}

// A complex operand takes int and Fraction partners. Negating 1+0j also flips the zero imaginary
// part, giving (-1-0j).
TEST(Operators, ComplexNumbers) {
  const Outcome cases[] = {
      {"(1+2j) * (3+4j)", op_mul(C(1, 2), C(3, 4)), is("(-5+10j)", Kind::Complex)},
      {"(1+1j) / 0", op_div(C(1, 1), I(0)), ScriptError::zero_division()},
      {"(1+0j) / complex(nan, 0)", op_div(C(1, 0), C(nan, 0)), is("(nan+nanj)", Kind::Complex)},
      {"(1+2j) + 1", op_add(C(1, 2), I(1)), is("(2+2j)", Kind::Complex)},
      {"Fraction(1, 2) * 2j", op_mul(Frac(1, 2), C(0, 2)), is("1j", Kind::Complex)},
      {"-(1+0j)", op_neg(C(1, 0)), is("(-1-0j)", Kind::Complex)},
      {"(1+2j) + 'a'", op_add(C(1, 2), S("a")), unsupported("+")},
  };
  for (const Outcome& c : cases) check(c);
}

// A negative int exponent gives a float, and a Fraction base keeps a Fraction for int exponents up
// to 100000. A negative float base with a fractional exponent gives a complex. (1+1j) ** 100 is
// exact because it is worked out by squaring, while ** 101 goes through the general formula and
// carries rounding in both parts.
TEST(Operators, Powers) {
  const Outcome cases[] = {
      {"2 ** 10", op_pow(I(2), I(10)), is("1024", Kind::Int)},
      {"2 ** 64", op_pow(I(2), I(64)), is("18446744073709551616", Kind::BigInt)},
      {"2 ** -2", op_pow(I(2), I(-2)), is("0.25", Kind::Float)},
      {"(-2) ** -1", op_pow(I(-2), I(-1)), is("-0.5", Kind::Float)},
      {"True ** -1", op_pow(B(true), I(-1)), is("1.0", Kind::Float)},
      {"0 ** 0", op_pow(I(0), I(0)), is("1", Kind::Int)},
      {"0 ** -1", op_pow(I(0), I(-1)), ScriptError::zero_division()},
      {"(-1) ** 2**70", op_pow(I(-1), Pow(2, 70)), is("1", Kind::Int)},
      {"(-1) ** (2**70 + 1)", op_pow(I(-1), Pow(2, 70, 1)), is("-1", Kind::Int)},
      {"(-2) ** 63", op_pow(I(-2), I(63)), is("-9223372036854775808", Kind::Int)},
      {"2 ** 4194305", op_pow(I(2), I(4194305)), ScriptError::unsupported("an integer beyond 64 bits")},
      {"4 ** 2097153", op_pow(I(4), I(2097153)), ScriptError::unsupported("an integer beyond 64 bits")},
      {"2 ** 2**32", op_pow(I(2), I(std::int64_t{1} << 32)), ScriptError::unsupported("an integer beyond 64 bits")},
      {"2**70 ** 2**63", op_pow(Pow(2, 70), Pow(2, 63)), ScriptError::unsupported("an integer beyond 64 bits")},
      {"2**70 ** -1", op_pow(Pow(2, 70), I(-1)), is("8.470329472543003e-22", Kind::Float)},
      {"2**70 ** 0", op_pow(Pow(2, 70), I(0)), is("1", Kind::Int)},
      {"2**70 ** 2", op_pow(Pow(2, 70), I(2)), is("1393796574908163946345982392040522594123776", Kind::BigInt)},
      {"2.0 ** 10000", op_pow(F(2.0), I(10000)), ScriptError::overflow()},
      {"(-8.0) ** 3.0", op_pow(F(-8.0), F(3.0)), is("-512.0", Kind::Float)},
      {"0.0 ** -1.0", op_pow(F(0.0), F(-1.0)), ScriptError::zero_division()},
      {"nan ** 0", op_pow(F(nan), I(0)), is("1.0", Kind::Float)},
      {"1.0 ** nan", op_pow(F(1.0), F(nan)), is("1.0", Kind::Float)},
      {"2.0 ** nan", op_pow(F(2.0), F(nan)), is("nan", Kind::Float)},
      {"0.0 ** -inf", op_pow(F(0.0), F(-inf)), is("inf", Kind::Float)},
      {"(-1.0) ** inf", op_pow(F(-1.0), F(inf)), is("1.0", Kind::Float)},
      {"0j ** -1", op_pow(C(0, 0), I(-1)), ScriptError::zero_division()},
      {"0j ** 1j", op_pow(C(0, 0), C(0, 1)), ScriptError::zero_division()},
      {"0j ** 2", op_pow(C(0, 0), I(2)), is("0j", Kind::Complex)},
      {"1j ** 2", op_pow(C(0, 1), I(2)), is("(-1+0j)", Kind::Complex)},
      {"Fraction(2, 3) ** 2", op_pow(Frac(2, 3), I(2)), is("Fraction(4, 9)", Kind::Fraction)},
      {"Fraction(2, 3) ** -2", op_pow(Frac(2, 3), I(-2)), is("Fraction(9, 4)", Kind::Fraction)},
      {"Fraction(2, 3) ** 0", op_pow(Frac(2, 3), I(0)), is("Fraction(1, 1)", Kind::Fraction)},
      {"Fraction(1, 2) ** 0.5", op_pow(Frac(1, 2), F(0.5)), is("0.7071067811865476", Kind::Float)},
      {"2 ** Fraction(1, 2)", op_pow(I(2), Frac(1, 2)), is("1.4142135623730951", Kind::Float)},
      {"2 ** Fraction(3)", op_pow(I(2), Frac(3, 1)), is("8", Kind::Int)},
      {"2 ** Fraction(-1)", op_pow(I(2), Frac(-1, 1)), is("Fraction(1, 2)", Kind::Fraction)},
      {"0 ** Fraction(-1)", op_pow(I(0), Frac(-1, 1)), ScriptError::zero_division()},
      {"Fraction(1, 2) ** 100001", op_pow(Frac(1, 2), I(100001)),
       ScriptError::unsupported("an exact power beyond 100000")},
      {"(-8.0) ** (1/3)", op_pow(F(-8.0), F(1.0 / 3.0)), is("(1.0000000000000002+1.7320508075688772j)", Kind::Complex)},
      {"(1+1j) ** 101 (general formula)", op_pow(C(1, 1), I(101)),
       is("(-1125899906842634.5-1125899906842629.5j)", Kind::Complex)},
      {"(1+1j) ** 100 (by squaring)", op_pow(C(1, 1), I(100)), is("(-1125899906842624+0j)", Kind::Complex)},
      {"'a' ** 2", op_pow(S("a"), I(2)), unsupported("**")},
      {"2 ** None", op_pow(I(2), None()), unsupported("**")},
  };
  for (const Outcome& c : cases) check(c);

  // 2 ** 4194304 is computed: the estimate, not the size, decides.
  auto largest = op_pow(I(2), I(4194304));
  // 2 ** 4194304 has 4194305 bits, one more than the product cases above accept, yet it is
  // computed, while 2 ** 4194305 is refused.
  ASSERT_TRUE(largest);
  // For a power of two, mpz_sizeinbase in base 2 gives the exact bit count, 4194304 + 1.
  EXPECT_EQ(mpz_sizeinbase(largest->as_big_int().get_mpz_t(), 2), 4194305u);
}

// euclidean_norm takes the magnitudes, the largest magnitude that is not NaN and whether any NaN
// was seen. Each case builds these inputs the way a caller would, so (inf, nan) gives inf but
// (nan, 1.0) gives NaN.
TEST(Operators, EuclideanNorm) {
  struct Case {
    double x, y, expected;
  };
  const Case cases[] = {
      {3.0, 4.0, 5.0},
      {inf, nan, inf},
      {nan, 1.0, nan},
      {0.0, 0.0, 0.0},
      {1e308, 1e308, 1.4142135623730951e308},
      {1e-320, 1e-320, 1.4134e-320},
  };
  for (const Case& c : cases) {
    const double magnitudes[] = {std::fabs(c.x), std::fabs(c.y)};
    const bool nan_seen = std::isnan(c.x) || std::isnan(c.y);
    // A NaN magnitude is passed over when choosing the largest, so for (inf, nan) the largest is
    // inf, not NaN.
    const double largest = std::isnan(magnitudes[0]) ? magnitudes[1]
                           : std::isnan(magnitudes[1]) ? magnitudes[0]
                                                       : std::max(magnitudes[0], magnitudes[1]);
    const double norm = euclidean_norm(magnitudes, largest, nan_seen);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(norm));
    } else if (c.x == 1e-320) {
      EXPECT_GT(norm, 0.0);  // computed through the 2^1022 rescaling
      EXPECT_DOUBLE_EQ(norm, std::hypot(c.x, c.y));
    } else {
      EXPECT_EQ(norm, c.expected) << c.x << ", " << c.y;
    }
  }
  // With one magnitude the norm is that magnitude itself.
  const double single[] = {2.5};
  EXPECT_EQ(euclidean_norm(single, 2.5, false), 2.5);
}

// Each call to +, -, * or / adds one to the work counter, whether it succeeds, fails, or finds no
// case for the operand pair. //, %, ** and unary minus add nothing.
TEST(Operators, OnlyTheFourOperatorsCountWork) {
  const std::uint64_t start = work_counter();
  (void)op_add(I(1), I(2));
  (void)op_sub(F(1), F(2));
  (void)op_mul(S("a"), I(2));
  (void)op_div(I(1), I(0));      // counts even when it fails
  (void)op_add(None(), None());  // and when no case accepts the pair
  EXPECT_EQ(work_counter() - start, 5u);
  (void)op_floordiv(I(7), I(2));
  (void)op_mod(I(7), I(2));
  (void)op_pow(I(7), I(2));
  (void)op_neg(I(7));
  EXPECT_EQ(work_counter() - start, 5u);
  (void)op_add(Frac(1, 2), F(0.5));  // the Fraction is converted and + runs again
  // Fraction + float counts twice: once for the first attempt and once after the Fraction is
  // converted and + runs again.
  EXPECT_EQ(work_counter() - start, 7u);
}

// With an allowance of zero, + and / return the "work limit" error even for None + 1 and 1 / 0. So
// the work check comes before the operand checks, while the four uncounted operators still
// succeed.
TEST(Operators, RefusedWorkComesBeforeOperandErrors) {
  allow_work(0);
  EXPECT_EQ(op_add(None(), I(1)).error(), ScriptError::unsupported("work limit"));
  EXPECT_EQ(op_div(I(1), I(0)).error(), ScriptError::unsupported("work limit"));
  EXPECT_TRUE(op_floordiv(I(7), I(2)));
  EXPECT_TRUE(op_mod(I(7), I(2)));
  EXPECT_TRUE(op_pow(I(7), I(2)));
  EXPECT_TRUE(op_neg(I(7)));
  // The limit goes back to no_work_limit so later tests are not refused. The refusals above leave
  // a mark that take_work_exceeded reports as true.
  set_work_limit(no_work_limit);
  EXPECT_TRUE(take_work_exceeded());
}

}  // namespace
}  // namespace ov::rt
