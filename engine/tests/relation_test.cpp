#include "engine/core/relation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/expr_bounds.hpp"
#include "engine/core/request.hpp"
#include "engine/core/solve.hpp"
#include "engine/tests/relation_fixture.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/text_fields.hpp"

namespace {

using namespace ov::core;
namespace json = ov::json;

NumExpr expr(const char* text) {
  auto built = build_num_expr(*json::parse(text));
  EXPECT_TRUE(built.has_value()) << text;
  return built ? *built : NumExpr{NumExpr::Number{0.0}};
}

std::string with_relation(const std::string& relation) {
  return R"({"kinds": {"length": {"dim": ["0", "1"], "unit": "m"}}, "relations": [)" + relation + "]}";
}

// ---------------------------------------------------------------------------
// Relation records

TEST(RelationRecordTest, LoaderMessages) {
  const char* const bare = R"("forms": {}, "residual_terms": [], "residual_bounded": [])";
  struct Case {
    std::string relation;
    const char* message;
  };
  const std::vector<Case> cases = {
      {R"({"forms": {}, "residual_terms": [], "residual_bounded": []})", "no symbols"},
      {R"({"symbols": [], "forms": {}, "residual_terms": [], "residual_bounded": []})", "no symbols"},
      {R"({"symbols": {}, "residual_terms": [], "residual_bounded": []})", "no forms"},
      {R"({"symbols": {}, "forms": {"x": {}}, "residual_terms": [], "residual_bounded": []})", "bad forms"},
      {R"({"symbols": {}, "forms": {}, "residual_terms": []})", "expected a list"},
      {R"({"symbols": {}, "forms": {}, "residual_terms": {}, "residual_bounded": []})", "expected a list"},
      {R"({"symbols": {}, "forms": {"x": [{"terms": [], "bounded_terms": []}]}, "residual_terms": [],
           "residual_bounded": []})",
       "an expression node must be an object"},
      {R"({"symbols": {}, "forms": {"x": [{"form": {"n": 1}, "bounded_terms": []}]}, "residual_terms": [],
           "residual_bounded": []})",
       "expected a list"},
      {R"({"symbols": {}, "forms": {"x": [{"form": {"n": 1}, "terms": []}]}, "residual_terms": [],
           "residual_bounded": []})",
       "expected a list"},
      {R"({"symbols": {}, "forms": {}, "residual_terms": [{"f": "nope", "a": [{"n": 1}]}], "residual_bounded": []})",
       "unsupported function nope"},
      {std::string(R"({"key": "k", "order": ["x"], "symbols": {"x": {"default": {"value": true}}}, )") + bare + "}",
       "k: bad default"},
      {std::string(R"({"order": ["x"], "symbols": {"x": {"default": {"unit": "m"}}}, )") + bare + "}", ": bad default"},
      {std::string(R"({"order": ["x"], "symbols": {"x": {"default": {"value": "abc"}}}, )") + bare + "}",
       "invalid float literal"},
      {std::string(R"({"order": ["x"], "symbols": {"x": {"default": {"value": "1_0"}}}, )") + bare + "}",
       "invalid float literal"},
      {std::string(R"({"order": ["x"], "symbols": {"x": {"default": {"value": " \t"}}}, )") + bare + "}",
       "cannot parse float from empty string"},
      // A name in "order" without its record is broken data: the load fails.
      {std::string(R"({"order": ["x"], "symbols": {}, )") + bare + "}", "no symbol x"},
  };
  for (const Case& c : cases) {
    auto loaded = load_model_pack(with_relation(c.relation));
    ASSERT_FALSE(loaded.has_value()) << c.relation;
    EXPECT_EQ(loaded.error(), c.message) << c.relation;
  }
}

TEST(RelationRecordTest, FieldsAndDefaults) {
  auto loaded = load_model_pack(with_relation(R"({
    "key": "k", "name": "N", "equation": "y = x", "lhs": "y", "order": ["y", "x", "z", "w", "v"],
    "symbols": {
      "y": {"sign": "", "role": "", "kind": "length", "desc": "height"},
      "x": {"default": {"value": " 2.5 ", "unit": "m", "unless": ["a", 1], "assumption": ""}, "sign": "positive"},
      "z": {"default": 3},
      "w": {"default": {"value": 1e999}},
      "v": {"default": {"value": "-INF"}},
      "unused": {"kind": "length"}
    },
    "forms": {"y": [{"alt": "text", "variants": {"a": 1}, "form": {"s": "x"}, "terms": [], "bounded_terms": []},
                    {"alt": {"s": "x"}, "variants": [{"n": 1}], "form": {"s": "x"}, "terms": [{"n": 0}],
                     "bounded_terms": []}]},
    "requires": ["a_b", 3], "dimensions_consistent": true, "residual_terms": [{"s": "y"}],
    "residual_bounded": [], "examples": ["e"], "family": "f"})"));
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  const Relation& r = loaded->relations.at(0);
  EXPECT_EQ(r.key, "k");
  EXPECT_EQ(r.lhs, "y");
  ASSERT_EQ(r.symbols.size(), 5u);  // members that "order" does not name are not loaded
  EXPECT_EQ(r.symbols[0].sign, "any");
  EXPECT_EQ(r.symbols[0].role, "plain");
  ASSERT_TRUE(r.symbols[1].default_value.has_value());
  EXPECT_EQ(r.symbols[1].default_value->value, 2.5);
  EXPECT_EQ(r.symbols[1].default_value->unit, "m");
  EXPECT_EQ(r.symbols[1].default_value->assumption, std::optional<std::string>(""));
  EXPECT_EQ(r.symbols[1].default_value->unless, std::vector<std::string>{"a"});
  EXPECT_EQ(r.symbols[1].sign, "positive");
  EXPECT_FALSE(r.symbols[2].default_value.has_value());  // a default that is no object
  EXPECT_EQ(r.symbols[3].default_value->value, 0.0);     // a literal beyond the double range
  EXPECT_EQ(r.symbols[4].default_value->value, -INFINITY);
  const std::vector<RelationForm>& forms = r.forms.at("y");
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_FALSE(forms[0].alt.has_value());
  EXPECT_TRUE(forms[0].variants.empty());
  EXPECT_TRUE(forms[1].alt.has_value());
  EXPECT_EQ(forms[1].variants.size(), 1u);
  EXPECT_EQ(forms[1].terms.size(), 1u);
  EXPECT_EQ(r.requires_, std::vector<std::string>{"a_b"});
  EXPECT_TRUE(r.dimensions_consistent);

  auto bare = load_model_pack(with_relation(R"({"symbols": {}, "forms": {}, "residual_terms": [],
                                                 "residual_bounded": []})"));
  ASSERT_TRUE(bare.has_value());
  const Relation& b = bare->relations.at(0);
  EXPECT_TRUE(b.symbols.empty() && b.forms.empty() && b.key.empty() && b.name.empty() && b.equation.empty());
  EXPECT_FALSE(b.dimensions_consistent);
}

// ---------------------------------------------------------------------------
// Error bounds and reliability

TEST(ExprBoundsTest, CancellationUnderflowAndOverflow) {
  const Bindings none;
  const NumExpr cancel_plus_one = expr(R"({"+": [{"n": 1e300}, {"n": -1e300}, {"n": 1}]})");
  auto v = eval_bounded(cancel_plus_one, none);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->re, 1.0);
  EXPECT_NEAR(v->err, 8.9e284, 0.05e284);
  EXPECT_FALSE(is_well_determined(none, cancel_plus_one));
  EXPECT_EQ(log10_magnitude(none, cancel_plus_one), 0.0);
  EXPECT_TRUE(value_is_reliable(cancel_plus_one, none));

  const NumExpr cancel = expr(R"({"+": [{"n": 1e300}, {"n": -1e300}]})");
  EXPECT_EQ(eval_bounded(cancel, none)->re, 0.0);
  EXPECT_FALSE(is_well_determined(none, cancel));
  EXPECT_FALSE(log10_magnitude(none, cancel).has_value());
  EXPECT_FALSE(log10_estimate(cancel, none).has_value());
  EXPECT_FALSE(value_is_reliable(cancel, none));

  const NumExpr tiny = expr(R"({"*": [{"n": 1e-200}, {"n": 1e-200}]})");
  EXPECT_EQ(eval_bounded(tiny, none)->re, 0.0);
  EXPECT_FALSE(log10_magnitude(none, tiny).has_value());
  EXPECT_EQ(log10_estimate(tiny, none), -400.0);

  const NumExpr pole = expr(R"({"^": [{"n": 0}, {"n": -1}]})");
  EXPECT_EQ(eval_bounded(pole, none)->err, INFINITY);
  EXPECT_FALSE(is_well_determined(none, pole));

  const NumExpr big_exp = expr(R"({"f": "exp", "a": [{"n": 1000}]})");
  EXPECT_EQ(eval_bounded(big_exp, none)->re, INFINITY);
  EXPECT_NEAR(*log10_estimate(big_exp, none), 434.294, 0.001);
  EXPECT_EQ(sign_of(big_exp, none), 1.0);
}

TEST(ExprBoundsTest, SignsFromStructure) {
  const Bindings none;
  struct Case {
    const char* tree;
    std::optional<double> sign;
  };
  const Case cases[] = {
      {R"({"^": [{"n": -2}, {"n": 3}]})", -1.0},
      {R"({"^": [{"n": -2}, {"n": 2}]})", 1.0},
      {R"({"^": [{"n": -2}, {"n": 0.5}]})", std::nullopt},
      {R"({"*": [{"n": -1e200}, {"n": 1e200}]})", -1.0},                     // overflows, sign from factors
      {R"({"+": [{"*": [{"n": -1e200}, {"n": 1e200}]}, {"n": 1}]})", -1.0},  // the dominant term's sign
      {R"({"+": [{"n": 1e300}, {"n": -1e300}]})", std::nullopt},
      {R"({"*": []})", 1.0},
  };
  for (const Case& c : cases) EXPECT_EQ(sign_of(expr(c.tree), none), c.sign) << c.tree;
}

