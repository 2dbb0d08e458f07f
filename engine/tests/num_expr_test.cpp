/*
 * Tests numeric expression trees built from JSON and evaluated in complex doubles. build_num_expr
 * turns an object keyed by "n", "k", "q", "c", "s", "+", "*", "^" or "f" with "a" into a NumExpr,
 * or returns an error message. eval_complex evaluates a built tree against Bindings of symbol
 * names to doubles, giving a re/im pair or a message. lambert_w gives the real value on the
 * principal or the lower branch. Hand-written cases pin the message texts and edge rules, and
 * golden tables compare lambert_w and the complex functions with mpmath.
 */
#include "engine/core/num_expr.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/numbers.hpp"

using ov::core::Bindings;
using ov::core::build_num_expr;
using ov::core::ComplexValue;
using ov::core::eval_complex;
using ov::core::lambert_w;
using ov::core::num_expr_list;
using ov::core::NumExpr;
using ov::core::NumFunction;

namespace {

using ov::test::inf;
using ov::test::not_a_number;

ov::json::Value parse_json(std::string_view text) {
  // A bad JSON literal in a test is reported, and the test goes on with a default-constructed
  // value rather than stopping.
  auto value = ov::json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : ov::json::Value();
}

// The build's message, or "ok".
std::string build_outcome(std::string_view text) {
  // Collapsing the result to "ok" or the message lets each case compare a single string.
  const auto built = build_num_expr(parse_json(text));
  return built ? "ok" : built.error();
}

TEST(NumExprBuild, MessagesForMalformedNodes) {
  struct Case {
    std::string_view json;
    std::string_view outcome;
  };
  // The build checks members in a fixed order, so a node with several keys reports the first rule
  // that applies. A "k" or "q" of the wrong JSON type is skipped, letting the node fall through to
  // "s". The function-name message quotes the name text, which is empty when "f" is not a string.
  // A LambertW branch must equal 0 or -1 as a number: -1.0 passes, and 1e20 is written back as an
  // integer.
  const Case cases[] = {
      {R"("x")", "an expression node must be an object"},
      {R"(null)", "an expression node must be an object"},
      {R"({"n": "2"})", "bad number"},
      {R"({"n": 1e400})", "bad number"},
      // "n" decides even when other members would build.
      {R"({"s": "x", "n": null})", "bad number"},
      {R"({"k": "tau"})", "unknown constant tau"},
      {R"({"k": 1, "s": "x"})", "ok"},  // a "k" that is not a text is passed over
      {R"({"q": [1]})", "bad quotient"},
      {R"({"q": "1/3", "s": "x"})", "ok"},  // a "q" that is not an array is passed over
      {R"({"c": 5})", "bad complex"},
      {R"({"c": [1]})", "bad complex"},
      {R"({"s": 3})", "bad symbol"},
      {R"({"+": {}})", "bad list"},
      {R"({"+": [{"n": 1}, 2]})", "an expression node must be an object"},
      {R"({"*": [{"k": "tau"}, {"s": 3}]})", "unknown constant tau"},
      {R"({"^": 2})", "bad list"},
      {R"({"^": [{"n": 1}]})", "bad power"},
      {R"({"f": "sqrt", "a": [{"n": 2}]})", "unsupported function sqrt"},
      {R"({"f": "lambertw", "a": [{"n": 2}]})", "unsupported function lambertw"},
      {R"({"f": 3, "a": [{"n": 2}]})", "unsupported function "},
      {R"({"f": "sin", "a": "x"})", "bad list"},
      {R"({"f": "sin", "a": []})", "bad function arguments"},
      {R"({"f": "LambertW", "a": []})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 0}, {"n": 0}]})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": {"n": 1}})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"s": "k"}]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 1}]})", "unsupported LambertW branch 1"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 0.5}]})", "unsupported LambertW branch 0.5"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 1e20}]})", "unsupported LambertW branch 100000000000000000000"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": -1.0}]})", "ok"},
      {R"({"f": "sin"})", "unknown expression node"},
      {R"({})", "unknown expression node"},
  };
  for (const Case& c : cases) EXPECT_EQ(build_outcome(c.json), c.outcome) << c.json;
}

