/*
 * Tests the script runtime's math module entry points (math_call by name, math_atan2, math_hypot,
 * math_fsum and normal_inv_cdf) on ScriptValue arguments. Golden tables written from CPython give
 * each row's arguments and outcome in a tagged text form. parse_value turns that text into
 * ScriptValues, run_entry dispatches the call, and matches compares the result by kind and value
 * or by error class. Hand-written cases then cover arguments CPython has no counterpart for and
 * places where the runtime answers differently, compared strictly by expect_cases.
 */
#include "engine/runtime/math_module.hpp"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/exact.hpp"
#include "engine/runtime/mpf.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/symbolic/expr.hpp"
#include "engine/tests/runtime_values.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/numbers.hpp"
#include "tests/support/text_fields.hpp"

namespace ov::rt {
namespace {

using namespace testing;

using ov::test::bits_of;
using ov::test::double_from_hex;
using ov::test::hex_of;

// A value as the oracle writes it (see tests/oracles/math_module.py).
std::optional<ScriptValue> parse_value(std::string_view text) {
  // Only the first colon splits tag from body, so a string body may itself hold colons. An unknown
  // tag or a malformed body gives nullopt, which the caller treats as an unreadable row.
  if (text == "none") return None();
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view tag = text.substr(0, colon);
  const std::string body(text.substr(colon + 1));
  if (tag == "b" && (body == "0" || body == "1")) return B(body == "1");
  if (tag == "i") return ScriptValue::from_integer(mpz_class(body));
  if (tag == "q") return ScriptValue::from_fraction(mpq_class(body));
  if (tag == "s") return S(body);
  if (tag == "f") {
    if (auto x = double_from_hex(body)) return F(*x);
  }
  // A complex body is two 16-character hex doubles joined by a colon at index 16, 33 characters in
  // all: real part first, imaginary second.
  if (tag == "c" && body.size() == 33 && body[16] == ':') {
    const auto re = double_from_hex(std::string_view(body).substr(0, 16));
    const auto im = double_from_hex(std::string_view(body).substr(17));
    if (re && im) return C(*re, *im);
  }
  return std::nullopt;
}

std::string describe(const ScriptResult& r) {
  // An error shows its debug text and a float its hex bits as well as its repr. Integers are
  // labelled BigInt or Int so that a kind mismatch shows; any other kind shows its repr alone.
  if (!r) return r.error().debug_text();
  if (r->is_float()) return "float " + hex_of(r->as_float()) + " (" + value_repr(*r) + ")";
  return std::string(r->is_big_int() ? "BigInt " : r->is_int() ? "Int " : "") + value_repr(*r);
}

// CPython's outcome against ours. Floats bit for bit (any NaN for a NaN);
// integers by value and by kind (an Int exactly when the number fits 64
// bits); ValueError by message; OverflowError and TypeError by class only
// (the runtime's Overflow has no message and its Type texts are its own).
std::optional<bool> matches(std::string_view expected, const ScriptResult& actual) {
  // The first word is the class and the rest is the message: "ValueError math domain error" splits
  // into "ValueError" and "math domain error". Text with no space, such as "none", keeps an empty
  // message and goes on to parse_value.
  const std::size_t space = expected.find(' ');
  const std::string_view head = expected.substr(0, space);
  const std::string_view message = space == std::string_view::npos ? "" : expected.substr(space + 1);
  if (head == "ValueError" || head == "StatisticsError") {
    return !actual && actual.error() == ScriptError::value(std::string(message));
  }
  if (head == "OverflowError") return !actual && actual.error().variant == ScriptError::Variant::Overflow;
  if (head == "TypeError") return !actual && actual.error().variant == ScriptError::Variant::Type;
  // nullopt means an unreadable outcome or a kind that is not compared here (string, fraction,
  // complex, none), and the caller stops the table on it.
  const std::optional<ScriptValue> value = parse_value(expected);
  if (!value) return std::nullopt;
  if (!actual) return false;
  if (value->is_float()) {
    if (!actual->is_float()) return false;
    const double a = actual->as_float(), e = value->as_float();
    return bits_of(a) == bits_of(e) || (std::isnan(a) && std::isnan(e));
  }
  // The kind must agree as well as the value, so a small number returned as a BigInt fails the
  // row.
  if (value->is_int()) return actual->is_int() && actual->as_int() == value->as_int();
  if (value->is_big_int()) return actual->is_big_int() && actual->as_big_int() == value->as_big_int();
  if (value->is_bool()) return actual->is_bool() && actual->as_bool() == value->as_bool();
  return std::nullopt;
}

// The named two- and three-argument entries are tried first, and fsum gets all the arguments
// wrapped as one list. Any other single-argument row goes to math_call by its name, which is how
// the "call" table reaches each function.
ScriptResult run_entry(const std::string& entry, const std::vector<ScriptValue>& args) {
  if (entry == "atan2" && args.size() == 2) return math_atan2(args[0], args[1]);
  if (entry == "hypot" && args.size() == 2) return math_hypot(args[0], args[1]);
  if (entry == "fsum") return math_fsum(L(args));
  if (entry == "inv_cdf" && args.size() == 3) return normal_inv_cdf(args[0], args[1], args[2]);
  if (args.size() == 1) return math_call(entry, args[0]);
  ADD_FAILURE() << "malformed row for " << entry;
  return fail(ScriptError::other("malformed row"));
}

// Every row of a committed table of CPython's answers, written by
// tests/oracles/math_module.py; the table "call" holds the 32 names of
// math_call, the others one entry each.
class MathModuleGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(MathModuleGolden, MatchesCPython) {
  const std::string table = GetParam();
  int rows = 0;
  int mismatches = 0;
  for (const std::string& line : ov::test::golden_rows("math_module/" + table + ".txt")) {
    ++rows;
    const std::optional<ov::test::CallRow> row = ov::test::read_call_row(line);
    ASSERT_TRUE(row) << line;
    // The "call" table mixes many names, so only the single-entry tables check the row name.
    if (table != "call") {
      ASSERT_EQ(row->name, table) << line;
    }
    std::vector<ScriptValue> args;
    for (const std::string& text : row->arguments) {
      std::optional<ScriptValue> arg = parse_value(text);
      ASSERT_TRUE(arg) << "unreadable argument in " << line;
      args.push_back(std::move(*arg));
    }
    const ScriptResult actual = run_entry(row->name, args);
    const std::optional<bool> same = matches(row->expected, actual);
    ASSERT_TRUE(same) << "unknown outcome in " << line;
    // Only the first 20 mismatches are printed, but all are counted for the final check.
    if (!*same && ++mismatches <= 20) ADD_FAILURE() << line << "\n  actual " << describe(actual);
  }
  EXPECT_GT(rows, 0);
  EXPECT_EQ(mismatches, 0) << "of " << rows << " rows";
}

// The name generator turns each table name into the test's suffix, so a failure names its table.
INSTANTIATE_TEST_SUITE_P(MathModule, MathModuleGolden, ::testing::Values("call", "atan2", "hypot", "fsum", "inv_cdf"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Builds an arbitrary-precision float from decimal text, rounding to nearest.
ScriptValue Mpf(const char* decimal) {
  auto cell = Rc<MpfCell>::make(100);
  mpfr_set_str(cell->value, decimal, 10, MPFR_RNDN);
  return ScriptValue::from_mpf(cell);
}

struct Case {
  const char* what;
  ScriptResult actual;
  ScriptResult expected;
};

// Same kind and value, floats bit for bit, or the same error.
void expect_cases(std::span<const Case> cases) {
  for (const Case& c : cases) {
    const bool same = c.actual.has_value() == c.expected.has_value() &&
                      (c.actual ? c.actual->kind() == c.expected->kind() &&
                                      (c.actual->is_float() ? bits_of(c.actual->as_float()) == bits_of(c.expected->as_float())
                                                            : value_repr(*c.actual) == value_repr(*c.expected))
                                : c.actual.error() == c.expected.error());
    EXPECT_TRUE(same) << c.what << ": expected " << describe(c.expected) << ", got " << describe(c.actual);
  }
}

// Shared by several cases below: the domain failure and the type failure for a non-number
// argument.
const ScriptError domain = ScriptError::value("math domain error");
const ScriptError number_required = ScriptError::type("a number is required");

// What CPython has no counterpart for, or answers differently on purpose:
// symbolic and arbitrary-precision arguments, the runtime's own error texts,
// unknown names, asin and acos of a NaN, and the normal quantile's reading
// of mu and sigma.
TEST(MathModule, RuntimeOwnCases) {
  // An exact rational expression can be turned into a double, but a bare symbol cannot, which is
  // what the log case checks.
  const ScriptValue seven_halves = X(sym::Expr::rational(mpq_class(7, 2)));
  const ScriptValue symbol = X(sym::Expr::symbol("x"));
  // floor of the 1e30 float gives 1000000000000000019884624838656, the value of the double nearest
  // 10^30 rather than 10^30 itself. math_call("", ...) fails as unsupported "math." before its
  // text argument is looked at.
  const Case cases[] = {
      {"floor(Expr 7/2) goes through its double", math_call("floor", seven_halves), I(3)},
      {"ceil(Expr 7/2)", math_call("ceil", seven_halves), I(4)},
      {"sqrt(Expr 7/2)", math_call("sqrt", seven_halves), F(std::sqrt(3.5))},
      {"log of a symbol", math_call("log", symbol), fail(ScriptError::type("Cannot convert expression to float"))},
      {"trunc(mpf -2.75)", math_call("trunc", Mpf("-2.75")), I(-2)},
      {"floor(mpf 1e30) is a BigInt", math_call("floor", Mpf("1e30")), Big("1000000000000000019884624838656")},
      {"exp(mpf 1000) overflows", math_call("exp", Mpf("1000")), fail(ScriptError::overflow())},
      {"sqrt('a')", math_call("sqrt", S("a")), fail(number_required)},
      {"floor(None)", math_call("floor", None()), fail(number_required)},
      {"log(complex)", math_call("log", C(1, 0)), fail(number_required)},
      {"isnan([1.0])", math_call("isnan", L({F(1.0)})), fail(number_required)},
      {"atan2('a', 1)", math_atan2(S("a"), I(1)), fail(number_required)},
      {"hypot(1, 'a')", math_hypot(I(1), S("a")), fail(number_required)},
      {"pow is not one of the names", math_call("pow", F(2.0)), fail(ScriptError::unsupported("math.pow"))},
      {"names are case-sensitive", math_call("Sqrt", F(2.0)), fail(ScriptError::unsupported("math.Sqrt"))},
      {"the name is checked before the argument", math_call("", S("a")), fail(ScriptError::unsupported("math."))},
      {"asin(nan)", math_call("asin", F(nan)), fail(domain)},
      {"acos(nan)", math_call("acos", F(nan)), fail(domain)},
      {"asin(-nan)", math_call("asin", F(-nan)), fail(domain)},
      {"a zero sigma gives the mean", normal_inv_cdf(F(0.975), I(3), F(0.0)), F(3.0)},
      {"a text sigma is read by float()", normal_inv_cdf(F(0.5), F(1.0), S(" 2 ")), F(1.0)},
      {"mu is converted before sigma is checked", normal_inv_cdf(F(0.5), S("x"), F(-1.0)),
       fail(ScriptError::value("could not convert string to float: 'x'"))},
      {"a zero sigma still checks p", normal_inv_cdf(F(1.0), I(3), F(-0.0)),
       fail(ScriptError::value("p must be in the range 0.0 < p < 1.0"))},
  };
  expect_cases(cases);
}

// fsum takes any iterable; the items are converted one at a time, so the
// first failure in item order is reported.
TEST(MathModule, FsumOverIterables) {
  // The tuple's sum is the exact sum of the three doubles, which are not exactly 0.1, 0.2 and 0.3,
  // so it is 2.7755575615628914e-17 and not zero. A dict adds its keys, 1 + 2 = 3, and a text is
  // walked as one-character strings, which are not numbers. The last two lists show that overflow
  // stops at its item, whereas the mixed-infinities failure comes only after every item has
  // converted.
  const Case cases[] = {
      {"a tuple", math_fsum(T({F(0.1), F(0.2), F(-0.3)})), F(2.7755575615628914e-17)},
      {"a set", math_fsum(St({I(1), Frac(1, 2)})), F(1.5)},
      {"a dict sums its keys", math_fsum(D({{I(1), S("a")}, {I(2), S("b")}})), F(3.0)},
      {"an empty list", math_fsum(L({})), F(0.0)},
      {"a text gives its characters", math_fsum(S("12")), fail(number_required)},
      {"not iterable", math_fsum(I(5)), fail(ScriptError::type("object is not iterable"))},
      {"overflow before a later bad item", math_fsum(L({F(1e308), F(1e308), S("a")})), fail(ScriptError::overflow())},
      {"a bad item before the infinities fail", math_fsum(L({F(inf), F(-inf), None()})), fail(number_required)},
      {"infinities of both signs", math_fsum(L({F(inf), F(-inf)})), fail(ScriptError::value("-inf + inf in fsum"))},
  };
  expect_cases(cases);
}

}  // namespace
}  // namespace ov::rt
