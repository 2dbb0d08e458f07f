/*
 * Checks exact-to-double conversion of integers and fractions against golden rows. Each row gives
 * a numerator, a denominator and the expected float text; `read_compact` turns the short hex forms
 * into big integers.
 */
#include "engine/base/exact.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/base/number_text.hpp"
#include "engine/runtime/value.hpp"
#include "tests/support/golden.hpp"

namespace ov::rt {
namespace {

// "<hex>", "<hex><<<shift>" or "<hex><<<shift>+<small>", with an optional sign.
mpz_class read_compact(std::string text) {
  // The sign is removed first and applied to the finished value, so "-1<<70+3" reads as -(2**70 +
  // 3).
  const bool negative = text.starts_with('-');
  if (negative) text.erase(0, 1);
  long low = 0;
  if (auto plus = text.find('+'); plus != std::string::npos) {
    low = std::stol(text.substr(plus + 1));
    text.resize(plus);
  }
  unsigned long shift = 0;
  if (auto at = text.find("<<"); at != std::string::npos) {
    shift = std::stoul(text.substr(at + 2));
    text.resize(at);
  }
  // Whatever is left after the `+` and `<<` parts are cut off is read as hexadecimal.
  mpz_class n(text, 16);
  n <<= shift;
  n += low;
  return negative ? mpz_class(-n) : n;
}

// CPython's float() of integers and fractions (tests/oracles/exact_float.py).
TEST(ExactToDouble, MatchesCPython) {
  int rows = 0;
  for (const std::string& line : ov::test::golden_rows("exact_float.txt")) {
    std::istringstream fields(line);
    std::string num, den, expected;
    fields >> num >> den >> expected;
    const mpz_class n = read_compact(num);
    const mpz_class d = read_compact(den);
    std::string got;
    // A denominator of 1 takes the integer path, where the conversion can fail and is written as
    // "Overflow"; the fraction path expects a value.
    if (d == 1) {
      auto x = value_to_f64(ScriptValue::from_integer(n));
      got = x ? base::float_repr(*x) : "Overflow";
    } else {
      got = base::float_repr(*value_to_f64(ScriptValue::from_fraction(mpq_class(n, d))));
    }
    EXPECT_EQ(got, expected) << line;
    ++rows;
  }
  // Requiring more than 1000 rows keeps an empty or missing golden file from passing with no
  // checks.
  EXPECT_GT(rows, 1000);
}

}  // namespace
}  // namespace ov::rt
