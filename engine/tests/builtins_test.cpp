// abs, int, float, len, sum, zip, enumerate, dict and +=. Expected values
// agree with CPython 3 except where a row says otherwise.
#include "engine/runtime/builtins.hpp"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/mpf.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/runtime/work.hpp"
#include "engine/symbolic/expr.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

using namespace testing;

// -n for a BigInt n.
ScriptValue Minus(const ScriptValue& n) { return ScriptValue::from_integer(-n.as_big_int()); }

// Wraps an error as a failed ScriptResult so it can sit in the expected column.
ScriptResult Error(ScriptError error) { return fail(std::move(error)); }

// Shared by the sum, zip, enumerate and dict tables, whose non-iterable rows all expect this
// error.
const ScriptError not_iterable = ScriptError::type("object is not iterable");

// The same outcome: an equal error, or a value of the same kind with the
// same repr (so 1, 1.0, True, -0.0 and NaN are told apart).
void expect_outcome(const ScriptResult& actual, const ScriptResult& expected, const std::string& what) {
  if (!expected) {
    // The stream is evaluated only when the assertion fails, that is, when actual holds a value,
    // so dereferencing it there is sound.
    ASSERT_FALSE(actual) << what << " gave " << value_repr(*actual);
    EXPECT_EQ(actual.error(), expected.error()) << what << " failed with " << actual.error().debug_text();
    return;
  }
  ASSERT_TRUE(actual) << what << " failed with " << actual.error().debug_text();
  // Checking the kind catches values whose repr could match while their kinds differ. The repr
  // check then separates -0.0 from 0.0 and matches NaN, which == could not.
  EXPECT_EQ(actual->kind(), expected->kind()) << what;
  EXPECT_EQ(value_repr(*actual), value_repr(*expected)) << what;
}

// One row for a one-argument builtin: a label shown on failure, the argument, and the expected
// value or error.
struct UnaryCase {
  const char* what;
  ScriptValue x;
  ScriptResult expected;
};

TEST(Builtins, Abs) {
  // INT64_MIN promotes to the big integer 2**63 instead of wrapping. For complex numbers an
  // infinite part wins over NaN. (1.5e308, 1.5e308) has a magnitude of about 2.12e308, above the
  // largest double, so it is an overflow error rather than inf, while the subnormal rows keep full
  // accuracy. A Fraction stays a Fraction and an mpf comes back as a float.
  const UnaryCase cases[] = {
      {"abs(True)", B(true), I(1)},
      {"abs(-5)", I(-5), I(5)},
      {"abs(-2**63)", I(INT64_MIN), Pow(2, 63)},
      {"abs(-2**70)", Minus(Pow(2, 70)), Pow(2, 70)},
      {"abs(-2**63 - 1)", Minus(Pow(2, 63, 1)), Pow(2, 63, 1)},
      {"abs(-0.0)", F(-0.0), F(0.0)},
      {"abs(-inf)", F(-inf), F(inf)},
      {"abs(nan)", F(-nan), F(nan)},
      {"abs(complex(3, -4))", C(3, -4), F(5.0)},
      {"abs(complex(0, 0))", C(0, -0.0), F(0.0)},
      {"abs(complex(inf, nan))", C(inf, nan), F(inf)},
      {"abs(complex(nan, -inf))", C(nan, -inf), F(inf)},
      {"abs(complex(nan, 1))", C(nan, 1), F(nan)},
      {"abs(complex(1e308, 1e308))", C(1e308, 1e308), F(1.4142135623730951e308)},
      {"abs(complex(1.5e308, 1.5e308))", C(1.5e308, 1.5e308), Error(ScriptError::overflow())},
      {"abs(complex(3e-320, 4e-320))", C(3e-320, 4e-320), F(5e-320)},
      {"abs(complex(5e-324, 5e-324))", C(5e-324, 5e-324), F(5e-324)},
      {"abs(Fraction(-7, 2))", Frac(-7, 2), Frac(7, 2)},
      {"abs(mpf(-2.5))", Mpf(-2.5), F(2.5)},
      {"abs('x')", S("x"), Error(ScriptError::type("unsupported operand for abs"))},
      {"abs(None)", None(), Error(ScriptError::type("unsupported operand for abs"))},
      {"abs([1])", L({I(1)}), Error(ScriptError::type("unsupported operand for abs"))},
  };
  for (const UnaryCase& c : cases) expect_outcome(builtin_abs(c.x), c.expected, c.what);
}

