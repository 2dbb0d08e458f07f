/*
 * Exercises script values from outside the runtime: truthiness, integer normalisation, type names,
 * conversion to an index, a double, an exact rational or complex parts, the sharing and borrow
 * rules of container cells, and the debug text of script errors. Table-driven tests label each
 * case so that a failure names the value that broke.
 */
#include "engine/runtime/value.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/base/exact.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/symbolic/expr.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

using namespace testing;

// 2**a - 2**b + c
ScriptValue PowerSum(unsigned long a, unsigned long b, long c) {
  mpz_class x, y;
  mpz_ui_pow_ui(x.get_mpz_t(), 2, a);
  mpz_ui_pow_ui(y.get_mpz_t(), 2, b);
  return ScriptValue::from_integer(x - y + c);
}

// A NaN float counts as true because it is nonzero, and both signed zeros are false. A complex
// number is false only when both of its parts are zero, so complex(nan, 0.0) is true.
TEST(Value, TruthValues) {
  struct Case {
    const char* what;
    ScriptValue value;
    bool truthy;
  };
  const Case cases[] = {
      {"None", None(), false},
      {"True", B(true), true},
      {"0", I(0), false},
      {"-3", I(-3), true},
      {"2**70", Pow(2, 70), true},
      {"nan", F(nan), true},
      {"0.0", F(0.0), false},
      {"-0.0", F(-0.0), false},
      {"complex(0.0, -0.0)", C(0.0, -0.0), false},
      {"complex(nan, 0.0)", C(nan, 0.0), true},
      {"complex(0.0, 2.0)", C(0.0, 2.0), true},
      {"Fraction(0, 1)", Frac(0, 1), false},
      {"''", S(""), false},
      {"'a'", S("a"), true},
      {"()", T({}), false},
      {"[]", L({}), false},
      {"[0]", L({I(0)}), true},
      {"{}", D({}), false},
      {"set()", St({}), false},
      {"Expr 0", ScriptValue::from_expr(sym::Expr::integer(0)), false},
      {"Expr x", ScriptValue::from_expr(sym::Expr::symbol("x")), true},
      {"Expr zoo", ScriptValue::from_expr(sym::Expr::complex_infinity()), true},
      {"function", ScriptValue::from_function([](auto) -> ScriptResult { return None(); }), true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_truthy(c.value), c.truthy) << c.what;
}

TEST(Value, IntegersNormaliseToTheSmallestKind) {
  // The signed 64-bit bounds stay in the small kind, and one step past either bound becomes a big
  // integer. type_name still reports "int" for both kinds, and 6/4 is reduced to 3/2.
  EXPECT_TRUE(Big("9223372036854775807").is_int());
  EXPECT_TRUE(Big("-9223372036854775808").is_int());
  EXPECT_TRUE(Big("9223372036854775808").is_big_int());
  EXPECT_TRUE(Big("-9223372036854775809").is_big_int());
  EXPECT_EQ(Big("2**70").type_name(), "int");
  EXPECT_EQ(I(1).type_name(), "int");
  EXPECT_EQ(Frac(6, 4).as_fraction(), mpq_class(3, 2));
}

TEST(Value, TypeNames) {
  EXPECT_EQ(None().type_name(), "NoneType");
  EXPECT_EQ(B(true).type_name(), "bool");
  EXPECT_EQ(C(1, 2).type_name(), "complex");
  EXPECT_EQ(Frac(1, 2).type_name(), "Fraction");
  EXPECT_EQ(D({}).type_name(), "dict");
  EXPECT_EQ(ScriptValue::from_expr(sym::Expr::pi()).type_name(), "Expr");
}

TEST(Value, ToIndex) {
  // A bool indexes as its integer value, and floats and strs are refused even when whole or
  // numeric. An integer wider than 64 bits is refused as unsupported, not as a type error.
  EXPECT_EQ(to_index(B(true)), 1);
  EXPECT_EQ(to_index(I(-7)), -7);
  EXPECT_EQ(to_index(F(2.0)).error(), ScriptError::type("an integer is required"));
  EXPECT_EQ(to_index(S("2")).error(), ScriptError::type("an integer is required"));
  EXPECT_EQ(to_index(Pow(2, 70)).error(), ScriptError::unsupported("an integer beyond 64 bits"));
}

TEST(Value, ToDouble) {
  struct Case {
    const char* what;
    ScriptValue value;
    double expected;
  };
  // 2**53 + 1 lies halfway between the doubles 2**53 and 2**53 + 2 and rounds to the even one,
  // 2**53. 2**1024 - 2**970 - 1 lies just below the midpoint between the largest double and
  // 2**1024, so it rounds down.
  const Case cases[] = {
      {"True", B(true), 1.0},
      {"2**53 + 1 rounds to even", Pow(2, 53, 1), 9007199254740992.0},
      {"2**1023", Pow(2, 1023), 8.98846567431158e307},
      {"2**1024 - 2**970 - 1 rounds to the largest double", PowerSum(1024, 970, -1), 1.7976931348623157e308},
      {"-(2**65)", Pow(-2, 65), -36893488147419103232.0},
      {"Fraction(1, 3)", Frac(1, 3), 0.3333333333333333},
      {"Fraction(-1, 10)", Frac(-1, 10), -0.1},
      {"Expr pi", ScriptValue::from_expr(sym::Expr::pi()), 3.141592653589793},
      {"Expr 1/2", ScriptValue::from_expr(sym::Expr::rational(mpq_class(1, 2))), 0.5},
  };
  // EXPECT_EQ compares doubles exactly, so each conversion must round correctly, not merely land
  // close.
  for (const Case& c : cases) EXPECT_EQ(value_to_f64(c.value), c.expected) << c.what;

  EXPECT_EQ(value_to_f64(Pow(2, 1024)).error(), ScriptError::overflow());
  // The midpoint between the largest double and 2**1024 rounds up, to even.
  EXPECT_EQ(value_to_f64(PowerSum(1024, 970, 0)).error(), ScriptError::overflow());
  EXPECT_EQ(value_to_f64(Pow(-2, 1025)).error(), ScriptError::overflow());
  // A complex number is refused even with a zero imaginary part. An expression with a free symbol
  // gets its own Type message.
  EXPECT_EQ(value_to_f64(C(1, 0)).error(), ScriptError::type("a number is required"));
  EXPECT_EQ(value_to_f64(S("1")).error(), ScriptError::type("a number is required"));
  EXPECT_EQ(value_to_f64(None()).error(), ScriptError::type("a number is required"));
  EXPECT_EQ(value_to_f64(ScriptValue::from_expr(sym::Expr::symbol("x"))).error(),
            ScriptError::type("Cannot convert expression to float"));
}

TEST(Value, FractionBeyondTheDoubleRangeIsInfinite) {
  mpz_class huge;
  mpz_ui_pow_ui(huge.get_mpz_t(), 10, 400);
  // A fraction far above the largest double becomes a signed infinity, where an integer past the
  // range gives an overflow error. 1 / 10**400 underflows to 0.0.
  EXPECT_EQ(value_to_f64(ScriptValue::from_fraction(mpq_class(huge, 3))), inf);
  EXPECT_EQ(value_to_f64(ScriptValue::from_fraction(mpq_class(-huge, 3))), -inf);
  EXPECT_EQ(value_to_f64(ScriptValue::from_fraction(mpq_class(mpz_class(1), huge))), 0.0);
}

TEST(Value, ExactForms) {
  auto tenth = value_as_expr(F(0.1));
  ASSERT_TRUE(tenth);
  // 0.1 becomes the exact rational of its binary value, whose denominator is 2**55, not 1/10.
  EXPECT_EQ(tenth->as_rational(), mpq_class("3602879701896397/36028797018963968"));
  EXPECT_FALSE(value_as_expr(F(inf)));
  EXPECT_FALSE(value_as_expr(F(nan)));
  EXPECT_FALSE(value_as_expr(C(1, 0)));
  EXPECT_FALSE(value_as_expr(S("1")));
  EXPECT_EQ(value_as_expr(B(true))->as_rational(), 1);

  EXPECT_EQ(value_as_rational(Pow(2, 70)), mpq_class(mpz_class("1180591620717411303424")));
  EXPECT_EQ(value_as_rational(Frac(2, 4)), mpq_class(1, 2));
  // A float gives no rational even when it is exactly 0.5.
  EXPECT_FALSE(value_as_rational(F(0.5)));
}

TEST(Value, ComplexPartsAndSign) {
  EXPECT_EQ(complex_parts(C(1.5, -2)), (std::pair{1.5, -2.0}));
  EXPECT_EQ(complex_parts(I(3)), (std::pair{3.0, 0.0}));
  EXPECT_FALSE(complex_parts(Pow(2, 1024)));
  EXPECT_FALSE(complex_parts(S("x")));

  // The sign follows the sign bit: -0.0 and a negated NaN give -1.0, while integer zero gives 1.0.
  EXPECT_EQ(value_repr(*sign_as_float(F(-0.0))), "-1.0");
  EXPECT_EQ(value_repr(*sign_as_float(I(0))), "1.0");
  EXPECT_EQ(value_repr(*sign_as_float(F(-nan))), "-1.0");
  EXPECT_EQ(sign_as_float(S("x")).error(), ScriptError::type("a number is required"));
}

TEST(Value, ContainersAreSharedAndChangeInPlace) {
  ScriptValue list = L({I(1)});
  ScriptValue other = list;
  ScriptValue tuple = T({list});
  {
    // The write borrow is scoped so that it ends before value_repr reads the list; a held write
    // borrow makes even reads throw.
    ExclusiveBorrow write(other.list().borrow);
    other.list().items.push_back(I(2));
  }
  EXPECT_EQ(value_repr(list), "[1, 2]");
  EXPECT_EQ(value_repr(tuple), "([1, 2],)");
  // The copy and the tuple item reach the same cell, so one push shows through all three.
  EXPECT_EQ(list.cell(), other.cell());
}

TEST(Value, BorrowConflictsUnwind) {
  ScriptValue list = L({I(1)});
  SharedBorrow reading(list.list().borrow);
  // The write borrow must throw while the shared one is alive; FAIL is reached only if it does
  // not.
  try {
    ExclusiveBorrow writing(list.list().borrow);
    FAIL() << "no fault";
  } catch (const std::logic_error& fault) {
    EXPECT_STREQ(fault.what(), "already borrowed");
  }
  ScriptValue dict = D({});
  ExclusiveBorrow writing(dict.dict().borrow);
  EXPECT_THROW(is_truthy(dict), std::logic_error);
}

TEST(Value, ReleasingTheLastHolderFreesNestedCells) {
  // Run under the sanitizer build: a leak or double free fails there.
  ScriptValue inner = L({S("a"), Pow(2, 100), Frac(1, 3)});
  ScriptValue outer = D({{S("k"), T({inner, inner})}});
  // Dropping inner leaves the list alive through the two tuple items, so both still print in full.
  inner = None();
  EXPECT_EQ(value_repr(outer), "{'k': (['a', 1267650600228229401496703205376, Fraction(1, 3)], ['a', "
                               "1267650600228229401496703205376, Fraction(1, 3)])}");
}

TEST(ScriptErrorText, DebugForm) {
  EXPECT_EQ(ScriptError::zero_division().debug_text(), "ZeroDivision");
  EXPECT_EQ(ScriptError::overflow().debug_text(), "Overflow");
  EXPECT_EQ(ScriptError::index().debug_text(), "Index");
  EXPECT_EQ(ScriptError::type("a number is required").debug_text(), "Type(\"a number is required\")");
  EXPECT_EQ(ScriptError::key("'k'").debug_text(), "Key(\"'k'\")");
  EXPECT_EQ(value_error("say \"hi\"\\\t\n\r").debug_text(), "Value(\"say \\\"hi\\\"\\\\\\t\\n\\r\")");
  EXPECT_EQ(ScriptError::other(std::string("a\0b\x01", 4)).debug_text(), "Other(\"a\\0b\\u{1}\")");
  EXPECT_EQ(ScriptError::unsupported("é").debug_text(), "Unsupported(\"é\")");
}

}  // namespace
}  // namespace ov::rt
