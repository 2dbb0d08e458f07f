/*
 * Checks the power constructor and its exact-root helper. prefix() builds each input through
 * pow_expr and the other canonical constructors, and stored() prints the result with its canonical
 * order visible, so each row fixes one simplification. perfect_power_split is checked against a
 * worked table and against reference_split, a plain trial division run on random products. The
 * last test checks that huge exponents and root degrees stay unevaluated, while powers just at the
 * bit bound are still computed exactly.
 */
#include "engine/symbolic/expr_power.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/tests/expr_prefix.hpp"

namespace ov::sym {
namespace {

using testing::prefix;
using testing::stored;

// One row: the input in the prefix notation, and the stored form that stored() must give for it,
// e.g. [* 3 [^ 2 1/2]] for (pow 18 1/2), since 18 = 3**2 * 2.
struct StoredCase {
  const char* input;  // prefix notation
  const char* expected;
};

// Rows cover the special atoms, then exact rational powers, then nested powers and products. (pow
// (pow x 2) 1/2) must give Abs(x), but (pow (pow x 3) 1/2) and (pow (pow x 2) 1/3) must stay
// nested.
TEST(PowExpr, Rules) {
  const StoredCase cases[] = {
      {"(pow 0 0)", "1"},
      {"(pow zoo 0)", "1"},
      {"(pow 1 x)", "1"},
      {"(pow 1 zoo)", "1"},
      {"(pow x 1)", "x"},
      {"(pow E x)", "exp(x)"},
      {"(pow E 1)", "E"},
      {"(pow nan 0)", "nan"},
      {"(pow x nan)", "nan"},
      {"(pow zoo x)", "nan"},
      {"(pow zoo 2)", "zoo"},
      {"(pow zoo -1)", "0"},
      {"(pow x zoo)", "[^ x zoo]"},
      {"(pow 0 2)", "0"},
      {"(pow 0 -1)", "zoo"},
      {"(pow 0 1/2)", "0"},
      {"(pow 0 -1/2)", "zoo"},
      {"(pow 0 x)", "[^ 0 x]"},
      {"(pow 0 -100000000000000000000)", "zoo"},
      {"(pow 0 100000000000000000000)", "0"},
      {"(pow 2 -2)", "1/4"},
      {"(pow 2/3 -2)", "9/4"},
      {"(pow 8 1/3)", "2"},
      {"(pow 2 1/2)", "[^ 2 1/2]"},
      {"(pow 18 1/2)", "[* 3 [^ 2 1/2]]"},
      {"(pow -8 1/3)", "[^ -8 1/3]"},
      {"(pow -2 3)", "-8"},
      {"(pow -1 4611686018427387905)", "-1"},
      {"(pow (pow x 2) 1/2)", "Abs(x)"},
      {"(pow (pow x 4) 1/2)", "[^ x 2]"},
      {"(pow (pow pi 2) 1/2)", "[^ [^ pi 2] 1/2]"},
      {"(pow (pow x 3) 1/2)", "[^ [^ x 3] 1/2]"},
      {"(pow (pow x 1/2) 2)", "x"},
      {"(pow (pow x 2) 3)", "[^ x 6]"},
      {"(pow (pow x 2) 1/3)", "[^ [^ x 2] 1/3]"},
      {"(pow (mul 2 x) 3)", "[* 8 [^ x 3]]"},
      {"(pow (mul x y) -1)", "[* [^ x -1] [^ y -1]]"},
      {"(pow (exp x) 2)", "exp([* 2 x])"},
      {"(pow (Abs x) 2)", "[^ x 2]"},
      {"(pow (Abs x) -4)", "[^ x -4]"},
      {"(pow (Abs x) 3)", "[^ Abs(x) 3]"},
      {"(pow (add x 1) 2)", "[^ [+ 1 x] 2]"},
      {"(pow 2 x)", "[^ 2 x]"},
  };
  // Each failure is labelled with its input text, so a broken row names itself.
  for (const StoredCase& c : cases) EXPECT_EQ(stored(prefix(c.input)), c.expected) << c.input;
}

// Rational bases with fractional exponents, where the integer part of the root is pulled out. For
// example, 72**(5/2) = 72**2 * 72**(1/2) = 5184 * 6 * 2**(1/2), which is 31104 times the root of
// 2. Likewise 2**(-7/3) = 2**-3 * 2**(2/3).
TEST(RationalPower, ExactRoots) {
  const StoredCase cases[] = {
      {"(pow 8 1/2)", "[* 2 [^ 2 1/2]]"},
      {"(pow 4 -1/2)", "1/2"},
      {"(pow 2 -1/2)", "[* 1/2 [^ 2 1/2]]"},
      {"(pow 1/2 1/2)", "[^ 2 -1/2]"},
      {"(pow 8/27 2/3)", "4/9"},
      {"(pow 12 3/2)", "[* 24 [^ 3 1/2]]"},
      {"(pow 3/2 1/2)", "[* [^ 3 1/2] [^ 2 -1/2]]"},
      {"(pow 72 5/2)", "[* 31104 [^ 2 1/2]]"},
      {"(pow 2 7/3)", "[* 4 [^ 2 1/3]]"},
      {"(pow 2 -7/3)", "[* 1/8 [^ 2 2/3]]"},
  };
  for (const StoredCase& c : cases) EXPECT_EQ(stored(prefix(c.input)), c.expected) << c.input;
}

// Each row expects m = outside**q * inside, with inside holding no further q-th power. For 72 and
// q 2, 72 = 6**2 * 2. For 3 * 1024 and q 5, 1024 = 4**5. For 2**200 and q 3, 200 = 3 * 66 + 2,
// which leaves 2**2 = 4 inside.
TEST(PerfectPowerSplit, Table) {
  // Its square must still come out as a whole root, while twice its square must be left entirely
  // inside with outside 1.
  const mpz_class big_prime("1000003");
  const struct {
    mpz_class m;
    std::uint64_t q;
    mpz_class outside, inside;
  } cases[] = {
      {8, 2, 2, 2},
      {12, 2, 2, 3},
      {72, 2, 6, 2},
      {49, 2, 7, 1},
      {1, 2, 1, 1},
      {big_prime * big_prime, 2, big_prime, 1},
      {2 * big_prime * big_prime, 2, 1, 2 * big_prime * big_prime},
      {mpz_class(3) * 1024, 5, 4, 3},
      {mpz_class(1) << 200, 3, mpz_class(1) << 66, 4},
      {8, 2147483647, 1, 8},
      {mpz_class(1) << 4000, 4294967295, 1, mpz_class(1) << 4000},
  };
  for (const auto& c : cases) {
    // The split returns a pair that is unpacked here; failures print m and q.
    const auto [outside, inside] = perfect_power_split(c.m, c.q);
    EXPECT_EQ(outside, c.outside) << c.m << " " << c.q;
    EXPECT_EQ(inside, c.inside) << c.m << " " << c.q;
  }
}

// The split as first written: every f**q divided out while it divides.
std::pair<mpz_class, mpz_class> reference_split(mpz_class rest, unsigned long q) {
  // Accumulates the product of every factor moved outside; rest shrinks to what is left inside.
  mpz_class outside = 1;
  // Once f*f exceeds rest, no f**q with q >= 2 can divide it any more. Factors past the bound are
  // left to the exact-root check below.
  for (unsigned long f = 2; f < 100000 && mpz_class(f) * f <= rest; ++f) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), f, q);
    // Repeated division removes every copy. For 72 and q 2: f = 2 takes 72 to 18 with outside 2, f
    // = 3 takes 18 to 2 with outside 6, and then the loop ends because 4 * 4 > 2.
    while (mpz_divisible_p(rest.get_mpz_t(), p.get_mpz_t())) {
      rest /= p;
      outside *= f;
    }
  }
  mpz_class t, check;
  // mpz_root truncates, so the root is raised back to the q-th power and compared to tell whether
  // it is exact.
  mpz_root(t.get_mpz_t(), rest.get_mpz_t(), q);
  mpz_pow_ui(check.get_mpz_t(), t.get_mpz_t(), q);
  if (check == rest) {
    outside *= t;
    rest = 1;
  }
  return {outside, rest};
}