TEST(ExprBoundsTest, FunctionBoundsAndHelpers) {
  const Bindings x{{"x", 0.5}};
  struct Case {
    const char* tree;
    double bound;  // the bound before the function's own rounding is added
  };
  const double d = 0.5 * 2.220446049250313e-16;
  const Case cases[] = {
      {R"({"f": "sin", "a": [{"s": "x"}]})", d},
      {R"({"f": "tan", "a": [{"s": "x"}]})", d * (std::tan(0.5) * std::tan(0.5) + 1)},
      {R"({"f": "asin", "a": [{"s": "x"}]})", d / std::sqrt(0.75)},
      {R"({"f": "atan", "a": [{"s": "x"}]})", d / 1.25},
      {R"({"f": "exp", "a": [{"s": "x"}]})", d * std::exp(0.5)},
      {R"({"f": "log", "a": [{"s": "x"}]})", d / 0.5},
      {R"({"f": "log1p", "a": [{"s": "x"}]})", d / 1.5},
      {R"({"f": "cosh", "a": [{"s": "x"}]})", d * std::cosh(0.5)},
  };
  for (const Case& c : cases) {
    const NumExpr tree = expr(c.tree);
    auto v = eval_bounded(tree, x);
    ASSERT_TRUE(v.has_value()) << c.tree;
    EXPECT_DOUBLE_EQ(v->err, c.bound + std::hypot(v->re, v->im) * 4.440892098500626e-16) << c.tree;
  }
  EXPECT_TRUE(contains_log1p(expr(R"({"^": [{"n": 2}, {"f": "log1p", "a": [{"s": "x"}]}]})")));
  EXPECT_FALSE(contains_log1p(expr(R"({"f": "log", "a": [{"s": "x"}]})")));
  EXPECT_EQ(residual_sum_at({}, x, "y", 3.0), std::make_pair(0.0, 0.0));
  auto sum = residual_sum_at({expr(R"({"s": "y"})"), expr(R"({"n": -1})")}, x, "y", 3.0);
  ASSERT_TRUE(sum.has_value());
  EXPECT_EQ(sum->first, 2.0);
  EXPECT_FALSE(residual_sum_at({expr(R"({"s": "z"})")}, x, "y", 3.0).has_value());
  EXPECT_FALSE(residual_sum_at({expr(R"({"c": [1, 1]})")}, x, "y", 3.0).has_value());
}

// Arguments of the arc functions next to their ends, with the angles of
// CPython's math: read as the end when only rounding separates them from it
// (beyond by no more than the bound, short of it by no more than the bound
// and 4 * 2^-52), else taken as they are. eval_complex itself never reads.
TEST(ExprBoundsTest, ArgumentsNextToTheEndsOfTheArcFunctions) {
  const double complex = std::numeric_limits<double>::quiet_NaN();  // the complex value stays
  const struct {
    const char* tree;
    bool at_end;  // read as the end
    double re;
  } cases[] = {
      // 1.9 * 1.9^-1 is 1 - 2^-53: one rounding short of 1.
      {R"({"f": "acos", "a": [{"*": [{"n": 1.9}, {"^": [{"n": 1.9}, {"n": -1}]}]}]})", true, 0.0},
      {R"({"f": "asin", "a": [{"*": [{"n": 1.9}, {"^": [{"n": 1.9}, {"n": -1}]}]}]})", true, 1.5707963267948966},
      // 0.7000000000000001 * 0.7^-1 is 1 + 2^-52, within its bound of 4.5 * 2^-52.
      {R"({"f": "acos", "a": [{"*": [{"n": -0.7000000000000001}, {"^": [{"n": 0.7}, {"n": -1}]}]}]})",
       true, 3.141592653589793},
      {R"({"f": "asin", "a": [{"*": [{"n": -0.7000000000000001}, {"^": [{"n": 0.7}, {"n": -1}]}]}]})",
       true, -1.5707963267948966},
      // A number's bound is one rounding, 2^-52 of itself: 1 + 2^-52 and
      // 1 - 2^-53 lie within it of 1, 1 + 2^-51 and 1 - 2^-52 do not.
      {R"({"f": "acos", "a": [{"n": 1.0000000000000002}]})", true, 0.0},
      {R"({"f": "acos", "a": [{"n": 1.0000000000000004}]})", false, complex},
      {R"({"f": "acos", "a": [{"n": 0.9999999999999999}]})", true, 0.0},
      {R"({"f": "acos", "a": [{"n": 0.9999999999999998}]})", false, 2.1073424255447017e-08},
      // (20000.02 - 20000) / 0.02 is 1 + 2.2e-11, beyond 1 but within its
      // bound of 9e-10: read as 1 (whose angle 0 the solver then refuses, its
      // bound leaving it no digit), and -1 - 2.2e-11 as -1; with
      // 20000.01999999999 it is 1 - 5.2e-10, short of 1 by more than rounding:
      // it stands (acos(0.9999999995) is 3.16e-5).
      {R"({"f": "acos", "a": [{"*": [{"+": [{"n": 20000.02}, {"n": -20000}]}, {"^": [{"n": 0.02}, {"n": -1}]}]}]})",
       true, 0.0},
      {R"({"f": "acos", "a": [{"*": [{"+": [{"n": 20000}, {"n": -20000.02}]}, {"^": [{"n": 0.02}, {"n": -1}]}]}]})",
       true, 3.141592653589793},
      {R"({"f": "acos", "a": [{"*": [{"+": [{"n": 20000.01999999999}, {"n": -20000}]}, {"^": [{"n": 0.02}, {"n": -1}]}]}]})",
       false, 3.23687796577797e-05},
      // Lambert W 4.3e-17 above -1/e: one rounding short of the branch point.
      {R"({"f": "LambertW", "a": [{"*": [{"n": -0.3678794411714423}, {"n": 1}]}]})", true, -1.0},
      {R"({"f": "LambertW", "a": [{"*": [{"n": -0.3678794411714423}, {"n": 1}]}, {"n": -1}]})", true, -1.0},
  };
  for (const auto& c : cases) {
    const NumExpr tree = expr(c.tree);
    auto read = eval_near_branch_points(tree, {});
    auto plain = eval_complex(tree, {});
    auto bounded = eval_bounded(tree, {});
    ASSERT_TRUE(read.has_value() && plain.has_value() && bounded.has_value()) << c.tree;
    EXPECT_EQ(bounded->re, read->re) << c.tree;
    EXPECT_EQ(bounded->im, read->im) << c.tree;
    EXPECT_EQ(read->re != plain->re || read->im != plain->im, c.at_end) << c.tree;
    if (std::isnan(c.re)) {
      EXPECT_NE(read->im, 0.0) << c.tree;
    } else {
      EXPECT_EQ(read->re, c.re) << c.tree;
      EXPECT_EQ(read->im, 0.0) << c.tree;
    }
  }
}

// An argument within its bound of +-1 but farther than 4 epsilon, on either
// side, leaves the angle only the digits its bound allows (on the exact
// doubles (20000.02 - 20000) / 0.02 is 1 + 2.18e-11, where the decimals typed
// may mean 1 - 5e-11); within 4 epsilon it is the end, beyond its bound it
// has no real value, and short of it by more than its bound it is a real angle.
TEST(ExprBoundsTest, ArgumentsDoubtfulAtAnEnd) {
  const struct {
    const char* tree;
    bool doubtful;
  } cases[] = {
      {R"({"f": "acos", "a": [{"*": [{"+": [{"n": 20000.02}, {"n": -20000}]}, {"^": [{"n": 0.02}, {"n": -1}]}]}]})",
       true},
      {R"({"f": "acos", "a": [{"*": [{"+": [{"n": 20000.01999999999}, {"n": -20000}]}, {"^": [{"n": 0.02}, {"n": -1}]}]}]})",
       true},
      {R"({"f": "asin", "a": [{"*": [{"+": [{"n": 20000}, {"n": -20000.02}]}, {"^": [{"n": 0.02}, {"n": -1}]}]}]})",
       true},
      // Inside a larger tree.
      {R"({"+": [{"n": 1}, {"*": [{"n": 2}, {"f": "acos", "a": [{"*": [{"+": [{"n": 20000.02}, {"n": -20000}]},
          {"^": [{"n": 0.02}, {"n": -1}]}]}]}]}]})", true},
      // Rounding alone: the end.
      {R"({"f": "acos", "a": [{"*": [{"n": -0.7000000000000001}, {"^": [{"n": 0.7}, {"n": -1}]}]}]})", false},
      {R"({"f": "acos", "a": [{"n": 1.0000000000000002}]})", false},
      // Beyond the bound: no real value; short of it: a real angle.
      {R"({"f": "acos", "a": [{"n": 1.0000000000000004}]})", false},
      {R"({"f": "acos", "a": [{"n": 0.9999999995}]})", false},
      {R"({"f": "acos", "a": [{"*": [{"+": [{"n": 20000.01}, {"n": -20000}]}, {"^": [{"n": 0.02}, {"n": -1}]}]}]})",
       false},
      // Lambert W next to -1/e is not an angle.
      {R"({"f": "LambertW", "a": [{"+": [{"n": -0.36787944117}, {"n": 1e-12}, {"n": -1e-12}]}]})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(argument_doubtful_at_an_end(expr(c.tree), {}), c.doubtful) << c.tree;
}

// ---------------------------------------------------------------------------
// The relation solver on small relations

// A relation for x with the given forms, x under the sign rule, residual x - r.
Relation relation_for_x(const std::string& forms, const std::string& sign = "any") {
  auto loaded = load_model_pack(with_relation(
      R"({"key": "k", "order": ["x", "r"], "symbols": {"x": {"kind": "length", "sign": ")" + sign +
      R"("}, "r": {"kind": "length"}}, "forms": {"x": [)" + forms +
      R"(]}, "dimensions_consistent": true, "residual_terms": [{"s": "x"}, {"*": [{"n": -1}, {"s": "r"}]}],
         "residual_bounded": []})"));
  EXPECT_TRUE(loaded.has_value()) << (loaded ? "" : loaded.error());
  return loaded ? loaded->relations.at(0) : Relation{};
}

std::string form_of(const std::string& tree) { return R"({"form": )" + tree + R"(, "terms": [], "bounded_terms": []})"; }

