/*
 * Checks the runtime's printed forms of values: repr and str of scalars, containers, functions and
 * expressions, and the repr of complex numbers and of quoted or control-laden text. It also covers
 * the refusal to print integers past 4300 decimal digits, a regex match's span in code points, and
 * the markers that stop a self-containing list or dict from printing forever.
 */
#include "engine/runtime/text_forms.hpp"

#include <gtest/gtest.h>

#include "engine/runtime/regex_cells.hpp"
#include "engine/symbolic/expr.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

using namespace testing;

// repr and str differ only for Fraction, shown reduced as Fraction(-2, 1) or -2, and for text,
// whose repr takes double quotes when it holds a single quote.
TEST(TextForms, ReprAndStr) {
  struct Case {
    const char* what;
    ScriptValue value;
    const char* repr;
    const char* str;
  };
  const Case cases[] = {
      {"True", B(true), "True", "True"},
      {"None", None(), "None", "None"},
      {"-7", I(-7), "-7", "-7"},
      {"2**64", Pow(2, 64), "18446744073709551616", "18446744073709551616"},
      {"2.5", F(2.5), "2.5", "2.5"},
      {"Fraction(3, 4)", Frac(3, 4), "Fraction(3, 4)", "3/4"},
      {"Fraction(-6, 3)", Frac(-6, 3), "Fraction(-2, 1)", "-2"},
      {"text", S("it's"), "\"it's\"", "it's"},
      {"(1,)", T({I(1)}), "(1,)", "(1,)"},
      {"()", T({}), "()", "()"},
      {"(1, 'a')", T({I(1), S("a")}), "(1, 'a')", "(1, 'a')"},
      {"set()", St({}), "set()", "set()"},
      {"{1, 2}", St({I(1), I(2)}), "{1, 2}", "{1, 2}"},
      {"['a', 2.5]", L({S("a"), F(2.5)}), "['a', 2.5]", "['a', 2.5]"},
      {"[]", L({}), "[]", "[]"},
      {"{1: None}", D({{I(1), None()}}), "{1: None}", "{1: None}"},
      {"{}", D({}), "{}", "{}"},
      {"function", ScriptValue::from_function([](auto) -> ScriptResult { return None(); }), "<function>",
       "<function>"},
      {"Expr pi", ScriptValue::from_expr(sym::Expr::pi()), "pi", "pi"},
      {"Expr -1/2", ScriptValue::from_expr(sym::Expr::rational(mpq_class(-1, 2))), "-1/2", "-1/2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value_repr(c.value), c.repr) << c.what;
    EXPECT_EQ(value_str(c.value), c.str) << c.what;
  }
}

// The real part is left out when it is +0.0 (0j, 1j, nanj) but kept as -0 for negative zero, and
// only a shown real part brings parentheses. Large parts take exponent form, as 1e+16.
TEST(TextForms, ComplexRepr) {
  struct Case {
    double re, im;
    const char* text;
  };
  const Case cases[] = {
      {1, 2, "(1+2j)"},          {0, 1, "1j"},           {0, -1, "-1j"},         {-0.0, 1, "(-0+1j)"},
      {1.5, -0.5, "(1.5-0.5j)"}, {1, inf, "(1+infj)"},   {0, nan, "nanj"},       {1e16, 1, "(1e+16+1j)"},
      {nan, 0, "(nan+0j)"},      {0, 0, "0j"},           {0, -0.0, "-0j"},       {-inf, -inf, "(-inf-infj)"},
      {2.5, 0, "(2.5+0j)"},      {-0.0, -0.0, "(-0-0j)"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_repr(C(c.re, c.im)), c.text) << c.text;
}

// Single quotes are the default, and double quotes are used for text holding only single quotes;
// when both occur the single quotes are escaped. Control bytes are escaped, while é and U+2028
// stay as they are.
TEST(TextForms, StrRepr) {
  struct Case {
    std::string text;
    const char* repr;
  };
  const Case cases[] = {
      {"it's", "\"it's\""},
      {"both ' and \"", "'both \\' and \"'"},
      {"say \"hi\"", "'say \"hi\"'"},
      {"a\tb\nc\rd\\e", "'a\\tb\\nc\\rd\\\\e'"},
      {std::string("\0", 1), "'\\x00'"},
      {"\x1b[0m", "'\\x1b[0m'"},
      {"\x7f", "'\\x7f'"},
      {"é\u2028", "'é\u2028'"},
      {"", "''"},
  };
  for (const Case& c : cases) EXPECT_EQ(str_repr(c.text), c.repr) << c.repr;
}

// 10**4300 has 4301 digits and 14285 bits, since 4300 * log2(10) is about 14284.2. repr and str
// therefore show its bit length, and the checked conversion returns the Value error. 2**14287 is
// about 10**4300.8, one digit past the limit.
TEST(TextForms, IntegerDigitLimit) {
  const std::string limit_message =
      "Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() to increase "
      "the limit";
  const ScriptValue at_limit = Pow(10, 4299);  // 4300 digits
  EXPECT_EQ(value_repr(at_limit), "1" + std::string(4299, '0'));
  const ScriptValue negative_at_limit = Pow(-10, 4299);
  EXPECT_EQ(value_repr(negative_at_limit), "-1" + std::string(4299, '0'));

  const ScriptValue beyond = Pow(10, 4300);  // 4301 digits, 14285 bits
  EXPECT_EQ(value_repr(beyond), "<int of 14285 bits>");
  EXPECT_EQ(value_str(beyond), "<int of 14285 bits>");
  EXPECT_EQ(int_to_decimal_checked(beyond.as_big_int()).error(), ScriptError::value(limit_message));
  // Far beyond: refused by its bit length alone.
  EXPECT_EQ(value_repr(Pow(2, 100000)), "<int of 100001 bits>");
  // 2**14287 has 4301 digits; 2**14284 - 1 has 4300.
  EXPECT_FALSE(int_to_decimal_checked(Pow(2, 14287).as_big_int()));
  EXPECT_EQ(int_to_decimal_checked(Pow(2, 14284, -1).as_big_int())->size(), 4300u);
}

// Spans are stored as byte offsets, and é takes two bytes in UTF-8, so the printed span is one
// less.
TEST(TextForms, MatchCountsCodePoints) {
  auto match = Rc<MatchCell>::make();
  match->text = S("héllo");
  match->spans = {{true, 3, 6}};  // "llo" at bytes 3..6, code points 2..5
  EXPECT_EQ(value_repr(ScriptValue::from_match(match)), "<re.Match object; span=(2, 5), match='llo'>");
}

TEST(TextForms, SelfContainingContainersPrintAMarker) {
  ScriptValue list = L({I(1)});
  {
    // The exclusive borrow lives only in this block, so it is released before value_repr reads the
    // list.
    ExclusiveBorrow write(list.list().borrow);
    list.list().items.push_back(list);
    list.list().items.push_back(T({list}));
  }
  EXPECT_EQ(value_repr(list), "[1, [...], ([...],)]");

  ScriptValue dict = D({});
  {
    ExclusiveBorrow write(dict.dict().borrow);
    dict.dict().pairs.push_back({S("self"), dict});
  }
  EXPECT_EQ(value_repr(dict), "{'self': {...}}");
  // Break the cycles so the cells are released.
  list.list().items.clear();
  dict.dict().pairs.clear();
}

}  // namespace
}  // namespace ov::rt