TEST(NumExprBuild, ListsAndFunctionCodes) {
  // A list must be a JSON array, and building stops at the first bad element. The "s": 2 error is
  // reported, not the later "k": "x". An empty array gives zero nodes.
  EXPECT_EQ(num_expr_list(parse_json(R"({"n": 1})")).error(), "bad list");
  EXPECT_EQ(num_expr_list(parse_json(R"([{"n": 1}, {"s": 2}, {"k": "x"}])")).error(), "bad symbol");
  EXPECT_EQ(num_expr_list(parse_json("[]"))->size(), 0u);

  struct Case {
    std::string_view json;
    NumFunction code;
  };
  const Case cases[] = {
      {R"({"f": "Abs", "a": [{"n": 1}]})", NumFunction::Abs},
      {R"({"f": "tanh", "a": [{"n": 1}]})", NumFunction::Tanh},
      {R"({"f": "LambertW", "a": [{"n": 1}]})", NumFunction::LambertW},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": -0.0}]})", NumFunction::LambertW},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": -1}]})", NumFunction::LambertWLower},
  };
  // A branch of -0.0 still selects the principal LambertW, and only -1 selects LambertWLower. The
  // code is read from the built Function node.
  for (const Case& c : cases) {
    const auto built = build_num_expr(parse_json(c.json));
    ASSERT_TRUE(built) << c.json;
    const auto* function = std::get_if<NumExpr::Function>(&built->node);
    ASSERT_NE(function, nullptr) << c.json;
    EXPECT_EQ(function->code, c.code) << c.json;
  }
}

// ---------------------------------------------------------------------------
// Evaluation

struct EvalCase {
  // A row's expression text, the symbol values it is evaluated with, and the expected outcome.
  std::string_view json;
  Bindings bindings;
  // The expected value, or the failure's message when error is not empty.
  double re = 0.0;
  double im = 0.0;
  double tolerance = 0.0;  // 0: exactly these values
  std::string_view error = {};
};

bool same(double got, double want, double tolerance) {
  // A NaN expected value requires a NaN result. With a tolerance of 0 the check is plain ==, so
  // 0.0 and -0.0 count as equal.
  if (std::isnan(want)) return std::isnan(got);
  if (tolerance == 0.0) return got == want;
  return std::fabs(got - want) <= tolerance;
}

