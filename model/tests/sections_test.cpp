// The section property bodies called directly and through the engine: the
// rectangle assembly, principal axes and segment crossing test they share,
// the worked examples and edge cases of every shape, every refusal in the
// order the checks run, the inputs in other units, and sections scaled to the
// ends of the number range. Expected numbers were recomputed in CPython 3
// with the same float operations in the same order (and the same 12-digit
// rounding); the textbook formulas agree (rectangle bh^3/12, triangle
// bh^3/36 and -b^2h^2/72, circle pi d^4/64).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "engine/core/request.hpp"
#include "engine/json/json.hpp"
#include "engine/runtime/work.hpp"
#include "model/framework/model.hpp"
#include "model/procedures/sections.hpp"
#include "model/tests/procedure_outcome.hpp"
#include "model/tests/solve_outcome.hpp"
#include "model/tests/work_trace.hpp"

namespace {

namespace json = ov::json;
using ov::rt::Items;
using ov::rt::ScriptResult;
using ov::rt::ScriptValue;
using ov::rt::Val;

using namespace me::test;
using me::test::nan;  // not the C library's nan()

// Shared by every shape's underflow case below. A section whose second moments round to zero is
// refused with this text; a cube or fourth power beyond the largest double gives an Overflow error
// instead.
const std::string too_small = refusal("the section is too small or too thin: its second moments cannot be represented");

// A tuple of the values, as the bodies build rectangle rows and points.
Val tuple(std::initializer_list<Val> values) { return ov::rt::tuple_of(values); }

// The floats of a tuple result.
std::vector<double> floats(const ScriptResult& result) {
  // Empty when the call failed. The size assertions in the callers then fail on a short vector, so
  // no error value is ever read as a float.
  std::vector<double> out;
  // EXPECT rather than ASSERT: a failed result is recorded with its error text and the function
  // still returns normally.
  EXPECT_TRUE(result.has_value()) << result.error().debug_text();
  if (!result) return out;
  // Every item of the tuple is read as a float. The callers only pass bodies whose outputs are all
  // floats.
  const Items items = ov::rt::collect_items(*result).value();
  // Each output is kept in its tuple order, so callers can index them; in the rectangle assembly
  // that order is A, x_bar, y_bar, Ix, Iy, Ixy.
  for (const ScriptValue& v : items) out.push_back(v.as_float());
  return out;
}

// A float rounded to 12 significant digits, as the outputs are.
double rounded(double x) {
  // 32 characters is well above the longest %.12g text of a double, such as a sign, 12 digits, a
  // point and a three-digit negative exponent.
  char text[32];
  std::snprintf(text, sizeof text, "%.12g", x);
  // Reading the text back gives the double nearest to the 12-digit decimal, which is the value the
  // bodies report.
  return std::strtod(text, nullptr);
}

// The outcome of a call under a work budget, with the work it counted and
// whether it passed the budget.
template <class Call>
std::string budgeted(Call call, std::uint64_t budget) {
  // The counter is read before the budget is set, so the difference below is the work this one
  // call counted.
  const std::uint64_t start = ov::rt::work_counter();
  std::string shown;
  {
    // The budget lasts only for the inner block. It has ended before the counter is read again and
    // before the exceeded flag is taken.
    ov::rt::WorkBudget limit(budget);
    // The call returns its outcome as text, so two forms can be compared as whole strings.
    shown = call();
  }
  // The counted work and the exceeded flag are appended to the outcome. Two forms must match in
  // all three parts: result, work and whether the budget was passed.
  return shown + " counted " + std::to_string(ov::rt::work_counter() - start) + " exceeded " +
         std::to_string(ov::rt::take_work_exceeded());
}

// Two forms of one step agree under every budget from none to one past the
// work of the whole step.
template <class Fast, class Steps>
void expect_forms_agree(Fast fast, Steps steps, const std::string& what) {
  // One unbudgeted run of the step form measures how much work the whole step counts; its result
  // is discarded.
  const std::uint64_t start = ov::rt::work_counter();
  (void)steps();
  // For example, if the steps count 24, the loop below tries budgets 0 through 25.
  const std::uint64_t full = ov::rt::work_counter() - start;
  // Budget full + 1 is the first under which the step finishes with room left over. Together with
  // the smaller budgets, it checks that both forms stop at the same point for every possible
  // cutoff.
  for (std::uint64_t budget = 0; budget <= full + 1; ++budget) {
    // Both calls run under the same budget. A mismatch in the result, the count or the exceeded
    // flag is reported together with the budget that showed it.
    EXPECT_EQ(budgeted(fast, budget), budgeted(steps, budget)) << what << ", budget " << budget;
  }
  // A last comparison runs with no limit at all, which is the way the bodies normally run.
  EXPECT_EQ(budgeted(fast, ov::rt::no_work_limit), budgeted(steps, ov::rt::no_work_limit)) << what;
}

// The segment test returns a bool or an error, not a script value, so this turns it into text that
// budgeted can compare.
std::string outcome_of(const ov::rt::Fallible<bool>& result) {
  // A failed result becomes the error's debug text, for example "Index" for a point with one
  // coordinate.
  if (!result) return result.error().debug_text();
  // The two bools become distinct words, so a true/false mismatch shows up as a string difference.
  return *result ? "true" : "false";
}

// ---------------------------------------------------------------------------
// Rectangle assembly

TEST(SectionFromRectangles, SumsAndRefusals) {
  // A T-section in millimetres.
  const Val flange = tuple({Val(1), Val(120), Val(20), Val(0.0), Val(140)});
  // Each row is multiplier, width, height, centre x, centre y. The stem spans y 0 to 130 and the
  // flange spans 130 to 150, so they touch without overlapping.
  const Val stem = tuple({Val(1), Val(15), Val(130), Val(0.0), Val(65)});
  // The tuples are unwrapped with value() and put in a list, the form the assembly body reads.
  const std::vector<double> t = floats(me::section_from_rectangles(ov::rt::new_list({flange.value(), stem.value()})));
  // The six outputs are area, centroid x, centroid y, then Ix, Iy and Ixy about the centroid.
  ASSERT_EQ(t.size(), 6u);
  // 2400 + 1950 = 4350 mm^2.
  EXPECT_EQ(t[0], 120.0 * 20 + 15 * 130);
  EXPECT_EQ(t[1], 0.0);
  // (2400 * 140 + 1950 * 65) / 4350 = 462750 / 4350 = 106.379..., the same centroid the T-section
  // reports in metres.
  EXPECT_EQ(t[2], 106.37931034482759);
  // Checked only to 1e3 because the value is not a round number. It is the T-section's
  // 8.87797413793e-06 m^4 written in mm^4.
  EXPECT_NEAR(t[3], 8.878e6, 1e3);
  // Both rectangles are centred on x = 0, so Iy is just the sum of their own h b^3 / 12 with no
  // transfer term.
  EXPECT_EQ(t[4], (20.0 * 120 * 120 * 120 + 130.0 * 15 * 15 * 15) / 12);
  // With every centre on x = 0, each product-of-offsets term is zero, and so is Ixy.
  EXPECT_EQ(t[5], 0.0);

  // The same rows in the other order: bit-identical.
  EXPECT_EQ(floats(me::section_from_rectangles(ov::rt::new_list({stem.value(), flange.value()}))), t);

  // One rectangle: the transfer parts vanish.
  const std::vector<double> one = floats(
      me::section_from_rectangles(ov::rt::new_list({tuple({Val(1), Val(10.0), Val(20.0), Val(3.0), Val(4.0)}).value()})));
  // A 10 wide by 20 high rectangle centred at (3, 4) has its centroid at its centre. Ix = 10 *
  // 20^3 / 12 and Iy = 20 * 10^3 / 12, with no transfer part.
  EXPECT_EQ(one, (std::vector<double>{200.0, 3.0, 4.0, 10.0 * 8000 / 12, 20.0 * 1000 / 12, 0.0}));

  // A negative multiplier subtracts its rectangle: a 10 x 10 box with a
  // 6 x 6 hole.
  const std::vector<double> box = floats(me::section_from_rectangles(
      ov::rt::new_list({tuple({Val(1), Val(10.0), Val(10.0), Val(0.0), Val(0.0)}).value(),
                        tuple({Val(-1), Val(6.0), Val(6.0), Val(0.0), Val(0.0)}).value()})));
  // 100 - 36 = 64 mm^2. Both moments are (10^4 - 6^4) / 12, because the two squares share a
  // centre.
  EXPECT_EQ(box, (std::vector<double>{64.0, 0.0, 0.0, (10000.0 - 1296.0) / 12, (10000.0 - 1296.0) / 12, 0.0}));

  // The refusal depends on the net area, not on whether the rectangles coincide.
  const std::string no_area = refusal("the section has no positive area");
  // An empty list reaches the same refusal as a zero net area, not a separate error.
  EXPECT_EQ(outcome(me::section_from_rectangles(ov::rt::new_list({}))), no_area);
  // A 2 x 2 square minus a 2 x 2 square elsewhere nets an area of 4 - 4 = 0, so it is refused even
  // though nothing is actually removed.
  EXPECT_EQ(outcome(me::section_from_rectangles(
                ov::rt::new_list({tuple({Val(1), Val(2.0), Val(2.0), Val(0.0), Val(0.0)}).value(),
                                  tuple({Val(-1), Val(2.0), Val(2.0), Val(5.0), Val(0.0)}).value()}))),
            no_area);
  // A row of four values cannot be unpacked into five, so the error names the unpacking.
  EXPECT_EQ(outcome(me::section_from_rectangles(
                ov::rt::new_list({tuple({Val(1), Val(2.0), Val(2.0), Val(0.0)}).value()}))),
            refusal("unpack"));
}

// Rows of five read once give what the passes give taking every row apart
// again: values, errors, counts, whatever the numbers and the budget.
TEST(SectionFromRectangles, ReadRowsAgreeWithTheStepByStepPasses) {
  // Rows as tuples, the form the bodies build themselves.
  const auto row = [](Val s, Val b, Val h, Val x, Val y) { return tuple({s, b, h, x, y}).value(); };
  // The same five values as a list, so both sequence kinds are checked to be read alike.
  const auto list_row = [](Val s, Val b, Val h, Val x, Val y) {
    return ov::rt::list_of({s, b, h, x, y}).value();
  };
  // Each case carries its own name so a disagreement can be traced to it.
  struct Case {
    const char* name;
    // The rows as the list will hold them, possibly malformed on purpose.
    Items rows;
  };
  // The cases cover multipliers as int, float, bool and huge int; int sides beyond the exact
  // doubles; values whose cube, square or running sum overflows; infinite, NaN and text entries;
  // short rows, non-rows and no rows; and sums that only an exactly rounded summation keeps.
  const Case cases[] = {
      {"a T in millimetres", {row(1, 120, 20, 0.0, 140), row(1, 15, 130, 0.0, 65)}},
      {"floats, an int multiplier", {row(1, 0.12, 0.02, 0.0, 0.14), row(1, 0.015, 0.13, 0.0, 0.065)}},
      {"a float multiplier", {row(1.0, 10.0, 20.0, 3.0, 4.0), row(1, 5.0, 5.0, -2.0, 1.5)}},
      {"a hole", {row(1, 10.0, 10.0, 0.0, 0.0), row(-1, 6.0, 6.0, 0.5, 0.25)}},
      {"a huge multiplier", {row(Val(std::int64_t{1} << 62), 3.0, 7.0, 1.0, 2.0)}},
      // Int products are exact where the doubles round: 3 (2^53 + 1) is not
      // 3 times the double of 2^53 + 1.
      {"int sides", {row(1, Val((std::int64_t{1} << 53) + 1), 3, 0.0, 0.0)}},
      {"rows as lists", {list_row(1, 2.0, 3.0, 4.0, 5.0), list_row(1, 1.0, 1.0, -4.0, 0.0)}},
      {"no positive area", {row(1, 2.0, 2.0, 0.0, 0.0), row(-1, 2.0, 2.0, 5.0, 0.0)}},
      {"a cube that overflows", {row(1, 1.0, 1e110, 0.0, 0.0)}},
      {"a square that overflows", {row(1, 1.0, 1.0, 0.0, 1e160), row(1, 1.0, 1.0, 0.0, -1e160)}},
      {"sums that overflow in fsum", {row(1, 1e300, 1e10, 0.0, 0.0), row(1, 1e300, 1e10, 1.0, 0.0)}},
      {"infinite and NaN sides", {row(1, inf, 1.0, 0.0, 0.0), row(1, 1.0, nan, 0.0, 0.0)}},
      {"a text", {row(1, 1.0, 1.0, text("x"), 0.0)}},
      {"a bool multiplier", {row(Val::boolean(true), 2.0, 2.0, 1.0, 1.0)}},
      {"a row of four", {row(1, 1.0, 1.0, 0.0, 0.0), tuple({Val(1), Val(1.0), Val(1.0), Val(0.0)}).value()}},
      {"a row that is a number", {row(1, 1.0, 1.0, 0.0, 0.0), ScriptValue::from_float(1.0)}},
      {"no rows", {}},
      // Areas whose plain sums lose what fsum keeps: 1 between 1e16 and
      // -1e16, and a tie that the partials below push up.
      {"areas that cancel", {row(1, 1.0, 1e16, 0.0, 1.0), row(1, 1.0, 1.0, 0.0, 2.0), row(-1, 1.0, 1e16, 0.0, 3.0)}},
      {"a tie pushed up", {row(1, 1.0, 1e16, 1.0, 0.0), row(1, 1.0, 1.0, 2.0, 0.0), row(1, 1.0, 1e-16, 3.0, 0.0)}},
  };
  // Every case runs under every budget, so errors as well as results must arrive after the same
  // counted work in both forms.
  for (const Case& c : cases) {
    // One list is built per case, and both closures capture it by reference, so both forms read
    // the same object.
    const ScriptValue rows = ov::rt::new_list(c.rows);
    // The read-once body and the step-by-step body are compared under every budget up to the full
    // count.
    expect_forms_agree([&] { return outcome(me::section_from_rectangles(rows)); },
                       [&] { return outcome(me::section_from_rectangles_steps(rows)); }, c.name);
  }
}

// The same on random rows of every sign and a wide range of magnitudes, up
// to more rows than the sums on doubles hold, without a work limit.
TEST(SectionFromRectangles, RandomRowsAgreeWithTheStepByStepPasses) {
  // A fixed seed makes every run draw the same 300 sets, so a failure names a set that can be
  // reproduced.
  std::mt19937_64 random(12);
  // Mantissas of both signs.
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  // Binary exponents from -30 to 30.
  std::uniform_int_distribution<int> exponent(-30, 30);
  // Each number is a mantissa times 2^e, giving magnitudes up to about 1e9 and down to well below
  // 1e-9 of either sign.
  const auto number = [&] { return std::ldexp(mantissa(random), exponent(random)); };
  // 300 sets, from one row up to seventy rows each.
  for (int set = 0; set < 300; ++set) {
    // set % 70 + 1 gives 1 to 70 rows, the upper end being more rows than the comment's plain
    // double sums keep exact.
    Items rows(static_cast<std::size_t>(set % 70) + 1);
    for (ScriptValue& r : rows) {
      // Every third set uses a random float multiplier. The others use int 1 on even sets and -1
      // on odd sets, so holes and negative net areas also occur.
      const Val s = set % 3 == 0 ? Val(number()) : Val(set % 2 == 0 ? 1 : -1);
      // Widths, heights and centres are all random and may be negative, so refusals are exercised
      // alongside results.
      r = tuple({s, Val(number()), Val(number()), Val(number()), Val(number())}).value();
    }
    const ScriptValue list = ov::rt::new_list(rows);
    // Random sets are compared once without a limit rather than under every budget; the counted
    // work must still agree.
    EXPECT_EQ(budgeted([&] { return outcome(me::section_from_rectangles(list)); }, ov::rt::no_work_limit),
              budgeted([&] { return outcome(me::section_from_rectangles_steps(list)); }, ov::rt::no_work_limit))
        << "set " << set;
  }
}

// The expected triples are the major moment, the minor moment and the angle in degrees. With mean
// c = (Ix + Iy) / 2 and radius R = sqrt(((Ix - Iy) / 2)^2 + Ixy^2), the moments are c + R and c -
// R.
TEST(PrincipalAxes, MomentsAndAngle) {
  struct Case {
    // Plain doubles, wrapped as values in the call.
    double Ix, Iy, Ixy;
    // Exact doubles, including the sign of a zero angle.
    std::vector<double> expected;
  };
  // For 3, 1, 1: c = 2 and R = sqrt(1 + 1) = 1.414..., giving 3.414 and 0.586 with the axis at
  // -22.5 degrees. For equal moments and Ixy = 0.5, R = 0.5 and the axis is at -45.
  const Case cases[] = {
      {2.0, 1.0, 0.0, {2.0, 1.0, -0.0}},
      {1.0, 2.0, 0.0, {2.0, 1.0, 90.0}},  // never -90
      {1.0, 2.0, -0.0, {2.0, 1.0, 90.0}},
      {1.0, 1.0, 0.0, {1.0, 1.0, 0.0}},
      {1.0, 1.0, 0.5, {1.5, 0.5, -45.0}},
      {1.0, 1.0, -0.5, {1.5, 0.5, 45.0}},
      {3.0, 1.0, 1.0, {3.414213562373095, 0.5857864376269049, -22.5}},
      // Within 1e-12 of equal moments: no direction, both moments c.
      {1.0, 1.0, 1e-13, {1.0, 1.0, 0.0}},
  };
  // Every case must give exactly three outputs before they are compared one by one.
  for (const Case& c : cases) {
    // The moments go in as plain doubles wrapped in values, the way the bodies pass them.
    const std::vector<double> got = floats(me::principal_axes(Val(c.Ix), Val(c.Iy), Val(c.Ixy)));
    ASSERT_EQ(got.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      // Exact equality: the expected values are the doubles the formulas give, not approximations.
      EXPECT_EQ(got[k], c.expected[k]) << c.Ix << " " << c.Iy << " " << c.Ixy << " [" << k << "]";
      // EXPECT_EQ counts 0.0 and -0.0 as equal, so the sign bit is compared on its own. That
      // separates the -0.0 angle of the first case from the 0.0 of the equal-moments case.
      EXPECT_EQ(std::signbit(got[k]), std::signbit(c.expected[k])) << c.Ix << " " << c.Iy << " " << c.Ixy;
    }
  }
}

// The principal moments on doubles give what their steps give: values,
// errors and counts under every budget, through every branch.
TEST(PrincipalAxes, SecondMomentsOnDoublesAgreeWithTheSteps) {
  // Each case gives Ix, Iy and Ixy as values, so an int moment can stand among the floats.
  const struct {
    const char* name;
    // The first two cases are the angle section's own moments (equal and unequal legs), and the
    // third is its slender-legs case.
    Val Ix, Iy, Ixy;
  } cases[] = {
      {"an equal angle", 1.80004385965e-06, 1.80004385965e-06, -1.06578947368e-06},
      {"an unequal angle", 5.57625e-06, 2.02625e-06, -1.96875e-06},
      {"a slender angle", 8.33333335833e-11, 8.33333344167e-29, -4.99999999e-28},
      {"equal moments, no product", 2.0, 2.0, 0.0},
      {"the major axis at -90 degrees, turned to 90", 1.0, 2.0, 0.0},
      {"moments of both signs", 1.0, -1.0, 0.0},
      {"no moments: too small", 0.0, 0.0, 0.0},
      {"I1 zero: a zero divisor", 0.0, -2.0, 0.0},
      {"a subnormal minor moment", 1.0, 1e-310, 0.0},
      {"a NaN moment", nan, 1.0, 0.0},
      {"infinite moments", inf, inf, 0.0},
      {"a difference that overflows", 1e308, -1e308, 1e308},
      {"an int moment", Val(2), 1.0, 0.5},
  };
  // Every branch of the principal moments is covered: a turned angle, mixed signs, zero,
  // subnormal, NaN, infinite and overflowing moments, and an int.
  for (const auto& c : cases) {
    // The form on doubles and the step form must agree on values, errors and counts under every
    // budget.
    expect_forms_agree([&] { return outcome(me::principal_second_moments(c.Ix, c.Iy, c.Ixy)); },
                       [&] { return outcome(me::principal_second_moments_steps(c.Ix, c.Iy, c.Ixy)); }, c.name);
  }
}

// Endpoints count: touching at an end or along a collinear overlap is an intersection.
TEST(SegmentsIntersect, CrossingTouchingOverlapping) {
  struct Case {
    const char* name;
    double p1x, p1y, q1x, q1y, p2x, p2y, q2x, q2y;
    // Whether the two closed segments share at least one point.
    bool expected;
  };
  // Each case is two segments, p1 to q1 and p2 to q2, chosen to reach each branch: proper
  // crossing, end touching, collinear overlap or gap, parallel, and crossing lines with disjoint
  // segments.
  const Case cases[] = {
      {"crossing at the middles", 0, 0, 100, 100, 100, 0, 0, 100, true},
      {"an end on the other's interior", 0, 0, 10, 0, 5, 0, 5, 10, true},
      {"a shared end point", 0, 0, 10, 0, 10, 0, 10, 10, true},
      {"collinear, overlapping", 0, 0, 10, 0, 5, 0, 15, 0, true},
      {"collinear, apart", 0, 0, 10, 0, 11, 0, 20, 0, false},
      {"parallel", 0, 0, 10, 0, 0, 1, 10, 1, false},
      {"lines cross outside both", 0, 0, 1, 1, 3, 0, 2, 1, false},
      {"one inside the other, collinear", 0, 0, 10, 0, 2, 0, 3, 0, true},
      {"collinear vertical, apart", 0, 0, 0, 10, 0, 11, 0, 20, false},
  };
  // Coordinates are doubles, turned into two-element tuples as the bodies pass points.
  for (const Case& c : cases) {
    // The form the section bodies use for points.
    const auto point = [](double x, double y) { return tuple({Val(x), Val(y)}); };
    const auto got = me::segments_intersect(point(c.p1x, c.p1y), point(c.q1x, c.q1y), point(c.p2x, c.p2y),
                                            point(c.q2x, c.q2y));
    // Well-formed points always give a bool; only malformed ones give an error.
    ASSERT_TRUE(got.has_value()) << c.name;
    // The case name identifies a wrong answer.
    EXPECT_EQ(*got, c.expected) << c.name;
  }
  // No tolerance: a point collinear only up to round-off is to one side.
  const auto nearly = me::segments_intersect(tuple({Val(0.0), Val(0.0)}), tuple({Val(0.3), Val(0.1)}),
                                             tuple({Val(0.6), Val(0.2)}), tuple({Val(0.9), Val(0.3)}));
  // The four points lie on y = x / 3 only in exact arithmetic. The segments span x 0 to 0.3 and
  // 0.6 to 0.9, so no crossing is expected.
  ASSERT_TRUE(nearly.has_value());
  EXPECT_FALSE(*nearly);
  // A point with one coordinate cannot be read.
  const auto short_point = me::segments_intersect(tuple({Val(0.0)}), tuple({Val(1.0), Val(1.0)}),
                                                  tuple({Val(0.0), Val(1.0)}), tuple({Val(1.0), Val(0.0)}));
  // The short point is the first argument; reading its second coordinate fails.
  ASSERT_FALSE(short_point.has_value());
  // The error is an index error, not a refusal with text.
  EXPECT_EQ(short_point.error().debug_text(), "Index");
}

// The test on doubles gives what the steps on the values give: collinear,
// touching and crossing segments on a small grid, signed zeros, infinities
// and NaNs, an Int coordinate, under every budget.
TEST(SegmentsIntersect, OnDoublesAgreesWithTheStepByStepTest) {
  // Signed zeros, both infinities and NaN. The index below runs from 1 to 5, so plain 0.0 comes
  // from the half-step branch.
  const double specials[] = {0.0, -0.0, 1.0, inf, -inf, nan};
  // A fixed seed makes all 400 trials repeatable.
  std::mt19937_64 random(1213);
  // A five-value grid keeps coordinates close together, so shared points, collinear runs and
  // touching ends are common.
  std::uniform_int_distribution<int> grid(-2, 2);
  // One draw in ten gives an Int and one in ten a special value; the rest are half steps.
  std::uniform_int_distribution<int> pick(0, 9);
  const auto coordinate = [&]() -> Val {
    // Chooses the kind of coordinate before its value.
    const int k = pick(random);
    // An Int coordinate from -2 to 2, reaching the paths that read integers.
    if (k == 9) return Val(grid(random));  // an Int
    // grid + 3 runs from 1 to 5, picking -0.0, 1.0, inf, -inf or NaN.
    if (k == 8) return Val(specials[static_cast<std::size_t>(grid(random) + 3)]);
    // Half steps from -1.0 to 1.0.
    return Val(grid(random) * 0.5);
  };
  // 400 random quadruples of points.
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<Val> points;
    // Four points: p1, q1, p2, q2 in the order the calls take them.
    for (int k = 0; k < 4; ++k) {
      // x is drawn before y, so each seed gives the same points.
      const Val x = coordinate();
      points.push_back(tuple({x, coordinate()}));
    }
    // The test on doubles and the step-by-step test must agree under every budget, including
    // errors such as NaN coordinates.
    expect_forms_agree([&] { return outcome_of(me::segments_intersect(points[0], points[1], points[2], points[3])); },
                       [&] {
                         // The same four points are passed in the same order.
                         return outcome_of(me::segments_intersect_steps(points[0], points[1], points[2], points[3]));
                       },
                       "trial " + std::to_string(trial));
  }
}