TEST(Builtins, IntOfNumbers) {
  const ScriptError unsupported = ScriptError::type("unsupported operand for int");
  // Conversion truncates toward zero, so Fraction(-7, 2) gives -3. 9.2e18 fits in int64, but
  // -9.3e18 lies below -2**63 and becomes a big integer. NaN is a value error and the infinities
  // are overflow errors. An Expr is evaluated numerically, so pi gives 3, while a free symbol
  // cannot be converted. complex, None and lists are refused.
  const UnaryCase cases[] = {
      {"int(False)", B(false), I(0)},
      {"int(2**70)", Pow(2, 70), Pow(2, 70)},
      {"int(-2.7)", F(-2.7), I(-2)},
      {"int(2.7)", F(2.7), I(2)},
      {"int(-0.0)", F(-0.0), I(0)},
      {"int(9.2e18)", F(9.2e18), I(9200000000000000000)},
      {"int(-9.3e18)", F(-9.3e18), Big("-9300000000000000000")},
      {"int(2.0**63)", F(9223372036854775808.0), Pow(2, 63)},
      {"int(1e20)", F(1e20), Pow(10, 20)},
      {"int(float('nan'))", F(nan), Error(value_error("cannot convert float NaN to integer"))},
      {"int(float('inf'))", F(inf), Error(ScriptError::overflow())},
      {"int(float('-inf'))", F(-inf), Error(ScriptError::overflow())},
      {"int(Fraction(-7, 2))", Frac(-7, 2), I(-3)},
      {"int(Fraction(7, 2))", Frac(7, 2), I(3)},
      {"int(Expr -7/2)", X(sym::Expr::rational(mpq_class(-7, 2))), I(-3)},
      {"int(Expr pi)", X(sym::Expr::pi()), I(3)},
      {"int(Expr x)", X(sym::Expr::symbol("x")), Error(ScriptError::type("Cannot convert expression to float"))},
      {"int(mpf(-2.9))", Mpf(-2.9), I(-2)},
      {"int(None)", None(), Error(unsupported)},
      {"int(complex(1, 0))", C(1, 0), Error(unsupported)},
      {"int([1])", L({I(1)}), Error(unsupported)},
  };
  for (const UnaryCase& c : cases) expect_outcome(builtin_int(c.x), c.expected, c.what);
}

TEST(Builtins, IntOfText) {
  // Builds the refusal for a text; shown is the text in repr quotes, which become double quotes
  // when the text holds an apostrophe.
  auto invalid = [](std::string_view shown) {
    return Error(value_error("invalid literal for int() with base 10: " + std::string(shown)));
  };
  // Whitespace is trimmed, including no-break and em spaces, and leading zeros and one sign are
  // accepted. An underscore is allowed only between two digits, once. Texts past the int64 range
  // become big integers, while -9223372036854775808 still fits.
  const UnaryCase cases[] = {
      {"int(' 1_000 ')", S(" 1_000 "), I(1000)},
      {"int('-0')", S("-0"), I(0)},
      {"int('007')", S("007"), I(7)},
      {"int('0_7')", S("0_7"), I(7)},
      {"int('+5')", S("+5"), I(5)},
      {"int('\\t42\\n')", S("\t42\n"), I(42)},
      {"int() with no-break and em spaces", S("\u00a042\u2003"), I(42)},
      {"int('-9223372036854775808')", S("-9223372036854775808"), I(INT64_MIN)},
      {"int('9223372036854775808')", S("9223372036854775808"), Pow(2, 63)},
      {"int('-100000000000000000000')", S("-100000000000000000000"), Minus(Pow(10, 20))},
      {"int('')", S(""), invalid("''")},
      {"int(' ')", S(" "), invalid("' '")},
      {"int(' x ')", S(" x "), invalid("' x '")},
      {"int('+')", S("+"), invalid("'+'")},
      {"int('-_1')", S("-_1"), invalid("'-_1'")},
      {"int('_1')", S("_1"), invalid("'_1'")},
      {"int('1_')", S("1_"), invalid("'1_'")},
      {"int('1__0')", S("1__0"), invalid("'1__0'")},
      {"int('+-1')", S("+-1"), invalid("'+-1'")},
      {"int('1 2')", S("1 2"), invalid("'1 2'")},
      {"int('1.0')", S("1.0"), invalid("'1.0'")},
      {"int('0x10')", S("0x10"), invalid("'0x10'")},
      {"int('it\\'s')", S("it's"), invalid("\"it's\"")},
      // CPython reads other scripts' decimal digits; only ASCII digits are read here.
      {"int(ARABIC-INDIC DIGIT ONE)", S("\u0661"), invalid("'\u0661'")},
  };
  for (const UnaryCase& c : cases) expect_outcome(builtin_int(c.x), c.expected, c.what);
}