// The table covers hand-picked cases; this test compares the two splits on pseudo-random products
// from a fixed seed, so every run tests the same numbers.
TEST(PerfectPowerSplit, AgreesWithPlainTrialDivision) {
  gmp_randclass random(gmp_randinit_default);
  random.seed(20261213);
  for (int i = 0; i < 40; ++i) {
    // Products of small prime powers, a few larger factors and squares of
    // primes near the trial bound.
    mpz_class m = 1;
    for (int k = 0; k < 6; ++k) {
      // The base is drawn from 2 to 41 and the exponent from 0 to 11, so many factors carry whole
      // q-th powers.
      const unsigned long base = mpz_class(random.get_z_range(40)).get_ui() + 2;
      mpz_class factor;
      mpz_ui_pow_ui(factor.get_mpz_t(), base, mpz_class(random.get_z_range(12)).get_ui());
      m *= factor;
    }
    // Every third m gains a random factor below 2**70 plus one, so the factor is never zero.
    if (i % 3 == 0) m *= random.get_z_bits(70) + 1;
    // Every fifth m gains the square of 99991, which is just under the trial bound of
    // reference_split.
    if (i % 5 == 0) m *= mpz_class(99991) * 99991;
    for (unsigned long q : {2ul, 3ul, 5ul}) {
      // Both the outside and the inside part must match, for roots of degree 2, 3 and 5.
      EXPECT_EQ(perfect_power_split(m, q), reference_split(m, q)) << m << " " << q;
    }
  }
}

