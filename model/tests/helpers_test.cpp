// The shared procedure helpers: the input checks, snapping, output rounding
// and the small conversions.
#include "model/framework/helpers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/runtime/containers.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/runtime/work.hpp"
#include "tests/support/numbers.hpp"

namespace {

using namespace me;
namespace rt = ov::rt;

using ov::test::inf;
using ov::test::nan;

// Short builders for a float and an int.
ScriptValue f(double x) { return ScriptValue::from_float(x); }
ScriptValue i(std::int64_t n) { return ScriptValue::from_int(n); }

// "ok" on success, or else the error's debug text, such as Value("x must be a positive number").
std::string outcome(const Fallible<void>& result) {
  return result ? "ok" : result.error().debug_text();
}

// The message is "<name> must be ..." for the first value that fails, and later values are not
// looked at. True passes as 1, while false, zero, -0.0, NaN, infinity, None, text and the fraction
// 1/2 are refused. An error value, or a conversion that overflows (10 to the 400th), comes out as
// that error. A single non-iterable value gives a Type error.
TEST(RequireChecks, FirstFailingValueGivesTheMessage) {
  const ScriptValue huge = ScriptValue::from_integer(mpz_class("1" + std::string(400, '0')));
  struct Case {
    const char* name;
    Fallible<void> result;
    const char* expected;
  };
  const Case cases[] = {
      {"true counts as 1", require_positive("x", {ScriptValue::from_bool(true)}), "ok"},
      {"false", require_positive("x", {ScriptValue::from_bool(false)}), "Value(\"x must be a positive number\")"},
      {"zero", require_positive("x", {i(0)}), "Value(\"x must be a positive number\")"},
      {"minus zero", require_positive("x", {f(-0.0)}), "Value(\"x must be a positive number\")"},
      {"nan", require_positive("x", {f(nan)}), "Value(\"x must be a positive number\")"},
      {"infinity", require_positive("x", {f(inf)}), "Value(\"x must be a positive number\")"},
      {"none", require_positive("x", {ScriptValue::none()}), "Value(\"x must be a positive number\")"},
      {"text", require_positive("x", {rt::new_str("1")}), "Value(\"x must be a positive number\")"},
      {"fraction", require_positive("x", {ScriptValue::from_fraction(mpq_class(1, 2))}),
       "Value(\"x must be a positive number\")"},
      {"big int too large for a double", require_positive("x", {huge}), "Overflow"},
      {"first failure only", require_positive("a and b", {f(1.0), f(0.0), f(-1.0)}),
       "Value(\"a and b must be a positive number\")"},
      {"an error among the values", require_positive("x", {f(1.0), Val(rt::ScriptError::zero_division())}),
       "ZeroDivision"},
      {"nonnegative zero", require_nonnegative("x", {i(0), f(-0.0)}), "ok"},
      {"nonnegative tiny negative", require_nonnegative("x", {f(-1e-300)}), "Value(\"x must be zero or positive\")"},
      {"finite negative", require_finite("x", {i(-5)}), "ok"},
      {"finite nan", require_finite("x", {f(nan)}), "Value(\"x must be a finite number\")"},
      {"list form", require_positive("every span", rt::float_list_value(std::vector<double>{1.0, 2.0})), "ok"},
      {"list form failing", require_finite("each", rt::new_list({f(1.0), f(inf)})),
       "Value(\"each must be a finite number\")"},
      {"not iterable", require_positive("x", f(1.0)), "Type(\"object is not iterable\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.result), c.expected) << c.name;
}

// A value becomes 0.0 when its magnitude is at most 1e-12 times the reference's, otherwise it
// comes back unchanged. 1e-12 against 1.0 snaps while 2e-12 stays, and int 5 against 1e20 (bound
// 1e8) snaps. A zero reference makes the bound 0, so only 0 snaps. An infinite bound snaps
// nothing.
TEST(SnapToZero, SnapsAtOrBelowTheRelativeBound) {
  struct Case {
    ScriptValue x;
    ScriptValue reference;
    const char* expected;  // repr of the result
  };
  const Case cases[] = {
      {f(1e-12), f(1.0), "0.0"},  {f(2e-12), f(1.0), "2e-12"}, {i(5), f(1e20), "0.0"},
      {i(-3), f(1.0), "-3"},      {f(nan), f(1.0), "nan"},     {f(1e-300), f(0.0), "1e-300"},
      {f(0.0), f(0.0), "0.0"},
      // An overflowed reference would snap everything: a finite 1e300 and an
      // infinity stay as they are.
      {f(1e300), f(inf), "1e+300"},
      {f(inf), f(1e308 * 10), "inf"},
  };
  for (const Case& c : cases) {
    const Val snapped = snap_to_zero(c.x, c.reference);
    ASSERT_TRUE(snapped.ok());
    EXPECT_EQ(rt::value_repr(snapped.value()), c.expected) << rt::value_repr(c.x);
  }
}

// The float forms of the checks and of snapping against their Python steps
// on runtime values: the same outcome, count and exceeded flag whatever the
// work budget.
TEST(HelperFloatForms, AgreeWithThePythonSteps) {
  // abs(x) <= 1e-12 * abs(reference), the bound taken first; an infinite
  // bound snaps nothing.
  const auto snap_steps = [](const Val& x, const Val& reference) -> Val {
    // Reference steps in runtime operations. If the bound itself is infinite, x comes back
    // unchanged, unless abs(x) failed, in which case that error comes back.
    const Val size = abs(x);
    const Val bound = Val(1e-12) * abs(reference);
    if (bound.ok() && bound.value().is_float() && std::isinf(bound.value().as_float())) return size.ok() ? x : size;
    const Val small = size <= bound;
    if (!small.ok()) return small;
    return rt::is_truthy(small.value()) ? Val(0.0) : x;
  };
  // math.isfinite(x) and 0 < x (or 0 <= x) on runtime values.
  const auto check_steps = [](const ScriptValue& x, bool or_equal) -> Fallible<void> {
    // The conversion to a double comes first, so a value that cannot convert fails before the
    // comparison is tried.
    if (!std::isfinite(OV_TRY(rt::value_to_f64(x))) ||
        !rt::is_truthy(OV_TRY(or_equal ? rt::op_le(i(0), x) : rt::op_lt(i(0), x)))) {
      return rt::fail(rt::value_error(or_equal ? "x must be zero or positive" : "x must be a positive number"));
    }
    return {};
  };
  const auto shown = [](const ScriptResult& r) { return r ? rt::value_repr(*r) : r.error().debug_text(); };
  // Runs one form under a WorkBudget and reports its outcome, the work counted and the exceeded
  // flag. The inner braces end the budget before the counter is read, so both forms are measured
  // the same way. take_work_exceeded is read after each run, so the flag seen belongs to that run.
  const auto counted = [](auto run, std::uint64_t budget) {
    const std::uint64_t start = rt::work_counter();
    std::string outcome;
    {
      rt::WorkBudget limit(budget);
      outcome = run();
    }
    return outcome + " counted " + std::to_string(rt::work_counter() - start) + " exceeded " +
           std::to_string(rt::take_work_exceeded());
  };
  // 1e308 * 10 overflows to inf, and its negative gives -inf. These are mixed with NaN, signed
  // zeros, the smallest subnormal and values near the 1e-12 bound.
  const double values[] = {1e-12, 2e-12, -1e-13, 0.0, -0.0, 1.0, -5.0, 1e300, 1e308 * 10, -1e308 * 10, nan, 5e-324};
  for (double x : values) {
    for (double reference : values) {
      // Budgets of 0, 1 and 2 stop the work partway, so the fast form must exceed the budget at
      // the same point as the reference steps.
      for (std::uint64_t budget : {0u, 1u, 2u, 100u}) {
        EXPECT_EQ(counted([&] { return shown(snap_to_zero(f(x), f(reference)).result()); }, budget),
                  counted([&] { return shown(snap_steps(f(x), f(reference)).result()); }, budget))
            << x << " against " << reference << ", budget " << budget;
      }
    }
    for (std::uint64_t budget : {0u, 1u, 100u}) {
      EXPECT_EQ(counted([&] { return outcome(require_positive("x", {f(x)})); }, budget),
                counted([&] { return outcome(check_steps(f(x), false)); }, budget))
          << x << ", budget " << budget;
      EXPECT_EQ(counted([&] { return outcome(require_nonnegative("x", {f(x)})); }, budget),
                counted([&] { return outcome(check_steps(f(x), true)); }, budget))
          << x << ", budget " << budget;
    }
  }
  // Several values, the passing Floats at the front taken at once: the checks
  // value by value, in order, to the first that fails.
  const auto all_steps = [&](std::initializer_list<Val> xs, bool or_equal) -> Fallible<void> {
    // A failing Val ends the loop with its error before its checks, matching a failed value in the
    // list given to require_positive.
    for (const Val& x : xs) OV_TRY_VOID(check_steps(OV_TRY(x.result()), or_equal));
    return {};
  };
  // Passing floats, failing ones, an int, NaN and an error value, tried in every pair ahead of a
  // passing or failing last value.
  const Val few[] = {f(2.0), f(0.0), f(-1.0), i(3), f(nan), Val(rt::ScriptError::zero_division())};
  const Val last[] = {f(1.0), i(0)};
  for (const Val& a : few) {
    for (const Val& b : few) {
      for (const Val& c : last) {
        for (std::uint64_t budget : {0u, 1u, 2u, 3u, 100u}) {
          const auto where = [&] {
            // A failing Val has no value to print, so it is shown as None.
            return rt::value_repr(a.ok() ? a.value() : ScriptValue::none()) + ", " +
                   rt::value_repr(b.ok() ? b.value() : ScriptValue::none()) + ", budget " + std::to_string(budget);
          };
          EXPECT_EQ(counted([&] { return outcome(require_positive("x", {a, b, c})); }, budget),
                    counted([&] { return outcome(all_steps({a, b, c}, false)); }, budget))
              << where();
          EXPECT_EQ(counted([&] { return outcome(require_nonnegative("x", {a, b, c})); }, budget),
                    counted([&] { return outcome(all_steps({a, b, c}, true)); }, budget))
              << where();
        }
      }
    }
  }
}

// Floats are rounded to 12 significant digits, 2/3 giving 0.666666666667. Non-finite values stay
// as they are, ints and bools pass through, and lists are rounded element by element. -0.0 comes
// out as a positive 0.0 and None is a Type error.
TEST(RoundOutput, TwelveSignificantDigits) {
  struct Case {
    ScriptValue value;
    const char* expected;  // repr of the result
  };
  const Case cases[] = {
      {f(0.1 + 0.2), "0.3"},
      {f(2.0 / 3.0), "0.666666666667"},
      {f(12.345678901234567), "12.3456789012"},
      {f(-0.0), "0.0"},
      {f(inf), "inf"},
      {f(nan), "nan"},
      {ScriptValue::from_bool(true), "True"},
      {i(7), "7"},
      {rt::new_list({f(0.1 + 0.2), i(3), rt::new_str("a"), rt::new_list({f(-0.0)})}), "[0.3, 3, 'a', [0.0]]"},
      {f(1.23456789012345e-300), "1.23456789012e-300"},
  };
  for (const Case& c : cases) {
    const ScriptResult rounded = round_output(c.value);
    ASSERT_TRUE(rounded) << c.expected;
    EXPECT_EQ(rt::value_repr(*rounded), c.expected);
  }
  EXPECT_FALSE(std::signbit(round_output(f(-0.0))->as_float()));
  EXPECT_EQ(round_output(ScriptValue::none()).error().variant, rt::ScriptError::Variant::Type);
}

// The dict keeps the order of the pairs as given, not sorted, and its values are rounded. A dict
// value is accepted too. The first failing value's error is the result.
TEST(FinishOutputs, KeepsTheBodysOrderAndStopsAtTheFirstError) {
  const ScriptResult finished = finish_outputs({{"z", Val(2.0 / 3.0)}, {"a", Val(1)}, {"m", Val(0.1 + 0.2)}});
  ASSERT_TRUE(finished);
  EXPECT_EQ(rt::value_repr(*finished), "{'z': 0.666666666667, 'a': 1, 'm': 0.3}");
  const ScriptResult same = finish_outputs(rt::new_dict({{rt::new_str("z"), f(2.0 / 3.0)}}));
  EXPECT_EQ(rt::value_repr(*same), "{'z': 0.666666666667}");
  const ScriptResult failed = finish_outputs({{"a", Val(1.0)}, {"b", Val(rt::ScriptError::overflow())}});
  EXPECT_EQ(failed.error().variant, rt::ScriptError::Variant::Overflow);
  // A name whose text changed where it lies is the new name.
  std::string name = "first";
  EXPECT_EQ(rt::value_repr(*finish_outputs({{name, Val(1)}})), "{'first': 1}");
  name.replace(0, 5, "other");
  EXPECT_EQ(rt::value_repr(*finish_outputs({{name, Val(1)}})), "{'other': 1}");
}

// range_list follows the start, stop and step of a range, with a zero step giving an empty list. A
// step past INT64_MAX still ends after one element. to_radians takes an int as well as a float.
TEST(SmallHelpers, RangesConstantsAndRadians) {
  EXPECT_EQ(rt::value_repr(range_list(0, 3, 1)), "[0, 1, 2]");
  EXPECT_EQ(rt::value_repr(range_list(3, 0, -1)), "[3, 2, 1]");
  EXPECT_EQ(rt::value_repr(range_list(2, 2, 1)), "[]");
  EXPECT_EQ(rt::value_repr(range_list(0, 3, 0)), "[]");
  EXPECT_EQ(rt::value_repr(range_list(0, 7, 3)), "[0, 3, 6]");
  EXPECT_EQ(rt::value_repr(range_list(INT64_MAX - 1, INT64_MAX, 5)), "[9223372036854775806]");
  EXPECT_EQ(rt::value_repr(rpm_per_rad_s()), "9.549296585513721");
  EXPECT_EQ(rt::value_repr(to_radians(Val(180)).value()), "3.141592653589793");
  EXPECT_EQ(rt::value_repr(to_radians(Val(3)).value()), "0.05235987755982988");
}

}  // namespace