TEST(Builtins, IntOfTextDigitLimit) {
  // Builds the limit error reporting the counted number of digits.
  auto limit = [](int digits) {
    return Error(value_error("Exceeds the limit (4300 digits) for integer string conversion: value has " +
                             std::to_string(digits) + " digits; use sys.set_int_max_str_digits() to increase the limit"));
  };
  std::string underscored;
  // 4300 copies of "1_" plus a final "1" give 4301 digits, so underscores do not count toward the
  // limit.
  for (int i = 0; i < 4300; ++i) underscored += "1_";
  underscored += "1";
  // A sign does not count toward the limit, but leading zeros do. Exactly 4300 digits are
  // accepted, and Pow(-10, 4299) is that 4300-digit negative value.
  const UnaryCase cases[] = {
      {"4301 digits", S(std::string(4301, '1')), limit(4301)},
      {"a sign and 4301 digits", S("-" + std::string(4301, '1')), limit(4301)},
      {"4301 zeros", S(std::string(4301, '0')), limit(4301)},
      {"4301 digits with underscores", S(underscored), limit(4301)},
      {"5000 digits", S(std::string(5000, '9')), limit(5000)},
      // The text is checked before its digits are counted (CPython reports the limit here).
      {"an invalid text of 5000 digits", S(std::string(5000, '9') + "x"),
       Error(value_error("invalid literal for int() with base 10: '" + std::string(5000, '9') + "x'"))},
      {"4300 zeros", S(std::string(4300, '0')), I(0)},
      {"4300 digits", S("-1" + std::string(4299, '0')), Pow(-10, 4299)},
  };
  for (const UnaryCase& c : cases) expect_outcome(builtin_int(c.x), c.expected, c.what);
}

TEST(Builtins, Float) {
  const ScriptError not_a_number = ScriptError::type("a number is required");
  // Whitespace is trimmed, the names Infinity and NaN match in any case, and an underscore must
  // sit between digits, so '1_e3' is refused. 2**1023 fits in a double, but 2**1024 is past the
  // double range and gives an overflow error. Non-text, non-real arguments, complex among them,
  // get the "a number is required" type error.
  const UnaryCase cases[] = {
      {"float(' 1e3 ')", S(" 1e3 "), F(1000.0)},
      {"float('-Infinity')", S("-Infinity"), F(-inf)},
      {"float('nAn')", S("nAn"), F(nan)},
      {"float('1_0.5')", S("1_0.5"), F(10.5)},
      {"float('.5')", S(".5"), F(0.5)},
      {"float('abc')", S("abc"), Error(value_error("could not convert string to float: 'abc'"))},
      {"float('1_e3')", S("1_e3"), Error(value_error("could not convert string to float: '1_e3'"))},
      {"float('')", S(""), Error(value_error("could not convert string to float: ''"))},
      {"float(\"it's\")", S("it's"), Error(value_error("could not convert string to float: \"it's\""))},
      {"float(True)", B(true), F(1.0)},
      {"float(7)", I(7), F(7.0)},
      {"float(2**1023)", Pow(2, 1023), F(8.98846567431158e307)},
      {"float(2**1024)", Pow(2, 1024), Error(ScriptError::overflow())},
      {"float(Fraction(1, 3))", Frac(1, 3), F(0.3333333333333333)},
      {"float(Expr pi)", X(sym::Expr::pi()), F(3.141592653589793)},
      {"float(Expr x)", X(sym::Expr::symbol("x")), Error(ScriptError::type("Cannot convert expression to float"))},
      {"float(None)", None(), Error(not_a_number)},
      {"float(complex(1, 0))", C(1, 0), Error(not_a_number)},
      {"float([1])", L({I(1)}), Error(not_a_number)},
  };
  for (const UnaryCase& c : cases) expect_outcome(builtin_float(c.x), c.expected, c.what);
}