// The bodies that take rows read a list of lists or tuples where it stands;
// the same rows in a tuple are copied first, as written. Both give the same
// outcome and count under every budget.
TEST(SectionsReadInPlace, RowsInAListAgreeWithCopiedRows) {
  // Copies a list of rows into a tuple of tuples, the form that is copied before reading.
  const auto as_tuples = [](const ScriptValue& rows) {
    // Each row becomes a tuple, and then the outer list does too.
    return ov::rt::to_tuple(ov::rt::map_list(rows, [](const Val& r) { return ov::rt::to_tuple(r); })).value();
  };
  // Rows are b, h, xc, yc. The cases are a worked T, an overlap between the first and third rows,
  // two squares meeting at a corner, a row of three and a zero width: results and refusals alike.
  const ScriptValue composites[] = {
      matrix({{200, 20, 0, 10}, {20, 300, 0, 170}}),
      matrix({{10, 10, 0, 0}, {10, 10, 20, 0}, {20, 10, 10, 0}}),  // overlapping
      matrix({{1, 1, 0, 0}, {1, 1, 1, 1}}),
      matrix({{1, 1, 0}}),
      matrix({{1, 0, 0, 0}}),
  };
  // Each composite is read in place from its list and also after being copied to tuples.
  for (const ScriptValue& rows : composites) {
    // Outcome, counted work and exceeded flag must match under every budget.
    expect_forms_agree([&] { return outcome(me::composite_section_properties(rows)); },
                       [&] { return outcome(me::composite_section_properties(as_tuples(rows))); },
                       "composite " + ov::rt::value_repr(rows));
  }
  // A rectangle, a crossed and a touching quadrilateral, a repeated vertex written as -0.0, a NaN,
  // a collinear triple and an irregular quadrilateral.
  const ScriptValue polygons[] = {
      matrix({{0, 0}, {100, 0}, {100, 200}, {0, 200}}),
      matrix({{0, 0}, {100, 100}, {100, 0}, {0, 100}}),  // crossed
      matrix({{0, 0}, {10, 0}, {5, 0}, {5, 10}}),        // touching
      matrix({{0, -0.0}, {10, 0}, {0, 0}}),              // repeated
      matrix({{nan, 0}, {10, 0}, {0, 10}}),
      matrix({{0, 0}, {1, 0}, {2, 0}}),  // collinear
      matrix({{2.9, -2.9}, {0.3, -1.3}, {-3.2, 0.8}, {-1.0, -4.0}}),
  };
  // The same comparison for the polygon body.
  for (const ScriptValue& vertices : polygons) {
    // Only the outer and row container types differ between the two forms.
    expect_forms_agree([&] { return outcome(me::polygon_section_properties(vertices)); },
                       [&] { return outcome(me::polygon_section_properties(as_tuples(vertices))); },
                       "polygon " + ov::rt::value_repr(vertices));
  }
}

