/*
 * Checks the double-precision math kernels (gamma, lgamma, fsum, the normal quantile, and hypot as
 * euclidean_norm_f64) against CPython. The parameterized test reads golden tables of hex-encoded
 * arguments and expected outcomes and turns each outcome into a MathResult. It then runs the
 * kernel the row names and compares bit for bit, with failures compared as MathFailure codes that
 * stand for Python's exception texts. Hand-written tests fix worked values, NaN results, the
 * subnormal norm, the zero-sigma quantile and the order in which FsumAccumulator reports failures.
 */
#include "engine/runtime/math_kernels.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/numbers.hpp"
#include "tests/support/text_fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using ov::rt::euclidean_norm_f64;
using ov::rt::fsum_f64;
using ov::rt::FsumAccumulator;
using ov::rt::gamma_f64;
using ov::rt::lgamma_f64;
using ov::rt::math_failure_error;
using ov::rt::MathFailure;
using ov::rt::MathResult;
using ov::rt::normal_inv_cdf_f64;
using ov::rt::ScriptError;

namespace {

using ov::test::bits_of;
using ov::test::double_from_hex;
using ov::test::inf;
using ov::test::not_a_number;

std::string describe(const MathResult& r) {
  // A failure is shown as its enumerator's number; a value is shown as hex bits plus
  // std::to_string's six-decimal text, which alone would hide tiny values.
  if (!r) return "failure " + std::to_string(static_cast<int>(r.error()));
  return ov::test::hex_of(*r) + " (" + std::to_string(*r) + ")";
}

// CPython's exception, as the oracle writes it, and the failure it stands for.
struct PythonError {
  std::string_view text;
  MathFailure failure;
};
// Each text must match the oracle's output exactly; any other non-hex text makes expected_outcome
// return nullopt, and the row stops the test as an unknown outcome.
constexpr PythonError python_errors[] = {
    {"ValueError math domain error", MathFailure::Domain},
    {"OverflowError math range error", MathFailure::Overflow},
    {"ValueError -inf + inf in fsum", MathFailure::FsumInfinities},
    {"OverflowError intermediate overflow in fsum", MathFailure::FsumOverflow},
    {"StatisticsError sigma must be non-negative", MathFailure::NegativeSigma},
    {"StatisticsError p must be in the range 0.0 < p < 1.0", MathFailure::ProbabilityOutOfRange},
};

std::optional<MathResult> expected_outcome(std::string_view text) {
  if (auto x = double_from_hex(text)) return MathResult(*x);
  for (const PythonError& error : python_errors) {
    if (error.text == text) return MathResult(std::unexpected(error.failure));
  }
  return std::nullopt;
}

// Same double bit for bit (any NaN for a NaN: which operand's NaN an
// operation on two NaNs passes on is the compiler's choice), or the same
// failure.
bool same_outcome(const MathResult& a, const MathResult& b) {
  // Success against failure is a mismatch. For two values, 0.0 and -0.0 differ here because the
  // comparison is on bits.
  if (a.has_value() != b.has_value()) return false;
  if (!a) return a.error() == b.error();
  return bits_of(*a) == bits_of(*b) || (std::isnan(*a) && std::isnan(*b));
}

// The argument count is checked for each name except fsum, which takes any count, zero included. A
// row that fits no branch records a test failure and returns a Domain failure only so that a
// result exists.
MathResult run_kernel(std::string_view name, const std::vector<double>& args) {
  if (name == "gamma" && args.size() == 1) return gamma_f64(args[0]);
  if (name == "lgamma" && args.size() == 1) return lgamma_f64(args[0]);
  if (name == "fsum") return fsum_f64(args);
  if (name == "inv_cdf" && args.size() == 3) return normal_inv_cdf_f64(args[0], args[1], args[2]);
  if (name == "hypot" && args.size() == 2) return euclidean_norm_f64(args[0], args[1]);
  ADD_FAILURE() << "malformed row for " << name;
  return std::unexpected(MathFailure::Domain);
}

}  // namespace

// Every row of a committed table of CPython's answers (written by
// tests/oracles/math_kernels.py) against the kernel, bit for bit.
class MathKernelsGolden : public testing::TestWithParam<const char*> {};