// A huge root degree or exponent keeps the power unevaluated at once, with
// no giant intermediate power; the bound on an exact power is its estimated
// size, as for integer powers in the runtime.
TEST(PowExpr, HugeDegreesAndExponentsStayBounded) {
  // 2147483648/2147483647 is 1 plus 1/2147483647, hence 8 times 8**(1/2147483647). The exponents
  // of a nested power multiply, giving 2**500000000000000000. 2**4194305 stays unevaluated because
  // it would need 4194306 bits, and so does 4**2097153, which equals 2**4194306.
  const StoredCase cases[] = {
      {"(pow 8 1/2147483647)", "[^ 8 1/2147483647]"},
      {"(pow 8 2147483648/2147483647)", "[* 8 [^ 8 1/2147483647]]"},
      {"(pow 2 1000000000000000000)", "[^ 2 1000000000000000000]"},
      {"(pow 1/2 -1000000000000000000)", "[^ 1/2 -1000000000000000000]"},
      {"(pow 3 1000000000000000000/7)", "[^ 3 1000000000000000000/7]"},
      {"(pow 2 4194305)", "[^ 2 4194305]"},
      {"(pow 4 2097153)", "[^ 4 2097153]"},
      {"(pow 8 1/4294967296)", "[^ 8 1/4294967296]"},
      {"(pow 2 100000000000000000000)", "[^ 2 100000000000000000000]"},
      {"(pow (pow 2 1/2) 1000000000000000000)", "[^ 2 500000000000000000]"},
      {"(mul (pow 2 4194305) (pow 2 4194305))", "[^ 2 8388610]"},
  };
  for (const StoredCase& c : cases) EXPECT_EQ(stored(prefix(c.input)), c.expected) << c.input;
  // At the bound the power is exact: 2**4194304 has 4,194,305 bits.
  const Expr at_bound = pow_expr(Expr::integer(2), Expr::integer(4194304));
  // ASSERT stops the test here, so as_rational is never reached on a power left unevaluated.
  ASSERT_TRUE(at_bound.is_rational());
  EXPECT_EQ(mpz_sizeinbase(at_bound.as_rational().get_num_mpz_t(), 2), 4194305u);
  // Bases 3 and 1/2 with the same exponent size are expected to be exact as well.
  EXPECT_TRUE(pow_expr(Expr::integer(3), Expr::integer(4194304)).is_rational());
  EXPECT_TRUE(pow_expr(Expr::rational(mpq_class(1, 2)), Expr::integer(-4194304)).is_rational());
}

}  // namespace
}  // namespace ov::sym