TEST(RelationSolverTest, RootsDuplicatesAndFailures) {
  using F = RelationFailure;
  // A second form 5e-7 off the first is polished onto the same root and
  // counts once (two distinct roots are the quadratic's case in the path test).
  const Relation same = relation_for_x(form_of(R"({"s": "r"})") + "," + form_of(R"({"*": [{"s": "r"}, {"n": 1.0000005}]})"));
  auto one = solve_for_target(same, "x", {{"r", 1.0}});
  ASSERT_TRUE(std::holds_alternative<RelationRoot>(one));
  EXPECT_EQ(std::get<RelationRoot>(one).value, 1.0);

  const Relation none = relation_for_x("");
  auto no_forms = solve_for_target(none, "x", {{"r", 1.0}});
  ASSERT_TRUE(std::holds_alternative<F>(no_forms));
  EXPECT_TRUE(std::holds_alternative<F::NoRealValue>(std::get<F>(no_forms).failure));
  EXPECT_TRUE(std::holds_alternative<F::NoRealValue>(std::get<F>(solve_for_target(none, "y", {})).failure));

  const Relation failing = relation_for_x(form_of(R"({"s": "missing"})"));
  EXPECT_TRUE(std::holds_alternative<F::NoRealValue>(std::get<F>(solve_for_target(failing, "x", {{"r", 1.0}})).failure));

  // A known value of exactly 0 breaks "positive" but not "nonnegative".
  const Relation positive_r = [] {
    Relation r = relation_for_x(form_of(R"({"s": "r"})"));
    r.symbols[1].sign = "positive";
    return r;
  }();
  auto violated = solve_for_target(positive_r, "x", {{"r", 0.0}});
  ASSERT_TRUE(std::holds_alternative<F>(violated));
  EXPECT_TRUE(std::holds_alternative<F::InputViolatesSign>(std::get<F>(violated).failure));
  Relation nonnegative_r = positive_r;
  nonnegative_r.symbols[1].sign = "nonnegative";
  EXPECT_TRUE(std::holds_alternative<RelationRoot>(solve_for_target(nonnegative_r, "x", {{"r", 0.0}})));

  // A candidate with a clearly complex value is no root.
  const Relation complex_form = relation_for_x(form_of(R"({"+": [{"s": "r"}, {"c": [0, 1e-6]}]})"));
  EXPECT_TRUE(std::holds_alternative<F>(solve_for_target(complex_form, "x", {{"r", 1.0}})));
}

TEST(RelationSolverTest, ZeroWithinItsBound) {
  using F = RelationFailure;
  // 1 + 1e-16 - 1 computes as 0 within a bound larger than itself; r is
  // bound to that value so the relation holds there.
  const std::string cancelling = form_of(R"({"+": [{"n": 1}, {"s": "r"}, {"n": -1}]})");
  for (const char* sign : {"any", "nonnegative"}) {
    auto root = solve_for_target(relation_for_x(cancelling, sign), "x", {{"r", 0.0}});
    ASSERT_TRUE(std::holds_alternative<RelationRoot>(root)) << sign;
    EXPECT_EQ(std::get<RelationRoot>(root).value, 0.0);
  }
  auto refused = solve_for_target(relation_for_x(cancelling, "positive"), "x", {{"r", 0.0}});
  ASSERT_TRUE(std::holds_alternative<F>(refused));
  const auto* inadmissible = std::get_if<F::OnlyInadmissible>(&std::get<F>(refused).failure);
  ASSERT_NE(inadmissible, nullptr);
  EXPECT_EQ(inadmissible->values, std::vector<double>{0.0});
}

TEST(RelationSolverTest, ValueWithinItsBoundIsZeroOnlyWhenTheBoundIsSmall) {
  // F_f = N*tan(phi) with N = 10. Next to the pole the value (about 1.6e17)
  // is swamped by a bound larger still: unknown under every sign rule, never 0
  // nor "would come out as 0". Next to the zero of tan at 180 degrees the
  // value (about -1.2e-15) lies within a bound small beside N: it is 0, which
  // only the rule "positive" refuses.
  using F = RelationFailure;
  const Relation& friction = *ov::core::test_kb::relation_engine().find_relation("friction");
  const double degree = 3.141592653589793 / 180;
  const struct {
    double phi_degrees;
    const char* sign;
    const char* expected;  // "unreliable", "zero" or "inadmissible"
  } cases[] = {
      {90, "any", "unreliable"},  {90, "nonnegative", "unreliable"}, {90, "positive", "unreliable"},
      {180, "any", "zero"},       {180, "nonnegative", "zero"},      {180, "positive", "inadmissible"},
  };
  for (const auto& c : cases) {
    Relation r = friction;
    r.symbols[0].sign = c.sign;
    auto result = solve_for_target(r, "F_f", {{"N", 10.0}, {"phi", c.phi_degrees * degree}});
    const std::string what = std::to_string(c.phi_degrees) + " " + c.sign;
    if (std::string(c.expected) == "zero") {
      ASSERT_TRUE(std::holds_alternative<RelationRoot>(result)) << what;
      EXPECT_EQ(std::get<RelationRoot>(result).value, 0.0) << what;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<F>(result)) << what;
    const auto& failure = std::get<F>(result).failure;
    if (std::string(c.expected) == "unreliable") {
      EXPECT_TRUE(std::holds_alternative<F::Unreliable>(failure)) << what;
    } else {
      const auto* inadmissible = std::get_if<F::OnlyInadmissible>(&failure);
      ASSERT_NE(inadmissible, nullptr) << what;
      EXPECT_EQ(inadmissible->values, std::vector<double>{0.0}) << what;
    }
  }
}

TEST(RelationSolverTest, RoundingThroughASquareRootBranchPointIsZero) {
  // acos(1.9 * 1.9^-1) is acos(1 - 2^-53) = 2^-26: one rounding of the
  // argument, magnified by the square-root branch point at 1 to a bound of
  // about 4e-8 beside a size of 1. The same at asin(-1) and at the branch
  // point of W. A pole behind an arc cosine (tan(acos(0))) stays unknown.
  using F = RelationFailure;
  const char* const ratio = R"({"*": [{"n": 1.9}, {"^": [{"n": 1.9}, {"n": -1}]}]})";
  const struct {
    std::string tree;
    bool zero;  // else refused as unreliable
  } cases[] = {
      {std::string(R"({"f": "acos", "a": [)") + ratio + "]}", true},
      {std::string(R"({"+": [{"n": 1.5707963267948966}, {"f": "asin", "a": [{"*": [{"n": -1}, )") + ratio + "]}]}]}",
       true},
      // 4.3e-17 above -1/e, with the bound of a product.
      {R"({"+": [{"n": 1}, {"f": "LambertW", "a": [{"*": [{"n": -0.3678794411714423}, {"n": 1}]}]}]})", true},
      {R"({"f": "tan", "a": [{"f": "acos", "a": [{"n": 0}]}]})", false},
  };
  for (const auto& c : cases) {
    const auto value = eval_complex(expr(c.tree.c_str()), {});
    ASSERT_TRUE(value.has_value()) << c.tree;
    EXPECT_NE(value->re, 0.0) << c.tree;  // zero only by the rule
    const auto result = solve_for_target(relation_for_x(form_of(c.tree)), "x", {{"r", 0.0}});
    const auto* root = std::get_if<RelationRoot>(&result);
    const auto* failure = std::get_if<F>(&result);
    if (c.zero) {
      EXPECT_TRUE(root && root->value == 0.0) << c.tree;
    } else {
      EXPECT_TRUE(failure && std::holds_alternative<F::Unreliable>(failure->failure)) << c.tree;
    }
  }
}

TEST(RelationSolverTest, ValueThatLeavesTheRangeWithoutAnEstimate) {
  // cosh(1000) and 1e308 r + 1e308 r overflow, and their trees give no order
  // of magnitude (a cosh, two equal largest terms): from a finite r that is
  // the range refusal, from an infinite r no real value.
  using F = RelationFailure;
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    const char* tree;
    double r;
    bool range_left;  // else no real value
  } cases[] = {
      {R"({"f": "cosh", "a": [{"s": "r"}]})", 1000.0, true},
      {R"({"+": [{"*": [{"s": "r"}, {"n": 1e308}]}, {"*": [{"s": "r"}, {"n": 1e308}]}]})", 10.0, true},
      {R"({"f": "cosh", "a": [{"s": "r"}]})", infinity, false},
      // A division by an exact zero (a zero input, a difference of equal
      // values) or its logarithm has no value; a divisor that underflowed
      // from non-zero values leaves the range.
      {R"({"^": [{"s": "r"}, {"n": -1}]})", 0.0, false},
      {R"({"*": [{"n": 5}, {"^": [{"s": "r"}, {"n": -0.5}]}]})", 0.0, false},
      {R"({"^": [{"+": [{"s": "r"}, {"*": [{"n": -1}, {"s": "r"}]}]}, {"n": -1}]})", 3.0, false},
      {R"({"f": "log", "a": [{"+": [{"s": "r"}, {"*": [{"n": -1}, {"s": "r"}]}]}]})", 3.0, false},
      {R"({"f": "cosh", "a": [{"^": [{"*": [{"n": 2}, {"s": "r"}]}, {"n": -1}]}]})", 0.0, false},
      {R"({"f": "cosh", "a": [{"^": [{"*": [{"s": "r"}, {"s": "r"}]}, {"n": -1}]}]})", 1e-200, true},
  };
  for (const auto& c : cases) {
    const auto result = solve_for_target(relation_for_x(form_of(c.tree)), "x", {{"r", c.r}});
    const auto* failure = std::get_if<F>(&result);
    ASSERT_NE(failure, nullptr) << c.tree;
    if (c.range_left) {
      EXPECT_TRUE(std::holds_alternative<F::RangeLeft>(failure->failure)) << c.tree;
    } else {
      EXPECT_TRUE(std::holds_alternative<F::NoRealValue>(failure->failure)) << c.tree;
    }
  }
}

TEST(RelationSolverTest, PolishMovesARoughCandidateOntoTheRelation) {
  // The form is off by 1e-5 relative; the residual x^2 - r, polished by
  // Newton steps of at most 0.1 percent each, brings it to sqrt(r).
  auto loaded = load_model_pack(with_relation(R"({"key": "k", "order": ["x", "r"],
    "symbols": {"x": {"kind": "length"}, "r": {"kind": "length"}},
    "forms": {"x": [{"form": {"*": [{"^": [{"s": "r"}, {"n": 0.5}]}, {"n": 1.00001}]}, "terms": [], "bounded_terms": []}]},
    "dimensions_consistent": true, "residual_terms": [{"^": [{"s": "x"}, {"n": 2}]}, {"*": [{"n": -1}, {"s": "r"}]}],
    "residual_bounded": []})"));
  ASSERT_TRUE(loaded.has_value());
  auto root = solve_for_target(loaded->relations[0], "x", {{"r", 2.0}});
  ASSERT_TRUE(std::holds_alternative<RelationRoot>(root));
  EXPECT_NEAR(std::get<RelationRoot>(root).value, std::sqrt(2.0), 1e-15);
  EXPECT_LT(std::get<RelationRoot>(root).error, 1e-14);

  // A form 1% off would need a first step larger than 0.1%: the polish does
  // not take it, and the unpolished value fails the relation check.
  Relation far = loaded->relations[0];
  far.forms.at("x")[0].form = expr(R"({"*": [{"^": [{"s": "r"}, {"n": 0.5}]}, {"n": 1.01}]})");
  auto refused = solve_for_target(far, "x", {{"r", 2.0}});
  ASSERT_TRUE(std::holds_alternative<RelationFailure>(refused));
  EXPECT_TRUE(std::holds_alternative<RelationFailure::NoRealValue>(std::get<RelationFailure>(refused).failure));
}