// ---------------------------------------------------------------------------
// Standard shapes

TEST(RectangularSection, OutputsAndRefusals) {
  // The one refusal for zero, negative, infinite and NaN sides alike.
  const std::string not_positive = refusal("b and h must be a positive number");
  // Each case gives b and h in metres and either the outputs as JSON or the refusal.
  const ProcedureCase<2> cases[] = {
      {"worked example", {0.1, 0.2},
       R"({"A":0.02,"Ix":6.66666666667e-05,"Iy":1.66666666667e-05,"Zx":0.000666666666667,)"
       R"("Zy":0.000333333333333,"rx":0.057735026919,"ry":0.0288675134595,"J_polar":8.33333333333e-05})"},
      {"square: both axes alike", {0.1, 0.1},
       R"({"A":0.01,"Ix":8.33333333333e-06,"Iy":8.33333333333e-06,"Zx":0.000166666666667,)"
       R"("Zy":0.000166666666667,"rx":0.0288675134595,"ry":0.0288675134595,"J_polar":1.66666666667e-05})"},
      {"exchanged sides", {0.2, 0.1},
       R"({"A":0.02,"Ix":1.66666666667e-05,"Iy":6.66666666667e-05,"Zx":0.000333333333333,)"
       R"("Zy":0.000666666666667,"rx":0.0288675134595,"ry":0.057735026919,"J_polar":8.33333333333e-05})"},
      {"zero depth", {0.1, 0.0}, not_positive},
      {"negative width", {-0.1, 0.2}, not_positive},
      {"infinite depth", {0.1, inf}, not_positive},
      {"NaN width", {nan, 0.2}, not_positive},
      {"second moments underflow", {1e-101, 2e-101}, too_small},
      {"a cube beyond the doubles", {0.1, 1e103}, "Overflow"},
  };
  // Every case runs through check_cases, from the shared test helpers.
  check_cases(me::rectangular_section_properties, cases);
}

TEST(HollowRectangularSection, OutputsAndRefusals) {
  // The sign refusal covers every input, including the wall, ahead of the wall check.
  const std::string not_positive = refusal("B, H and t must be a positive number");
  // t must be strictly less than min(B, H) / 2. A wall of exactly 0.05 on a 0.1 side is refused,
  // whichever side is the smaller one.
  const std::string wall = refusal("the wall thickness must be less than half the smaller outer dimension");
  // The worked box is 0.1 x 0.2 with a 0.01 wall, so its inside is 0.08 x 0.18 and A = 0.02 -
  // 0.0144 = 0.0056.
  const ProcedureCase<3> cases[] = {
      {"worked example", {0.1, 0.2, 0.01},
       R"({"A":0.0056,"Ix":2.77866666667e-05,"Iy":8.98666666667e-06,"Zx":0.000277866666667,)"
       R"("Zy":0.000179733333333,"rx":0.0704407890494,"ry":0.0400594795868,"Zpx":0.000352})"},
      {"wall just under half", {0.1, 0.2, 0.049},
       R"({"A":0.019796,"Ix":6.64897986667e-05,"Iy":1.66665986667e-05,"Zx":0.000664897986667,)"
       R"("Zy":0.000333331973333,"rx":0.0579547165891,"ry":0.0290158145112,"Zpx":0.000994798})"},
      {"the smaller side governs whichever it is", {0.2, 0.1, 0.049},
       R"({"A":0.019796,"Ix":1.66665986667e-05,"Iy":6.64897986667e-05,"Zx":0.000333331973333,)"
       R"("Zy":0.000664897986667,"rx":0.0290158145112,"ry":0.0579547165891,"Zpx":0.000499898})"},
      {"wall of 60 mm", {0.1, 0.2, 0.06}, wall},
      {"wall of exactly half", {0.1, 0.2, 0.05}, wall},
      {"wall of exactly half, sides exchanged", {0.2, 0.1, 0.05}, wall},
      {"zero wall", {0.1, 0.2, 0.0}, not_positive},
      {"sign before wall", {-0.1, 0.2, 0.06}, not_positive},
      {"NaN depth", {0.1, nan, 0.01}, not_positive},
      // The inner sides round back to the outer ones, but the wall is kept
      // (once no area was left and the section was refused). Exact values:
      // tests/oracles/cancellations.py.
      {"wall far below the sides' rounding", {0.1, 0.2, 1e-18},
       R"({"A":6e-19,"Ix":3.33333333333e-21,"Iy":1.16666666667e-21,"Zx":3.33333333333e-20,"Zy":2.33333333333e-20,)"
       R"("rx":0.07453559925,"ry":0.0440958551844,"Zpx":4e-20})"},
      {"second moments underflow", {1e-101, 2e-101, 1e-103}, too_small},
  };
  // Sign is checked before the wall, so a negative B with a thick wall gets the sign refusal.
  check_cases(me::hollow_rectangular_section_properties, cases);
}

// Thin walls, where the outer and inner terms of A, I and Zp nearly cancel.
// Expected values are the textbook formulas evaluated by mpmath at 50 digits
// on the same doubles (tests/oracles/cancellations.py).
TEST(Sections, CancellationsKeepTheirDigits) {
  // Each call is paired with its expected JSON. Here the plain difference of outer and inner terms
  // would lose most of its digits.
  check_calls({
      {"box with a 0.1 um wall", [] { return me::hollow_rectangular_section_properties(0.1, 0.2, 1e-7); },
       R"({"A":5.999996e-08,"Ix":3.33332733334e-10,"Iy":1.16666366667e-10,"Zx":3.33332733334e-09,)"
       R"("Zy":2.33332733334e-09,"rx":0.0745355570132,"ry":0.0440958131884,"Zpx":3.999995e-09})"},
      {"box with a 1e-12 m wall", [] { return me::hollow_rectangular_section_properties(1.0, 2.0, 1e-12); },
       R"({"A":6e-12,"Ix":3.33333333333e-12,"Iy":1.16666666666e-12,"Zx":3.33333333333e-12,)"
       R"("Zy":2.33333333333e-12,"rx":0.7453559925,"ry":0.440958551844,"Zpx":3.99999999999e-12})"},
      {"tube with a 5 nm wall", [] { return me::hollow_circular_section_properties(0.06, 0.05999999); },
       R"({"A":9.42477717041e-10,"I":4.24114901983e-13,"J":8.48229803965e-13,"Z":1.41371633994e-11,)"
       R"("Zp":1.79999969905e-11,"r":0.0212132016678})"},
      {"tube with a 1e-14 m wall", [] { return me::hollow_circular_section_properties(1.0, 0.99999999999999); },
       R"({"A":1.5695408241e-14,"I":1.96192603013e-15,"J":3.92385206026e-15,"Z":3.92385206026e-15,)"
       R"("Zp":4.99600361081e-15,"r":0.353553390593})"},
  });
}

