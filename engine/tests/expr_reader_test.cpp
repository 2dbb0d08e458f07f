// The reader of typed formulas: every rewrite and every message.
#include "engine/runtime/expr_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/symbolic/expr_print.hpp"

namespace ov::sym {
namespace {

// The printed expression, or the reader's message prefixed with "error: ", so that one string
// comparison checks both outcomes.
std::string read(std::string_view text) {
  auto e = read_expression(text);
  return e ? expr_str(*e) : "error: " + e.error();
}

// n copies of part joined by separator, e.g. repeated("x", 3, "+") gives "x+x+x".
std::string repeated(std::string_view part, int n, std::string_view separator) {
  std::string out;
  // The separator goes before every copy except the first.
  for (int i = 0; i < n; ++i) out += (i ? std::string(separator) : "") + std::string(part);
  return out;
}

TEST(ReadExpression, Table) {
  // The tail that every unknown-name message ends with.
  const std::string unknown = " (this capability uses x, y, z, t)";
  const std::string too_many_digits =
      "a power in the expression has too many digits to compute exactly (more than 4194304 bits)";
  // std::string fields let rows be built by concatenating the shared messages above.
  const struct {
    std::string input;
    std::string expected;
  } cases[] = {
      {"", "error: the expression is missing or too long"},
      {" \t\u3000 ", "error: the expression is missing or too long"},
      {"2x^2", "2*x**2"},
      {"x²+y³", "y**3 + x**2"},
      {"3×x", "3*x"},
      {"3·x", "3*x"},
      {"x \u2212 1", "x - 1"},
      {"2π", "2*pi"},
      {"2πx", "error: unknown name 'pix'" + unknown},
      {"θ", "error: unknown name 'theta'" + unknown},
      {"x y", "error: cannot read the expression 'x y'"},
      {"sin^2(x)", "sin(x)**2"},
      {"sin**2 (x)", "sin(x)**2"},
      {"sin(x)^2", "sin(x)**2"},
      {"cos^2(x) + sin^2(x) + tan^2(x) + sec^2(x) + csc^2(x)", "error: unknown name 'csc'" + unknown},  // a fifth rewrite is not made,
      {"sin^2(x", "error: cannot read the expression 'sin^2(x'"},
      {"2(x+1)", "2*x + 2"},
      {"(x+1)(x-1)", "(x - 1)*(x + 1)"},
      {"x(x+1)", "x*(x + 1)"},
      {"(x)2", "2*x"},
      {"xy", "x*y"},
      {"tex", "E*t*x"},
      {"x (y)", "error: unsupported syntax in 'x (y)'"},
      {"2e3", "2000"},
      {"2e", "2*E"},
      {"1.5e-3x", "3*x/2000"},
      {"0.1", "1/10"},
      {"[x+1]*{2}", "2*x + 2"},
      {"theta", "error: unknown name 'theta'" + unknown},
      {"a", "error: unknown name 'a'" + unknown},
      {"E", "error: unknown name 'E'" + unknown},
      {"x1", "error: unknown name 'x1'" + unknown},
      {"f(x)", "error: unsupported syntax in 'f(x)'"},
      {"sin(x, y)", "error: unsupported syntax in 'sin(x, y)'"},
      {"log(x, base=2)", "error: unsupported syntax in 'log(x, base=2)'"},
      {"x, y", "error: unsupported syntax in 'x, y'"},
      {"x < y", "error: unsupported syntax in 'x < y'"},
      {"'text'", "error: unsupported syntax in \"'text'\""},
      {"True", "error: unsupported syntax in 'True'"},
      {"-x**2", "-x**2"},
      {"2**3**2", "512"},
      {"1/0", "error: division by zero in the expression"},
      {"x/(x-x)", "error: division by zero in the expression"},
      {"x/0.0", "error: division by zero in the expression"},
      {"x**64", "x**64"},
      {"x**65", "error: exponents are limited to 64 in size"},
      {"x**-65", "error: exponents are limited to 64 in size"},
      {"x**64.5", "error: exponents are limited to 64 in size"},
      {"x**y", "x**y"},
      {"1e400", "error: unsupported syntax in '1e400'"},
      {"x # note", "x"},
      {"# note", "error: cannot read the expression '# note'"},
      {"sqrt(4) + ln(e) + arcsin(1)", "pi/2 + 3"},
      {"2*x + x", "3*x"},
      {"e**x", "exp(x)"},
      {"log(0)", "error: the expression is undefined"},
      {"tan(pi/2)", "error: the expression is undefined"},
      // A tower of allowed exponents passes the exact-power bound.
      {"(2**64)**64 - ((2**32)**64)**2", "0"},
      // Past the exact-power bound the refusal names the power, not its exponent.
      {"((((2**64)**64)**64)**64)**64", "error: " + too_many_digits},
      {"(((2^64)^64)^64)^17", "error: " + too_many_digits},
      {"(1/3)**64**64", "error: exponents are limited to 64 in size"},
      {repeated("x", 40, "+"), "40*x"},
      {repeated("x", 41, "+"), "error: the expression is too complex"},
  };
  // Each failure names its input text.
  for (const auto& c : cases) EXPECT_EQ(read(c.input), c.expected) << c.input;
}

// The length limit counts code points of the text as given, and separate limits refuse nesting and
// size that fit in the length.
TEST(ReadExpression, Limits) {
  // 300 code points as given are read, 301 are not, even when trimming
  // would shorten the text; a two-byte character counts once.
  const std::string x300 = "x" + std::string(299, ' ');
  // 300 code points: the lone x is read.
  EXPECT_EQ(read(x300), "x");
  // 301 code points are refused on length alone, even though the rest is spaces.
  EXPECT_EQ(read(x300 + " "), "error: the expression is missing or too long");
  // 150 ones and 149 plus signs make 299 code points.
  const std::string sum = repeated("1", 150, "+");  // 299 code points
  // One middle dot brings the text to 300 code points, though it takes two bytes in UTF-8, so the
  // text passes the length check and fails only on reading.
  EXPECT_EQ(read(sum + "\u00b7"), "error: cannot read the expression '" + sum + "\u00b7'");
  // A second dot makes 301 code points, which is over the limit.
  EXPECT_EQ(read(sum + "\u00b7\u00b7"), "error: the expression is missing or too long");
  // The deepest nestings the limit allows parse without trouble.
  EXPECT_EQ(read(std::string(149, '(') + "x" + std::string(149, ')')), "x");
  // 300 code points pass the length check, but 299 nested negations are refused as too complex.
  EXPECT_EQ(read(std::string(299, '-') + "x"), "error: the expression is too complex");
  // 100 x's and 99 operators make 298 code points, also refused as too complex.
  EXPECT_EQ(read(repeated("x", 100, "**")), "error: the expression is too complex");
}

}  // namespace
}  // namespace ov::sym