// ---------------------------------------------------------------------------
// The relation path through the JSON entry

struct PathCase {
  const char* request;
  const char* outcome;
  std::string message;
  std::optional<double> value = std::nullopt;
};

TEST(RelationPathTest, AnswersThroughTheJsonEntry) {
  const Engine& engine = ov::core::test_kb::relation_engine();
  const char* hold = " These inputs cannot all hold at once: check each value and its unit.";
  const std::string no_real =
      "satisfies the formula (it would need, for example, the square root or logarithm of a negative number, or a "
      "division by zero).";
  const std::string cancel_hint =
      " Give the inputs with more significant digits, or check that they are not almost equal by mistake.";
  const std::vector<PathCase> cases = {
      // Solved, through names, kind words, labels and descriptions.
      {R"({"key": "plate_force", "inputs": {"sigma": "5 MPa", "A": "2 m^2"}})", "SOLVED", "", 1e7},
      {R"({"key": "plate_force", "inputs": {"applied force": "10 kN", " Loaded Area ": "2 m^2"}})", "SOLVED", "",
       5000.0},
      {R"({"key": "plate_force", "inputs": {"force/plain": "10 kN", "Normal_Stress": "2 kPa"}})", "SOLVED", "", 5.0},
      {R"({"key": "throw_height", "inputs": {"v": "20 m/s", "h": "-10 m"}})", "SOLVED", "",
       (20 + std::sqrt(400 + 2 * 9.81 * 10)) / 9.81},
      {R"({"key": "growth", "inputs": {"A": 2, "P": 1, "i": 0.05}})", "SOLVED", "", std::log(2.0) / std::log1p(0.05)},
      {R"({"key": "growth", "inputs": {"A": 2, "P": 1, "n": 10}})", "SOLVED", "", std::expm1(std::log(2.0) / 10)},
      // The default of a temperature rise in degrees Celsius is a difference: 10 K, not 283.15 K.
      {R"({"key": "warming", "inputs": {"T1": "20 °C"}})", "SOLVED", "", 303.15},
      {R"({"key": "warming", "inputs": {"T1": "20 °C", "T2": "30 °C"}, "target": "dT"})", "SOLVED", "",
       303.15 - 293.15},
      // Refusals of the inputs and the target.
      {R"({"key": "plate_force", "inputs": {"mass": "3 kg"}})", "INVALID_INPUT",
       "'mass' is not an input of plate_force. It takes: F (force, N), sigma (stress, Pa), A (area, m^2)."},
      {R"({"key": "plate_force", "inputs": {"force/inner": "3 N"}})", "INVALID_INPUT",
       "'force/inner' is not an input of plate_force. It takes: F (force, N), sigma (stress, Pa), A (area, m^2)."},
      {R"({"key": "rough_scale", "inputs": {"length": "2 m"}})", "INVALID_INPUT",
       "'length' is not an input of rough_scale. It takes: y (length, m), x (length/inner, m)."},
      {R"({"key": "empty", "inputs": {"a": 1}})", "INVALID_INPUT", "'a' is not an input of empty. It takes: ."},
      {R"({"key": "empty", "inputs": {}})", "INVALID_INPUT",
       "every quantity of empty is given; leave out the one to compute (or pass target=)."},
      {R"({"key": "plate_force", "inputs": {"F": "x"}})", "INVALID_INPUT",
       "cannot read F='x': give a number and a unit of force (e.g. '3 N')."},
      {R"({"key": "plate_force", "inputs": {"F": "3 furlongs"}})", "INVALID_INPUT",
       "cannot read F='3 furlongs': give a number and a unit of force (e.g. '3 N')."},
      {R"({"key": "plate_force", "inputs": {"F": "3 m", "sigma": "x"}})", "INVALID_INPUT",
       "F is a force: its unit must be like N, not 'm'."},
      {R"({"key": "plate_force", "inputs": {"F": "3 kN"}, "target": "F"})", "INVALID_INPUT",
       "F is given as an input and asked for as the target."},
      {R"({"key": "plate_force", "inputs": {"F": "3 kN"}, "target": "mass"})", "INVALID_INPUT",
       "target 'mass' is not a quantity of plate_force. It has: F (force, N), sigma (stress, Pa), A (area, m^2)."},
      {R"({"key": "warming", "inputs": {"T1": "300 K", "T2": "310 K"}})", "INVALID_INPUT",
       "every quantity of warming is given; leave out the one to compute (or pass target=)."},
      {R"({"key": "nothing", "inputs": {}})", "INVALID_INPUT", "unknown capability 'nothing'"},
      // Missing inputs: the lhs becomes the target when it is unknown.
      {R"({"key": "throw_height", "inputs": {"v": "20 m/s"}})", "NEEDS_INPUT",
       "throw_height needs t (flight time, s). Example: solve('throw_height', v='... m/s', t='... s', g='... m/s^2')."},
      {R"({"key": "throw_height", "inputs": {}})", "NEEDS_INPUT",
       "throw_height needs v (launch speed, m/s), t (flight time, s). Example: solve('throw_height', v='... m/s', "
       "t='... s', g='... m/s^2')."},
      {R"({"key": "throw_height", "inputs": {"h": "1 m"}})", "NEEDS_INPUT",
       "throw_height needs v (launch speed, m/s), t (flight time, s). Example: solve('throw_height', v='... m/s', "
       "t='... s', g='... m/s^2')."},
      {R"({"key": "plate_force", "inputs": {}})", "NEEDS_INPUT",
       "plate_force needs sigma (normal stress, Pa), A (loaded area, m^2). Example: solve('plate_force', "
       "sigma='... Pa', A='... m^2')."},
      // Every failure of the solver, with its message.
      {R"({"key": "plate_force", "inputs": {"sigma": "5 Pa", "A": "0 m^2"}})", "INVALID_INPUT",
       "Force on a plate: loaded area (A) must be greater than zero, but it was given as 0 m^2. Check this input."},
      {R"({"key": "warming", "inputs": {"T1": "-300 °C"}})", "INVALID_INPUT",
       "Warming: initial temperature (T1) must be greater than zero, but it was given as -300 °C. Check this input."},
      {R"({"key": "plate_force", "inputs": {"sigma": "-5 Pa", "A": "2 m^2"}})", "INVALID_INPUT",
       "Force on a plate: with these inputs, force (F) would come out as -10 N, which is impossible: it must be "
       "greater than zero."},
      {R"({"key": "throw_height", "inputs": {"v": "1 m/s", "h": "10 m"}})", "INVALID_INPUT",
       "Vertical throw: with these inputs, no real value of flight time (t) "},
      {R"({"key": "growth", "inputs": {"A": 2, "P": 1, "i": -2}})", "INVALID_INPUT",
       "Compound growth: with these inputs, no real value of number of periods (n) "},
      {R"({"key": "throw_height", "inputs": {"v": "20 m/s", "h": "10 m"}})", "AMBIGUOUS",
       "Vertical throw: these inputs allow 2 values of flight time (t): 0.5835 s, 3.494 s. The formula alone cannot "
       "choose between them; use a capability or a condition that tells them apart."},
      {R"({"key": "plate_force", "inputs": {"sigma": "1e300 Pa", "A": "1e10 m^2"}})", "OUT_OF_SCOPE",
       "Force on a plate: with these inputs, force (F) comes out at about 1e310 N, larger than the largest number "
       "this program can represent (about 1e308)."},
      {R"({"key": "plate_force", "inputs": {"sigma": "1e-300 Pa", "A": "1e-10 m^2"}})", "OUT_OF_SCOPE",
       "Force on a plate: with these inputs, force (F) comes out at about 1e-310 N, smaller than the smallest number "
       "this program can represent (about 1e-308): it is effectively zero."},
      {R"({"key": "growth", "inputs": {"n": 2000, "P": 1, "i": 1}})", "OUT_OF_SCOPE",
       "Compound growth: with these inputs, final amount (A) comes out at about 1e602, larger than the largest "
       "number this program can represent (about 1e308)."},
      {R"({"key": "growth", "inputs": {"n": -2000, "P": 1, "i": 1}})", "OUT_OF_SCOPE",
       "Compound growth: with these inputs, final amount (A) comes out at about 1e-603, smaller than the smallest "
       "number this program can represent (about 1e-308): it is effectively zero."},
      // An input below the normal doubles has lost digits before any step.
      {R"({"key": "plate_force", "inputs": {"sigma": "1e-310 Pa", "A": "2 m^2"}})", "OUT_OF_SCOPE",
       "Force on a plate: " + std::string(range_message) + "."},
      {R"({"key": "plate_force", "inputs": {"sigma": "-1e300 Pa", "A": "1e10 m^2"}})", "INVALID_INPUT",
       "Force on a plate: with these inputs, force (F) would come out at about -1e310 N, which is impossible: it "
       "must be greater than zero."},
      {R"({"key": "growth", "inputs": {"A": 2, "P": 2, "i": 0.05}})", "OUT_OF_SCOPE",
       "Compound growth: with these inputs number of periods (n) cannot be computed reliably: nearly equal "
       "quantities cancel in the formula and no digit of the result survives in double precision. Check each value "
       "and its unit."},
      // Exponents of any size are written as whole numbers (1e20 periods at a factor of 10).
      {R"({"key": "growth", "inputs": {"n": 1e20, "P": 1, "i": 9}})", "OUT_OF_SCOPE",
       "Compound growth: with these inputs, final amount (A) comes out at about 1e100000000000000000000, larger than "
       "the largest number this program can represent (about 1e308)."},
      {R"({"key": "growth", "inputs": {"n": -1e20, "P": 1, "i": 9}})", "OUT_OF_SCOPE",
       "Compound growth: with these inputs, final amount (A) comes out at about 1e-100000000000000000000, smaller "
       "than the smallest number this program can represent (about 1e-308): it is effectively zero."},
      // tan at the double nearest 90 degrees is about 1.6e16, but the bound of the
      // angle's last bit swamps it: refused, not answered as 0.
      {R"({"key": "friction", "inputs": {"N": "10 N", "phi": "90 deg"}})", "OUT_OF_SCOPE",
       "Limiting friction: with these inputs friction force (F_f) cannot be computed reliably: nearly equal "
       "quantities cancel in the formula and no digit of the result survives in double precision. Check each value "
       "and its unit."},
      {R"({"key": "friction", "inputs": {"N": "10 N", "phi": "30 deg"}})", "SOLVED", "", 10 / std::sqrt(3.0)},
      {R"({"key": "friction", "inputs": {"N": "10 N", "phi": "180 deg"}})", "SOLVED", "", 0.0},
      // F_f / N overflows: the arc tangent of it, pi/2, misses the relation
      // only through the infinity (the angle is pi/2 - 1e-316).
      {R"({"key": "friction", "inputs": {"F_f": "1e16 N", "N": "1e-300 N"}})", "OUT_OF_SCOPE",
       "Limiting friction: " + std::string(range_message) + "."},
      // Cancellation: the digits that survive, or none.
      {R"({"key": "warming", "inputs": {"T1": "300 K", "T2": "300.000000001 K"}, "target": "dT"})", "OUT_OF_SCOPE",
       "Warming: with these inputs only about 3 significant digits of temperature rise (dT) are certain (nearly "
       "equal quantities cancel in the formula): temperature rise ≈ 1e-09 K."},
      {R"({"key": "warming", "inputs": {"T1": "300 K", "T2": "300.00000000001 K"}, "target": "dT"})", "OUT_OF_SCOPE",
       "Warming: with these inputs temperature rise (dT) cannot be computed reliably: nearly equal quantities cancel "
       "in the formula."},
      // A value lost entirely in rounding is zero, and zero is never refused for cancellation.
      {R"({"key": "warming", "inputs": {"T1": "300 K", "T2": "300.00000000000006 K"}, "target": "dT"})", "SOLVED",
       "", 0.0},
      // Not marked dimensionally consistent: no value.
      {R"({"key": "rough_scale", "inputs": {"x": "2 m"}})", "INTERNAL_ERROR", ""},
  };
  for (const PathCase& c : cases) {
    auto answer = json::parse(solve_json(engine, c.request));
    ASSERT_TRUE(answer.has_value()) << c.request;
    EXPECT_EQ(answer->find("outcome")->as_string(), c.outcome) << c.request;
    const std::string message = answer->find("message")->as_string();
    const std::string expected = c.message;
    if (std::string(c.outcome) == "SOLVED" || std::string(c.outcome) == "INTERNAL_ERROR" ||
        expected.starts_with("'") || !expected.contains(": ")) {
      EXPECT_EQ(message, expected) << c.request;
    } else {
      // Messages are checked through their distinctive part; the shared
      // closing sentences are checked below.
      EXPECT_TRUE(message.starts_with(expected)) << c.request << "\n" << message;
    }
    if (expected.ends_with("(n) ") || expected.ends_with("(t) ")) {
      EXPECT_TRUE(message.ends_with(no_real + hold)) << message;
    }
    if (message.contains("impossible")) {
      EXPECT_TRUE(message.ends_with(hold)) << message;
    }
    if (message.contains("cancel in the formula") && !message.contains("no digit")) {
      EXPECT_TRUE(message.ends_with(cancel_hint)) << message;
    }
    if (c.value) {
      ASSERT_TRUE(answer->find("value")->is_number()) << c.request;
      EXPECT_NEAR(std::stod(answer->find("value")->number_text()), *c.value, 1e-12 * std::fabs(*c.value))
          << c.request;
    }
  }
}