// The worked example d = 0.05 gives A = pi d^2 / 4 = 0.0019635, Z = I / (d / 2), Zp = d^3 / 6 =
// 2.0833e-5 and r = d / 4 = 0.0125.
TEST(CircularSection, OutputsAndRefusals) {
  // Zero, negative, infinite and NaN diameters all share this one refusal.
  const std::string not_positive = refusal("the diameter d must be a positive number");
  // d = 1e-100 makes d^4 = 1e-400, which rounds to zero and is refused. d = 1.2e77 makes d^4 about
  // 2.07e308, above the largest double, which overflows.
  const ProcedureCase<1> cases[] = {
      {"worked example", {0.05},
       R"({"A":0.00196349540849,"I":3.06796157577e-07,"J":6.13592315154e-07,"Z":1.22718463031e-05,)"
       R"("Zp":2.08333333333e-05,"r":0.0125})"},
      {"check question", {0.051},
       R"({"A":0.002042820623,"I":3.32086027526e-07,"J":6.64172055052e-07,"Z":1.30229814716e-05,)"
       R"("Zp":2.21085e-05,"r":0.01275})"},
      {"zero", {0.0}, not_positive},
      {"negative", {-0.05}, not_positive},
      {"infinite", {inf}, not_positive},
      {"NaN", {nan}, not_positive},
      {"second moment underflows", {1e-100}, too_small},
      {"d^4 beyond the doubles", {1.2e77}, "Overflow"},
  };
  // Every case goes through check_cases, from the shared test helpers.
  check_cases(me::circular_section_properties, cases);
}

TEST(CircularSection, PolarMomentIsTwiceTheSecondMoment) {
  // Diameters across many magnitudes, staying within the range where d^4 neither overflows nor
  // underflows.
  for (const double d : {0.05, 0.051, 0.0123, 3.7, 1e-20, 1e30}) {
    // Calls the body directly with a plain double.
    const ScriptResult result = me::circular_section_properties(Val(d));
    // These diameters are all valid, so every call must solve.
    ASSERT_TRUE(result.has_value()) << d;
    // Same operations in the same order as the body: pi times d^4, then divided by 64.
    const double I = (3.141592653589793 * std::pow(d, 4)) / 64;
    // Each output is rounded by itself: J is twice I before the rounding.
    EXPECT_EQ(ov::rt::get_item(*result, ov::rt::new_str("J"))->as_float(), rounded(2 * I)) << d;
    EXPECT_EQ(ov::rt::get_item(*result, ov::rt::new_str("I"))->as_float(), rounded(I)) << d;
  }
}

// The worked tube D = 0.06, d = 0.04 gives A = pi / 4 * 0.002 = 0.0015708, Zp = (D^3 - d^3) / 6 =
// 2.5333e-5 and r = sqrt(D^2 + d^2) / 4 = 0.018028.
TEST(HollowCircularSection, OutputsAndRefusals) {
  // Checked first: a zero outer diameter with a negative inner one gets this refusal, not the
  // inner one.
  const std::string outer = refusal("the outer diameter D must be a positive number");
  // Zero is allowed, and d = 0 gives the solid circle's outputs exactly.
  const std::string inner = refusal("the inner diameter d must be zero or positive");
  // Strictly smaller: equal diameters, leaving no wall, are refused like exchanged ones.
  const std::string order = refusal("the inner diameter must be smaller than the outer diameter");
  // Each case gives D and d in metres and the expected outputs or refusal.
  const ProcedureCase<2> cases[] = {
      {"worked example", {0.06, 0.04},
       R"({"A":0.00157079632679,"I":5.10508806208e-07,"J":1.02101761242e-06,"Z":1.70169602069e-05,)"
       R"("Zp":2.53333333333e-05,"r":0.0180277563773})"},
      {"no bore: the solid circle", {0.05, 0.0},
       R"({"A":0.00196349540849,"I":3.06796157577e-07,"J":6.13592315154e-07,"Z":1.22718463031e-05,)"
       R"("Zp":2.08333333333e-05,"r":0.0125})"},
      {"diameters exchanged", {0.04, 0.06}, order},
      {"equal diameters", {0.06, 0.06}, order},
      {"zero outer, negative inner", {0.0, -1.0}, outer},
      {"NaN outer", {nan, 0.04}, outer},
      {"negative inner", {0.06, -0.01}, inner},
      {"infinite inner", {0.06, inf}, inner},
      {"second moment underflows", {1e-100, 5e-101}, too_small},
  };
  // Every case goes through check_cases, from the shared test helpers.
  check_cases(me::hollow_circular_section_properties, cases);
}

// y_bar is measured from the bottom of the stem. The worked 0.10638 m is the rectangle assembly's
// 106.379 mm.
TEST(TSection, OutputsAndRefusals) {
  // The sign refusal covers every input and comes before the flange and stem checks, so bf = 0
  // with a stem of 0.5 reports only the sign.
  const std::string not_positive = refusal("bf, tf, h and tw must be a positive number");
  // tf must be strictly less than h, so a flange as deep as the section is refused.
  const std::string flange = refusal("the flange thickness must be less than the overall depth");
  // A stem exactly as wide as the flange is allowed: the section is then a 0.12 x 0.15 rectangle
  // with y_bar = h / 2.
  const std::string stem = refusal("the stem must not be wider than the flange");
  // Each case gives bf, tf, h and tw in metres.
  const ProcedureCase<4> cases[] = {
      {"worked example", {0.12, 0.02, 0.15, 0.015},
       R"({"A":0.00435,"y_bar":0.106379310345,"Ix":8.87797413793e-06,"Iy":2.9165625e-06,)"
       R"("Z_top":0.000203526679842,"Z_bottom":8.3455834684e-05,"rx":0.0451764716963,)"
       R"("ry":0.0258935153645})"},
      {"stem as wide as the flange: a rectangle", {0.12, 0.02, 0.15, 0.12},
       R"({"A":0.018,"y_bar":0.075,"Ix":3.375e-05,"Iy":2.16e-05,"Z_top":0.00045,"Z_bottom":0.00045,)"
       R"("rx":0.0433012701892,"ry":0.0346410161514})"},
      {"flange deeper than the section", {0.12, 0.2, 0.15, 0.015}, flange},
      {"flange as deep as the section", {0.12, 0.15, 0.15, 0.015}, flange},
      {"stem wider than the flange", {0.12, 0.02, 0.15, 0.13}, stem},
      {"sign before the other tests", {0.0, 0.02, 0.15, 0.5}, not_positive},
      {"infinite stem", {0.12, 0.02, 0.15, inf}, not_positive},
      {"second moments underflow", {1.2e-101, 2e-102, 1.5e-101, 1.5e-102}, too_small},
      // A flange 1e-18 of the depth: h - tf/2 rounds to h and the centroid
      // above it, which would make Z_top negative.
      {"a centroid that rounds above the top", {1.0, 7.7e-18, 7.7, 1e-40}, "ZeroDivision"},
  };
  // Every case goes through check_cases, from the shared test helpers.
  check_cases(me::t_section_properties, cases);
}

// The worked example gives A = 2 * 0.15 * 0.012 + 0.008 * 0.276 = 0.005808. Its plastic modulus is
// 0.15 * 0.012 * 0.288 + 0.008 * 0.276^2 / 4 = 0.000670752, and its shape factor is 0.000670752 /
// 0.00059139456 = 1.134.
TEST(ISection, OutputsAndRefusals) {
  // The sign refusal covers every input and comes first.
  const std::string not_positive = refusal("b, h, tf and tw must be a positive number");
  // 2 tf must be strictly less than h, so tf = 0.15 with h = 0.3 is refused.
  const std::string flanges = refusal("the flanges (2 tf) must be thinner than the overall depth h");
  // The flange check runs before the web check: with both broken, only the flange refusal is
  // reported.
  const std::string web = refusal("the web thickness must be smaller than the flange width");
  // Each case gives b, h, tf and tw in metres.
  const ProcedureCase<4> cases[] = {
      {"worked example", {0.15, 0.3, 0.012, 0.008},
       R"({"A":0.005808,"Ix":8.8709184e-05,"Iy":6.761776e-06,"Zx":0.00059139456,)"
       R"("Zy":9.01570133333e-05,"rx":0.123586487266,"ry":0.034120633506,"Zpx":0.000670752,)"
       R"("Zpy":0.000139416,"shape_factor_x":1.1341869631})"},
      {"flanges thicker than half the depth", {0.15, 0.3, 0.16, 0.008}, flanges},
      {"flanges exactly half the depth", {0.15, 0.3, 0.15, 0.008}, flanges},
      {"web as wide as the flanges", {0.15, 0.3, 0.012, 0.15}, web},
      {"flanges before web", {0.15, 0.3, 0.15, 0.15}, flanges},
      {"sign before the other tests", {0.15, -0.3, 0.16, 0.008}, not_positive},
      {"NaN web", {0.15, 0.3, 0.012, nan}, not_positive},
      // Ix below the doubles while the area is not: refused, not a
      // zero modulus divided into the shape factor.
      {"second moments underflow", {1e-90, 1e-90, 1e-91, 1e-91}, too_small},
      {"a cube beyond the doubles", {0.15, 6e102, 0.012, 0.008}, "Overflow"},
  };
  // Every case goes through check_cases, from the shared test helpers.
  check_cases(me::i_section_properties, cases);
}

// The worked channel gives A = 2 * 0.08 * 0.01 + 0.007 * 0.18 = 0.00286; x_bar is measured from
// the back of the web.
TEST(ChannelSection, OutputsAndRefusals) {
  // The sign refusal covers every input and comes first.
  const std::string not_positive = refusal("b, h, tf and tw must be a positive number");
  // One refusal covers either or both proportion failures, so the case with both broken gets this
  // same text.
  const std::string proportions = refusal("need 2 tf < h and tw < b");
  // Each case gives b, h, tf and tw in metres.
  const ProcedureCase<4> cases[] = {
      {"worked example", {0.08, 0.2, 0.01, 0.007},
       R"({"A":0.00286,"x_bar":0.0239195804196,"Ix":1.78553333333e-05,"Iy":1.79757483683e-06,)"
       R"("Zx":0.000178553333333,"Zy_min":3.20535197539e-05,"rx":0.0790134390033,)"
       R"("ry":0.0250703544095})"},
      {"web nearly the flange width", {0.08, 0.2, 0.01, 0.0799},
       R"({"A":0.015982,"x_bar":0.0399550056313,"Ix":5.32847333333e-05,"Iy":8.50457291788e-06,)"
       R"("Zx":0.000532847333333,"Zy_min":0.000212375430487,"rx":0.0577412039691,)"
       R"("ry":0.0230680397657})"},
      {"flanges exactly half the depth", {0.08, 0.2, 0.1, 0.007}, proportions},
      {"web as wide as the flanges", {0.08, 0.2, 0.01, 0.08}, proportions},
      {"both broken", {0.08, 0.2, 0.1, 0.09}, proportions},
      {"sign first", {0.08, 0.2, 0.1, 0.0}, not_positive},
      {"second moments underflow", {8e-102, 2e-101, 1e-102, 7e-103}, too_small},
  };
  // Every case goes through check_cases, from the shared test helpers.
  check_cases(me::channel_section_properties, cases);
}

