/*
 * Tests how native procedure inputs become script values and how script values are written as
 * JSON, plus the removal of a name keyword. value_from_input maps each NativeInput alternative to
 * a script value, building new lists on every call; value_to_json turns a value into a JSON tree,
 * which json::write renders for comparison. The static assertions tie the InputVariant enumerators
 * to the positions of the matching types in NativeInput.
 */
#include "engine/runtime/procedure_io.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "engine/json/json.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/symbolic/expr_build.hpp"
#include "engine/symbolic/expr_power.hpp"
#include "engine/symbolic/poly.hpp"
#include "engine/tests/runtime_values.hpp"

namespace ov::rt {
namespace {

using namespace testing;
using sym::Expr;

// If the variant's order changes, these fail at compile time instead of letting an enumerator
// select the wrong alternative.
static_assert(std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(InputVariant::Float), NativeInput>, double>);
static_assert(std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(InputVariant::Bool), NativeInput>, bool>);
static_assert(
    std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(InputVariant::Edges), NativeInput>, std::vector<Edge>>);

std::string shown(const ScriptValue& value) { return std::string(value.type_name()) + " " + value_repr(value); }

TEST(ValueFromInput, EachVariant) {
  struct Case {
    const char* what;
    NativeInput input;
    std::string expected;
  };
  const Case cases[] = {
      {"Float", 2.5, "float 2.5"},
      {"Float -0.0 stays", -0.0, "float -0.0"},
      {"Int", std::int64_t{-3}, "int -3"},
      {"Str", std::string("héllo"), "str 'héllo'"},
      {"Bool", true, "bool True"},
      {"Vector", std::vector<double>{1.0, 2.5}, "list [1.0, 2.5]"},
      {"empty Vector", std::vector<double>{}, "list []"},
      {"Matrix", std::vector<std::vector<double>>{{1, 2}, {3, 4}}, "list [[1.0, 2.0], [3.0, 4.0]]"},
      {"empty Matrix", std::vector<std::vector<double>>{}, "list []"},
      {"Edges with and without a weight",
       std::vector<Edge>{{"A", "B", 4.0}, {"B", "C", std::nullopt}},
       "list [('A', 'B', 4.0), ('B', 'C')]"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(value_from_input(c.input)), c.expected) << c.what;
}

// Two calls on one input give distinct outer and inner lists, and the rows within one result are
// distinct cells too, so changing one can't show up in another.
TEST(ValueFromInput, EveryCallMakesNewLists) {
  const NativeInput matrix = std::vector<std::vector<double>>{{1.0}, {2.0}};
  const ScriptValue first = value_from_input(matrix);
  const ScriptValue second = value_from_input(matrix);
  EXPECT_NE(first.cell(), second.cell());
  EXPECT_NE(first.list().items[0].cell(), second.list().items[0].cell());
  EXPECT_NE(first.list().items[0].cell(), first.list().items[1].cell());
}

std::string json_text(const ScriptValue& value) { return json::write(value_to_json(value)); }

// Builds a Poly value directly from integer coefficients, lowest degree first, in the named
// generator.
ScriptValue poly(std::vector<long> coefficients, const char* generator) {
  auto record = Rc<sym::PolyRecord>::make();
  for (long c : coefficients) record->coefficients.emplace_back(c);
  record->generator = Rc<sym::SharedText>::make(generator);
  return ScriptValue::from_poly(record);
}

// Integers are written as numbers up to 4300 digits and as null beyond; floats that aren't finite
// become null and -0.0 is written as 0.0. Dict member names are the keys' str() texts, so a later
// key with the same text replaces the value but keeps the first one's place. Exprs with a numeric
// value become a double, or a string of digits when too big for one, and symbolic ones become
// their text.
TEST(ValueToJson, Table) {
  // 10**4299: a one followed by 4299 zeros, which is 4300 digits.
  const std::string digits_4300 = "1" + std::string(4299, '0');
  const Expr x = Expr::symbol("x");
  const Expr x_plus_1 = sym::add_exprs(Expr::integer(1), x);
  struct Case {
    const char* what;
    ScriptValue value;
    std::string expected;
  };
  const Case cases[] = {
      {"None", None(), "null"},
      {"True", B(true), "true"},
      {"Int", I(-42), "-42"},
      {"2**100", Pow(2, 100), "1267650600228229401496703205376"},
      {"-(2**70)", Big("-1180591620717411303424"), "-1180591620717411303424"},
      {"10**4299 has 4300 digits", Pow(10, 4299), digits_4300},
      {"10**4300 has 4301 digits", Pow(10, 4300), "null"},
      {"0.1", F(0.1), "0.1"},
      {"-0.0", F(-0.0), "0.0"},
      {"nan", F(nan), "null"},
      {"inf", F(inf), "null"},
      {"-inf", F(-inf), "null"},
      {"complex(1, nan)", C(1.0, nan), R"({"re":1.0,"im":null})"},
      {"complex(-0.0, -2.5)", C(-0.0, -2.5), R"({"re":0.0,"im":-2.5})"},
      {"Fraction 1/3", Frac(1, 3), "0.3333333333333333"},
      {"Fraction beyond the double range", ScriptValue::from_fraction(mpq_class(mpz_class("1" + std::string(400, '0')), 3)),
       "null"},
      {"Str", S("a\"é"), R"("a\"é")"},
      {"tuple of a list and a set", T({L({I(1), F(2.5)}), St({S("a"), None()})}), R"([[1,2.5],["a",null]])"},
      {"empty list", L({}), "[]"},
      {"dict keys 1 and '1' fall together", D({{I(1), S("a")}, {S("1"), S("b")}}), R"({"1":"b"})"},
      {"dict keys 1 and 1.0 stay two", D({{I(1), S("a")}, {F(1.0), S("b")}}), R"({"1":"a","1.0":"b"})"},
      {"a repeated name keeps its first place", D({{I(1), S("a")}, {I(2), S("b")}, {S("1"), S("c")}}),
       R"({"1":"c","2":"b"})"},
      {"member names are str() texts",
       D({{B(true), I(1)}, {Frac(1, 2), I(2)}, {ScriptValue::from_fraction(mpq_class(4)), I(3)}, {T({I(1), S("a")}), I(4)}}),
       R"j({"True":1,"1/2":2,"4":3,"(1, 'a')":4})j"},
      {"function", ScriptValue::from_function([](auto) -> ScriptResult { return ScriptValue::none(); }), "null"},
      {"Expr 2*pi", X(sym::mul_expr(Expr::integer(2), Expr::pi())), "6.283185307179586"},
      {"Expr 1/2", X(Expr::rational(mpq_class(1, 2))), "0.5"},
      {"Expr pi**1000 evaluates to inf", X(sym::pow_expr(Expr::pi(), Expr::integer(1000))), "null"},
      {"Expr 10**400 is beyond the doubles", X(sym::pow_expr(Expr::integer(10), Expr::integer(400))),
       "\"1" + std::string(400, '0') + "\""},
      {"Expr x + 1", X(x_plus_1), R"("x + 1")"},
      {"Expr zoo has no value", X(Expr::complex_infinity()), R"("zoo")"},
      {"Poly", poly({1, 2, 1}, "x"), R"("x**2 + 2*x + 1")"},
      {"zero Poly", poly({}, "t"), R"("0")"},
      {"Mpf", Mpf(2.5), "2.5"},
      {"Mpf -0.0", Mpf(-0.0), "0.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(json_text(c.value), c.expected) << c.what;
}

// A container reached again while it is still being written becomes null: in the list [1, list,
// dict], the inner list is null and the dict's back member points at the list being written, so it
// is null too.
TEST(ValueToJson, ContainerHoldingItselfEndsInNull) {
  const ScriptValue list = L({I(1)});
  const ScriptValue dict = D({});
  list.list().items.push_back(list);
  list.list().items.push_back(dict);
  dict.dict().pairs.emplace_back(S("back"), list);
  EXPECT_EQ(json_text(list), R"([1,null,{"back":null}])");
  EXPECT_EQ(json_text(dict), R"({"back":[1,null,null]})");
  // The same list twice side by side is no cycle.
  EXPECT_EQ(json_text(T({L({I(1)}), L({I(1)})})), "[[1],[1]]");
  // The same list placed twice side by side is written in full both times, since neither copy is
  // inside the other.
  const ScriptValue shared = L({I(7)});
  EXPECT_EQ(json_text(T({shared, shared})), "[[7],[7]]");
  // After writing, the list's borrow marker is free again.
  EXPECT_TRUE(list.list().borrow.is_free());
  // Emptying both containers removes the cycle before they leave scope.
  list.list().items.clear();
  dict.dict().pairs.clear();
}

// nan becomes null in its place and the order of the items is kept.
TEST(ValueToJson, ValuesToJsonKeepsOrder) {
  const ScriptValue items[] = {I(1), F(nan), S("z")};
  EXPECT_EQ(json::write(json::Value::array(values_to_json(items))), R"([1,null,"z"])");
}

// take_name_keyword removes the first pair whose key is exactly 'name' and returns its value; the
// other pairs, including a later 'name', stay in order, and keys differing in case or length are
// left alone.
TEST(TakeNameKeyword, Table) {
  struct Case {
    const char* what;
    Pairs keywords;
    std::string taken;      // repr of the value, or "none"
    std::string remaining;  // the keys left, in order
  };
  const Case cases[] = {
      {"second of two", {{S("title"), I(1)}, {S("name"), S("n")}}, "'n'", "'title'"},
      {"first of two names", {{S("name"), I(1)}, {S("x"), I(2)}, {S("name"), I(3)}}, "1", "'x', 'name'"},
      {"no name", {{S("title"), I(1)}, {S("Name"), I(2)}, {S("names"), I(3)}}, "none", "'title', 'Name', 'names'"},
      {"empty list", {}, "none", ""},
  };
  // Each case is copied because take_name_keyword changes the keyword list and the table is const.
  for (Case c : cases) {
    const std::optional<ScriptValue> taken = take_name_keyword(c.keywords);
    EXPECT_EQ(taken ? value_repr(*taken) : "none", c.taken) << c.what;
    std::string keys;
    for (const auto& pair : c.keywords) keys += (keys.empty() ? "" : ", ") + value_repr(pair.first);
    EXPECT_EQ(keys, c.remaining) << c.what;
  }
}

}  // namespace
}  // namespace ov::rt