// The row name must equal the table name, and every argument and expected text must be readable;
// otherwise the whole table stops, since a broken row is a table fault rather than a kernel
// mismatch.
TEST_P(MathKernelsGolden, MatchesCPython) {
  const std::string name = GetParam();
  int rows = 0;
  int mismatches = 0;
  for (const std::string& line : ov::test::golden_rows("math_kernels/" + name + ".txt")) {
    ++rows;
    const std::optional<ov::test::CallRow> row = ov::test::read_call_row(line);
    ASSERT_TRUE(row) << line;
    ASSERT_EQ(row->name, name) << line;
    std::vector<double> args;
    for (const std::string& hex : row->arguments) {
      const std::optional<double> x = double_from_hex(hex);
      ASSERT_TRUE(x) << line;
      args.push_back(*x);
    }
    const std::optional<MathResult> expected = expected_outcome(row->expected);
    ASSERT_TRUE(expected) << "unknown outcome in " << line;
    const MathResult actual = run_kernel(name, args);
    // Thanks to short-circuiting, the counter rises only on a mismatch. Every mismatch is counted,
    // but only the first 20 are printed, and the total is reported once at the end.
    if (!same_outcome(actual, *expected) && ++mismatches <= 20) {
      ADD_FAILURE() << line << "\n  expected " << describe(*expected) << "\n  actual   " << describe(actual);
    }
  }
  EXPECT_GT(rows, 0);
  EXPECT_EQ(mismatches, 0) << "of " << rows << " rows";
}

// One test instance per table, each read from math_kernels/<name>.txt.
INSTANTIATE_TEST_SUITE_P(MathKernels, MathKernelsGolden, testing::Values("gamma", "lgamma", "fsum", "inv_cdf", "hypot"));