// Four angles through an arc cosine or arc sine of a ratio: the direction of
// a force, F_x = F cos(theta); the slope of a rise, h = L sin(theta); and a
// crank's position, x = d + r cos(theta), and rise, y = d + r sin(theta),
// where x - d and y - d cancel.
const Engine& angle_engine() {
  static const Engine engine = [] {
    auto loaded = load_model_pack(R"pack({"kinds": {
      "force": {"dim": ["1", "1", "-2", "0", "0", "0", "0", "0"], "unit": "N"},
      "length": {"dim": ["0", "1", "0", "0", "0", "0", "0", "0"], "unit": "m"},
      "angle": {"dim": ["0", "0", "0", "0", "0", "0", "0", "1"], "unit": "rad"}}, "relations": [{
      "key": "force_direction", "name": "Direction of a force", "equation": "F_x = F*cos(theta)", "lhs": "F_x",
      "order": ["F_x", "F", "theta"],
      "symbols": {"F_x": {"kind": "force"}, "F": {"kind": "force", "sign": "positive"}, "theta": {"kind": "angle"}},
      "forms": {"theta": [{"form": {"f": "acos", "a": [{"*": [{"s": "F_x"}, {"^": [{"s": "F"}, {"n": -1}]}]}]},
                           "terms": [], "bounded_terms": []}]},
      "dimensions_consistent": true,
      "residual_terms": [{"s": "F_x"}, {"*": [{"n": -1}, {"s": "F"}, {"f": "cos", "a": [{"s": "theta"}]}]}],
      "residual_bounded": []}, {
      "key": "rise_angle", "name": "Slope of a rise", "equation": "h = L*sin(theta)", "lhs": "h",
      "order": ["h", "L", "theta"],
      "symbols": {"h": {"kind": "length"}, "L": {"kind": "length", "sign": "positive"}, "theta": {"kind": "angle"}},
      "forms": {"theta": [{"form": {"f": "asin", "a": [{"*": [{"s": "h"}, {"^": [{"s": "L"}, {"n": -1}]}]}]},
                           "terms": [], "bounded_terms": []}]},
      "dimensions_consistent": true,
      "residual_terms": [{"s": "h"}, {"*": [{"n": -1}, {"s": "L"}, {"f": "sin", "a": [{"s": "theta"}]}]}],
      "residual_bounded": []}, {
      "key": "crank_angle", "name": "Crank position", "equation": "x = d + r*cos(theta)", "lhs": "x",
      "order": ["x", "d", "r", "theta"],
      "symbols": {"x": {"kind": "length"}, "d": {"kind": "length"}, "r": {"kind": "length", "sign": "positive"},
                  "theta": {"kind": "angle"}},
      "forms": {"theta": [{"form": {"f": "acos", "a": [{"*": [{"+": [{"s": "x"}, {"*": [{"n": -1}, {"s": "d"}]}]},
                                                               {"^": [{"s": "r"}, {"n": -1}]}]}]},
                           "terms": [], "bounded_terms": []}]},
      "dimensions_consistent": true,
      "residual_terms": [{"s": "x"}, {"*": [{"n": -1}, {"s": "d"}]},
                         {"*": [{"n": -1}, {"s": "r"}, {"f": "cos", "a": [{"s": "theta"}]}]}],
      "residual_bounded": []}, {
      "key": "crank_rise", "name": "Crank rise", "equation": "y = d + r*sin(theta)", "lhs": "y",
      "order": ["y", "d", "r", "theta"],
      "symbols": {"y": {"kind": "length"}, "d": {"kind": "length"}, "r": {"kind": "length", "sign": "positive"},
                  "theta": {"kind": "angle"}},
      "forms": {"theta": [{"form": {"f": "asin", "a": [{"*": [{"+": [{"s": "y"}, {"*": [{"n": -1}, {"s": "d"}]}]},
                                                               {"^": [{"s": "r"}, {"n": -1}]}]}]},
                           "terms": [], "bounded_terms": []}]},
      "dimensions_consistent": true,
      "residual_terms": [{"s": "y"}, {"*": [{"n": -1}, {"s": "d"}]},
                         {"*": [{"n": -1}, {"s": "r"}, {"f": "sin", "a": [{"s": "theta"}]}]}],
      "residual_bounded": []}]})pack");
    if (!loaded) throw std::runtime_error("the angle relations do not load: " + loaded.error());
    return std::move(*loaded);
  }();
  return engine;
}

// The outcome, value and message of a request to the angle relations.
std::string angle_answer(const std::string& request) {
  auto answer = json::parse(solve_json(angle_engine(), request));
  if (!answer) return "unreadable answer";
  return answer->find("outcome")->as_string() + " " + json::write(*answer->find("value")) + " " +
         answer->find("message")->as_string();
}

// tenths / 10 * 10^shift written out exactly: (7, 3) gives 700, (7, -3) 0.0007.
std::string tenths_text(int tenths, int shift) {
  std::string digits = std::to_string(tenths);
  const int exponent = shift - 1;
  if (exponent >= 0) return digits + std::string(static_cast<std::size_t>(exponent), '0');
  const std::size_t fraction = static_cast<std::size_t>(-exponent);
  if (digits.size() <= fraction) digits.insert(0, fraction + 1 - digits.size(), '0');
  digits.insert(digits.size() - fraction, ".");
  while (digits.back() == '0') digits.pop_back();
  if (digits.back() == '.') digits.pop_back();
  return digits;
}