TEST(NumExprEval, RulesAndEdges) {
  // An empty sum is 0 and an empty product is 1. An unbound symbol fails with its name. Only the
  // first function argument is evaluated. The tan row writes its expected value as sin·cos/cos²
  // and compares exactly, so the evaluator's rounding must give that same double.
  const EvalCase cases[] = {
      {R"({"n": 2.5})", {}, 2.5, 0.0},
      {R"({"k": "e"})", {}, 2.718281828459045, 0.0},
      {R"({"k": "pi"})", {}, 3.141592653589793, 0.0},
      {R"({"q": [1, 0]})", {}, inf, 0.0},  // a division by zero is a value, not a failure
      {R"({"q": ["x", null]})", {}, 0.0, 0.0},
      {R"({"c": [0, 1]})", {}, 0.0, 1.0},
      {R"({"s": "x"})", {{"x", -3.5}}, -3.5, 0.0},
      {R"({"s": "y"})", {{"x", 1.0}}, 0, 0, 0, "no value for y"},
      {R"({"+": [{"s": "a"}, {"s": "b"}]})", {}, 0, 0, 0, "no value for a"},
      {R"({"+": []})", {}, 0.0, 0.0},
      {R"({"*": []})", {}, 1.0, 0.0},
      {R"({"+": [{"n": 1}, {"c": [2, 3]}, {"s": "x"}]})", {{"x", 4.0}}, 7.0, 3.0},
      {R"({"*": [{"c": [1, 2]}, {"c": [3, -1]}]})", {}, 5.0, 5.0},
      // Real factors multiply as reals: no NaN imaginary part from inf * 0.
      {R"({"*": [{"s": "x"}, {"n": 2}]})", {{"x", inf}}, inf, 0.0},
      // Cube roots: real for a base that is not negative, principal otherwise.
      {R"({"^": [{"s": "x"}, {"q": [1, 3]}]})", {{"x", 8.0}}, 2.0, 0.0},
      {R"({"^": [{"s": "x"}, {"q": [-1, 3]}]})", {{"x", 8.0}}, 0.5, 0.0},
      {R"({"^": [{"s": "x"}, {"q": [1, 3]}]})", {{"x", -8.0}}, 1.0, 1.7320508075688772, 1e-15},
      {R"({"^": [{"n": 0}, {"n": -1}]})", {}, inf, 0.0},
      {R"({"^": [{"n": 0}, {"n": 0.5}]})", {}, 0.0, 0.0},
      {R"({"^": [{"n": 0}, {"n": -0.5}]})", {}, inf, 0.0},
      {R"({"^": [{"n": 0}, {"c": [-1, 1]}]})", {}, not_a_number, 0.0},
      {R"({"^": [{"n": -8}, {"n": 2}]})", {}, 64.0, 0.0},
      // Only the last two elements count.
      {R"({"^": [{"s": "nobody"}, {"n": 4}, {"n": 0.5}]})", {}, 2.0, 0.0},
      // log of a power is b*ln(a): 10^400 overflows, its logarithm does not.
      {R"({"f": "log", "a": [{"^": [{"n": 10}, {"n": 400}]}]})", {}, 400.0 * std::log(10.0), 0.0},
      {R"({"f": "log", "a": [{"^": [{"n": -2}, {"n": 2}]}]})", {}, std::log(4.0), 0.0},
      {R"({"f": "log", "a": [{"n": -1}]})", {}, 0.0, 3.141592653589793},
      {R"({"f": "sinh", "a": [{"c": [0, 1]}]})", {}, 0.0, 0.0},
      {R"({"f": "cosh", "a": [{"c": [0, 1]}]})", {}, 1.0, 0.0},
      {R"({"f": "atan", "a": [{"c": [1, 1]}]})", {}, 0, 0, 0, "complex atan"},
      {R"({"f": "atan", "a": [{"n": 1}]})", {}, std::atan(1.0), 0.0},
      {R"({"f": "expm1", "a": [{"n": 1e-20}]})", {}, 1e-20, 0.0},
      {R"({"f": "log1p", "a": [{"n": 1e-20}]})", {}, 1e-20, 0.0},
      {R"({"f": "Abs", "a": [{"c": [3, -4]}]})", {}, 5.0, 0.0},
      {R"({"f": "asin", "a": [{"n": 2}]})", {}, 1.5707963267948966, -1.3169578969248166, 1e-15},
      {R"({"f": "tan", "a": [{"n": 0.5}]})", {}, std::sin(0.5) * std::cos(0.5) / (std::cos(0.5) * std::cos(0.5)), 0.0},
      // Only the first argument is evaluated.
      {R"({"f": "sin", "a": [{"n": 0}, {"s": "unbound"}]})", {}, 0.0, 0.0},
      {R"({"f": "LambertW", "a": [{"n": 1}]})", {}, 0.5671432904097838, 0.0, 1e-16},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -1}]})", {{"x", -0.1}}, -3.577152063957297, 0.0, 1e-15},
      {R"({"f": "LambertW", "a": [{"c": [1, 1]}]})", {}, 0, 0, 0, "LambertW of a complex number"},
      {R"({"f": "LambertW", "a": [{"c": [1, 1e-13]}]})", {}, 0.5671432904097838, 0.0, 1e-16},
      // inf * i is (NaN, inf) and its log (inf, NaN): a NaN imaginary part is
      // not dropped.
      {R"({"f": "LambertW", "a": [{"f": "log", "a": [{"*": [{"s": "x"}, {"c": [0, 1]}]}]}]})", {{"x", inf}}, 0, 0, 0,
       "LambertW of a complex number"},
      {R"({"f": "LambertW", "a": [{"*": [{"s": "x"}, {"c": [0, 1]}]}]})", {{"x", inf}}, 0, 0, 0,
       "LambertW of NaN"},
      {R"({"f": "LambertW", "a": [{"n": -1}]})", {}, 0, 0, 0, "LambertW below -1/e has no real value"},
      {R"({"f": "LambertW", "a": [{"n": 0.5}, {"n": -1}]})", {}, 0, 0, 0,
       "the lower branch of LambertW is real only for -1/e <= x < 0"},
  };
  for (const EvalCase& c : cases) {
    const auto built = build_num_expr(parse_json(c.json));
    // Every row here is meant to build, so a build failure stops the test instead of being
    // mistaken for an evaluation error.
    ASSERT_TRUE(built) << c.json << ": " << built.error();
    const auto value = eval_complex(*built, c.bindings);
    // Error rows must fail with exactly the given message. The other rows compare the real and
    // imaginary parts separately with the row's tolerance.
    if (!c.error.empty()) {
      ASSERT_FALSE(value) << c.json;
      EXPECT_EQ(value.error(), c.error) << c.json;
      continue;
    }
    ASSERT_TRUE(value) << c.json << ": " << value.error();
    EXPECT_TRUE(same(value->re, c.re, c.tolerance)) << c.json << ": re " << value->re << " want " << c.re;
    EXPECT_TRUE(same(value->im, c.im, c.tolerance)) << c.json << ": im " << value->im << " want " << c.im;
  }
}