TEST(Builtins, Len) {
  const ScriptError no_len = ScriptError::type("object has no len()");
  // A string's length counts code points: 'héllo' is six bytes but 5 long, and the four-byte emoji
  // counts as one.
  const UnaryCase cases[] = {
      {"len('héllo')", S("héllo"), I(5)},
      {"len('')", S(""), I(0)},
      {"len('\\U0001F600a')", S("\U0001F600a"), I(2)},
      {"len([1, 2])", L({I(1), I(2)}), I(2)},
      {"len(())", T({}), I(0)},
      {"len({})", D({}), I(0)},
      {"len({1: 2, 3: 4})", D({{I(1), I(2)}, {I(3), I(4)}}), I(2)},
      {"len({1, 2, 3})", St({I(1), I(2), I(3)}), I(3)},
      {"len(5)", I(5), Error(no_len)},
      {"len(None)", None(), Error(no_len)},
      {"len(Fraction(1, 2))", Frac(1, 2), Error(no_len)},
  };
  for (const UnaryCase& c : cases) expect_outcome(builtin_len(c.x), c.expected, c.what);
}

// The work column is the number of counted additions the call makes.
TEST(Builtins, Sum) {
  // start is empty when the call passes no start argument, and work is the counted additions
  // expected.
  struct Case {
    const char* what;
    ScriptValue iterable;
    std::optional<ScriptValue> start;
    ScriptResult expected;
    std::uint64_t work;
  };
  // Ten floats of 0.1. Adding them one by one in doubles gives 0.9999999999999999, so the expected
  // 1.0 shows a compensated float sum.
  const Items tenths(10, F(0.1));
  const ScriptError unsupported_add = ScriptError::type("unsupported operand for +");
  // Additions on ints, big ints, Fractions, sequences and strings are counted, one per item
  // including the first onto the start. Once a float or an mpf appears, the rest of the sum is
  // uncounted. For [2**1024, 1.0] one counted addition is made, and converting that big integer to
  // a double then overflows.
  const Case cases[] = {
      {"sum([])", L({}), {}, I(0), 0},
      {"sum([], 2.5)", L({}), F(2.5), F(2.5), 0},
      {"sum([1, 2])", L({I(1), I(2)}), {}, I(3), 2},
      {"sum([True, True])", L({B(true), B(true)}), {}, I(2), 2},
      {"sum([2**63, 1])", L({Pow(2, 63), I(1)}), {}, Pow(2, 63, 1), 2},
      {"sum((1, 2**64, -2**64))", T({I(1), Pow(2, 64), Minus(Pow(2, 64))}), {}, I(1), 3},
      // The exact phase adds the 1; the rest is finished in doubles.
      {"sum([1, 2.5])", L({I(1), F(2.5)}), {}, F(3.5), 1},
      {"sum([1.5, 2], 1)", L({F(1.5), I(2)}), I(1), F(4.5), 0},
      {"sum([0.1] * 10)", L(tenths), {}, F(1.0), 0},
      {"sum([0.1, 0.2, 0.3]) (compensated; CPython 3.11 gives 0.6000000000000001)", L({F(0.1), F(0.2), F(0.3)}), {},
       F(0.6), 0},
      {"sum([1.0, 1e100, 1.0, -1e100])", L({F(1.0), F(1e100), F(1.0), F(-1e100)}), {}, F(2.0), 0},
      {"sum([1e308, 1e308])", L({F(1e308), F(1e308)}), {}, F(inf), 0},
      {"sum([inf, -inf])", L({F(inf), F(-inf)}), {}, F(nan), 0},
      {"sum([mpf(0.5), 1])", L({Mpf(0.5), I(1)}), {}, F(1.5), 0},
      // A Bool start is not an exact accumulator (CPython gives the int 2).
      {"sum([1], True)", L({I(1)}), B(true), F(2.0), 0},
      {"sum([2**1024, 1.0])", L({Pow(2, 1024), F(1.0)}), {}, Error(ScriptError::overflow()), 1},
      {"sum([[1], [2]], [])", L({L({I(1)}), L({I(2)})}), L({}), L({I(1), I(2)}), 2},
      {"sum(['a', 'b'], '')", L({S("a"), S("b")}), S(""), S("ab"), 2},
      {"sum([Fraction(1, 3), 1])", L({Frac(1, 3), I(1)}), {}, Frac(4, 3), 2},
      // A Fraction plus a float counts twice.
      {"sum([Fraction(1, 2), 0.5])", L({Frac(1, 2), F(0.5)}), {}, F(1.0), 3},
      {"sum([1, complex(1, 2)])", L({I(1), C(1, 2)}), {}, C(2, 2), 2},
      {"sum(['a', 'b'])", L({S("a"), S("b")}), {}, Error(unsupported_add), 1},
      {"sum([1, 'a'])", L({I(1), S("a")}), {}, Error(unsupported_add), 2},
      {"sum(5)", I(5), {}, Error(not_iterable), 0},
  };
  for (const Case& c : cases) {
    // The counter is read just around the call, so only the additions of this sum are measured.
    const std::uint64_t before = work_counter();
    const ScriptResult result = builtin_sum(c.iterable, c.start);
    EXPECT_EQ(work_counter() - before, c.work) << c.what;
    expect_outcome(result, c.expected, c.what);
  }
}