// A = t (b + h - t), for example 0.01 * 0.24 = 0.0024. Exchanging the legs swaps Ix with Iy and
// x_bar with y_bar and turns the angle to 90 - 23.98 = 66.02 degrees, while I1, I2 and r_min stay
// the same.
TEST(AngleSection, OutputsAndRefusals) {
  // The sign refusal covers every input and comes first, so a negative leg is reported ahead of an
  // oversized thickness.
  const std::string not_positive = refusal("b, h and t must be a positive number");
  // t must be strictly less than both legs; a thickness equal to the shorter leg is refused.
  const std::string thickness = refusal("the thickness must be less than both leg lengths");
  // Each case gives b, h and t in metres.
  const ProcedureCase<3> cases[] = {
      {"equal legs", {0.1, 0.1, 0.01},
       R"({"A":0.0019,"x_bar":0.0286842105263,"y_bar":0.0286842105263,"Ix":1.80004385965e-06,)"
       R"("Iy":1.80004385965e-06,"Ixy":-1.06578947368e-06,"I1":2.86583333333e-06,)"
       R"("I2":7.34254385965e-07,"principal_angle_deg":45.0,"r_min":0.0196583233472})"},
      {"unequal legs", {0.1, 0.15, 0.01},
       R"({"A":0.0024,"x_bar":0.02375,"y_bar":0.04875,"Ix":5.57625e-06,"Iy":2.02625e-06,)"
       R"("Ixy":-1.96875e-06,"I1":6.45202376675e-06,"I2":1.15047623325e-06,)"
       R"("principal_angle_deg":23.9812904552,"r_min":0.0218944078976})"},
      {"legs exchanged", {0.15, 0.1, 0.01},
       R"({"A":0.0024,"x_bar":0.04875,"y_bar":0.02375,"Ix":2.02625e-06,"Iy":5.57625e-06,)"
       R"("Ixy":-1.96875e-06,"I1":6.45202376675e-06,"I2":1.15047623325e-06,)"
       R"("principal_angle_deg":66.0187095448,"r_min":0.0218944078976})"},
      // Slender legs: c - R cancels to 0 here; the minor moment
      // is the vertical leg's own t^3 (h - t)/12 and a little more.
      {"slender legs keep their minor moment", {2e-9, 1.0, 1e-9},
       R"({"A":1.000000001e-09,"x_bar":5.00000001e-10,"y_bar":0.4999999995,)"
       R"("Ix":8.33333335833e-11,"Iy":8.33333344167e-29,"Ixy":-4.99999999e-28,)"
       R"("I1":8.33333335833e-11,"I2":8.33333344167e-29,"principal_angle_deg":3.4377467536e-16,)"
       R"("r_min":2.88675136327e-10})"},
      {"thicker than both legs", {0.1, 0.15, 0.2}, thickness},
      {"as thick as the shorter leg", {0.1, 0.15, 0.1}, thickness},
      {"zero thickness", {0.1, 0.15, 0.0}, not_positive},
      {"negative leg before the thickness", {-0.1, 0.15, 0.2}, not_positive},
      {"second moments underflow", {1e-100, 1.5e-100, 1e-101}, too_small},
  };
  // Every case goes through check_cases, from the shared test helpers.
  check_cases(me::angle_section_properties, cases);
}

// ---------------------------------------------------------------------------
// Composite and polygon sections (millimetres)

TEST(CompositeSection, OutputsAndRefusals) {
  // Row shape is checked first, even before the count.
  const std::string row = refusal("each rectangle is a row 'b h xc yc' (width, height, centre x, centre y in mm)");
  // From 1 to 20 rows are accepted; 0 and 21 are refused.
  const std::string count = refusal("give 1 to 20 rectangles");
  // Each row's b and h must be positive, checked before any overlap.
  const std::string size = refusal("each rectangle's b and h must be a positive number");
  // Overlap pairs are numbered from 1 in row order.
  const std::string overlap_1_2 = refusal("rectangles 1 and 2 overlap: the parts of a composite section must not overlap");
  // 21 unit squares, each 1 x 1 on y = 0.
  std::vector<std::vector<double>> many(21, {1.0, 1.0, 0.0, 0.0});
  // Centres at x = 0, 2, ..., 40, leaving a gap of 1 between neighbours, so no pair touches.
  for (std::size_t k = 0; k < many.size(); ++k) many[k][2] = 2.0 * k;
  // The first twenty, centred at x = 0 to 38, so x_bar = 19. Iy = 20 / 12 plus the squared offsets
  // of the odd numbers from -19 to 19, which sum to 2 * 1330, giving 2661.67.
  std::vector<std::vector<double>> twenty(many.begin(), many.begin() + 20);
  // Twenty-one rows, one of them too short.
  std::vector<std::vector<double>> many_with_short_row = many;
  // The last row loses a number. The refusal is the row message, which shows that row shape is
  // checked before the count.
  many_with_short_row[20] = {1.0, 1.0, 50.0};
  // The worked example is a 200 x 20 flange at y = 10 and a 20 x 300 web at y = 170 spanning 20 to
  // 320. A = 10000 and y_bar = (4000 * 10 + 6000 * 170) / 10000 = 106.
  const ProcedureCase<1> cases[] = {
      {"worked example: the web stands on the flange", {matrix({{200, 20, 0, 10}, {20, 300, 0, 170}})},
       R"({"A":10000.0,"x_bar":0.0,"y_bar":106.0,"Ix":106573333.333,"Iy":13533333.3333,"Ixy":0.0,)"
       R"("I1":106573333.333,"I2":13533333.3333})"},
      {"one rectangle", {matrix({{10, 20, 3, 4}})},
       R"({"A":200.0,"x_bar":3.0,"y_bar":4.0,"Ix":6666.66666667,"Iy":1666.66666667,"Ixy":0.0,)"
       R"("I1":6666.66666667,"I2":1666.66666667})"},
      {"a square: equal principal moments", {matrix({{10, 10, 0, 0}})},
       R"({"A":100.0,"x_bar":0.0,"y_bar":0.0,"Ix":833.333333333,"Iy":833.333333333,"Ixy":0.0,)"
       R"("I1":833.333333333,"I2":833.333333333})"},
      {"touching along x = 0", {matrix({{10, 10, -5, 0}, {10, 10, 5, 0}})},
       R"({"A":200.0,"x_bar":0.0,"y_bar":0.0,"Ix":1666.66666667,"Iy":6666.66666667,"Ixy":0.0,)"
       R"("I1":6666.66666667,"I2":1666.66666667})"},
      {"meeting at a corner", {matrix({{1, 1, 0, 0}, {1, 1, 1, 1}})},
       R"({"A":2.0,"x_bar":0.5,"y_bar":0.5,"Ix":0.666666666667,"Iy":0.666666666667,"Ixy":0.5,)"
       R"("I1":1.16666666667,"I2":0.166666666667})"},
      // A 2 m wide foil 10 um thick: c - R keeps only 7 digits of the minor
      // moment (0.000166666669399); the invariant keeps them all.
      {"slender plate keeps its minor moment", {matrix({{2000, 0.01, 0, 0}})},
       R"({"A":20.0,"x_bar":0.0,"y_bar":0.0,"Ix":0.000166666666667,"Iy":6666666.66667,"Ixy":0.0,)"
       R"("I1":6666666.66667,"I2":0.000166666666667})"},
      {"ranges sharing 1e-10 pass", {matrix({{1, 1, 0, 0}, {1, 1, 1 - 1e-10, 0}})},
       R"({"A":2.0,"x_bar":0.49999999995,"y_bar":0.0,"Ix":0.166666666667,"Iy":0.666666666567,"Ixy":0.0,)"
       R"("I1":0.666666666567,"I2":0.166666666667})"},
      {"ranges sharing 1e-8 overlap", {matrix({{1, 1, 0, 0}, {1, 1, 1 - 1e-8, 0}})}, overlap_1_2},
      {"second question: the web sinks into the flange", {matrix({{200, 20, 0, 10}, {20, 300, 0, 15}})}, overlap_1_2},
      {"the first overlapping pair is named", {matrix({{10, 10, 0, 0}, {10, 10, 20, 0}, {20, 10, 10, 0}})},
       refusal("rectangles 1 and 3 overlap: the parts of a composite section must not overlap")},
      {"twenty rectangles", {matrix(twenty)},
       R"({"A":20.0,"x_bar":19.0,"y_bar":0.0,"Ix":1.66666666667,"Iy":2661.66666667,"Ixy":0.0,)"
       R"("I1":2661.66666667,"I2":1.66666666667})"},
      {"no rectangle", {matrix({})}, count},
      {"twenty-one rectangles", {matrix(many)}, count},
      {"row shape before count", {matrix(many_with_short_row)}, row},
      {"three numbers", {matrix({{10, 20, 3}})}, row},
      {"zero width before overlap", {matrix({{0, 10, 0, 0}, {10, 10, 0, 0}, {10, 10, 0, 0}})}, size},
      {"negative height", {matrix({{10, -10, 0, 0}})}, size},
      {"NaN width", {matrix({{nan, 10, 0, 0}})}, size},
      {"second moments underflow", {matrix({{1e-150, 1e-150, 0, 0}})}, too_small},
  };
  // Every case goes through check_cases, from the shared test helpers.
  check_cases(me::composite_section_properties, cases);
}