// Both overflow failures become the same message-less overflow error. The others become value
// errors whose texts match the python_errors table above.
TEST(MathKernels, FailuresBecomePythonsErrors) {
  struct Case {
    MathFailure failure;
    ScriptError error;
  };
  const Case cases[] = {
      {MathFailure::Domain, ScriptError::value("math domain error")},
      {MathFailure::Overflow, ScriptError::overflow()},
      {MathFailure::FsumInfinities, ScriptError::value("-inf + inf in fsum")},
      {MathFailure::FsumOverflow, ScriptError::overflow()},
      {MathFailure::NegativeSigma, ScriptError::value("sigma must be non-negative")},
      {MathFailure::ProbabilityOutOfRange, ScriptError::value("p must be in the range 0.0 < p < 1.0")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(math_failure_error(c.failure), c.error) << c.error.debug_text();
  }
}

// Worked values, stated independently of the tables.
TEST(MathKernels, WorkedValues) {
  struct Case {
    const char* what;
    MathResult actual;
    MathResult expected;
  };
  // Ten copies of 0.1 summed left to right give 0.9999999999999999, while fsum rounds the exact
  // sum once and must give 1.0.
  const std::vector<double> tenths(10, 0.1);
  // Compared through same_outcome, so a zero's sign counts: gamma(-200.5) must be -0.0 and
  // gamma(-201.5) must be +0.0. The last case feeds an invalid p together with a negative sigma,
  // so the failure shows which check runs first.
  const Case cases[] = {
      {"gamma(5) from the factorial table", gamma_f64(5.0), 24.0},
      {"gamma(171.5)", gamma_f64(171.5), 9.483367566824801e+307},
      {"gamma(172.5)", gamma_f64(172.5), std::unexpected(MathFailure::Overflow)},
      {"gamma(-200.5) underflows to a signed zero", gamma_f64(-200.5), -0.0},
      {"gamma(-201.5)", gamma_f64(-201.5), 0.0},
      {"gamma(-2)", gamma_f64(-2.0), std::unexpected(MathFailure::Domain)},
      {"gamma(-0.0)", gamma_f64(-0.0), std::unexpected(MathFailure::Domain)},
      {"gamma(5e-324)", gamma_f64(5e-324), std::unexpected(MathFailure::Overflow)},
      {"lgamma(2)", lgamma_f64(2.0), 0.0},
      {"lgamma(-inf)", lgamma_f64(-inf), inf},
      {"lgamma(0)", lgamma_f64(0.0), std::unexpected(MathFailure::Domain)},
      {"lgamma(1e308)", lgamma_f64(1e308), std::unexpected(MathFailure::Overflow)},
      {"fsum([0.1] * 10)", fsum_f64(tenths), 1.0},
      {"fsum([])", fsum_f64({}), 0.0},
      {"hypot(3, 4)", euclidean_norm_f64(3.0, 4.0), 5.0},
      {"hypot(inf, nan)", euclidean_norm_f64(inf, not_a_number), inf},
      {"hypot(-0.0, 0.0)", euclidean_norm_f64(-0.0, 0.0), 0.0},
      {"inv_cdf(0.5)", normal_inv_cdf_f64(0.5, 0.0, 1.0), 0.0},
      {"inv_cdf(0.975)", normal_inv_cdf_f64(0.975, 0.0, 1.0), 1.9599639845400536},
      {"inv_cdf with p = 1", normal_inv_cdf_f64(1.0, 0.0, 1.0), std::unexpected(MathFailure::ProbabilityOutOfRange)},
      {"sigma is checked before p", normal_inv_cdf_f64(2.0, 0.0, -1.0), std::unexpected(MathFailure::NegativeSigma)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(same_outcome(c.actual, c.expected))
        << c.what << ": expected " << describe(c.expected) << ", got " << describe(c.actual);
  }
}

TEST(MathKernels, NotANumberResults) {
  const double one_two_three[] = {1.0, not_a_number, 3.0};
  // A NaN argument gives a NaN value, not a failure.
  EXPECT_TRUE(std::isnan(*gamma_f64(not_a_number)));
  EXPECT_TRUE(std::isnan(*lgamma_f64(not_a_number)));
  EXPECT_TRUE(std::isnan(*fsum_f64(one_two_three)));
  // euclidean_norm_f64 returns a plain double rather than a MathResult, so it is not dereferenced.
  // A NaN with a finite operand gives NaN, while the worked values show an infinity beats NaN.
  EXPECT_TRUE(std::isnan(euclidean_norm_f64(not_a_number, 1.0)));
  EXPECT_TRUE(std::isnan(*normal_inv_cdf_f64(not_a_number, 0.0, 1.0)));
}

// A subnormal pair is rescaled by 2^1022 before squaring, so its norm does
// not flush to zero.
TEST(MathKernels, SubnormalNormIsNotZero) {
  // 1e-320 is subnormal, so squaring it without rescaling would underflow to zero. The true norm
  // is tiny times the square root of two, about 1.414e-320, which the two bounds bracket.
  const double tiny = 1e-320;
  const double norm = euclidean_norm_f64(tiny, tiny);
  EXPECT_GT(norm, tiny);
  EXPECT_LT(norm, 2 * tiny);
}

// CPython raises for a zero sigma; the runtime refuses only a negative one
// and gives mu + x * 0, the mean itself (departure sigma-zero of the oracle).
TEST(MathKernels, ZeroSigmaGivesTheMean) {
  // Values of p near both ends are tried. A sigma of -0.0 counts as zero, not as negative, so it
  // gives the mean too.
  for (const double p : {1e-300, 0.1, 0.5, 0.975, 1.0 - 1e-12}) {
    EXPECT_EQ(*normal_inv_cdf_f64(p, 3.0, 0.0), 3.0) << p;
    EXPECT_EQ(*normal_inv_cdf_f64(p, -2.5, -0.0), -2.5) << p;
  }
}

// The overflow is reported at the item that causes it, before later items
// are looked at; the mixed-infinities failure only once the sum is asked for.
TEST(MathKernels, FsumAccumulatorReportsInItemOrder) {
  FsumAccumulator overflowing;
  // One 1e308 fits; the second pushes the running sum past the largest double, and add itself
  // reports FsumOverflow.
  ASSERT_TRUE(overflowing.add(1e308));
  const auto second = overflowing.add(1e308);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), MathFailure::FsumOverflow);

  FsumAccumulator mixed;
  // Opposite infinities are accepted one by one, and the failure surfaces only at sum().
  EXPECT_TRUE(mixed.add(inf));
  EXPECT_TRUE(mixed.add(-inf));
  EXPECT_TRUE(mixed.add(1.0));
  const MathResult sum = mixed.sum();
  ASSERT_FALSE(sum);
  EXPECT_EQ(sum.error(), MathFailure::FsumInfinities);
}