TEST(Builtins, SumStopsAtTheWorkLimit) {
  const ScriptValue numbers = L({I(1), I(2), I(3), I(4)});
  {
    // Four ints need four counted additions, so a budget of 2 runs out partway and the sum fails
    // with the work-limit error.
    WorkBudget budget(2);
    EXPECT_EQ(builtin_sum(numbers).error(), ScriptError::unsupported("work limit"));
  }
  // The exceeded flag is read after the budget's scope ends; it is true because the first block
  // ran past its limit.
  EXPECT_TRUE(take_work_exceeded());
  // Floats are summed without counted additions, so a spent budget does not stop them.
  {
    WorkBudget budget(0);
    expect_outcome(builtin_sum(L({F(1.0), I(2)})), F(3.0), "sum([1.0, 2]) without budget");
  }
  EXPECT_FALSE(take_work_exceeded());
}

TEST(Builtins, ZipAndEnumerate) {
  struct Case {
    const char* what;
    ScriptResult actual;
    ScriptResult expected;
  };
  // zip with no arguments gives an empty list.
  const Items none;
  const Items list_and_text = {L({I(1), I(2), I(3)}), S("ab")};
  const Items one_dict = {D({{I(1), I(2)}, {I(3), I(4)}})};
  const Items empty_then_number = {L({}), I(5)};
  const Items number_then_empty = {I(5), L({})};
  // Results are whole lists of tuples that stop at the shortest input, and a dict contributes its
  // keys. A non-iterable argument fails even when an empty iterable comes before it. enumerate
  // numbers its items from 0.
  const Case cases[] = {
      {"zip()", builtin_zip(none), L({})},
      {"zip([1, 2, 3], 'ab')", builtin_zip(list_and_text), L({T({I(1), S("a")}), T({I(2), S("b")})})},
      {"zip({1: 2, 3: 4})", builtin_zip(one_dict), L({T({I(1)}), T({I(3)})})},
      {"zip([], 5)", builtin_zip(empty_then_number), Error(not_iterable)},
      {"zip(5, [])", builtin_zip(number_then_empty), Error(not_iterable)},
      {"enumerate('ab')", builtin_enumerate(S("ab")), L({T({I(0), S("a")}), T({I(1), S("b")})})},
      {"enumerate([])", builtin_enumerate(L({})), L({})},
      {"enumerate({'x': 1})", builtin_enumerate(D({{S("x"), I(1)}})), L({T({I(0), S("x")})})},
      {"enumerate(None)", builtin_enumerate(None()), Error(not_iterable)},
  };
  for (const Case& c : cases) expect_outcome(c.actual, c.expected, c.what);
}

TEST(Builtins, ZipSharesTheItems) {
  const ScriptValue inner = L({});
  const Items arguments = {L({inner})};
  const ScriptResult zipped = builtin_zip(arguments);
  ASSERT_TRUE(zipped);
  // The tuple inside the zip result holds the same cell as the source item, so items are not
  // copied.
  EXPECT_EQ(zipped->list().items[0].tuple().items[0].cell(), inner.cell());
}