TEST(LambertW, BranchPointAndFailures) {
  // The nearest double to -1/e lies just below it and still gives the branch point.
  EXPECT_EQ(lambert_w(-0.36787944117144233, false).value(), -1.0);
  EXPECT_EQ(lambert_w(-0.36787944117144233, true).value(), -1.0);
  EXPECT_EQ(lambert_w(0.0, false).value(), 0.0);
  // W(inf) is inf. NaN and -inf are refused, and the lower branch at 0 is refused because it needs
  // x < 0.
  EXPECT_EQ(lambert_w(inf, false).value(), inf);
  EXPECT_EQ(lambert_w(not_a_number, false).error(), "LambertW of NaN");
  EXPECT_EQ(lambert_w(-inf, true).error(), "LambertW below -1/e has no real value");
  EXPECT_EQ(lambert_w(0.0, true).error(), "the lower branch of LambertW is real only for -1/e <= x < 0");
  // Next to the largest double the first Halley denominator overflows, the
  // iteration stops at its start value and the result check refuses it.
  EXPECT_EQ(lambert_w(std::numeric_limits<double>::max(), false).error(), "LambertW did not converge");
  // Slightly below the largest double, the iteration converges, so the refusal above is confined
  // to the very top of the range.
  EXPECT_TRUE(lambert_w(1.795e308, false));
}

// ---------------------------------------------------------------------------
// Golden tables of mpmath's values (tests/oracles/lambertw.py).

using ov::test::double_from_hex;

std::vector<std::string> golden_lines(std::string_view name) {
  // Tables are looked up under "num_expr/". An empty or missing table fails the check instead of
  // letting the loop pass with no rows.
  std::vector<std::string> lines = ov::test::golden_rows("num_expr/" + std::string(name));
  EXPECT_FALSE(lines.empty()) << name;
  return lines;
}

// A row's words before and after its "=".
struct Row {
  std::vector<std::string> arguments;
  std::vector<std::string> results;
};

Row split_row(const std::string& line) {
  // Words are split on whitespace. Every word after the first "=" goes to results, and any later
  // "=" is dropped.
  Row row;
  std::istringstream words(line);
  bool after = false;
  for (std::string word; words >> word;) {
    if (word == "=") {
      after = true;
    } else {
      (after ? row.results : row.arguments).push_back(word);
    }
  }
  return row;
}

double hex_double(const std::string& hex) {
  // A malformed hex word fails the check and yields NaN, so the remaining rows still run.
  const auto x = double_from_hex(hex);
  EXPECT_TRUE(x) << hex;
  return x.value_or(not_a_number);
}