TEST(PolygonSection, OutputsAndRefusals) {
  // Fewer than 3 rows, more than 60, or rows that are not pairs.
  const std::string rows = refusal("give 3 to 60 vertices as rows 'x y' (mm)");
  // Vertices compare as numbers, so -0.0 equals 0 and counts as a repeat.
  const std::string distinct = refusal("vertices must be distinct");
  // Crossing edges and a vertex on a non-adjacent edge are both refused as not simple.
  const std::string simple = refusal("the polygon must be simple (its edges must not cross)");
  // Distinct vertices that enclose no area, such as three on a line.
  const std::string no_area = refusal("the polygon has no area");
  // 100 x 200 mm, so A = 20000 and Ix = 100 * 200^3 / 12 = 6.667e7. Clockwise order and a
  // different first vertex must both give this same text.
  const std::string rectangle =
      R"({"A":20000.0,"x_bar":50.0,"y_bar":100.0,"Ix":66666666.6667,"Iy":16666666.6667,"Ixy":0.0,)"
      R"("I1":66666666.6667,"I2":16666666.6667})";
  // The same unit square at 5e5 from the origin: its centroidal moments must still be 1/12.
  const std::string unit_square_far_out =
      R"({"A":1.0,"x_bar":500000.5,"y_bar":500000.5,"Ix":0.0833333333333,"Iy":0.0833333333333,"Ixy":0.0,)"
      R"("I1":0.0833333333333,"I2":0.0833333333333})";
  // sixty_one is filled first, and sixty reuses its first 60 points.
  std::vector<std::vector<double>> sixty, sixty_one;
  // 61 points evenly spaced on the unit circle.
  for (int k = 0; k < 61; ++k) {
    // Angle 2 pi k / 61 for k = 0 to 60.
    const double angle = 2 * 3.141592653589793 * k / 61;
    sixty_one.push_back({std::cos(angle), std::sin(angle)});
  }
  // Dropping the last point leaves a 60-gon that is not regular. Its centroid is therefore
  // slightly off the origin and its moments differ, as the expected values show.
  sixty.assign(sixty_one.begin(), sixty_one.begin() + 60);
  // The right triangle gives A = 5000, Ix = b h^3 / 36 = 2777777.78 and Ixy = -b^2 h^2 / 72 =
  // -1388888.89.
  const ProcedureCase<1> cases[] = {
      {"worked example", {matrix({{0, 0}, {100, 0}, {100, 200}, {0, 200}})}, rectangle},
      {"clockwise", {matrix({{0, 0}, {0, 200}, {100, 200}, {100, 0}})}, rectangle},
      {"another first vertex", {matrix({{100, 200}, {0, 200}, {0, 0}, {100, 0}})}, rectangle},
      {"right triangle", {matrix({{0, 0}, {100, 0}, {0, 100}})},
       R"({"A":5000.0,"x_bar":33.3333333333,"y_bar":33.3333333333,"Ix":2777777.77778,"Iy":2777777.77778,)"
       R"("Ixy":-1388888.88889,"I1":4166666.66667,"I2":1388888.88889})"},
      {"symmetric about x = 0", {matrix({{-13.7, 0}, {13.7, 0}, {13.7, 3.3}, {4.1, 3.3}, {4.1, 27.9}, {-4.1, 27.9},
                                 {-4.1, 3.3}, {-13.7, 3.3}})},
       R"({"A":292.14,"x_bar":0.0,"y_bar":11.2823475046,"Ix":22404.6439661,"Iy":6787.281,"Ixy":0.0,)"
       R"("I1":22404.6439661,"I2":6787.281})"},
      // Far from the origin the sums keep their digits: about the origin
      // they gave Ix = 5.08 and Ixy = -0.25 here.
      {"unit square far from the origin", {matrix({{5e5, 5e5}, {5e5 + 1, 5e5}, {5e5 + 1, 5e5 + 1}, {5e5, 5e5 + 1}})},
       unit_square_far_out},
      {"unit square farther out still has an area",
       {matrix({{2e6, 2e6}, {2e6 + 1, 2e6}, {2e6 + 1, 2e6 + 1}, {2e6, 2e6 + 1}})},
       R"({"A":1.0,"x_bar":2000000.5,"y_bar":2000000.5,"Ix":0.0833333333333,"Iy":0.0833333333333,"Ixy":0.0,)"
       R"("I1":0.0833333333333,"I2":0.0833333333333})"},
      {"60 vertices", {matrix(sixty)},
       R"({"A":3.13549544862,"x_bar":-0.000172272716275,"y_bar":1.78076351481e-05,"Ix":0.782618314255,)"
       R"("Iy":0.782089483197,"Ixy":5.52550735002e-05,"I1":0.782624025909,"I2":0.782083771542})"},
      {"crossed quadrilateral", {matrix({{0, 0}, {100, 100}, {100, 0}, {0, 100}})}, simple},
      {"a vertex on a non-adjacent edge", {matrix({{0, 0}, {10, 0}, {5, 0}, {5, 10}})}, simple},
      {"first vertex repeated last", {matrix({{0, 0}, {100, 0}, {100, 200}, {0, 200}, {0, 0}})}, distinct},
      {"-0.0 is 0", {matrix({{0, -0.0}, {10, 0}, {0, 0}})}, distinct},
      {"collinear", {matrix({{0, 0}, {1, 0}, {2, 0}})}, no_area},
      {"two rows", {matrix({{0, 0}, {1, 0}})}, rows},
      {"61 rows", {matrix(sixty_one)}, rows},
      {"rows of three", {matrix({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})}, rows},
      {"second moments underflow", {matrix({{0, 0}, {1e-160, 0}, {1e-160, 1e-160}})}, too_small},
  };
  // Every case goes through check_cases, from the shared test helpers.
  check_cases(me::polygon_section_properties, cases);
}

// Any first vertex and either sense give the same outputs. The sums are
// exact, so this rests on every edge's terms being symmetric in its two
// ends: grouped as (y0 y0 + y0 y1) + y1 y1, reversing the list changed the
// last digit of about one polygon in two hundred, as in the first three here.
TEST(PolygonSection, EveryStartAndBothSensesAgree) {
  // Three fixed polygons come first, followed by the random star-shaped ones.
  std::vector<std::vector<std::vector<double>>> polygons = {
      {{2.9, -2.9}, {0.3, -1.3}, {-3.2, 0.8}},
      {{-5.0, -2.0}, {-3.8, -3.6}, {0.0, -4.7}, {3.4, -0.1}, {-2.6, 3.9}, {-3.7, 0.4}},
      {{-0.3, -4.7}, {2.6, 0.2}, {3.1, 0.5}, {1.2, 4.7}, {0.7, 4.9}, {-1.4, 4.1}},
  };
  // Star-shaped polygons: vertices on a grid of 0.1 taken in order of their
  // angle about their mean.
  std::mt19937_64 random(20261213);
  // Coordinates from -5.0 to 5.0 in steps of 0.1.
  std::uniform_int_distribution<int> grid(-50, 50);
  // 300 random polygons of 3 to 6 vertices.
  for (int trial = 0; trial < 300; ++trial) {
    // trial % 4 cycles through the sizes 3, 4, 5 and 6.
    std::vector<std::vector<double>> vertices(3 + trial % 4);
    // The mean of the vertices, about which they are ordered.
    double cx = 0, cy = 0;
    for (auto& v : vertices) {
      v = {grid(random) / 10.0, grid(random) / 10.0};
      // Each coordinate is added already divided by the count, so the mean builds up as a running
      // sum.
      cx += v[0] / vertices.size();
      cy += v[1] / vertices.size();
    }
    // Sorting by angle about the mean gives a star-shaped order with no crossing edges. Repeated
    // or collinear points can still occur and are refused.
    std::sort(vertices.begin(), vertices.end(), [&](const auto& a, const auto& b) {
      return std::atan2(a[1] - cy, a[0] - cx) < std::atan2(b[1] - cy, b[0] - cx);
    });
    // Each random polygon joins the fixed ones.
    polygons.push_back(vertices);
  }
  // Counts only the polygons that solved.
  int compared = 0;
  for (const auto& vertices : polygons) {
    // The first vertex in the original sense is the reference.
    const std::string reference = outcome(me::polygon_section_properties(matrix(vertices)));
    // A solved outcome is JSON starting with '{'; anything else is a refusal and is skipped.
    if (reference.front() != '{') continue;  // refused: repeated or collinear points
    ++compared;
    // Every cyclic start is tried.
    for (std::size_t start = 0; start < vertices.size(); ++start) {
      std::vector<std::vector<double>> turned = vertices;
      // Brings vertex start to the front, keeping the sense.
      std::rotate(turned.begin(), turned.begin() + start, turned.end());
      // The same sense must give the exact same text from every start.
      EXPECT_EQ(outcome(me::polygon_section_properties(matrix(turned))), reference) << vertices[0][0] << " " << start;
      // Reversing the turned list gives the opposite sense. Across all starts this covers every
      // first vertex in both senses.
      std::reverse(turned.begin(), turned.end());
      EXPECT_EQ(outcome(me::polygon_section_properties(matrix(turned))), reference) << vertices[0][0] << " " << start;
    }
  }
  // At least 200 of the 303 polygons must have solved, so the comparison is not left almost empty
  // by refusals.
  EXPECT_GT(compared, 200);
}

// ---------------------------------------------------------------------------
// Through the engine

double number_of(const json::Value& v) { return std::strtod(v.number_text().c_str(), nullptr); }

// Inputs written in cm and mm must give the same values, in metres, as the direct calls on metres.
TEST(SectionsThroughTheEngine, WorkedExamplesInOtherUnits) {
  // Composite and polygon inputs are written as rows separated by ';' and report no unit.
  const RequestCase cases[] = {
      {R"({"key": "rectangular_section_properties", "inputs": {"b": "10 cm", "h": "200 mm"}})",
       R"(SOLVED [["A",0.02,"m^2"],["Ix",6.66666666667e-05,"m^4"],["Iy",1.66666666667e-05,"m^4"],)"
       R"(["Zx",0.000666666666667,"m^3"],["Zy",0.000333333333333,"m^3"],["rx",0.057735026919,"m"],)"
       R"(["ry",0.0288675134595,"m"],["J_polar",8.33333333333e-05,"m^4"]])"},
      {R"({"key": "hollow_rectangular_section_properties", "inputs": {"B": "100 mm", "H": "0.2 m", "t": "1 cm"}})",
       R"(SOLVED [["A",0.0056,"m^2"],["Ix",2.77866666667e-05,"m^4"],["Iy",8.98666666667e-06,"m^4"],)"
       R"(["Zx",0.000277866666667,"m^3"],["Zy",0.000179733333333,"m^3"],["rx",0.0704407890494,"m"],)"
       R"(["ry",0.0400594795868,"m"],["Zpx",0.000352,"m^3"]])"},
      {R"({"key": "circular_section_properties", "inputs": {"d": "50 mm"}})",
       R"(SOLVED [["A",0.00196349540849,"m^2"],["I",3.06796157577e-07,"m^4"],["J",6.13592315154e-07,"m^4"],)"
       R"(["Z",1.22718463031e-05,"m^3"],["Zp",2.08333333333e-05,"m^3"],["r",0.0125,"m"]])"},
      {R"({"key": "hollow_circular_section_properties", "inputs": {"D": "6 cm", "d": "40 mm"}})",
       R"(SOLVED [["A",0.00157079632679,"m^2"],["I",5.10508806208e-07,"m^4"],["J",1.02101761242e-06,"m^4"],)"
       R"(["Z",1.70169602069e-05,"m^3"],["Zp",2.53333333333e-05,"m^3"],["r",0.0180277563773,"m"]])"},
      {R"({"key": "t_section_properties", "inputs": {"bf": "120 mm", "tf": "2 cm", "h": "150 mm", "tw": "15 mm"}})",
       R"(SOLVED [["A",0.00435,"m^2"],["y_bar",0.106379310345,"m"],["Ix",8.87797413793e-06,"m^4"],)"
       R"(["Iy",2.9165625e-06,"m^4"],["Z_top",0.000203526679842,"m^3"],["Z_bottom",8.3455834684e-05,"m^3"],)"
       R"(["rx",0.0451764716963,"m"],["ry",0.0258935153645,"m"]])"},
      {R"({"key": "i_section_properties", "inputs": {"b": "150 mm", "h": "300 mm", "tf": "12 mm", "tw": "8 mm"}})",
       R"(SOLVED [["A",0.005808,"m^2"],["Ix",8.8709184e-05,"m^4"],["Iy",6.761776e-06,"m^4"],)"
       R"(["Zx",0.00059139456,"m^3"],["Zy",9.01570133333e-05,"m^3"],["rx",0.123586487266,"m"],)"
       R"(["ry",0.034120633506,"m"],["Zpx",0.000670752,"m^3"],["Zpy",0.000139416,"m^3"],)"
       R"(["shape_factor_x",1.1341869631,""]])"},
      {R"({"key": "channel_section_properties", "inputs": {"b": "8 cm", "h": "200 mm", "tf": "10 mm", "tw": "7 mm"}})",
       R"(SOLVED [["A",0.00286,"m^2"],["x_bar",0.0239195804196,"m"],["Ix",1.78553333333e-05,"m^4"],)"
       R"(["Iy",1.79757483683e-06,"m^4"],["Zx",0.000178553333333,"m^3"],["Zy_min",3.20535197539e-05,"m^3"],)"
       R"(["rx",0.0790134390033,"m"],["ry",0.0250703544095,"m"]])"},
      {R"({"key": "angle_section_properties", "inputs": {"b": "100 mm", "h": "15 cm", "t": "10 mm"}})",
       R"(SOLVED [["A",0.0024,"m^2"],["x_bar",0.02375,"m"],["y_bar",0.04875,"m"],["Ix",5.57625e-06,"m^4"],)"
       R"(["Iy",2.02625e-06,"m^4"],["Ixy",-1.96875e-06,"m^4"],["I1",6.45202376675e-06,"m^4"],)"
       R"(["I2",1.15047623325e-06,"m^4"],["principal_angle_deg",23.9812904552,""],)"
       R"(["r_min",0.0218944078976,"m"]])"},
      {R"({"key": "composite_section_properties", "inputs": {"rects": "200 20 0 10; 20 300 0 170"}})",
       R"(SOLVED [["A",10000.0,""],["x_bar",0.0,""],["y_bar",106.0,""],["Ix",106573333.333,""],)"
       R"(["Iy",13533333.3333,""],["Ixy",0.0,""],["I1",106573333.333,""],["I2",13533333.3333,""]])"},
      {R"({"key": "polygon_section_properties", "inputs": {"vertices": "0 0; 100 0; 100 200; 0 200"}})",
       R"(SOLVED [["A",20000.0,""],["x_bar",50.0,""],["y_bar",100.0,""],["Ix",66666666.6667,""],)"
       R"(["Iy",16666666.6667,""],["Ixy",0.0,""],["I1",66666666.6667,""],["I2",16666666.6667,""]])"},
  };
  // Every request goes through check_requests, from the shared test helpers.
  check_requests(cases);
}