TEST(Builtins, Dict) {
  using Keywords = std::vector<std::pair<ScriptValue, ScriptValue>>;
  struct Case {
    const char* what;
    ScriptValue source;
    Keywords keywords;
    ScriptResult expected;
  };
  const ScriptError wrong_length = value_error("dictionary update sequence element has the wrong length");
  // A repeated key keeps its first-written key and takes the last value, so 1, 1.0 and True
  // collapse into the key 1 with 'c'. A pair may be a list or a two-character string. Keywords are
  // applied after the source and override its entries. A non-iterable element fails as not
  // iterable, while an element of the wrong length is a value error.
  const Case cases[] = {
      {"dict([('a', 1), ('a', 2)])", L({T({S("a"), I(1)}), T({S("a"), I(2)})}), {}, D({{S("a"), I(2)}})},
      {"dict([(1, 'a'), (1.0, 'b'), (True, 'c')])",
       L({T({I(1), S("a")}), T({F(1.0), S("b")}), T({B(true), S("c")})}), {}, D({{I(1), S("c")}})},
      {"dict([[1, 2]])", L({L({I(1), I(2)})}), {}, D({{I(1), I(2)}})},
      {"dict(['ab'])", L({S("ab")}), {}, D({{S("a"), S("b")}})},
      {"dict([])", L({}), {}, D({})},
      {"dict({1: 2}, x=3)", D({{I(1), I(2)}}), {{S("x"), I(3)}}, D({{I(1), I(2)}, {S("x"), I(3)}})},
      {"dict({'x': 1, 'y': 2}, x=3)", D({{S("x"), I(1)}, {S("y"), I(2)}}), {{S("x"), I(3)}},
       D({{S("x"), I(3)}, {S("y"), I(2)}})},
      {"dict([(1, 2, 3)])", L({T({I(1), I(2), I(3)})}), {}, Error(wrong_length)},
      {"dict(['abc'])", L({S("abc")}), {}, Error(wrong_length)},
      {"dict(5)", I(5), {}, Error(not_iterable)},
      {"dict([5])", L({I(5)}), {}, Error(not_iterable)},
      {"dict([(1, 2), 5])", L({T({I(1), I(2)}), I(5)}), {}, Error(not_iterable)},
  };
  for (const Case& c : cases) expect_outcome(builtin_dict(c.source, c.keywords), c.expected, c.what);
}

TEST(Builtins, DictOfADictIsANewDict) {
  const ScriptValue source = D({{I(1), I(2)}});
  const ScriptResult copy = builtin_dict(source);
  ASSERT_TRUE(copy);
  // The copy lives in its own cell; clearing its pairs leaves the source with its one entry.
  EXPECT_NE(copy->cell(), source.cell());
  copy->dict().pairs.clear();
  EXPECT_EQ(builtin_len(source)->as_int(), 1);
}

TEST(Builtins, InPlaceAddExtendsASharedList) {
  const ScriptValue list = L({I(1), I(2)});
  const ScriptValue holder = T({list});
  const std::uint64_t before = work_counter();

  // list += tuple changes the list in its own cell, so the tuple holding it sees the new item.
  const ScriptResult extended = op_iadd(list, T({I(3)}));
  ASSERT_TRUE(extended);
  EXPECT_EQ(extended->cell(), list.cell());
  EXPECT_EQ(value_repr(holder), "([1, 2, 3],)");

  // Adding a list to itself appends its three items once, giving six, and neither extension counts
  // work.
  ASSERT_TRUE(op_iadd(list, list));
  EXPECT_EQ(value_repr(holder), "([1, 2, 3, 1, 2, 3],)");
  EXPECT_EQ(work_counter() - before, 0u);

  // A refused operand leaves the list as it was.
  EXPECT_EQ(op_iadd(list, S("ab")).error(), ScriptError::type("unsupported operand for +"));
  EXPECT_EQ(op_iadd(list, St({I(4)})).error(), ScriptError::type("unsupported operand for +"));
  EXPECT_EQ(value_repr(list), "[1, 2, 3, 1, 2, 3]");
}

TEST(Builtins, InPlaceAddOfOtherKindsMakesANewValue) {
  const ScriptValue tuple = T({I(1)});
  const std::uint64_t before = work_counter();
  // A tuple += builds a new tuple with one counted addition and leaves the original (1,) as it
  // was.
  const ScriptResult longer = op_iadd(tuple, T({I(3)}));
  EXPECT_EQ(work_counter() - before, 1u);
  expect_outcome(longer, T({I(1), I(3)}), "(1,) += (3,)");
  EXPECT_NE(longer->cell(), tuple.cell());
  EXPECT_EQ(value_repr(tuple), "(1,)");

  expect_outcome(op_iadd(I(1), I(2)), I(3), "1 += 2");
  expect_outcome(op_iadd(S("a"), S("b")), S("ab"), "'a' += 'b'");
  // A list plus an int is refused as an unsupported operand.
  expect_outcome(op_iadd(L({}), I(5)), Error(ScriptError::type("unsupported operand for +")), "[] += 5");
}

}  // namespace
}  // namespace ov::rt