// One quantity typed in two units, from 0.1 to 100.0 in steps of 0.1, the
// component in mN, kN or mm beside the whole in N or m: the ratio of their SI
// values rounds to 1 - 2^-52, 1 - 2^-53 or 1 + 2^-52 for about one value in
// four, just outside the domain of the arc cosine and arc sine for the last.
// Every angle is the end of the range exactly (math.acos(1), math.acos(-1),
// math.asin(1), math.asin(-1)); none is refused.
TEST(RelationPathTest, OneQuantityInTwoUnitsGivesTheEndAngle) {
  const double pi = 3.141592653589793;
  const double half_pi = 1.5707963267948966;
  const struct {
    const char* key;
    const char* part;   // the component, in `part_unit`
    const char* whole;  // the whole, in N or m
    const char* part_unit;
    int part_shift;  // the component's number is the whole's times 10^part_shift
    const char* sign;
    double angle;
  } sweeps[] = {
      {"force_direction", "F_x", "F", "mN", 3, "", 0.0},
      {"force_direction", "F_x", "F", "kN", -3, "", 0.0},
      {"force_direction", "F_x", "F", "N", 0, "", 0.0},
      {"force_direction", "F_x", "F", "mN", 3, "-", pi},
      {"rise_angle", "h", "L", "mm", 3, "", half_pi},
      {"rise_angle", "h", "L", "m", 0, "", half_pi},
      {"rise_angle", "h", "L", "mm", 3, "-", -half_pi},
  };
  for (const auto& sweep : sweeps) {
    const std::string whole_unit = std::string(sweep.key) == "force_direction" ? "N" : "m";
    int wrong = 0;
    int off_one = 0;  // ratios of the SI values other than 1
    std::string first_wrong;
    for (int tenths = 1; tenths <= 1000; ++tenths) {
      const std::string part = std::string(sweep.sign) + tenths_text(tenths, sweep.part_shift) + " " + sweep.part_unit;
      const std::string whole = tenths_text(tenths, 0) + " " + whole_unit;
      const std::string request = std::string(R"({"key": ")") + sweep.key + R"(", "inputs": {")" + sweep.part +
                                  R"(": ")" + part + R"(", ")" + sweep.whole + R"(": ")" + whole + R"("}})";
      auto answer = json::parse(solve_json(angle_engine(), request));
      ASSERT_TRUE(answer.has_value()) << request;
      const json::Array& si = answer->find("si")->as_array();
      const auto si_number = [&si](std::size_t i) { return std::stod(si[i].as_array()[1].number_text()); };
      if (std::fabs(si_number(0) * (1 / si_number(1))) != 1.0) ++off_one;
      const json::Value* value = answer->find("value");
      const bool right = answer->find("outcome")->as_string() == "SOLVED" && value->is_number() &&
                         std::stod(value->number_text()) == sweep.angle;
      if (!right && wrong++ == 0) first_wrong = request + " -> " + json::write(*answer);
    }
    const std::string what = std::string(sweep.key) + " " + sweep.sign + sweep.part_unit + " against " + whole_unit;
    EXPECT_EQ(wrong, 0) << what << ", first: " << first_wrong;
    EXPECT_GT(off_one, 90) << what;  // the sweep meets the rounded ratios
  }
}

// Arguments near the ends of the arc cosine and arc sine, with the exact
// angles of CPython's math and mpmath. Only rounding may move an argument to
// an end: one typed beyond it stays impossible, and one a real small angle
// away from it (acos(0.9999999995) = 3.16e-5) is that angle, or refused when
// the cancellation in x - d leaves it no digit. An end reached through such a
// cancellation keeps the digits its bound leaves: pi and +-pi/2 some, 0 none.
TEST(RelationPathTest, ArgumentsNextToTheEndsOfTheArcFunctions) {
  const std::string no_real =
      "INVALID_INPUT null Direction of a force: with these inputs, no real value of angle (theta) satisfies the "
      "formula (it would need, for example, the square root or logarithm of a negative number, or a division by "
      "zero). These inputs cannot all hold at once: check each value and its unit.";
  const std::string crank_unreliable =
      "OUT_OF_SCOPE null Crank position: with these inputs angle (theta) cannot be computed reliably: nearly equal "
      "quantities cancel in the formula and no digit of the result survives in double precision. Check each value "
      "and its unit.";
  const auto four_digits = [](const std::string& name, const std::string& angle) {
    return "OUT_OF_SCOPE null " + name +
           ": with these inputs only about 4 significant digits of angle (theta) are certain (nearly equal "
           "quantities cancel in the formula): angle ≈ " +
           angle + " rad. Give the inputs with more significant digits, or check that they are not almost equal by "
                   "mistake.";
  };
  const struct {
    const char* request;
    std::string answer;
  } cases[] = {
      // 700 * 0.001 is 0.7000000000000001: the ratio 1 + 2^-52 is within its bound of 1.
      {R"({"key": "force_direction", "inputs": {"F_x": "700 mN", "F": "0.7 N"}})", "SOLVED 0.0 "},
      {R"({"key": "force_direction", "inputs": {"F_x": "-700 mN", "F": "0.7 N"}})", "SOLVED 3.141592653589793 "},
      {R"({"key": "force_direction", "inputs": {"F_x": "1 N", "F": "2 N"}})", "SOLVED 1.0471975511965979 "},
      {R"({"key": "force_direction", "inputs": {"F_x": "0.7000001 N", "F": "0.7 N"}})", no_real},
      // 1.9 * 1.9^-1 is 1 - 2^-53, asin of which is 1.5707963118937354.
      {R"({"key": "rise_angle", "inputs": {"h": "1.9 m", "L": "1.9 m"}})", "SOLVED 1.5707963267948966 "},
      {R"({"key": "rise_angle", "inputs": {"h": "-1900 mm", "L": "1.9 m"}})", "SOLVED -1.5707963267948966 "},
      {R"({"key": "rise_angle", "inputs": {"h": "1 m", "L": "2 m"}})", "SOLVED 0.5235987755982989 "},
      // 20000.02 and 20000.019999999999 are one double: the ratio 1 + 2.18e-11
      // lies within its bound of 1.3e-9, which the cancellation in x - d
      // inflates. The typed decimals mean an angle of 0 or of 1e-5: no digit
      // is certain. (mpmath on the decimals: acos(0.99999999995) = 1e-5, and
      // 1.12e-5 for x 239636.40521749998 cm, d 2396360.86 mm, r 3.192175 mm,
      // whose doubles give 1 + 2.97e-11.)
      {R"({"key": "crank_angle", "inputs": {"x": "20000.02 m", "d": "20000 m", "r": "0.02 m"}})", crank_unreliable},
      {R"({"key": "crank_angle", "inputs": {"x": "20000.019999999999 m", "d": "20000 m", "r": "0.02 m"}})",
       crank_unreliable},
      {R"({"key": "crank_angle", "inputs": {"x": "239636.40521749998 cm", "d": "2396360.86 mm", "r": "3.192175 mm"}})",
       crank_unreliable},
      // The other end: -1 - 2.18e-11 is read as -1, and pi and +-pi/2 keep
      // 4 digits beside their bound of about sqrt(2 * 1.3e-9) = 5.1e-5 (the
      // decimals typed mean exactly pi, pi/2 and -pi/2).
      {R"({"key": "crank_angle", "inputs": {"x": "19999.98 m", "d": "20000 m", "r": "0.02 m"}})",
       four_digits("Crank position", "3.142")},
      {R"({"key": "crank_rise", "inputs": {"y": "20000.02 m", "d": "20000 m", "r": "0.02 m"}})",
       four_digits("Crank rise", "1.571")},
      {R"({"key": "crank_rise", "inputs": {"y": "19999.98 m", "d": "20000 m", "r": "0.02 m"}})",
       four_digits("Crank rise", "-1.571")},
      // With a smaller cancellation the whole angle: the ratios -1 - 3.8e-14
      // and 1 + 5.3e-15 (the decimals mean -1 and 1 exactly) lie within their
      // bounds, 1.3e-12 and 5.1e-14, of +-1, and the bounds of pi and pi/2,
      // 1.6e-6 and 3.2e-7, leave them whole.
      {R"({"key": "crank_angle", "inputs": {"x": "299.7 m", "d": "300 m", "r": "0.3 m"}})",
       "SOLVED 3.141592653589793 "},
      {R"({"key": "crank_rise", "inputs": {"y": "-221.8275 cm", "d": "-2279.3 mm", "r": "0.061025 m"}})",
       "SOLVED 1.5707963267948966 "},
      // 0.9999999995 within 1.3e-9: acos gives 3.24e-5 against 3.16e-5, no digit certain.
      {R"({"key": "crank_angle", "inputs": {"x": "20000.01999999999 m", "d": "20000 m", "r": "0.02 m"}})",
       crank_unreliable},
      // The same argument without the cancellation: the small angle with its digits.
      {R"({"key": "crank_angle", "inputs": {"x": "0.9999999995 m", "d": "0 m", "r": "1 m"}})",
       "SOLVED 3.1622777911241516e-05 "},
      // 1 - 1.5 * 2^-52 is within the rounding of 1; 1 - 5 * 2^-52 is not, and
      // its angle of 4.7e-8 has no certain digit: refused, not read as 0.
      {R"({"key": "crank_angle", "inputs": {"x": "0.9999999999999997 m", "d": "0 m", "r": "1 m"}})", "SOLVED 0.0 "},
      {R"({"key": "crank_angle", "inputs": {"x": "0.9999999999999989 m", "d": "0 m", "r": "1 m"}})",
       "OUT_OF_SCOPE null Crank position: with these inputs angle (theta) cannot be computed reliably: nearly "
       "equal quantities cancel in the formula. Give the inputs with more significant digits, or check that they "
       "are not almost equal by mistake."},
  };
  for (const auto& c : cases) EXPECT_EQ(angle_answer(c.request), c.answer) << c.request;
}

// The ends of the arc cosine and arc sine over the sizes of a crank: r from
// 1e-6 m to 1e6 m, d = +-10^k r with k up to 12, each length in m, cm or mm;
// x = d - r, x = d + r, y = d + r and y = d - r (the angles pi, 0, pi/2 and
// -pi/2) and angles 1e-3 and 1e-5 next to them, against mpmath's angles of
// the decimals as typed (golden/relation_angles/ends.txt, written by
// tests/oracles/relation_angles.py). B is the bound of the angle at the
// doubles read: an angle is refused only where B exceeds 1e-2 of it (fewer
// than two digits survive), and an answer, whole or with the digits it keeps,
// lies within 2 B of the exact angle (and the rounding of the digits shown):
// short of an end by delta, no more than the argument's bound d, the angle
// moves by up to sqrt(2 delta) where its bound takes d / sqrt(2 delta), at
// least half of that. An answer of 0 claims an angle lost in the rounding of
// the argument next to 1: acos(1 - 16 epsilon) = 6e-8.
TEST(RelationPathTest, AnglesAtTheEndsAgreeWithTheirExactValues) {
  const double lost_in_rounding = 5.96e-8;
  for (const std::string& row : ov::test::golden_rows("relation_angles/ends.txt")) {
    const std::vector<std::string> fields = ov::test::split_fields(row);
    ASSERT_EQ(fields.size(), 3u) << row;
    const std::string request = R"({"key": ")" + fields[0] + R"(", "inputs": )" + fields[1] + "}";
    const double exact = std::stod(fields[2]);
    auto answer = json::parse(solve_json(angle_engine(), request));
    ASSERT_TRUE(answer.has_value()) << request;
    const std::string what = request + " -> " + json::write(*answer);
    Bindings si;
    for (const json::Value& pair : answer->find("si")->as_array()) {
      si.insert_or_assign(pair.as_array()[0].as_string(), std::stod(pair.as_array()[1].number_text()));
    }
    const NumExpr& form = angle_engine().find_relation(fields[0])->forms.at("theta").front().form;
    const auto angle = eval_bounded(form, si);
    ASSERT_TRUE(angle.has_value()) << what;
    const double bound = angle->err;
    const std::string message = answer->find("message")->as_string();
    const std::size_t digits_at = message.find("only about ");
    if (answer->find("outcome")->as_string() == "SOLVED") {
      const double value = std::stod(answer->find("value")->number_text());
      EXPECT_LE(std::fabs(value - exact), value == 0.0 ? lost_in_rounding : 2 * bound) << what;
    } else if (digits_at != std::string::npos) {
      const int digits = std::stoi(message.substr(digits_at + std::string("only about ").size()));
      const double shown = std::stod(message.substr(message.find("≈ ") + std::string("≈ ").size()));
      const double last_place = std::pow(10.0, std::floor(std::log10(std::fabs(shown))) - digits + 1);
      EXPECT_LE(std::fabs(shown - exact), 2 * bound + 0.5 * last_place) << what;
    } else {
      EXPECT_TRUE(message.contains("cannot be computed reliably")) << what;
      EXPECT_GT(bound, 1e-2 * std::hypot(angle->re, angle->im)) << what;
    }
  }
}