// A refusal is reported as INVALID_INPUT, the capability's title, a colon, and the body's refusal
// text with a final period.
TEST(SectionsThroughTheEngine, RefusalsReadAsTheCapabilitysMessage) {
  // One request per shape, each breaking a single check.
  const RequestCase cases[] = {
      {R"({"key": "rectangular_section_properties", "inputs": {"b": "100 mm", "h": "0 mm"}})",
       "INVALID_INPUT Section properties of a solid rectangle: b and h must be a positive number."},
      {R"({"key": "hollow_rectangular_section_properties", "inputs": {"B": "100 mm", "H": "200 mm", "t": "60 mm"}})",
       "INVALID_INPUT Section properties of a hollow rectangle (box): the wall thickness must be less than half the "
       "smaller outer dimension."},
      {R"({"key": "hollow_circular_section_properties", "inputs": {"D": "40 mm", "d": "60 mm"}})",
       "INVALID_INPUT Section properties of a hollow circle (tube): the inner diameter must be smaller than the outer "
       "diameter."},
      {R"({"key": "t_section_properties", "inputs": {"bf": "120 mm", "tf": "200 mm", "h": "150 mm", "tw": "15 mm"}})",
       "INVALID_INPUT Section properties of a T-section: the flange thickness must be less than the overall depth."},
      {R"({"key": "i_section_properties", "inputs": {"b": "150 mm", "h": "300 mm", "tf": "160 mm", "tw": "8 mm"}})",
       "INVALID_INPUT Section properties of a symmetric I-section: the flanges (2 tf) must be thinner than the overall "
       "depth h."},
      {R"({"key": "angle_section_properties", "inputs": {"b": "100 mm", "h": "150 mm", "t": "200 mm"}})",
       "INVALID_INPUT Section properties of an angle (L) section, with principal axes: the thickness must be less than "
       "both leg lengths."},
      {R"({"key": "composite_section_properties", "inputs": {"rects": "200 20 0 10; 20 300 0 15"}})",
       "INVALID_INPUT Composite section of rectangles (parallel-axis theorem): rectangles 1 and 2 overlap: the parts "
       "of a composite section must not overlap."},
      {R"({"key": "polygon_section_properties", "inputs": {"vertices": "0 0; 100 100; 100 0; 0 100"}})",
       "INVALID_INPUT Section properties of a polygonal section: the polygon must be simple (its edges must not "
       "cross)."},
  };
  // Every request goes through check_requests, from the shared test helpers.
  check_requests(cases);
}

// The standard shapes scaled: results that depend only on ratios stay, the
// others scale with their power of the length, and a section whose
// results leave the doubles is refused, never reported with other numbers.
TEST(SectionsThroughTheEngine, ScaledExamplesKeepTheirRatiosOrAreRefused) {
  // A shape's key and its worked example inputs, all of them lengths.
  struct Example {
    const char* key;
    // Every input is scaled, so ratios between them stay fixed.
    std::vector<Input> inputs;  // lengths, every one scaled
  };
  // The same worked examples as the direct tests, given in metres.
  const Example examples[] = {
      {"rectangular_section_properties", {number("b", 0.1), number("h", 0.2)}},
      {"hollow_rectangular_section_properties", {number("B", 0.1), number("H", 0.2), number("t", 0.01)}},
      {"circular_section_properties", {number("d", 0.05)}},
      {"hollow_circular_section_properties", {number("D", 0.06), number("d", 0.04)}},
      {"t_section_properties", {number("bf", 0.12), number("tf", 0.02), number("h", 0.15), number("tw", 0.015)}},
      {"i_section_properties", {number("b", 0.15), number("h", 0.3), number("tf", 0.012), number("tw", 0.008)}},
      {"channel_section_properties", {number("b", 0.08), number("h", 0.2), number("tf", 0.01), number("tw", 0.007)}},
      {"angle_section_properties", {number("b", 0.1), number("h", 0.15), number("t", 0.01)}},
  };
  // The power of the length in each output's unit.
  const auto power_of = [](const std::string& unit) {
    // Radii of gyration, centroids and section depths scale with the length.
    if (unit == "m") return 1;
    // Areas scale with its square.
    if (unit == "m^2") return 2;
    // Section moduli scale with its cube.
    if (unit == "m^3") return 3;
    // Second and polar moments scale with its fourth power.
    if (unit == "m^4") return 4;
    // Unitless outputs, such as the angle and the shape factor, keep their value.
    return 0;
  };
  // Solves the example with every length multiplied by scale.
  const auto solve = [](const Example& example, double scale) {
    // The symbols of the inputs to scale, here all of them.
    std::vector<std::string> lengths;
    for (const Input& input : example.inputs) lengths.push_back(input.symbol);
    // The request goes through the engine as JSON, and its JSON answer is parsed back.
    return *json::parse(ov::core::solve_json(me::model(), scaled_request(example.key, example.inputs, lengths, scale)));
  };
  for (const Example& example : examples) {
    // The unscaled answer supplies the base values and their units.
    const json::Value base = solve(example, 1.0);
    // Each worked example must solve at scale 1.
    ASSERT_EQ(base.find("outcome")->as_string(), "SOLVED") << example.key;
    // Base values in output order, matched by index below.
    const json::Array& base_values = base.find("values")->as_array();
    // Powers of two scale exactly; 1e+-70 and 1e+-100 do not.
    for (const double scale : {std::ldexp(1.0, -200), std::ldexp(1.0, 200), 1e-70, 1e70, 1e-100, 1e100}) {
      // Solved through the engine at the current scale.
      const json::Value scaled = solve(example, scale);
      const std::string outcome = scaled.find("outcome")->as_string();
      // At 1e100 a fourth power reaches about 1e400 and overflows; at 1e-100 it falls to about
      // 1e-400 and rounds to zero. Scales up to 1e70, or 2^200 which is about 1e60, stay within
      // the doubles.
      if (std::abs(std::log10(scale)) > 77) {
        // Any outcome other than SOLVED passes; scaled numbers must never be reported.
        EXPECT_NE(outcome, "SOLVED") << example.key << " x " << scale << ": " << json::write(scaled);
        continue;
      }
      // Scales within the limit must solve.
      ASSERT_EQ(outcome, "SOLVED") << example.key << " x " << scale << ": " << json::write(scaled);
      const json::Array& values = scaled.find("values")->as_array();
      // Every scaled answer has as many outputs as the base.
      ASSERT_EQ(values.size(), base_values.size());
      for (std::size_t k = 0; k < values.size(); ++k) {
        // The output's name, used in failure messages.
        const std::string name = values[k].as_array()[0].as_string();
        // Outputs arrive as number text and are read as doubles.
        const double got = number_of(values[k].as_array()[1]);
        // Each base value is multiplied by scale raised to its unit's power, for example scale^4
        // for m^4.
        const double expected =
            number_of(base_values[k].as_array()[1]) * std::pow(scale, power_of(values[k].as_array()[2].as_string()));
        // The relative bound of 1e-11 allows for the 12-digit rounding and for 1e70 not being
        // exact in binary.
        EXPECT_NEAR(got, expected, 1e-11 * std::abs(expected)) << example.key << " " << name << " x " << scale;
      }
    }
  }
}

// Extreme numbers in every place of the matrices: refused, withheld or
// solved with finite values; never solved with a missing value.
TEST(SectionsThroughTheEngine, ExtremeMatrixEntriesNeverGiveMissingValues) {
  // Zero, negative, tiny, huge, infinite and NaN entries.
  const std::vector<double> extremes = {0.0, -1.0, 1e-300, 1e-160, 1e160, 1e300, 1e308, -1e308, inf, nan};
  // The worked composite rows, in millimetres.
  expect_extremes("composite_section_properties", {number_rows("rects", {{200, 20, 0, 10}, {20, 300, 0, 170}})},
                  extremes);
  // The worked polygon, the 100 x 200 rectangle.
  expect_extremes("polygon_section_properties",
                  {number_rows("vertices", {{0, 0}, {100, 0}, {100, 200}, {0, 200}})}, extremes);
}