TEST(LambertW, AgreesWithMpmath) {
  // A row holds three argument words: an unused first word, the branch ("-1" selects the lower
  // branch, anything else the principal), and x in hex. After "=" come either "none", when no real
  // value exists, or the expected value and an absolute tolerance, both in hex.
  for (const std::string& line : golden_lines("lambertw.txt")) {
    const Row row = split_row(line);
    ASSERT_EQ(row.arguments.size(), 3u) << line;
    const bool lower = row.arguments[1] == "-1";
    const double x = hex_double(row.arguments[2]);
    const auto w = lambert_w(x, lower);
    if (row.results.size() == 1 && row.results[0] == "none") {
      EXPECT_FALSE(w) << line << " gave " << (w ? *w : 0.0);
      continue;
    }
    ASSERT_EQ(row.results.size(), 2u) << line;
    ASSERT_TRUE(w) << line << ": " << w.error();
    const double want = hex_double(row.results[0]);
    const double tolerance = hex_double(row.results[1]);
    // An infinite expected value is compared exactly, because inf - inf is NaN and would fail the
    // <= check.
    if (std::isinf(want)) {
      EXPECT_EQ(*w, want) << line;
    } else {
      EXPECT_LE(std::fabs(*w - want), tolerance) << line << ": x=" << x << " got " << *w << " want " << want;
    }
  }
}

std::optional<NumFunction> function_named(std::string_view name) {
  // Maps the table's function names to codes by a linear scan, returning nullopt for an unknown
  // name. LambertW is absent because its rows live in another table, and pow rows are built
  // separately.
  constexpr std::pair<std::string_view, NumFunction> names[] = {
      {"sin", NumFunction::Sin},     {"cos", NumFunction::Cos},   {"tan", NumFunction::Tan},
      {"asin", NumFunction::Asin},   {"acos", NumFunction::Acos}, {"atan", NumFunction::Atan},
      {"exp", NumFunction::Exp},     {"expm1", NumFunction::Expm1}, {"log", NumFunction::Log},
      {"log1p", NumFunction::Log1p}, {"Abs", NumFunction::Abs},   {"sinh", NumFunction::Sinh},
      {"cosh", NumFunction::Cosh},   {"tanh", NumFunction::Tanh},
  };
  for (const auto& [n, code] : names) {
    if (n == name) return code;
  }
  return std::nullopt;
}

NumExpr complex_node(const std::string& re, const std::string& im) {
  // Builds a constant complex node from the hex words of its real and imaginary parts.
  return NumExpr{NumExpr::Complex{hex_double(re), hex_double(im)}};
}

TEST(NumExprEval, ComplexFunctionsAgreeWithMpmath) {
  for (const std::string& line : golden_lines("functions.txt")) {
    const Row row = split_row(line);
    ASSERT_EQ(row.results.size(), 2u) << line;
    NumExpr expr;
    // A "pow" row gives two complex constants, base then exponent, as four hex words. Any other
    // row names a function and gives its single complex argument as two words.
    if (row.arguments[0] == "pow") {
      ASSERT_EQ(row.arguments.size(), 5u) << line;
      expr.node = NumExpr::Power{std::make_shared<const NumExpr>(complex_node(row.arguments[1], row.arguments[2])),
                                 std::make_shared<const NumExpr>(complex_node(row.arguments[3], row.arguments[4]))};
    } else {
      ASSERT_EQ(row.arguments.size(), 3u) << line;
      const auto code = function_named(row.arguments[0]);
      ASSERT_TRUE(code) << line;
      expr.node = NumExpr::Function{*code, {complex_node(row.arguments[1], row.arguments[2])}};
    }
    const auto value = eval_complex(expr, {});
    ASSERT_TRUE(value) << line << ": " << value.error();
    const double want_re = hex_double(row.results[0]);
    const double want_im = hex_double(row.results[1]);
    // The error is the complex distance between result and expected value, and hypot avoids
    // overflow when squaring the parts. The bound is 1e-12 relative to the expected magnitude, so
    // an expected zero demands an exact result.
    const double error = std::hypot(value->re - want_re, value->im - want_im);
    EXPECT_LE(error, 1e-12 * std::hypot(want_re, want_im))
        << line << ": got (" << value->re << ", " << value->im << ") want (" << want_re << ", " << want_im << ")";
  }
}

}  // namespace