// A spring, F = k x: an input beyond the doubles is refused by name before
// any form sees it; a division by an exact zero has no real value, and a
// quotient of finite non-zero values beyond the doubles is out of range.
TEST(RelationPathTest, InputsBeyondTheDoublesAndDivisionByZero) {
  static const Engine engine = [] {
    auto loaded = load_model_pack(R"pack({"kinds": {
      "force": {"dim": ["1", "1", "-2", "0", "0", "0", "0", "0"], "unit": "N"},
      "stiffness": {"dim": ["1", "0", "-2", "0", "0", "0", "0", "0"], "unit": "N/m"},
      "length": {"dim": ["0", "1", "0", "0", "0", "0", "0", "0"], "unit": "m"}}, "relations": [{
      "key": "spring", "name": "Linear spring", "equation": "F = k*x", "lhs": "F", "order": ["F", "k", "x"],
      "symbols": {"F": {"kind": "force"}, "k": {"kind": "stiffness", "desc": "spring rate"},
                  "x": {"kind": "length", "desc": "deflection"}},
      "forms": {"F": [{"form": {"*": [{"s": "k"}, {"s": "x"}]}, "terms": [], "bounded_terms": []}],
                "k": [{"form": {"*": [{"s": "F"}, {"^": [{"s": "x"}, {"n": -1}]}]}, "terms": [], "bounded_terms": []}],
                "x": [{"form": {"*": [{"s": "F"}, {"^": [{"s": "k"}, {"n": -1}]}]}, "terms": [], "bounded_terms": []}]},
      "dimensions_consistent": true,
      "residual_terms": [{"s": "F"}, {"*": [{"n": -1}, {"s": "k"}, {"s": "x"}]}], "residual_bounded": []}]})pack");
    if (!loaded) throw std::runtime_error("the spring relation does not load: " + loaded.error());
    return std::move(*loaded);
  }();
  const std::string no_real =
      "INVALID_INPUT Linear spring: with these inputs, no real value of spring rate (k) satisfies the formula (it "
      "would need, for example, the square root or logarithm of a negative number, or a division by zero). These "
      "inputs cannot all hold at once: check each value and its unit.";
  const struct {
    const char* inputs;
    std::string answer;
  } cases[] = {
      {R"({"F": "1e999 N", "x": "2 m"})",
       "INVALID_INPUT F='1e999 N' lies beyond the range of double-precision numbers (about 1.8e308)."},
      {R"({"F": "5 N", "x": "-1e999 m"})",
       "INVALID_INPUT x='-1e999 m' lies beyond the range of double-precision numbers (about 1.8e308)."},
      {R"({"F": "5 N", "x": "1e306 km"})",
       "INVALID_INPUT x='1e306 km' lies beyond the range of double-precision numbers (about 1.8e308) once "
       "converted to SI units."},
      {R"({"F": 5, "x": 0})", no_real},
      {R"({"F": "5 N", "x": "0 m"})", no_real},
      {R"({"F": "5 N", "x": "-0 mm"})", no_real},
      {R"({"F": "50 N", "x": "1e-307 m"})",
       "OUT_OF_SCOPE Linear spring: with these inputs, spring rate (k) comes out at about 1e308 N/m, larger than "
       "the largest number this program can represent (about 1e308)."},
      {R"({"F": "1e300 N", "x": "1e-10 m"})",
       "OUT_OF_SCOPE Linear spring: with these inputs, spring rate (k) comes out at about 1e310 N/m, larger than "
       "the largest number this program can represent (about 1e308)."},
      {R"({"F": "5 N", "x": "2 m"})", "SOLVED "},
  };
  for (const auto& c : cases) {
    const std::string request = std::string(R"({"key": "spring", "target": "k", "inputs": )") + c.inputs + "}";
    auto answer = json::parse(solve_json(engine, request));
    ASSERT_TRUE(answer.has_value()) << request;
    EXPECT_EQ(answer->find("outcome")->as_string() + " " + answer->find("message")->as_string(), c.answer)
        << request;
  }
}

// Values that leave the doubles on the way from finite non-zero inputs: the
// energy of a spring, U = k x^2 / 2, solved for k = 2 U x^-2, and the ideal
// gas, p V = n R T, for n = p V (R T)^-1. A candidate computed through such a
// value, or checked through one, says nothing of the inputs: the range
// message, or the order of magnitude of a zero lost below the doubles, never
// "no real value", which stays for a division by an exact zero.
TEST(RelationPathTest, ValuesThatLeaveTheDoublesOnTheWay) {
  static const Engine engine = [] {
    auto loaded = load_model_pack(R"pack({"kinds": {
      "energy": {"dim": ["1", "2", "-2", "0", "0", "0", "0", "0"], "unit": "J"},
      "stiffness": {"dim": ["1", "0", "-2", "0", "0", "0", "0", "0"], "unit": "N/m"},
      "length": {"dim": ["0", "1", "0", "0", "0", "0", "0", "0"], "unit": "m"},
      "pressure": {"dim": ["1", "-1", "-2", "0", "0", "0", "0", "0"], "unit": "Pa"},
      "volume": {"dim": ["0", "3", "0", "0", "0", "0", "0", "0"], "unit": "m^3"},
      "temperature": {"dim": ["0", "0", "0", "0", "1", "0", "0", "0"], "unit": "K"},
      "amount": {"dim": ["0", "0", "0", "0", "0", "1", "0", "0"], "unit": "mol"}}, "relations": [{
      "key": "spring_energy", "name": "Energy of a spring", "equation": "U = k*x^2/2", "lhs": "U",
      "order": ["U", "k", "x"],
      "symbols": {"U": {"kind": "energy"}, "k": {"kind": "stiffness", "desc": "spring rate"},
                  "x": {"kind": "length", "desc": "deflection"}},
      "forms": {"k": [{"form": {"*": [{"n": 2}, {"s": "U"}, {"^": [{"s": "x"}, {"n": -2}]}]},
                       "terms": [], "bounded_terms": []}]},
      "dimensions_consistent": true,
      "residual_terms": [{"s": "U"}, {"*": [{"n": -0.5}, {"s": "k"}, {"^": [{"s": "x"}, {"n": 2}]}]}],
      "residual_bounded": []}, {
      "key": "ideal_gas", "name": "Ideal gas", "equation": "p*V = n*R*T", "lhs": "p", "order": ["p", "V", "n", "T"],
      "symbols": {"p": {"kind": "pressure"}, "V": {"kind": "volume"}, "n": {"kind": "amount"},
                  "T": {"kind": "temperature"}},
      "forms": {"n": [{"form": {"*": [{"s": "p"}, {"s": "V"}, {"^": [{"*": [{"n": 8.314462618}, {"s": "T"}]}, {"n": -1}]}]},
                       "terms": [], "bounded_terms": []}]},
      "dimensions_consistent": true,
      "residual_terms": [{"*": [{"s": "p"}, {"s": "V"}]}, {"*": [{"n": -8.314462618}, {"s": "n"}, {"s": "T"}]}],
      "residual_bounded": []}]})pack");
    if (!loaded) throw std::runtime_error("the relations do not load: " + loaded.error());
    return std::move(*loaded);
  }();
  const auto range_left = [](const std::string& name) {
    return "OUT_OF_SCOPE null " + name + ": " + std::string(range_message) + ".";
  };
  const auto no_real = [](const std::string& name, const std::string& quantity) {
    return "INVALID_INPUT null " + name + ": with these inputs, no real value of " + quantity +
           " satisfies the formula (it would need, for example, the square root or logarithm of a negative number, "
           "or a division by zero). These inputs cannot all hold at once: check each value and its unit.";
  };
  const struct {
    const char* request;
    std::string answer;
  } cases[] = {
      // x^-2 is 1e-320, below the normal doubles, and the check's x^2
      // overflows: k is 2e-20 N/m.
      {R"({"key": "spring_energy", "target": "k", "inputs": {"U": "1e300 J", "x": "1e160 m"}})",
       range_left("Energy of a spring")},
      // R T overflows and n comes out 0 for 4.06e-307 mol, a normal double.
      {R"({"key": "ideal_gas", "target": "n", "inputs": {"p": "1 atm", "V": "1 L", "T": "3e307 K"}})",
       range_left("Ideal gas")},
      // 2e-332 N/m and 1.2e-333 mol underflow to 0.
      {R"({"key": "spring_energy", "target": "k", "inputs": {"U": "1e-300 J", "x": "1e16 m"}})",
       "OUT_OF_SCOPE null Energy of a spring: with these inputs, spring rate (k) comes out at about 1e-332 N/m, "
       "smaller than the smallest number this program can represent (about 1e-308): it is effectively zero."},
      {R"({"key": "ideal_gas", "target": "n", "inputs": {"p": "1e-300 Pa", "V": "1e-16 m^3", "T": "1e16 K"}})",
       "OUT_OF_SCOPE null Ideal gas: with these inputs, amount (n) comes out at about 1e-333 mol, smaller than the "
       "smallest number this program can represent (about 1e-308): it is effectively zero."},
      // An exact zero: a division by it has no real value, and a factor of
      // it makes the amount 0 whatever overflows beside it.
      {R"({"key": "spring_energy", "target": "k", "inputs": {"U": "2 J", "x": "0 m"}})",
       no_real("Energy of a spring", "spring rate (k)")},
      {R"({"key": "ideal_gas", "target": "n", "inputs": {"p": "1 atm", "V": "1 L", "T": "0 K"}})",
       no_real("Ideal gas", "amount (n)")},
      {R"({"key": "ideal_gas", "target": "n", "inputs": {"p": "0 atm", "V": "1 L", "T": "3e307 K"}})", "SOLVED 0.0 "},
      {R"({"key": "spring_energy", "target": "k", "inputs": {"U": "2 J", "x": "1 m"}})", "SOLVED 4.0 "},
      {R"({"key": "ideal_gas", "target": "n", "inputs": {"p": "1 atm", "V": "1 L", "T": "300 K"}})",
       "SOLVED 0.0406219879164294 "},
  };
  for (const auto& c : cases) {
    auto answer = json::parse(solve_json(engine, c.request));
    ASSERT_TRUE(answer.has_value()) << c.request;
    EXPECT_EQ(answer->find("outcome")->as_string() + " " + json::write(*answer->find("value")) + " " +
                  answer->find("message")->as_string(),
              c.answer)
        << c.request;
  }

  // The amount that R T loses is out of range under every sign rule, not
  // impossible as 0 where it must be greater than zero.
  const Bindings overflowing = {{"p", 101325.0}, {"V", 0.001}, {"T", 3e307}};
  for (const char* sign : {"any", "nonnegative", "positive"}) {
    Relation gas = *engine.find_relation("ideal_gas");
    gas.symbols[2].sign = sign;
    const auto result = solve_for_target(gas, "n", overflowing);
    const auto* failure = std::get_if<RelationFailure>(&result);
    ASSERT_NE(failure, nullptr) << sign;
    EXPECT_TRUE(std::holds_alternative<RelationFailure::RangeLeft>(failure->failure)) << sign;
  }
}