// The counted work of the bodies under every budget up to the whole count
// (see work_trace.hpp), whatever form their steps take: the worked examples,
// a refusal after the assembly and sections whose steps overflow.
TEST(SectionBodies, CountsUnderEveryBudget) {
  // Each case names a body call and the trace its counted work must give.
  const struct {
    const char* name;
    // The body is called with fixed inputs inside the lambda.
    std::function<ScriptResult()> body;
    // The total work comes first, then any error or refusal that stopped the body, then the counts
    // after "over".
    const char* trace;
  } cases[] = {
      {"rectangle", [] { return me::rectangular_section_properties(0.05, 0.1); },
       "work 24; over 2+2 3+1 4+1 5+1 6+1 9+4 10+4 11+3 12+3 13+2 14+1"},
      {"box", [] { return me::hollow_rectangular_section_properties(0.1, 0.2, 0.01); },
       "work 56; over 3+1 6+8 7+8 8+9 9+9 10+12 11+11 12+11 13+10 14+9 15+8 16+8 17+8 18+8 19+8 20+7 21+7 "
       "22+7 23+7 24+6 25+5 26+5 27+5 28+5 29+5 30+4 31+4 32+4 33+3 34+3 35+2 36+2 37+1 38+1 39+1 42+3 43+3 "
       "44+2 45+2 46+1"},
      {"circle", [] { return me::circular_section_properties(0.05); },
       "work 18; over 1+1 2+1 3+1 7+3 8+2 9+2 10+1"},
      {"tube", [] { return me::hollow_circular_section_properties(0.06, 0.05); },
       "work 35; over 3+3 4+2 5+2 6+2 7+2 8+1 15+6 16+5 17+5 18+4 19+3 20+2 21+2 22+2 23+2 24+2 25+1"},
      {"T", [] { return me::t_section_properties(0.12, 0.02, 0.15, 0.015); },
       "work 84; over 6+1 7+1 8+1 29+2 30+1 31+1 36+2 37+1 38+1 43+2 44+1 45+1 50+2 51+1 52+1 "
       "57+2 58+1 63+2 64+1 71+3 72+3 73+2 74+1"},
      {"T too small", [] { return me::t_section_properties(1.2e-101, 2e-102, 1.5e-101, 1.5e-102); },
       "work 70 Value(\"the section is too small or too thin: its second moments cannot be "
       "represented\"); over 6+1 7+1 8+1 29+2 30+1 31+1 36+2 37+1 38+1 43+2 44+1 45+1 50+2 51+1 "
       "52+1 57+2 58+1 63+2 64+1"},
      {"I", [] { return me::i_section_properties(0.15, 0.3, 0.012, 0.008); },
       "work 133; over 7+2 8+2 9+1 10+1 40+2 41+1 42+1 47+2 48+1 49+1 54+2 55+1 56+1 61+2 62+1 "
       "63+1 68+2 69+1 70+1 75+2 76+1 77+1 82+2 83+1 88+2 89+1 94+2 95+1 102+8 103+8 104+7 105+7 "
       "106+6 107+6 108+6 109+5 110+4 111+4 112+4 113+4 114+4 115+4 116+3 117+3 118+3 119+3 "
       "120+2 121+1"},
      {"I with a cube beyond the doubles", [] { return me::i_section_properties(0.15, 6e102, 0.012, 0.008); },
       "work 57 Overflow; over 7+2 8+2 9+1 10+1 40+2 41+1 42+1 47+2 48+1 49+1 54:Overflow "
       "55:Overflow 56:Overflow"},
      {"channel", [] { return me::channel_section_properties(0.08, 0.2, 0.01, 0.007); },
       "work 119; over 7+6 8+6 9+5 10+4 11+4 12+3 13+2 14+1 43+2 44+1 45+1 50+2 51+1 52+1 57+2 "
       "58+1 59+1 64+2 65+1 66+1 71+2 72+1 73+1 78+2 79+1 80+1 85+2 86+1 91+2 92+1 97+2 98+1 "
       "105+3 106+3 107+2 108+2 109+1"},
      {"angle", [] { return me::angle_section_properties(0.1, 0.15, 0.01); },
       "work 102; over 5+4 6+3 7+2 8+1 31+2 32+1 33+1 38+2 39+1 40+1 45+2 46+1 47+1 52+2 53+1 "
       "54+1 59+2 60+1 65+2 66+1 71+1 72+1 73+1 74+1 77+1 81+1 83+2 84+2 85+1 86+1 87+1"},
      {"angle, equal legs", [] { return me::angle_section_properties(0.1, 0.1, 0.01); },
       "work 102; over 5+4 6+3 7+2 8+1 31+2 32+1 33+1 38+2 39+1 40+1 45+2 46+1 47+1 52+2 53+1 "
       "54+1 59+2 60+1 65+2 66+1 71+1 72+1 73+1 74+1 77+1 81+1 83+2 84+2 85+1 86+1 87+1"},
      {"angle, slender legs", [] { return me::angle_section_properties(2e-9, 1.0, 1e-9); },
       "work 102; over 5+4 6+3 7+2 8+1 31+2 32+1 33+1 38+2 39+1 40+1 45+2 46+1 47+1 52+2 53+1 "
       "54+1 59+2 60+1 65+2 66+1 71+1 72+1 73+1 74+1 77+1 81+1 83+2 84+2 85+1 86+1 87+1"},
      {"composite", [] { return me::composite_section_properties(matrix({{200, 20, 0, 10}, {20, 300, 0, 170}})); },
       "work 136; over 5+8 6+8 7+7 8+7 9+7 10+6 11+6 12+5 13+5 14+5 15+5 16+4 17+4 18+3 19+3 "
       "20+3 21+2 22+2 23+1 24+1 25+1 26+1 52+2 53+1 54+1 59+2 60+1 61+1 66+2 67+1 68+1 73+2 "
       "74+1 75+1 80+2 81+1 86+2 87+1 92+6 93+5 94+5 95+5 96+5 97+4 98+3 99+3 100+3 101+3 102+3 "
       "103+4 104+4 105+3 106+3 107+2 108+2 109+2 110+1 111+1 112+1 113+1 116+1 120+1 122+2 "
       "123+2 124+1 125+1 126+1"},
      {"composite of three touching rectangles",
       [] {
         // Touching rectangles: a bottom flange spanning y 0 to 10, a web spanning x 0 to 7 and y
         // 10 to 190, and a top flange spanning y 190 to 200.
         return me::composite_section_properties(matrix({{80, 10, 40, 5}, {7, 180, 3.5, 100}, {80, 10, 40, 195}}));
       },
       "work 229; over 7+8 8+8 9+7 10+7 11+7 12+6 13+6 14+5 15+5 16+5 17+5 18+4 19+4 20+3 21+3 "
       "22+3 23+2 24+2 25+1 26+1 27+1 28+1 35+8 36+8 37+7 38+7 39+7 40+6 41+6 42+5 43+5 44+5 "
       "45+5 46+4 47+4 48+3 49+3 50+3 51+2 52+2 53+1 54+1 55+1 56+1 63+8 64+8 65+7 66+7 67+7 "
       "68+6 69+6 70+5 71+5 72+5 73+5 74+4 75+4 76+3 77+3 78+3 79+2 80+2 81+1 82+1 83+1 84+1 "
       "118+2 119+1 120+1 125+2 126+1 127+1 132+2 133+1 134+1 139+2 140+1 141+1 146+2 147+1 "
       "148+1 153+2 154+1 155+1 160+2 161+1 166+2 167+1 172+2 173+1 178+8 179+7 180+7 181+7 "
       "182+7 183+6 184+5 185+5 186+5 187+5 188+4 189+3 190+3 191+3 192+3 193+3 194+3 195+4 "
       "196+4 197+3 198+3 199+2 200+2 201+2 202+1 203+1 204+1 205+1 208+1 212+1 214+2 215+2 "
       "216+1 217+1 218+1"},
      {"composite with an overlap",
       [] {
         // The top flange is centred at 186 and spans 181 to 191, overlapping the web's top at
         // 190, so rows 2 and 3 are named. Its trace stops at work 91 with the same steps as the
         // touching case up to 84.
         return me::composite_section_properties(matrix({{80, 10, 40, 5}, {7, 180, 3.5, 100}, {80, 10, 40, 186}}));
       },
       "work 91 Value(\"rectangles 2 and 3 overlap: the parts of a composite section must not "
       "overlap\"); over 7+8 8+8 9+7 10+7 11+7 12+6 13+6 14+5 15+5 16+5 17+5 18+4 19+4 20+3 21+3 "
       "22+3 23+2 24+2 25+1 26+1 27+1 28+1 35+8 36+8 37+7 38+7 39+7 40+6 41+6 42+5 43+5 44+5 "
       "45+5 46+4 47+4 48+3 49+3 50+3 51+2 52+2 53+1 54+1 55+1 56+1 63+8 64+8 65+7 66+7 67+7 "
       "68+6 69+6 70+5 71+5 72+5 73+5 74+4 75+4 76+3 77+3 78+3 79+2 80+2 81+1 82+1 83+1 84+1"},
      {"polygon", [] { return me::polygon_section_properties(matrix({{0, 0}, {100, 0}, {100, 200}, {0, 200}})); },
       "work 277; over 2+15 3+14 4+14 5+13 6+12 7+12 8+12 9+12 10+11 11+10 12+10 13+9 14+8 15+8 "
       "16+8 17+8 18+7 19+6 20+6 21+5 22+4 23+4 24+4 25+4 26+3 27+2 28+2 29+1 34+15 35+14 36+14 "
       "37+13 38+12 39+12 40+12 41+12 42+11 43+10 44+10 45+9 46+8 47+8 48+8 49+8 50+7 51+6 52+6 "
       "53+5 54+4 55+4 56+4 57+4 58+3 59+2 60+2 61+1 66+1 67+1 68+1 69+8 70+8 71+8 72+15 73+14 "
       "74+13 75+13 76+13 77+12 78+12 79+11 80+10 81+9 82+9 83+9 84+8 85+8 86+7 87+6 88+5 89+5 "
       "90+5 91+4 92+4 93+3 94+2 95+2 96+2 97+2 98+1 99+1 100+1 110+14 111+13 112+13 113+13 "
       "114+13 115+13 116+13 117+13 118+13 119+13 120+12 121+11 122+11 123+11 124+11 125+11 "
       "126+11 127+11 128+11 129+11 130+10 131+9 132+8 133+8 134+8 135+8 136+10 137+9 138+8 "
       "139+8 140+8 141+8 142+10 143+9 144+8 145+8 146+8 147+8 148+10 149+9 150+8 151+8 152+8 "
       "153+8 154+8 155+7 156+6 157+5 158+5 159+5 160+5 161+7 162+6 163+5 164+5 165+5 166+5 "
       "167+7 168+6 169+5 170+5 171+5 172+5 173+7 174+6 175+5 176+5 177+5 178+5 179+5 180+4 "
       "181+3 182+3 183+2 184+2 185+1 186+1 187+1 188+1 189+1 190+4 191+3 192+3 193+2 194+2 "
       "195+1 196+1 197+1 198+1 199+1 200+4 201+3 202+3 203+2 204+2 205+1 206+1 207+1 208+1 "
       "209+1 210+4 211+3 212+3 213+2 214+2 215+1 216+1 217+1 218+1 219+1 220+1 222+8 223+8 "
       "224+7 225+7 226+6 227+6 228+5 229+5 230+7 231+7 232+7 233+6 234+6 235+5 236+5 237+4 "
       "238+4 239+4 240+4 241+4 242+4 243+4 244+5 245+4 246+4 247+3 248+2 249+2 250+1 251+1 "
       "252+1 253+1 256+1 260+1 262+2 263+2 264+1 265+1 266+1"},
      {"polygon, clockwise, far from the origin",
       [] { return me::polygon_section_properties(matrix({{-1000, -990}, {-1003, -960}, {-970, -985}})); },
       "work 175; over 2+1 3+1 4+6 5+6 6+11 7+10 8+9 9+9 10+9 11+8 12+8 13+7 14+6 15+5 16+5 17+5 "
       "18+4 19+4 20+3 21+2 22+2 23+2 24+2 25+1 26+1 27+1 35+14 36+13 37+13 38+13 39+13 40+13 "
       "41+13 42+13 43+12 44+11 45+11 46+11 47+11 48+11 49+11 50+11 51+10 52+9 53+8 54+8 55+8 "
       "56+8 57+10 58+9 59+8 60+8 61+8 62+8 63+10 64+9 65+8 66+8 67+8 68+8 69+8 70+7 71+6 72+5 "
       "73+5 74+5 75+5 76+7 77+6 78+5 79+5 80+5 81+5 82+7 83+6 84+5 85+5 86+5 87+5 88+5 89+4 "
       "90+3 91+3 92+2 93+2 94+1 95+1 96+1 97+1 98+1 99+4 100+3 101+3 102+2 103+2 104+1 105+1 "
       "106+1 107+1 108+1 109+4 110+3 111+3 112+2 113+2 114+1 115+1 116+1 117+1 118+1 119+1 "
       "121+8 122+8 123+7 124+7 125+6 126+6 127+5 128+5 129+7 130+7 131+7 132+6 133+6 134+5 "
       "135+5 136+4 137+4 138+4 139+4 140+4 141+5 142+4 143+4 144+3 145+2 146+2 147+1 148+1 "
       "149+1 150+1 153+1 157+1 159+2 160+2 161+1 162+1 163+1"},
      {"polygon without area",
       [] { return me::polygon_section_properties(matrix({{0, 0}, {1, 1}, {2, 2.000000000000001}})); },
       "work 35 Value(\"the polygon has no area\"); over 2+1 3+1 4+6 5+6 6+11 7+10 8+9 9+9 10+9 "
       "11+8 12+8 13+7 14+6 15+5 16+5 17+5 18+4 19+4 20+3 21+2 22+2 23+2 24+2 25+1 26+1 27+1"},
  };
  for (const auto& c : cases) EXPECT_EQ(work_trace(c.body), expected_trace(c.trace)) << c.name;
}

}  // namespace