TEST(RelationPathTest, SolvedAnswerCarriesItsGivenInputs) {
  const Engine& engine = ov::core::test_kb::relation_engine();
  const RequestInputs inputs = {{"T1", std::string("20 °C")}, {"initial temperature", std::string("25 °C")}};
  Answer answer = solve(engine, "warming", inputs, std::nullopt);
  ASSERT_EQ(answer.outcome, "SOLVED");
  // The later value of the same symbol wins; the name keeps its first place.
  ASSERT_EQ(answer.si.size(), 2u);
  EXPECT_EQ(answer.si[0].first, "T1");
  EXPECT_DOUBLE_EQ(answer.si[0].second, 298.15);
  EXPECT_EQ(answer.si[1].first, "dT");
  EXPECT_EQ(answer.si[1].second, 10.0);
  ASSERT_EQ(answer.given.size(), 2u);
  EXPECT_EQ(answer.given[0].text, "25 °C");
  EXPECT_EQ(answer.given[0].unit, "K");
  EXPECT_EQ(answer.given[1].text, "default: a rise of 10 degrees");
  EXPECT_EQ(answer.assumptions,
            (std::vector<std::string>{"a rise of 10 degrees", "the situation is: steady state"}));
  EXPECT_EQ(answer.target, "T2");
  EXPECT_EQ(answer.phrase, "final temperature");
  EXPECT_EQ(answer.equation, "T2 = T1 + dT");

  // A number without a unit is noted as the bare number; the target's
  // default is not applied.
  Answer rise = solve(engine, "warming", RequestInputs{{"T1", std::int64_t{300}}, {"T2", 305.5}}, std::string("dT"));
  ASSERT_EQ(rise.outcome, "SOLVED");
  EXPECT_EQ(rise.given[0].text, "300");
  EXPECT_EQ(rise.given[1].text, "305.5");
  EXPECT_DOUBLE_EQ(*rise.value, 5.5);

  Answer rough = solve(engine, "rough_scale", RequestInputs{{"x", std::string("2 m")}}, std::nullopt);
  EXPECT_FALSE(rough.value.has_value());
  EXPECT_EQ(rough.unit, "m");
  EXPECT_EQ(rough.name, "Rough scale");
  EXPECT_EQ(rough.given.size(), 1u);
}

TEST(RelationPathTest, DefaultWithAnUnreadableUnitIsNotApplied) {
  auto loaded = load_model_pack(with_relation(R"({"key": "k", "name": "K", "lhs": "y", "order": ["y", "x"],
    "symbols": {"y": {"kind": "length"}, "x": {"kind": "length", "default": {"value": 2, "unit": "furlongs"}}},
    "forms": {"y": [{"form": {"s": "x"}, "terms": [], "bounded_terms": []}],
              "x": [{"form": {"s": "y"}, "terms": [], "bounded_terms": []}]},
    "dimensions_consistent": true, "residual_terms": [{"s": "y"}, {"*": [{"n": -1}, {"s": "x"}]}],
    "residual_bounded": []})"));
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(solve(*loaded, "k", RequestInputs{}, std::nullopt).message, "k needs x (length, m). Example: solve('k', x='... m').");
  Answer x = solve(*loaded, "k", RequestInputs{{"y", std::string("3 m")}}, std::nullopt);
  EXPECT_EQ(x.outcome, "SOLVED");
  EXPECT_EQ(x.value, 3.0);
}

TEST(RelationPathTest, SymbolOfAnUnknownKindIsADefectOfTheData) {
  auto loaded = load_model_pack(with_relation(R"({"key": "k", "order": ["y"], "symbols": {"y": {"kind": "mass"}},
    "forms": {}, "residual_terms": [], "residual_bounded": []})"));
  ASSERT_TRUE(loaded.has_value());
  Answer answer = solve(*loaded, "k", RequestInputs{{"y", std::string("1 kg")}}, std::nullopt);
  EXPECT_EQ(answer.outcome, "INTERNAL_ERROR");
  EXPECT_EQ(answer.message, internal_error_message);
}

TEST(RelationPathTest, FailureMessagesWithoutANote) {
  const Engine& engine = ov::core::test_kb::relation_engine();
  const Relation& relation = *engine.find_relation("plate_force");
  RelationFailure failure{RelationFailure::InputViolatesSign{"A", -2.5}};
  EXPECT_EQ(relation_failure_message(relation.symbols, engine, failure, {}),
            "loaded area (A) must be greater than zero, but it was given as -2.5 m^2. Check this input.");
  RelationFailure range{RelationFailure::OutOfRange{"F", -320.4}};
  EXPECT_TRUE(relation_failure_message(relation.symbols, engine, range, {}).contains("about 1e-321 N,"));
}

// ---------------------------------------------------------------------------
// Procedures computed from their formulas

TEST(FormulaOutputTest, OutputsAndChecks) {
  const Engine& engine = ov::core::test_kb::relation_engine();
  const auto range_refusal = [](const std::string& name) { return name + ": " + std::string(range_message) + "."; };
  const std::vector<PathCase> cases = {
      {R"({"key": "rect", "inputs": {"a": "3 m", "b": "2 m"}})", "SOLVED", "", 6.0},
      {R"({"key": "rect", "inputs": {"a": "2 m", "b": "3 m"}})", "INVALID_INPUT",
       "Rectangle: s has no real value for these inputs."},
      {R"({"key": "tiny", "inputs": {"x": 1}})", "INVALID_INPUT",
       "Tiny: with these inputs, w comes out at about 1e-400, smaller than the smallest number this program can "
       "represent (about 1e-308): it is effectively zero."},
      {R"({"key": "vanishing", "inputs": {"x": 10}})", "INVALID_INPUT",
       "Vanishing: with these inputs, w comes out at about 1e-100000000000000000000, smaller than the smallest "
       "number this program can represent (about 1e-308): it is effectively zero."},
      {R"({"key": "tiny", "inputs": {"x": 0}})", "SOLVED", "", 0.0},
      {R"({"key": "tiny", "inputs": {"x": -0.0}})", "SOLVED", "", 0.0},
      {R"({"key": "drift", "inputs": {"x": 1}})", "INTERNAL_ERROR", std::string(check_failed_message)},
      // The range rule of the procedures: a value that overflows from finite
      // inputs, and an input below the normal doubles (before any formula
      // sees it).
      {R"({"key": "rect", "inputs": {"a": "1e200", "b": "1e200"}})", "INVALID_INPUT", range_refusal("Rectangle")},
      {R"({"key": "rect", "inputs": {"a": "1e-310 m", "b": "2 m"}})", "INVALID_INPUT", range_refusal("Rectangle")},
      {R"({"key": "tiny", "inputs": {"x": "4e-320"}})", "INVALID_INPUT", range_refusal("Tiny")},
      // An input beyond the doubles, typed so or once in SI units, is refused by name.
      {R"({"key": "rect", "inputs": {"a": "1e999 m", "b": "1 m"}})", "INVALID_INPUT",
       "a='1e999 m' lies beyond the range of double-precision numbers (about 1.8e308)."},
      {R"({"key": "rect", "inputs": {"a": "3 m", "b": "1e308 km"}})", "INVALID_INPUT",
       "b='1e308 km' lies beyond the range of double-precision numbers (about 1.8e308) once converted to SI units."},
      {R"({"key": "rect", "inputs": {"a": "-1e999", "b": "1 m"}})", "INVALID_INPUT",
       "a='-1e999' lies beyond the range of double-precision numbers (about 1.8e308)."},
      {R"({"key": "rect", "inputs": {"a": "1e308 m", "b": "1e308 km"}})", "INVALID_INPUT",
       "b='1e308 km' lies beyond the range of double-precision numbers (about 1.8e308) once converted to SI units."},
      {R"({"key": "tiny", "inputs": {"x": "1e999/1e999"}})", "INVALID_INPUT", "x='1e999/1e999' is not a number."},
      {R"({"key": "tiny", "inputs": {"x": "-1e999"}})", "INVALID_INPUT",
       "x='-1e999' lies beyond the range of double-precision numbers (about 1.8e308)."},
      {R"({"key": "unformed", "inputs": {"x": 1}})", "INTERNAL_ERROR", std::string(internal_error_message)},
  };
  for (const PathCase& c : cases) {
    auto answer = json::parse(solve_json(engine, c.request));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->find("outcome")->as_string(), c.outcome) << c.request;
    EXPECT_EQ(answer->find("message")->as_string(), c.message) << c.request;
    if (c.value) {
      EXPECT_EQ(answer->find("value")->number_text(), c.value == 6.0 ? "6.0" : "0.0") << c.request;
    }
  }
}

}  // namespace
