// The stress analysis and stress and strain bodies called directly: the
// eigenvalue solver and the stress-state helpers, worked examples, the edge
// cases of each formula and every refusal in the order the checks run; then
// whole computations with the inputs in other units, and with inputs scaled
// far from the worked examples. Expected numbers were recomputed in CPython 3
// with the same float operations in the same order (and the same 12-digit
// rounding); the eigenvalues agree with mpmath's to about 1e-15.
#include "model/procedures/stress.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/work.hpp"
#include "model/tests/procedure_outcome.hpp"
#include "model/tests/solve_outcome.hpp"
#include "model/tests/work_trace.hpp"
#include "tests/support/golden.hpp"

namespace {

using ov::rt::Items;
using ov::rt::ScriptError;
using ov::rt::ScriptResult;
using ov::rt::ScriptValue;
using ov::rt::Val;
using namespace me::test;
using me::test::nan;  // not the C library's nan()

// ---------------------------------------------------------------------------
// Eigenvalue solver

struct EigenCase {
  // Printed after each failed expectation, so the failing row can be told apart from the others in
  // the table.
  const char* name;
  // The matrix handed to eigen_symmetric_3x3. The loop writes it before and after the call to show
  // that the solver leaves its argument as it was.
  Val m;
  // Compared as text with outcome() of the result, so every digit the runtime writes must match:
  // the equal-diagonal row expects 1.9999999999999996, not 2.0.
  std::string expected;  // the eigenvalues, ascending
  // Worked through for two rows: the general state runs 60 sweeps of one stop test and three
  // rotations, 60 * (2 + 141) = 8580; the row with the largest entry in the first row makes four
  // stop tests and nine rotations, 8 + 423 = 431.
  std::uint64_t work;    // counted operations: 2 per stop test, 47 per rotation
};

// Checks each row three ways: the text of the eigenvalues, the operations the runtime's work
// counter adds during the call, and that the argument reads the same afterwards.
TEST(EigenSymmetric3x3, EigenvaluesAscendingAndTheirCost) {
  // The general state and the row with an entry only below the diagonal each make 60 stop tests.
  // The row with the below-diagonal entry makes no rotation, and the values it returns are its
  // diagonal 1, 2, 3.
  const EigenCase cases[] = {
      // Diagonal: the first stop test ends the sweeps, with no rotation.
      {"diagonal", matrix({{1e8, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}), "[0.0,0.0,100000000.0]", 2},
      {"zero", matrix({{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}), "[0.0,0.0,0.0]", 2},
      // Equal diagonal entries: one 45 degree rotation, then the stop test.
      {"equal diagonal entries", matrix({{1.0, 1.0, 0.0}, {1.0, 1.0, 0.0}, {0.0, 0.0, 0.0}}),
       "[0.0,0.0,1.9999999999999996]", 2 + 47 + 2},
      // The rounding residue below the diagonal keeps every sweep going.
      {"general state", matrix({{60e6, 30e6, 15e6}, {30e6, 20e6, 0.0}, {15e6, 0.0, -10e6}}),
       "[-14626339.32021914,6569208.318930713,78057131.00128846]", 60 * (2 + 3 * 47)},
      // This one settles exactly enough to stop at the fourth test, after
      // nine rotations.
      {"largest in the first row", matrix({{3e8, 5e6, 2e6}, {5e6, 1e7, 3e6}, {2e6, 3e6, 2e7}}),
       "[9105739.278099723,20793053.74649571,300101206.9754048]", 4 * 2 + 9 * 47},
      // Only the entries above the diagonal choose the rotations.
      {"an entry below the diagonal only", matrix({{1.0, 0.0, 0.0}, {5.0, 2.0, 0.0}, {0.0, 0.0, 3.0}}),
       "[1.0,2.0,3.0]", 60 * 2},
  };
  // Each row sees the same three checks, so rows can be added without touching the loop.
  for (const EigenCase& c : cases) {
    // Written before the call so that any change the solver makes to its argument shows up in the
    // last check.
    const std::string before = outcome(c.m);
    // Read after the argument has been written and just before the call, so that writing is not
    // part of the count.
    const std::uint64_t start = ov::rt::work_counter();
    EXPECT_EQ(outcome(me::eigen_symmetric_3x3(c.m)), c.expected) << c.name;
    // An exact comparison: one more or one fewer stop test or rotation changes the count by 2 or
    // 47, and the work limit cuts solves off by this count.
    EXPECT_EQ(ov::rt::work_counter() - start, c.work) << c.name;
    // A solver that changed its argument in place would also change the values later callers see.
    // The text taken before the call is the reference.
    EXPECT_EQ(outcome(c.m), before) << c.name << ": the argument changed";
  }
}

// The tolerance 1e-14 * 8e7 = 8e-7 is about 1e-14 of the largest eigenvalue, about 7.8e7. The same
// absolute bound applies to all three values, so the smallest, about 6.6e6, is held to the same
// 8e-7.
TEST(EigenSymmetric3x3, AgreesWithMpmath) {
  // mpmath.eigsy at 30 digits.
  const double expected[] = {-14626339.320219140118, 6569208.3189307118162, 78057131.001288428301};
  // The matrix of the general-state row above. This check compares its values with the 30-digit
  // ones rather than with their written text.
  const ScriptResult got = me::eigen_symmetric_3x3(matrix({{60e6, 30e6, 15e6}, {30e6, 20e6, 0.0}, {15e6, 0.0, -10e6}}));
  // Stops the test before the result is read, so a failed solve gives one clear failure.
  ASSERT_TRUE(got);
  // The eigenvalues as items, in the ascending order that the table above expects.
  const Items values = *ov::rt::collect_items(*got);
  // Three items are required before the loop indexes 0 to 2.
  ASSERT_EQ(values.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(values[i].as_float(), expected[i], 1e-14 * 8e7);
}

// The solver reads entries by position, so a missing row or a short row shows up as the runtime's
// Index error and not as a refusal message.
TEST(EigenSymmetric3x3, MalformedMatricesFailWithTheRuntimesErrors) {
  // Two rows of three: reading the third row fails.
  EXPECT_EQ(outcome(me::eigen_symmetric_3x3(matrix({{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}}))), "Index");
  EXPECT_EQ(outcome(me::eigen_symmetric_3x3(matrix({{1.0, 0.0, 0.0}, {0.0, 1.0}, {0.0, 0.0, 1.0}}))), "Index");
  // An entry whose square leaves the doubles.
  EXPECT_EQ(outcome(me::eigen_symmetric_3x3(matrix({{1e200, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}))),
            "Overflow");
  // A plain float in place of a matrix: the runtime gives a Type error, which is checked by its
  // variant.
  const ScriptResult not_a_matrix = me::eigen_symmetric_3x3(Val(1.0));
  ASSERT_FALSE(not_a_matrix);
  EXPECT_EQ(not_a_matrix.error().variant, ScriptError::Variant::Type);
}

// ---------------------------------------------------------------------------
// Stress-state helpers

TEST(MaxAbs, LargestMagnitudeNeverBelowTheFloor) {
  // Wraps items in a runtime tuple. max_abs is called with tuples here and once with a list, and
  // it accepts both.
  const auto tuple = [](Items items) { return Val(ov::rt::new_tuple(std::move(items))); };
  const auto f = [](double x) { return ScriptValue::from_float(x); };
  // Every magnitude is below the floor, so the floor 1e-300 itself is returned. An empty tuple,
  // next, gives the same floor.
  EXPECT_EQ(outcome(me::max_abs(tuple({f(0.0), f(0.0), f(0.0)}))), "1e-300");
  EXPECT_EQ(outcome(me::max_abs(tuple({}))), "1e-300");
  // The largest magnitude, 5e7, appears once negative and once positive. The result is the
  // magnitude 50000000.0, never the signed -5e7.
  EXPECT_EQ(outcome(me::max_abs(tuple({f(-5e7), f(3e7), f(5e7)}))), "50000000.0");
  // The negative entry wins, and only its magnitude comes back.
  EXPECT_EQ(outcome(me::max_abs(tuple({f(2e7), f(-8e7), f(1e7)}))), "80000000.0");
  EXPECT_EQ(outcome(me::max_abs(list({-0.5, 0.25}))), "0.5");
  // The kind of the winning magnitude is kept.
  EXPECT_EQ(outcome(me::max_abs(tuple({ScriptValue::from_int(-2), f(1.5)}))), "2");
  // A string among the items cannot take an absolute value: the runtime's Type error comes back
  // and no refusal message is made.
  const ScriptResult text_item = me::max_abs(tuple({ov::rt::new_str("x")}));
  ASSERT_FALSE(text_item);
  EXPECT_EQ(text_item.error().variant, ScriptError::Variant::Type);
}

// max_abs reads a tuple or list of Floats on the doubles: the same value,
// error, count and exceeded flag as its Python steps under every budget.
TEST(MaxAbs, FloatFormAgreesWithThePythonSteps) {
  // The Python form of max_abs: the max over the absolute values with the floor 1e-300 appended as
  // one more item. For {-5e7, 3e7, 5e7} that is max(5e7, 3e7, 5e7, 1e-300) = 5e7.
  const auto steps = [](const Val& values) {
    return ov::rt::max_of({ov::rt::map_list(values, [](const Val& v) { return abs(v); }) + ov::rt::list_of({1e-300})});
  };
  // Runs a body under a budget and reports three things as one string: what it returned, the work
  // it counted and the exceeded flag. Comparing strings compares all three together.
  const auto counted = [](const std::function<ScriptResult()>& run, std::uint64_t budget) {
    const std::uint64_t start = ov::rt::work_counter();
    std::string shown;
    {
      // The budget is in force only inside the braces: for run() and the writing of its result.
      // The counter is read after the budget has ended.
      const ov::rt::WorkBudget limit(budget);
      shown = ov::test::repr_or_error(run());
    }
    // The counter difference covers everything run inside the braces, for both forms alike, so the
    // two strings stay comparable.
    return shown + " counted " + std::to_string(ov::rt::work_counter() - start) + " exceeded " +
           std::to_string(ov::rt::take_work_exceeded());
  };
  const auto f = [](double x) { return ScriptValue::from_float(x); };
  // Rows chosen for edge cases: empty, both signed zeros, subnormals, NaN first and in the middle,
  // minus infinity, an int beside a float, and a string that fails.
  const std::vector<Items> rows = {
      {},
      {f(0.0), f(-0.0)},
      {f(-5e7), f(3e7), f(5e7)},
      {f(1e-310), f(-1e-305)},
      {f(nan), f(1.0)},
      {f(1.0), f(nan), f(-2.0)},
      {f(-inf), f(1.0)},
      {f(2.0), ScriptValue::from_int(-3)},
      {f(2.0), ov::rt::new_str("x")},
  };
  for (const Items& row : rows) {
    // Each row is tried as a tuple and as a list, so both kinds of container must behave like the
    // Python steps.
    for (const bool as_list : {false, true}) {
      const Val values = as_list ? ov::rt::new_list(row) : ov::rt::new_tuple(row);
      // Budgets from 0 up to the item count plus 2. For the three-item row that is 0 to 5, which
      // takes in every point where a budget can cut the steps off, as well as budgets that are
      // never reached.
      for (std::uint64_t budget = 0; budget <= row.size() + 2; ++budget) {
        // The fast form and the Python steps must give the same value or error, the same count and
        // the same exceeded flag under each budget.
        EXPECT_EQ(counted([&] { return me::max_abs(values); }, budget),
                  counted([&] { return steps(values).result(); }, budget))
            << written(values) << ", budget " << budget;
      }
    }
  }
}

// With a reference of 750, a strain of 5e-16 (5e-10 microstrain) is cleared to 0.0 while 1e-15
// (1e-09 microstrain) is kept. For this reference the cut lies between those two.
TEST(CleanMicrostrain, ConvertsAndClearsRoundOff) {
  // ref 750: a largest stress of 150 MPa over E = 200 GPa, in microstrain.
  const ScriptValue clean = me::snap_microstrain(ScriptValue::from_float(750.0));
  // The calls below need a callable. This stops the test before a non-function is called.
  ASSERT_TRUE(clean.is_function());
  const std::pair<double, const char*> cases[] = {
      {0.0005, "500.0"}, {5e-16, "0.0"}, {1e-15, "1e-09"}, {-0.0, "0.0"}, {-0.0005, "-500.0"},
  };
  // Each strain is passed through the function and shown converted to microstrain: 0.0005 becomes
  // 500.0, and -0.0 comes back as 0.0, not -0.0.
  for (const auto& [v, expected] : cases) {
    EXPECT_EQ(outcome(ov::rt::call(clean, {ScriptValue::from_float(v)})), expected) << v;
  }
  // With no argument the function fails with the runtime's Type error.
  const ScriptResult missing = ov::rt::call(clean, {}).result();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().variant, ScriptError::Variant::Type);
}

// At the point (0.05, 0.1) the axial part N/A = -50000 / 0.02 = -2.5e6 Pa adds to bending parts of
// 12e6 and 6e6 Pa, giving 15.5e6. At (-0.05, -0.1) both bending parts change sign: -20.5e6.
TEST(CornerStress, NormalStressAtAPoint) {
  // The worked example's section: b = 0.1 m, h = 0.2 m.
  const auto f = [](double x) { return ScriptValue::from_float(x); };
  // A, Ix and Iy are computed in C++ with the same operations, so the expected digits, such as
  // 15499999.999999994, come from the same doubles.
  const double A = 0.1 * 0.2;
  const double Ix = (0.1 * std::pow(0.2, 3)) / 12;
  const double Iy = (0.2 * std::pow(0.1, 3)) / 12;
  // corner_stress takes the loads and section properties and returns a function of a point's two
  // coordinates.
  const ScriptValue stress = me::corner_stress(f(-50000.0), f(A), f(8000.0), f(Ix), f(2000.0), f(Iy));
  EXPECT_EQ(outcome(ov::rt::call(stress, {f(0.05), f(0.1)})), "15499999.999999994");
  EXPECT_EQ(outcome(ov::rt::call(stress, {f(-0.05), f(-0.1)})), "-20499999.999999993");
  // Without moments every point carries exactly N/A; extra arguments are ignored.
  const ScriptValue axial = me::corner_stress(f(1000.0), f(A), f(0.0), f(Ix), f(0.0), f(Iy));
  EXPECT_EQ(outcome(ov::rt::call(axial, {f(0.05), f(-0.1), f(7.0)})), "49999.99999999999");
  // One coordinate where two are needed: the runtime's Type error.
  const ScriptResult missing = ov::rt::call(stress, {f(0.05)}).result();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().variant, ScriptError::Variant::Type);
}

// ---------------------------------------------------------------------------
// Plane stress

TEST(PrincipalStresses2d, OutputsAndRefusals) {
  // A single refusal covers all three stresses, so an infinite normal stress and a NaN shear read
  // the same.
  const std::string not_finite = refusal("every stress must be a finite number");
  // The worked example: centre c = (50 - 10) / 2 = 20 MPa, radius R = hypot(30, 40) = 50, so s1 =
  // 70, s2 = -30. The direction is half of atan2(80, 60), 26.565 degrees, and von Mises is
  // sqrt(70^2 + 30^2 + 70 * 30) = sqrt(7900).
  const std::string mohr =
      R"({"s1_MPa":70.0,"s2_MPa":-30.0,"tau_max_inplane_MPa":50.0,"theta_p_deg":26.5650511771,"tau_abs_max_MPa":50.0,)"
      R"("von_mises_MPa":88.8819441732})";
  // sy above sx with no shear: the principal direction is the y axis, written as +90.
  const std::string crossed =
      R"({"s1_MPa":50.0,"s2_MPa":-10.0,"tau_max_inplane_MPa":30.0,"theta_p_deg":90.0,"tau_abs_max_MPa":30.0,)"
      R"("von_mises_MPa":55.6776436283})";
  // Equal normal stresses with no shear give a point circle: no in-plane shear and direction 0.
  // The absolute maximum shear is still 50, half of s1, which counts the zero stress out of the
  // plane.
  const std::string equal =
      R"({"s1_MPa":100.0,"s2_MPa":100.0,"tau_max_inplane_MPa":0.0,"theta_p_deg":0.0,"tau_abs_max_MPa":50.0,)"
      R"("von_mises_MPa":100.0})";
  // The rows test the direction's sign and quadrant (45, -45, 90, below -45), signed zeros,
  // round-off of the circle's radius, and the refusals.
  const ProcedureCase<3> cases[] = {
      {"worked example", {50000000.0, -10000000.0, 40000000.0}, mohr},
      {"equal normal stresses, no shear", {100000000.0, 100000000.0, 0.0}, equal},
      {"equal compressions", {-50000000.0, -50000000.0, 0.0},
       R"({"s1_MPa":-50.0,"s2_MPa":-50.0,"tau_max_inplane_MPa":0.0,"theta_p_deg":0.0,"tau_abs_max_MPa":25.0,)"
       R"("von_mises_MPa":50.0})"},
      {"all zero", {0.0, 0.0, 0.0},
       R"({"s1_MPa":0.0,"s2_MPa":0.0,"tau_max_inplane_MPa":0.0,"theta_p_deg":0.0,"tau_abs_max_MPa":0.0,)"
       R"("von_mises_MPa":0.0})"},
      {"pure shear", {0.0, 0.0, 40000000.0},
       R"({"s1_MPa":40.0,"s2_MPa":-40.0,"tau_max_inplane_MPa":40.0,"theta_p_deg":45.0,"tau_abs_max_MPa":40.0,)"
       R"("von_mises_MPa":69.2820323028})"},
      {"negative shear", {20000000.0, 20000000.0, -30000000.0},
       R"({"s1_MPa":50.0,"s2_MPa":-10.0,"tau_max_inplane_MPa":30.0,"theta_p_deg":-45.0,"tau_abs_max_MPa":30.0,)"
       R"("von_mises_MPa":55.6776436283})"},
      // -90 is turned into +90.
      {"sy larger, no shear", {-10000000.0, 50000000.0, 0.0}, crossed},
      {"sy larger, negative zero shear", {-10000000.0, 50000000.0, -0.0}, crossed},
      {"uniaxial compression", {-80000000.0, 0.0, 0.0},
       R"({"s1_MPa":0.0,"s2_MPa":-80.0,"tau_max_inplane_MPa":40.0,"theta_p_deg":90.0,"tau_abs_max_MPa":40.0,)"
       R"("von_mises_MPa":80.0})"},
      {"direction below -45", {-10000000.0, 50000000.0, -40000000.0},
       R"({"s1_MPa":70.0,"s2_MPa":-30.0,"tau_max_inplane_MPa":50.0,"theta_p_deg":-63.4349488229,"tau_abs_max_MPa":50.0,)"
       R"("von_mises_MPa":88.8819441732})"},
      // A circle below round-off of its centre is a point: no direction.
      {"shear below round-off", {100000000.0, 100000000.0, 1e-05}, equal},
      {"infinite stress", {inf, -10000000.0, 40000000.0}, not_finite},
      {"NaN shear", {50000000.0, -10000000.0, nan}, not_finite},
  };
  // Each row's inputs go to the body, and its outputs or refusal are compared with the row's text.
  check_cases(me::principal_stresses_2d, cases);
}

// The worked example at 30 degrees: centre 20 MPa and half-difference 60 MPa, so sx' = 20 + 60 cos
// 60 + 25 sin 60 = 71.65 MPa and txy' = -60 sin 60 + 25 cos 60 = -39.46 MPa.
TEST(PlaneStressTransformation, OutputsAndRefusals) {
  // Covers infinite or NaN stresses and a non-finite angle.
  const std::string not_finite = refusal("every stress and the angle must be a finite number");
  // Kept apart from the finiteness refusal: an angle of 1e308 is finite, but 2 * 1e308 is not. An
  // angle of 5e307 doubles to 1e308, which is still finite, so it is solved.
  const std::string too_large = refusal("twice the angle must be a finite number");
  const ProcedureCase<4> cases[] = {
      {"worked example: 30 degrees", {80000000.0, -40000000.0, 25000000.0, 0.5235987755982988},
       R"({"sx_t_MPa":71.6506350946,"sy_t_MPa":-31.6506350946,"txy_t_MPa":-39.4615242271})"},
      {"no rotation", {80000000.0, -40000000.0, 25000000.0, 0.0},
       R"({"sx_t_MPa":80.0,"sy_t_MPa":-40.0,"txy_t_MPa":25.0})"},
      {"a quarter turn swaps the normal stresses", {80000000.0, -40000000.0, 25000000.0, 1.5707963267948966},
       R"({"sx_t_MPa":-40.0,"sy_t_MPa":80.0,"txy_t_MPa":-25.0})"},
      {"45 degrees: the round-off of cos 90 is cleared", {100000000.0, -100000000.0, 0.0, 0.7853981633974483},
       R"({"sx_t_MPa":0.0,"sy_t_MPa":0.0,"txy_t_MPa":-100.0})"},
      {"to the principal direction", {50000000.0, -10000000.0, 40000000.0, 0.46364760900119023},
       R"({"sx_t_MPa":70.0,"sy_t_MPa":-30.0,"txy_t_MPa":0.0})"},
      {"a large angle whose double is finite", {80000000.0, -40000000.0, 25000000.0, 5e+307},
       R"({"sx_t_MPa":-22.1436239987,"sy_t_MPa":62.1436239987,"txy_t_MPa":-49.4865128723})"},
      {"infinite stress", {-inf, -40000000.0, 25000000.0, 0.5}, not_finite},
      {"NaN angle", {80000000.0, -40000000.0, 25000000.0, nan}, not_finite},
      // Finite, but its double is not: refused, not a math domain error.
      {"an angle whose double overflows", {80000000.0, -40000000.0, 25000000.0, 1e+308}, too_large},
      {"the same below zero", {80000000.0, -40000000.0, 25000000.0, -1.7976931348623157e+308}, too_large},
  };
  // The quarter-turn and 45-degree rows show the trigonometry's round-off cleared, giving exact
  // 80, -40 and 0.0.
  check_cases(me::plane_stress_transformation, cases);
}

// ---------------------------------------------------------------------------
// Three-dimensional stress

TEST(PrincipalStresses3d, OutputsAndRefusals) {
  // One refusal for all six components. A finite component whose square overflows gives
  // range_left, as the last row shows.
  const std::string not_finite = refusal("every stress component must be a finite number");
  const std::string shear =
      R"({"s1_MPa":40.0,"s2_MPa":0.0,"s3_MPa":-40.0,"tau_max_MPa":40.0,"von_mises_MPa":69.2820323028,)"
      R"("hydrostatic_MPa":0.0,"tau_oct_MPa":32.6598632371})";
  // Rows cover uniaxial, hydrostatic, pure shear on each of the three planes and in both signs,
  // the plane state, and normal stresses given out of order, which must come back sorted s1 >= s2
  // >= s3.
  const ProcedureCase<6> cases[] = {
      {"worked example", {100000000.0, 0.0, 0.0, 0.0, 0.0, 0.0},
       R"({"s1_MPa":100.0,"s2_MPa":0.0,"s3_MPa":0.0,"tau_max_MPa":50.0,"von_mises_MPa":100.0,)"
       R"("hydrostatic_MPa":33.3333333333,"tau_oct_MPa":47.1404520791})"},
      {"general state", {60000000.0, 20000000.0, -10000000.0, 30000000.0, 0.0, 15000000.0},
       R"({"s1_MPa":78.0571310013,"s2_MPa":6.56920831893,"s3_MPa":-14.6263393202,"tau_max_MPa":46.3417351608,)"
       R"("von_mises_MPa":84.1130192063,"hydrostatic_MPa":23.3333333333,"tau_oct_MPa":39.6512575112})"},
      {"hydrostatic", {200000000.0, 200000000.0, 200000000.0, 0.0, 0.0, 0.0},
       R"({"s1_MPa":200.0,"s2_MPa":200.0,"s3_MPa":200.0,"tau_max_MPa":0.0,"von_mises_MPa":0.0,)"
       R"("hydrostatic_MPa":200.0,"tau_oct_MPa":0.0})"},
      {"all zero", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
       R"({"s1_MPa":0.0,"s2_MPa":0.0,"s3_MPa":0.0,"tau_max_MPa":0.0,"von_mises_MPa":0.0,"hydrostatic_MPa":0.0,)"
       R"("tau_oct_MPa":0.0})"},
      {"pure shear txy", {0.0, 0.0, 0.0, 40000000.0, 0.0, 0.0}, shear},
      {"pure shear, negative", {0.0, 0.0, 0.0, -40000000.0, 0.0, 0.0}, shear},
      {"pure shear tyz", {0.0, 0.0, 0.0, 0.0, 40000000.0, 0.0}, shear},
      {"pure shear tzx", {0.0, 0.0, 0.0, 0.0, 0.0, 40000000.0}, shear},
      // The plane stress state: s1, s3, tau_max and von Mises as the 2D capability gives them.
      {"plane state", {50000000.0, -10000000.0, 0.0, 40000000.0, 0.0, 0.0},
       R"({"s1_MPa":70.0,"s2_MPa":0.0,"s3_MPa":-30.0,"tau_max_MPa":50.0,"von_mises_MPa":88.8819441732,)"
       R"("hydrostatic_MPa":13.3333333333,"tau_oct_MPa":41.8993502999})"},
      {"uniaxial compression", {-30000000.0, 0.0, 0.0, 0.0, 0.0, 0.0},
       R"({"s1_MPa":0.0,"s2_MPa":0.0,"s3_MPa":-30.0,"tau_max_MPa":15.0,"von_mises_MPa":30.0,"hydrostatic_MPa":-10.0,)"
       R"("tau_oct_MPa":14.1421356237})"},
      {"normal stresses out of order", {10000000.0, 20000000.0, 30000000.0, 0.0, 0.0, 0.0},
       R"({"s1_MPa":30.0,"s2_MPa":20.0,"s3_MPa":10.0,"tau_max_MPa":10.0,"von_mises_MPa":17.3205080757,)"
       R"("hydrostatic_MPa":20.0,"tau_oct_MPa":8.16496580928})"},
      {"infinite component", {0.0, 0.0, inf, 0.0, 0.0, 0.0}, not_finite},
      {"NaN shear", {0.0, 0.0, 0.0, 0.0, 0.0, nan}, not_finite},
      // A square beyond the doubles: the runtime's error.
      {"a component whose square overflows", {1e200, 0.0, 0.0, 0.0, 0.0, 0.0}, range_left},
  };
  // In the uniaxial row, hydrostatic is 100 / 3 and tau_oct is sqrt(2) / 3 of von Mises, 47.14.
  // The plane-state row repeats the 2D body's 70, -30 and 88.88.
  check_cases(me::principal_stresses_3d, cases);
}

// ---------------------------------------------------------------------------
// Strain rosette

TEST(StrainRosette, OutputsAndRefusals) {
  // The checks run in order, strains first, then E, then nu. The rows that break two inputs at
  // once show which message wins.
  const std::string strains = refusal("the three gauge strains must be a finite number");
  const std::string modulus = refusal("E must be a positive number");
  const std::string poisson = refusal("Poisson's ratio must lie in [0, 0.5)");
  // The delta layout from 400, 300, -100: ex = 400, ey = (2 * (300 - 100) - 400) / 3 = 0, gxy = 2
  // * (300 + 100) / sqrt(3) = 461.88.
  const std::string delta =
      R"({"ex":400.0,"ey":0.0,"gxy":461.880215352,"e1":505.50504633,"e2":-105.50504633,"theta_p_deg":24.5533026754,)"
      R"("s1_MPa":104.143633501,"s2_MPa":10.1420807843})";
  // Rectangular: ex = ea = 400, ey = ec = -100, gxy = 2 * 300 - 400 + 100 = 300. Then c = 150 and
  // R = hypot(250, 150), so e1 = 441.55. Any layout text other than rectangular, such as "star",
  // is taken as delta.
  const ProcedureCase<6> cases[] = {
      {"worked example", {400.0, 300.0, -100.0, 200000000000.0, 0.3, text("rectangular")},
       R"({"ex":400.0,"ey":-100.0,"gxy":300.0,"e1":441.547594742,"e2":-141.547594742,"theta_p_deg":15.481878266,)"
       R"("s1_MPa":87.7106189713,"s2_MPa":-1.99633325705})"},
      {"delta", {400.0, 300.0, -100.0, 200000000000.0, 0.3, text("delta")}, delta},
      {"any other layout is a delta", {400.0, 300.0, -100.0, 200000000000.0, 0.3, text("star")}, delta},
      {"nu = 0", {400.0, 300.0, -100.0, 200000000000.0, 0.0, text("rectangular")},
       R"({"ex":400.0,"ey":-100.0,"gxy":300.0,"e1":441.547594742,"e2":-141.547594742,"theta_p_deg":15.481878266,)"
       R"("s1_MPa":88.3095189485,"s2_MPa":-28.3095189485})"},
      {"equal readings", {100.0, 100.0, 100.0, 200000000000.0, 0.3, text("rectangular")},
       R"({"ex":100.0,"ey":100.0,"gxy":0.0,"e1":100.0,"e2":100.0,"theta_p_deg":0.0,"s1_MPa":28.5714285714,)"
       R"("s2_MPa":28.5714285714})"},
      {"zero readings", {0.0, 0.0, 0.0, 200000000000.0, 0.3, text("rectangular")},
       R"({"ex":0.0,"ey":0.0,"gxy":0.0,"e1":0.0,"e2":0.0,"theta_p_deg":0.0,"s1_MPa":0.0,"s2_MPa":0.0})"},
      {"ex < ey, no shear", {100.0, 200.0, 300.0, 200000000000.0, 0.0, text("rectangular")},
       R"({"ex":100.0,"ey":300.0,"gxy":0.0,"e1":300.0,"e2":100.0,"theta_p_deg":90.0,"s1_MPa":60.0,"s2_MPa":20.0})"},
      {"ex > ey, no shear", {300.0, 200.0, 100.0, 200000000000.0, 0.0, text("rectangular")},
       R"({"ex":300.0,"ey":100.0,"gxy":0.0,"e1":300.0,"e2":100.0,"theta_p_deg":0.0,"s1_MPa":60.0,"s2_MPa":20.0})"},
      {"a negative direction above -90", {-100.0, -50.0, 100.0, 200000000000.0, 0.0, text("rectangular")},
       R"({"ex":-100.0,"ey":100.0,"gxy":-100.0,"e1":111.803398875,"e2":-111.803398875,"theta_p_deg":-76.7174744115,)"
       R"("s1_MPa":22.360679775,"s2_MPa":-22.360679775})"},
      {"infinite reading", {inf, 300.0, -100.0, 200000000000.0, 0.3, text("rectangular")}, strains},
      {"readings checked before E", {400.0, nan, -100.0, 0.0, 0.3, text("rectangular")}, strains},
      {"zero modulus", {400.0, 300.0, -100.0, 0.0, 0.3, text("rectangular")}, modulus},
      {"E checked before nu", {400.0, 300.0, -100.0, -1.0, 0.7, text("rectangular")}, modulus},
      {"nu = 0.5", {400.0, 300.0, -100.0, 200000000000.0, 0.5, text("rectangular")}, poisson},
      {"nu = 0.51", {400.0, 300.0, -100.0, 200000000000.0, 0.51, text("rectangular")}, poisson},
      {"negative nu", {400.0, 300.0, -100.0, 200000000000.0, -0.1, text("rectangular")}, poisson},
      {"NaN nu", {400.0, 300.0, -100.0, 200000000000.0, nan, text("rectangular")}, poisson},
  };
  // nu is accepted on [0, 0.5): 0 is solved, while 0.5, 0.51, negative values and NaN are refused
  // with one message.
  check_cases(me::strain_rosette, cases);
}

// ---------------------------------------------------------------------------
// Generalized Hooke's law

TEST(GeneralizedHookesLaw, OutputsAndRefusals) {
  // One message for all six stresses. It is checked before E, as the row with a NaN stress and
  // zero E shows.
  const std::string stresses = refusal("every stress must be a finite number");
  const std::string modulus = refusal("E must be a positive number");
  // The accepted range is open at both ends: -1 and 0.5 are refused, and 0.49999999999999994 is
  // solved.
  const std::string poisson = refusal("Poisson's ratio must lie between -1 and 0.5");
  // The expected outputs of both the all-zero row and the row of round-off just below nu = 0.5.
  const std::string zero = R"({"ex":0.0,"ey":0.0,"ez":0.0,"gxy":0.0,"gyz":0.0,"gzx":0.0,"volumetric":0.0})";
  const double E = 200000000000.0;
  // Worked example in microstrain: ex = (100 - 0.3 * 50) MPa / 200 GPa = 425, gxy = 2 * 1.3 * 30 /
  // 200000 = 390e-6, volumetric = 0.4 * 150 / 200000 = 300e-6.
  const ProcedureCase<8> cases[] = {
      {"worked example", {100000000.0, 50000000.0, 0.0, 30000000.0, 0.0, 0.0, E, 0.3},
       R"({"ex":425.0,"ey":100.0,"ez":-225.0,"gxy":390.0,"gyz":0.0,"gzx":0.0,"volumetric":300.0})"},
      {"negative nu", {100000000.0, 50000000.0, 0.0, 30000000.0, 0.0, 0.0, E, -0.5},
       R"({"ex":625.0,"ey":500.0,"ez":375.0,"gxy":150.0,"gyz":0.0,"gzx":0.0,"volumetric":1500.0})"},
      {"nu = 0", {100000000.0, 50000000.0, 0.0, 30000000.0, 0.0, 0.0, E, 0.0},
       R"({"ex":500.0,"ey":250.0,"ez":0.0,"gxy":300.0,"gyz":0.0,"gzx":0.0,"volumetric":750.0})"},
      {"all zero", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, E, 0.3}, zero},
      {"pure shear", {0.0, 0.0, 0.0, 30000000.0, 0.0, 0.0, E, 0.3},
       R"({"ex":0.0,"ey":0.0,"ez":0.0,"gxy":390.0,"gyz":0.0,"gzx":0.0,"volumetric":0.0})"},
      {"all shears", {0.0, 0.0, 0.0, 30000000.0, -20000000.0, 10000000.0, E, 0.25},
       R"({"ex":0.0,"ey":0.0,"ez":0.0,"gxy":375.0,"gyz":-250.0,"gzx":125.0,"volumetric":0.0})"},
      // The normal strains are round-off of about 7.5e-14 microstrain: cleared.
      {"equal normal stresses just below nu = 0.5", {100000000.0, 100000000.0, 100000000.0, 0.0, 0.0, 0.0, E,
       0.49999999999999994}, zero},
      {"infinite stress", {inf, 0.0, 0.0, 0.0, 0.0, 0.0, E, 0.3}, stresses},
      {"stresses checked before E", {0.0, 0.0, 0.0, 0.0, nan, 0.0, 0.0, 0.3}, stresses},
      {"zero modulus", {100000000.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.3}, modulus},
      {"E checked before nu", {100000000.0, 0.0, 0.0, 0.0, 0.0, 0.0, -E, 0.7}, modulus},
      {"nu = 0.5", {100000000.0, 0.0, 0.0, 0.0, 0.0, 0.0, E, 0.5}, poisson},
      {"nu = 0.51", {100000000.0, 0.0, 0.0, 0.0, 0.0, 0.0, E, 0.51}, poisson},
      {"nu = -1", {100000000.0, 0.0, 0.0, 0.0, 0.0, 0.0, E, -1.0}, poisson},
      {"nu = -1.5", {100000000.0, 0.0, 0.0, 0.0, 0.0, 0.0, E, -1.5}, poisson},
      {"NaN nu", {100000000.0, 0.0, 0.0, 0.0, 0.0, 0.0, E, nan}, poisson},
  };
  // With nu = -0.5, ex = (100 + 25) / 200000 = 625 microstrain and volumetric = 2 * 150 / 200000 =
  // 1500.
  check_cases(me::generalized_hookes_law, cases);
}

// ---------------------------------------------------------------------------
// Combined axial force and bending

TEST(CombinedAxialAndBendingStress, OutputsAndRefusals) {
  // b and h are checked before the loads, so a negative depth is refused even with no load at all.
  const std::string sizes = refusal("b and h must be a positive number");
  const std::string loads = refusal("N, Mx and My must be a finite number");
  // Applies only when N, Mx and My are all zero, signed zeros included.
  const std::string no_load = refusal("no load is given");
  // The corners are listed as (+x,+y), (-x,+y), (-x,-y), (+x,-y): Mx alone gives [12, 12, -12,
  // -12] and My alone [6, -6, -6, 6]. The worked example adds the axial -2.5 MPa: 15.5, 3.5,
  // -20.5, -8.5.
  const ProcedureCase<5> cases[] = {
      {"worked example", {0.1, 0.2, -50000.0, 8000.0, 2000.0},
       R"({"sigma_corners_MPa":[15.5,3.5,-20.5,-8.5],"sigma_max_MPa":15.5,"sigma_min_MPa":-20.5,"sigma_axial_MPa":-2.5})"},
      {"pure axial", {0.1, 0.2, 1000.0, 0.0, 0.0},
       R"({"sigma_corners_MPa":[0.05,0.05,0.05,0.05],"sigma_max_MPa":0.05,"sigma_min_MPa":0.05,"sigma_axial_MPa":0.05})"},
      {"Mx alone raises the +y corners", {0.1, 0.2, 0.0, 8000.0, 0.0},
       R"({"sigma_corners_MPa":[12.0,12.0,-12.0,-12.0],"sigma_max_MPa":12.0,"sigma_min_MPa":-12.0,"sigma_axial_MPa":0.0})"},
      {"My alone raises the +x corners", {0.1, 0.2, 0.0, 0.0, 2000.0},
       R"({"sigma_corners_MPa":[6.0,-6.0,-6.0,6.0],"sigma_max_MPa":6.0,"sigma_min_MPa":-6.0,"sigma_axial_MPa":0.0})"},
      // The two +y corners cancel to about -4.7e-10 Pa: cleared.
      {"round-off at +y is cleared", {0.1, 0.2, -60000.0, 2000.0, 0.0},
       R"({"sigma_corners_MPa":[0.0,0.0,-6.0,-6.0],"sigma_max_MPa":0.0,"sigma_min_MPa":-6.0,"sigma_axial_MPa":-3.0})"},
      {"zero width", {0.0, 0.2, -50000.0, 8000.0, 2000.0}, sizes},
      {"negative depth, whatever the loads", {0.1, -0.2, 0.0, 0.0, 0.0}, sizes},
      {"infinite depth", {0.1, inf, -50000.0, 8000.0, 2000.0}, sizes},
      {"infinite force", {0.1, 0.2, inf, 8000.0, 2000.0}, loads},
      {"NaN moment", {0.1, 0.2, -50000.0, 8000.0, nan}, loads},
      {"no load", {0.1, 0.2, 0.0, 0.0, 0.0}, no_load},
      {"no load, negative zeros", {0.1, 0.2, -0.0, 0.0, -0.0}, no_load},
      // Runtime errors, not validation messages.
      {"a size whose cube overflows", {6e+102, 0.2, 1000.0, 0.0, 0.0}, "Overflow"},
      // b h^3 beyond the doubles would leave no bending stress at all.
      {"a second moment that overflows", {1e+99, 2e+99, -50000.0, 8000.0, 2000.0}, range_left},
      {"a size whose cube underflows", {1e-110, 0.2, 1000.0, 0.0, 0.0}, range_left},
  };
  // The last three rows show that a runtime Overflow error and the range_left refusal are
  // different outcomes. Each row fixes which of the two its inputs give.
  check_cases(me::combined_axial_and_bending_stress, cases);
}

// ---------------------------------------------------------------------------
// Axially loaded bars

TEST(AxialBarSegments, OutputsAndRefusals) {
  // Checks run in order: E, the counts, sizes, loads, and then whether any segment carries force.
  const std::string modulus = refusal("E must be a positive number");
  const std::string counts = refusal("lengths, areas and loads must have the same number of entries (one per segment)");
  const std::string sizes = refusal("every length and area must be a positive number");
  const std::string loads = refusal("every load must be a finite number");
  const std::string balanced = refusal("the loads balance to zero in every segment");
  const double E = 200000000000.0;
  // Worked example: segment forces are the loads from the segment to the end, -20 + 30 = 10 and 30
  // kN, giving 25 and 150 MPa on 400 and 200 mm^2. The elongation is 10e3 * 300 / (400 * 200000) +
  // 30e3 * 500 / (200 * 200000) = 0.0375 + 0.375 = 0.4125 mm.
  const ProcedureCase<4> cases[] = {
      {"worked example", {list({300.0, 500.0}), list({400.0, 200.0}), list({-20.0, 30.0}), E},
       R"({"elongation_mm":0.4125,"N_kN":[10.0,30.0],"stress_MPa":[25.0,150.0],"max_abs_stress_MPa":150.0})"},
      {"a shortening", {list({300.0, 500.0}), list({400.0, 200.0}), list({20.0, -20.0}), E},
       R"({"elongation_mm":-0.25,"N_kN":[0.0,-20.0],"stress_MPa":[0.0,-100.0],"max_abs_stress_MPa":100.0})"},
      {"first segment unloaded", {list({300.0, 500.0}), list({400.0, 200.0}), list({-30.0, 30.0}), E},
       R"({"elongation_mm":0.375,"N_kN":[0.0,30.0],"stress_MPa":[0.0,150.0],"max_abs_stress_MPa":150.0})"},
      {"one segment", {list({1000.0}), list({100.0}), list({10.0}), E},
       R"({"elongation_mm":0.5,"N_kN":[10.0],"stress_MPa":[100.0],"max_abs_stress_MPa":100.0})"},
      // The first force is about -2.8e-17 kN: cleared.
      {"a round-off force is cleared", {list({100.0, 100.0, 100.0}), list({100.0, 100.0, 100.0}),
       list({0.3, -0.1, -0.2}), E},
       R"({"elongation_mm":-0.0025,"N_kN":[0.0,-0.3,-0.2],"stress_MPa":[0.0,-3.0,-2.0],"max_abs_stress_MPa":3.0})"},
      {"elongations that cancel", {list({0.7, 33.3}), list({0.7, 33.3}), list({66.6, -33.3}), E},
       R"({"elongation_mm":0.0,"N_kN":[33.3,-33.3],"stress_MPa":[47571.4285714,-1000.0],)"
       R"("max_abs_stress_MPa":47571.4285714})"},
      {"equal and opposite stresses", {list({100.0, 100.0}), list({100.0, 100.0}), list({-10.0, 5.0}), E},
       R"({"elongation_mm":0.0,"N_kN":[-5.0,5.0],"stress_MPa":[-50.0,50.0],"max_abs_stress_MPa":50.0})"},
      {"zero modulus before the counts", {list({300.0, 500.0}), list({400.0}), list({-20.0, 30.0}), 0.0}, modulus},
      {"one area for two segments", {list({300.0, 500.0}), list({400.0}), list({-20.0, 30.0}), E}, counts},
      {"three loads for two segments", {list({300.0, 500.0}), list({400.0, 200.0}), list({-20.0, 30.0, 1.0}), E},
       counts},
      {"zero length", {list({0.0, 500.0}), list({400.0, 200.0}), list({-20.0, 30.0}), E}, sizes},
      {"negative area", {list({300.0, 500.0}), list({400.0, -200.0}), list({-20.0, 30.0}), E}, sizes},
      {"sizes before the loads", {list({300.0, 500.0}), list({400.0, nan}), list({inf, 30.0}), E}, sizes},
      {"infinite load", {list({300.0, 500.0}), list({400.0, 200.0}), list({-20.0, inf}), E}, loads},
      {"no loads", {list({300.0, 500.0}), list({400.0, 200.0}), list({0.0, -0.0}), E}, balanced},
      // math.fsum's refusals of a running sum beyond the doubles.
      {"loads whose sum overflows", {list({1.0, 1.0}), list({1.0, 1.0}), list({1e308, 1e308}), E}, "Overflow"},
      {"an overflow that cancels", {list({1.0, 1.0, 1.0}), list({1.0, 1.0, 1.0}), list({1e308, 1e308, -1e308}), E},
       "Overflow"},
  };
  // The table's outputs and refusals come first, then the work counts of two of its rows.
  check_cases(me::axial_bar_segments, cases);
  // The counted work of two of them, which the work limit sees.
  const std::pair<const ProcedureCase<4>*, std::uint64_t> counted[] = {{&cases[0], 44}, {&cases[4], 62}};
  // Each body is called alone, between two reads of the counter, so the count holds only its
  // operations.
  for (const auto& [c, work] : counted) {
    const std::uint64_t start = ov::rt::work_counter();
    (void)me::axial_bar_segments(c->inputs[0], c->inputs[1], c->inputs[2], c->inputs[3]);
    // Compared exactly, as the work limit reads these counts.
    EXPECT_EQ(ov::rt::work_counter() - start, work) << c->name;
  }
}

// One message names all seven inputs, so zero, negative, infinite and NaN values all read the
// same.
TEST(BarFixedAtBothEnds, OutputsAndRefusals) {
  const std::string not_positive = refusal("P, L1, A1, E1, L2, A2 and E2 must be a positive number");
  // Reactions share P by stiffness E A / L. In the template row k1 = 2e11 * 6e-4 / 0.3 = 4e8 and
  // k2 = 7e10 * 4e-4 / 0.5 = 5.6e7, so RA = 60000 * 4e8 / 4.56e8 = 52631.58 N. The displacement is
  // RA L1 / (E1 A1).
  const ProcedureCase<7> cases[] = {
      {"worked example", {60000.0, 0.4, 0.0005, 200000000000.0, 0.4, 0.0005, 200000000000.0},
       R"({"RA":30000.0,"RB":30000.0,"stress1_MPa":60.0,"stress2_MPa":-60.0,"displacement_mm":0.12})"},
      {"template", {60000.0, 0.3, 0.0006, 200000000000.0, 0.5, 0.0004, 70000000000.0},
       R"({"RA":52631.5789474,"RB":7368.42105263,"stress1_MPa":87.7192982456,"stress2_MPa":-18.4210526316,)"
       R"("displacement_mm":0.131578947368})"},
      {"the shorter part is stiffer", {1000.0, 1.0, 0.0001, 200000000000.0, 3.0, 0.0001, 200000000000.0},
       R"({"RA":750.0,"RB":250.0,"stress1_MPa":7.5,"stress2_MPa":-2.5,"displacement_mm":0.0375})"},
      // RA rounds to P; RB is its own share, 1e-15 of P (P - RA gave 0.0).
      {"a soft second part carries its share", {1000.0, 0.001, 1.0, 1000000000000.0, 1000.0, 1e-06, 1000000.0},
       R"({"RA":1000.0,"RB":1e-15,"stress1_MPa":0.001,"stress2_MPa":-1e-15,"displacement_mm":1e-09})"},
      {"zero load", {0.0, 0.4, 0.0005, 200000000000.0, 0.4, 0.0005, 200000000000.0}, not_positive},
      {"a load towards A", {-60000.0, 0.4, 0.0005, 200000000000.0, 0.4, 0.0005, 200000000000.0}, not_positive},
      {"zero area", {60000.0, 0.4, 0.0, 200000000000.0, 0.4, 0.0005, 200000000000.0}, not_positive},
      {"infinite modulus", {60000.0, 0.4, 0.0005, 200000000000.0, 0.4, 0.0005, inf}, not_positive},
      {"NaN length", {60000.0, 0.4, 0.0005, 200000000000.0, nan, 0.0005, 200000000000.0}, not_positive},
  };
  // In the worked example the two halves are equal, so RA = RB = 30000 N, the stresses are ±60
  // MPa, and the displacement is 30000 * 0.4 / (2e11 * 5e-4) m = 0.12 mm.
  check_cases(me::bar_fixed_at_both_ends, cases);
}

// Differences of nearly equal values that the bodies no longer take: a first
// part far stiffer than the second (RB as P - RA kept only the rounding of
// RA: 5.99999984843e-05 N for 5.9999999994e-05 with L1 = 4e-10 m), and a
// principal stress far below the other (c - R kept only the rounding of c:
// s2 -10.0000005 MPa for -10.00000032 with sx = 5e15 Pa, -10.000384 with
// 5e18). Expected values are the textbook formulas evaluated by mpmath at 50
// digits on the same doubles (tests/oracles/cancellations.py). Where the
// larger stresses' exact values lie on a 12-digit rounding boundary, only
// s1, s2 and the direction are compared.
TEST(Stress, CancellationsKeepTheirDigits) {
  // Returns a call of the fixed-bar body with the worked example's inputs and only L1 changed, so
  // the rows differ in the stiffness of the first part alone.
  const auto fixed = [](double L1) {
    return [=] { return me::bar_fixed_at_both_ends(60000.0, L1, 0.0005, 2e11, 0.4, 0.0005, 2e11); };
  };
  // Each call's outcome is compared as text with its row, including RB, the small reaction that P
  // - RA would lose.
  check_calls({
      {"bar, L1 4e-10 m", fixed(4e-10),
       R"({"RA":59999.99994,"RB":5.999999994e-05,"stress1_MPa":119.99999988,"stress2_MPa":-1.1999999988e-07,)"
       R"("displacement_mm":2.3999999976e-10})"},
      {"bar, L1 4e-13 m", fixed(4e-13),
       R"({"RA":59999.9999999,"RB":5.99999999999e-08,"stress1_MPa":120.0,"stress2_MPa":-1.2e-10,)"
       R"("displacement_mm":2.4e-13})"},
      {"principal stresses, sx 5e15 Pa", [] { return me::principal_stresses_2d(5e15, -1e7, 4e7); },
       R"({"s1_MPa":5000000000.0,"s2_MPa":-10.00000032,"tau_max_inplane_MPa":2500000005.0,)"
       R"("theta_p_deg":4.58366235188e-07,"tau_abs_max_MPa":2500000005.0,"von_mises_MPa":5000000005.0})"},
  });
  // Only these three outputs are compared for the remaining states, as the comment above the test
  // explains.
  const std::vector<const char*> principal = {"s1_MPa", "s2_MPa", "theta_p_deg"};
  // With sx = 5e18 Pa the smaller root s2 keeps its 12 digits, -10.0000000003 MPa, next to an s1
  // of 5e12 MPa.
  EXPECT_EQ(named_outputs(me::principal_stresses_2d(5e18, -1e7, 4e7), principal),
            "s1_MPa=5000000000000.0 s2_MPa=-10.0000000003 theta_p_deg=4.58366236104e-10 ");
  // The centre below zero: s1 is the one taken from the product.
  EXPECT_EQ(named_outputs(me::principal_stresses_2d(5e7, -1e19, 4e7), principal),
            "s1_MPa=50.0000000002 s2_MPa=-10000000000000.0 theta_p_deg=2.29183118051e-10 ");
}

// The plane states of tests/oracles/cancellation_sweep.py, each stress
// varied alone over the range of the doubles in both signs, and the states
// next to sx sy = txy^2 (sx = sy with txy next to them or equal to them, sx
// and sy apart with txy next to their geometric mean), with their exact roots
// c + R and c - R in Pa (mpmath at 12000 bits on the same doubles, rounded to
// the nearest double): golden/cancellations/plane_roots.txt.
struct PlaneState {
  // The state in Pa as read from the golden file.
  double sx, sy, txy;
  // The exact roots c + R and c - R in Pa, rounded to the nearest double.
  double s1, s2;
};

// Each golden row reads "sx sy txy = s1 s2". The fields are read as text first so that strtod can
// convert each one.
std::vector<PlaneState> plane_states() {
  std::vector<PlaneState> states;
  for (const std::string& row : ov::test::golden_rows("cancellations/plane_roots.txt")) {
    std::istringstream fields(row);
    std::string sx, sy, txy, equals, s1, s2;
    fields >> sx >> sy >> txy >> equals >> s1 >> s2;
    // Checks the separator, so a row with a missing or extra field fails here rather than feeding
    // shifted numbers to the tests.
    EXPECT_EQ(equals, "=") << row;
    // strtod: a subnormal root reads as itself.
    const auto number = [](const std::string& text) { return std::strtod(text.c_str(), nullptr); };
    // The order of the fields must match the struct: the three inputs, then s1 and s2.
    states.push_back({number(sx), number(sy), number(txy), number(s1), number(s2)});
  }
  // The table is expected to hold more than 800 states, so a missing or cut-short golden file
  // fails here instead of leaving the loops below with nothing to check.
  EXPECT_GT(states.size(), 800u);
  return states;
}

// got - exact in units of the last place of exact: 2^(e - 52) for exact in
// [2^e, 2^(e + 1)), the least subnormal below the normal doubles.
double units_off(double got, double exact) {
  // For a normal exact value, the unit is 2^(ilogb - 52): for exact = 3.0, ilogb is 1 and the unit
  // is 2^-51. For a subnormal or zero exact value, the unit is the least subnormal.
  const double unit = std::fpclassify(exact) == FP_NORMAL ? std::ldexp(1.0, std::ilogb(exact) - 52)
                                                          : std::numeric_limits<double>::denorm_min();
  // A NaN got gives NaN here, and the EXPECT_LE checks that use it then fail, since NaN compares
  // false.
  return std::fabs(got - exact) / unit;
}

// Gives NaN for an error or for a value that is not a float, so any later bound check on it fails
// instead of passing.
double float_of(const Val& v) { return v.ok() && v.value().is_float() ? v.value().as_float() : nan; }

// The roots as the body takes them: the one of the larger magnitude, c + R or
// c - R, within 3 units in the last place of the exact root, and the other,
// sx sy - txy^2 over it, within 5 (the rounding of the larger root and of
// the quotient on top of the difference's 2); over the exact larger root
// (rounded), difference_of_products_over alone is within 4. The worst over
// the table are 1, 2 and 2 units (and 1, 3 and 3 over 30000 random states
// of the same kinds). Values near 1e+-300 and the foot of the doubles
// included: no step leaves the doubles unless the root does, and only then
// is the range noted.
TEST(PrincipalStresses2d, RootsWithinUnitsInTheLastPlaceOfTheExactOnes) {
  // Each state is checked on both roots, and on whether its range was noted.
  for (const PlaneState& p : plane_states()) {
    const std::string state = written(p.sx) + " " + written(p.sy) + " " + written(p.txy);
    // Made into runtime values so that c and R come from the runtime's own arithmetic and hypot.
    const Val sx = p.sx, sy = p.sy, txy = p.txy;
    const Val c = (sx + sy) / Val(2);
    const Val R = ov::rt::hypot_of((sx - sy) / Val(2), txy);
    // The centre's sign chooses the root that suffers no cancellation: for c >= 0 it is c + R, for
    // c < 0 it is c - R. A centre of -0.0 passes 0.0 <= c and takes c + R. A NaN centre takes c -
    // R.
    const bool centre_positive = 0.0 <= float_of(c);
    // For the worked state 50, -10, 40 MPa the centre is 20 MPa, so big is c + R = 70 MPa.
    const double big = float_of(centre_positive ? c + R : c - R);
    const double exact_big = centre_positive ? p.s1 : p.s2;
    const double exact_other = centre_positive ? p.s2 : p.s1;
    // A zero larger root leaves nothing to divide by: the quotient below would be a ZeroDivision.
    // Only the zero itself is checked.
    if (exact_big == 0.0) {
      EXPECT_EQ(big, 0.0) << state;
      continue;
    }
    // Clears any note left by earlier states or by c and R, so the read after the two quotients
    // sees only those two calls.
    ov::rt::take_range_left();
    // The other root as the body forms it, from the computed larger root.
    const double other = float_of(me::difference_of_products_over(sx, sy, txy, txy, big));
    // The same quotient over the exact larger root. It isolates the error of
    // difference_of_products_over from the rounding of big.
    const double alone = float_of(me::difference_of_products_over(sx, sy, txy, txy, exact_big));
    // Only a root below the normal doubles is noted (a zero root may be one
    // that rounds to zero).
    const bool noted = ov::rt::take_range_left() != 0;
    // When the exact other root is zero, the quotient may or may not have been noted, so the note
    // is left unchecked.
    if (std::fpclassify(exact_other) != FP_ZERO) {
      // The note must match exactly: set when the exact other root is subnormal, clear when it is
      // normal.
      EXPECT_EQ(noted, std::fpclassify(exact_other) == FP_SUBNORMAL) << state;
    }
    EXPECT_LE(units_off(big, exact_big), 3.0) << state << ": " << written(big);
    EXPECT_LE(units_off(other, exact_other), 5.0) << state << ": " << written(other);
    EXPECT_LE(units_off(alone, exact_other), 4.0) << state << ": " << written(alone);
  }
}

// difference_of_products_over at the edges (expected values: the exact
// quotient of the doubles, rounded once): a result beyond the doubles is
// noted as a quotient's would be (and the factors' own products, 1e600 or
// 1e-600, are not), errors and ints pass as through the runtime's maths
// functions, and a zero q is a ZeroDivision.
TEST(DifferenceOfProductsOver, EdgesOfTheDoubles) {
  // An overflow error passed in place of a number. It must come back as the same error, with no
  // note.
  const Val error = ScriptError::overflow();
  const struct {
    const char* what;
    std::array<Val, 5> arguments;
    std::string expected;
  } cases[] = {
      {"products beyond the doubles", {1e300, 3e300, 1e300, 1e300, 2e300}, "1e+300 noted 0"},
      {"products below the doubles", {1e-300, 3e-300, 1e-300, 1e-300, 2e-300}, "1.0000000000000002e-300 noted 0"},
      {"a result beyond the doubles", {1e300, 1e300, 0.0, 1.0, 1e-300}, "inf noted 1"},
      {"a result below the normal doubles", {1e-300, 1e-10, 0.0, 1.0, 1e10}, "1e-320 noted 2"},
      {"a result below the least subnormal", {1e-300, 1e-300, 0.0, 1.0, 1e300}, "0.0 noted 2"},
      {"products that cancel exactly", {6.0, 4.0, 3.0, 8.0, 5.0}, "0.0 noted 0"},
      {"ints", {Val(3), Val(4), Val(2), Val(5), Val(2)}, "1.0 noted 0"},
      {"an error among the arguments", {1.0, 2.0, error, 4.0, 5.0}, "Overflow noted 0"},
      {"a zero q", {1.0, 2.0, 3.0, 4.0, 0.0}, "ZeroDivision noted 0"},
  };
  for (const auto& c : cases) {
    // Clears the note before each case, so each case's count is its own.
    ov::rt::take_range_left();
    const auto& [a, b, x, y, q] = c.arguments;
    const std::string got = written(me::difference_of_products_over(a, b, x, y, q));
    // The value taken shows the kind of note: 0 for none, 1 for a result beyond the doubles, 2 for
    // one below the normal doubles, as the rows expect.
    EXPECT_EQ(got + " noted " + std::to_string(ov::rt::take_range_left()), c.expected) << c.what;
  }
}

// The body's s1 and s2 over the same states: the exact roots to 12 digits
// (0.0 where the exact root is within the snapping bound), or the range
// refusal where the von Mises stress squares a root beyond the doubles.
// 50, 50 and 49.9999999 MPa give s2 1.0000000149e-07 MPa, as c - R exactly;
// the quotient (sx / big) sy - (txy / big) txy gave 9.99999977648e-08.
TEST(PrincipalStresses2d, EveryStateGivesItsExactRootsToTwelveDigits) {
  // Runtime string keys are built once and used to look up s1 and s2 in each state's outputs.
  const ov::rt::ScriptValue s1_key = ov::rt::new_str("s1_MPa");
  const ov::rt::ScriptValue s2_key = ov::rt::new_str("s2_MPa");
  for (const PlaneState& p : plane_states()) {
    const std::string state = written(p.sx) + " " + written(p.sy) + " " + written(p.txy);
    const auto run = [&] { return me::principal_stresses_2d(p.sx, p.sy, p.txy); };
    // The largest input magnitude, floored at 1e-300 so that the all-zero state still has a
    // positive scale for the bound below.
    const double scale = std::max({std::fabs(p.sx), std::fabs(p.sy), std::fabs(p.txy), 1e-300});
    // A refusal is allowed only for states far from 1, so scaled values can leave the doubles:
    // 1e160 squared is 1e320. Any refusal at moderate scale fails the check.
    if (run_outcome(run) == range_left) {
      EXPECT_TRUE(scale > 1e150 || scale < 1e-150) << state;
      continue;
    }
    const Val outputs = run();
    for (const auto& [key, exact_Pa] : {std::pair{s1_key, p.s1}, std::pair{s2_key, p.s2}}) {
      const double got = float_of(ov::rt::item(outputs, key));
      // The snapping bound in Pa: 1e-12 of the largest input. For 100e6 Pa it is 1e-4 Pa.
      const double bound = 1e-12 * scale;
      // Roots clearly inside the bound must be exactly 0.0, and roots clearly outside must match
      // to 12 digits. Roots within 1e-9 of the bound either way could round to either side and are
      // not checked.
      if (std::fabs(exact_Pa) <= bound * (1 - 1e-9)) {
        EXPECT_EQ(got, 0.0) << state << " " << outcome(outputs);
      } else if (std::fabs(exact_Pa) > bound * (1 + 1e-9)) {
        const double exact = exact_Pa / 1e6;
        // Half a unit in the twelfth significant digit: for 70 MPa, floor(log10 70) = 1, so
        // 0.5e-10. The 1e-15 relative term allows for the rounding of exact_Pa / 1e6.
        const double half_digit = 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(exact))) - 11);
        EXPECT_LE(std::fabs(got - exact), half_digit + 1e-15 * std::fabs(exact)) << state << " " << outcome(outputs);
      }
    }
  }
  // The state from the comment above the test: s2 = 1.0000000149e-07 MPa, the value c - R gives
  // exactly.
  EXPECT_EQ(named_outputs(me::principal_stresses_2d(5e7, 5e7, 49999999.9), {"s1_MPa", "s2_MPa"}),
            "s1_MPa=99.9999999 s2_MPa=1.0000000149e-07 ");
}

// ---------------------------------------------------------------------------
// Whole computations

TEST(StressSolve, WorkedExamplesInOtherUnits) {
  // The answers as solve_outcome writes them: "SOLVED" and then the values array. Each entry holds
  // a name, a number or a list, and a text, which is "N" for RA and RB and empty elsewhere.
  const char* plane =
      R"(SOLVED [["s1_MPa",70.0,""],["s2_MPa",-30.0,""],["tau_max_inplane_MPa",50.0,""],["theta_p_deg",26.5650511771,""],)"
      R"(["tau_abs_max_MPa",50.0,""],["von_mises_MPa",88.8819441732,""]])";
  const char* turned = R"(SOLVED [["sx_t_MPa",71.6506350946,""],["sy_t_MPa",-31.6506350946,""],)"
                       R"(["txy_t_MPa",-39.4615242271,""]])";
  const char* spatial =
      R"(SOLVED [["s1_MPa",78.0571310013,""],["s2_MPa",6.56920831893,""],["s3_MPa",-14.6263393202,""],)"
      R"(["tau_max_MPa",46.3417351608,""],["von_mises_MPa",84.1130192063,""],["hydrostatic_MPa",23.3333333333,""],)"
      R"(["tau_oct_MPa",39.6512575112,""]])";
  const char* rosette =
      R"(SOLVED [["ex",400.0,""],["ey",-100.0,""],["gxy",300.0,""],["e1",441.547594742,""],["e2",-141.547594742,""],)"
      R"(["theta_p_deg",15.481878266,""],["s1_MPa",87.7106189713,""],["s2_MPa",-1.99633325705,""]])";
  const char* hooke = R"(SOLVED [["ex",425.0,""],["ey",100.0,""],["ez",-225.0,""],["gxy",390.0,""],)"
                      R"(["gyz",0.0,""],["gzx",0.0,""],["volumetric",300.0,""]])";
  const char* combined = R"(SOLVED [["sigma_corners_MPa",[15.5,3.5,-20.5,-8.5],""],["sigma_max_MPa",15.5,""],)"
                         R"(["sigma_min_MPa",-20.5,""],["sigma_axial_MPa",-2.5,""]])";
  const char* segments = R"(SOLVED [["elongation_mm",0.4125,""],["N_kN",[10.0,30.0],""],)"
                         R"(["stress_MPa",[25.0,150.0],""],["max_abs_stress_MPa",150.0,""]])";
  const char* fixed =
      R"(SOLVED [["RA",52631.5789474,"N"],["RB",7368.42105263,"N"],["stress1_MPa",87.7192982456,""],)"
      R"(["stress2_MPa",-18.4210526316,""],["displacement_mm",0.131578947368,""]])";
  // Each worked example appears twice, with its inputs in different units, and both rows share one
  // expected string. The units must therefore convert to values that give the same written digits.
  const RequestCase cases[] = {
      {R"({"key": "principal_stresses_2d", "inputs": {"sx": "50 MPa", "sy": "-10 MPa", "txy": "40 MPa"}})", plane},
      {R"({"key": "principal_stresses_2d", "inputs": {"sx": "50000 kPa", "sy": "-10 N/mm^2", "txy": "0.04 GPa"}})",
       plane},
      {R"({"key": "plane_stress_transformation", "inputs": {"sx": "80 MPa", "sy": "-40 MPa", "txy": "25 MPa",
           "theta": "30 deg"}})", turned},
      {R"({"key": "plane_stress_transformation", "inputs": {"sx": "80e6 Pa", "sy": "-0.04 GPa", "txy": "25000 kPa",
           "theta": "0.5235987755982988 rad"}})", turned},
      {R"({"key": "principal_stresses_3d", "inputs": {"sx": "60 MPa", "sy": "20 MPa", "sz": "-10 MPa", "txy": "30 MPa",
           "tyz": "0 MPa", "tzx": "15 MPa"}})", spatial},
      {R"({"key": "principal_stresses_3d", "inputs": {"sx": "0.06 GPa", "sy": "20000 kPa", "sz": "-10 N/mm^2",
           "txy": "3e7 Pa", "tyz": "0 Pa", "tzx": "15 MPa"}})", spatial},
      {R"({"key": "strain_rosette", "inputs": {"ea": "400", "eb": "300", "ec": "-100", "E": "200 GPa", "nu": "0.3",
           "layout": "rectangular"}})", rosette},
      {R"({"key": "strain_rosette", "inputs": {"ea": "400", "eb": "300", "ec": "-100", "E": "200000 MPa", "nu": "0.3",
           "layout": "rectangular"}})", rosette},
      {R"({"key": "generalized_hookes_law", "inputs": {"sx": "100 MPa", "sy": "50 MPa", "sz": "0 MPa", "txy": "30 MPa",
           "tyz": "0 MPa", "tzx": "0 MPa", "E": "200 GPa", "nu": "0.3"}})", hooke},
      {R"({"key": "generalized_hookes_law", "inputs": {"sx": "0.1 GPa", "sy": "50 N/mm^2", "sz": "0 Pa",
           "txy": "30000 kPa", "tyz": "0 MPa", "tzx": "0 MPa", "E": "200000 MPa", "nu": "0.3"}})", hooke},
      {R"({"key": "combined_axial_and_bending_stress", "inputs": {"b": "100 mm", "h": "200 mm", "N": "-50 kN",
           "Mx": "8 kN*m", "My": "2 kN*m"}})", combined},
      {R"({"key": "combined_axial_and_bending_stress", "inputs": {"b": "10 cm", "h": "0.2 m", "N": "-50000 N",
           "Mx": "8000 N*m", "My": "2000000 N*mm"}})", combined},
      {R"({"key": "axial_bar_segments", "inputs": {"lengths": "300, 500", "areas": "400, 200", "loads": "-20, 30",
           "E": "200000 MPa"}})", segments},
      {R"({"key": "bar_fixed_at_both_ends", "inputs": {"P": "60 kN", "L1": "0.3 m", "A1": "600 mm^2",
           "E1": "200 GPa", "L2": "0.5 m", "A2": "400 mm^2", "E2": "70 GPa"}})", fixed},
      {R"({"key": "bar_fixed_at_both_ends", "inputs": {"P": "60000 N", "L1": "300 mm", "A1": "6 cm^2",
           "E1": "200000 MPa", "L2": "50 cm", "A2": "0.0004 m^2", "E2": "7e10 Pa"}})", fixed},
  };
  // Every expected text here contains a space, so check_requests compares the whole answer, not
  // only the outcome.
  check_requests(cases);
}

// Each refusal reads as the capability's title, a colon, and the body's message with a final full
// stop.
TEST(StressSolve, RefusalsReadAsTheCapabilitysMessage) {
  const RequestCase cases[] = {
      {R"({"key": "plane_stress_transformation", "inputs": {"sx": "80 MPa", "sy": "-40 MPa", "txy": "25 MPa",
           "theta": "1e308 rad"}})",
       "INVALID_INPUT Plane stress transformation to rotated axes: twice the angle must be a finite number."},
      // An input beyond the doubles reaches the body, which refuses it in its own words.
      {R"({"key": "principal_stresses_3d", "inputs": {"sx": "1e400 MPa", "sy": "0 MPa", "sz": "0 MPa", "txy": "0 MPa",
           "tyz": "0 MPa", "tzx": "0 MPa"}})",
       "INVALID_INPUT Principal stresses of a three-dimensional stress state: every stress component must be a finite "
       "number."},
      {R"({"key": "strain_rosette", "inputs": {"ea": "400", "eb": "300", "ec": "-100", "E": "200 GPa", "nu": "0.5",
           "layout": "rectangular"}})",
       "INVALID_INPUT Strain rosette: strains, principal strains and principal stresses: Poisson's ratio must lie in "
       "[0, 0.5)."},
      {R"({"key": "generalized_hookes_law", "inputs": {"sx": "100 MPa", "sy": "50 MPa", "sz": "0 MPa", "txy": "30 MPa",
           "tyz": "0 MPa", "tzx": "0 MPa", "E": "200 GPa", "nu": "-1"}})",
       "INVALID_INPUT Generalized Hooke's law: strains from a 3D stress state: Poisson's ratio must lie between -1 and "
       "0.5."},
      {R"({"key": "combined_axial_and_bending_stress", "inputs": {"b": "100 mm", "h": "200 mm", "N": "0 kN",
           "Mx": "0 kN*m", "My": "0 kN*m"}})",
       "INVALID_INPUT Combined axial force and biaxial bending of a rectangular section: no load is given."},
      {R"({"key": "axial_bar_segments", "inputs": {"lengths": "300, 500", "areas": "400", "loads": "-20, 30",
           "E": "200 GPa"}})",
       "INVALID_INPUT Stepped bar under axial loads at its joints: lengths, areas and loads must have the same number "
       "of entries (one per segment)."},
      // Results beyond the doubles are never shown: a sum that overflows and
      // a product that overflows are both refused.
      {R"({"key": "principal_stresses_2d", "inputs": {"sx": "1e308 Pa", "sy": "1e308 Pa", "txy": "0 Pa"}})",
       "INVALID_INPUT Principal stresses and maximum shear (Mohr's circle, plane stress): the inputs are too large or "
       "too small to compute with (an intermediate value leaves the range of double-precision numbers)."},
      {R"({"key": "principal_stresses_3d", "inputs": {"sx": "1e200 Pa", "sy": "0 Pa", "sz": "0 Pa", "txy": "0 Pa",
           "tyz": "0 Pa", "tzx": "0 Pa"}})",
       "INVALID_INPUT Principal stresses of a three-dimensional stress state: the inputs are too large or too small to compute with (an intermediate value leaves the range of "
       "double-precision numbers)."},
      {R"({"key": "axial_bar_segments", "inputs": {"lengths": "300, 500", "areas": "400, 200",
           "loads": "1e308, 1e308", "E": "200 GPa"}})",
       "INVALID_INPUT Stepped bar under axial loads at its joints: the inputs are too large or too small to compute with (an intermediate value leaves the range of "
       "double-precision numbers)."},
  };
  // The last three rows share one range message, which appears for the sum 1e308 + 1e308 and for
  // the square of 1e200.
  check_requests(cases);
}

// Inputs scaled by 1e-100 and 1e+100: each output scales by its power of the
// factor (directions and ratios not at all), or the answer is refused.
TEST(StressSolve, ScaledInputsScaleTheOutputsOrAreRefused) {
  // The base inputs in SI for each capability, the same values as the worked examples above, so
  // the unscaled solve matches the tables.
  const std::vector<Input> plane = {number("sx", 5e7), number("sy", -1e7), number("txy", 4e7)};
  const std::vector<Input> turned = {number("sx", 8e7), number("sy", -4e7), number("txy", 2.5e7),
                                     number("theta", 0.5235987755982988)};
  const std::vector<Input> spatial = {number("sx", 6e7), number("sy", 2e7), number("sz", -1e7),
                                      number("txy", 3e7), number("tyz", 0.0), number("tzx", 1.5e7)};
  const std::vector<Input> rosette = {number("ea", 400.0), number("eb", 300.0), number("ec", -100.0),
                                      number("E", 2e11), number("nu", 0.3), choice("layout", "delta")};
  const std::vector<Input> hooke = {number("sx", 1e8), number("sy", 5e7), number("sz", 0.0),
                                    number("txy", 3e7), number("tyz", 0.0), number("tzx", 0.0),
                                    number("E", 2e11), number("nu", 0.3)};
  const std::vector<Input> combined = {number("b", 0.1), number("h", 0.2), number("N", -5e4),
                                       number("Mx", 8e3), number("My", 2e3)};
  const std::vector<Input> segments = {numbers("lengths", {300.0, 500.0}), numbers("areas", {400.0, 200.0}),
                                       numbers("loads", {-20.0, 30.0}), number("E", 2e11)};
  const std::vector<Input> fixed = {number("P", 6e4), number("L1", 0.3), number("A1", 6e-4),
                                    number("E1", 2e11), number("L2", 0.5), number("A2", 4e-4),
                                    number("E2", 7e10)};
  // The six stresses of the 3D and Hooke's-law bodies, scaled together.
  const std::vector<std::string> all_stresses = {"sx", "sy", "sz", "txy", "tyz", "tzx"};
  // Powers follow the formulas. For the fixed bar, scaling L1 and L2 keeps the stiffness ratio, so
  // the reactions keep power 0 while the displacement, RA L1 / (E1 A1), takes power 1. Scaling A
  // and E with it gives stresses power -1 (from A) and displacement -2.
  const Scaling cases[] = {
      {"principal_stresses_2d", plane, {"sx", "sy", "txy"},
       {{"s1_MPa", 1}, {"s2_MPa", 1}, {"tau_max_inplane_MPa", 1}, {"theta_p_deg", 0}, {"tau_abs_max_MPa", 1},
        {"von_mises_MPa", 1}}},
      {"plane_stress_transformation", turned, {"sx", "sy", "txy"}, {{"sx_t_MPa", 1}, {"sy_t_MPa", 1}, {"txy_t_MPa", 1}}},
      {"principal_stresses_3d", spatial, all_stresses,
       {{"s1_MPa", 1}, {"s2_MPa", 1}, {"s3_MPa", 1}, {"tau_max_MPa", 1}, {"von_mises_MPa", 1}, {"hydrostatic_MPa", 1},
        {"tau_oct_MPa", 1}}},
      {"strain_rosette", rosette, {"ea", "eb", "ec"},
       {{"ex", 1}, {"ey", 1}, {"gxy", 1}, {"e1", 1}, {"e2", 1}, {"theta_p_deg", 0}, {"s1_MPa", 1}, {"s2_MPa", 1}}},
      {"strain_rosette", rosette, {"E"},
       {{"ex", 0}, {"ey", 0}, {"gxy", 0}, {"e1", 0}, {"e2", 0}, {"theta_p_deg", 0}, {"s1_MPa", 1}, {"s2_MPa", 1}}},
      {"generalized_hookes_law", hooke, all_stresses,
       {{"ex", 1}, {"ey", 1}, {"ez", 1}, {"gxy", 1}, {"gyz", 1}, {"gzx", 1}, {"volumetric", 1}}},
      {"generalized_hookes_law", hooke, {"sx", "sy", "sz", "txy", "tyz", "tzx", "E"},
       {{"ex", 0}, {"ey", 0}, {"ez", 0}, {"gxy", 0}, {"gyz", 0}, {"gzx", 0}, {"volumetric", 0}}},
      {"combined_axial_and_bending_stress", combined, {"N", "Mx", "My"},
       {{"sigma_corners_MPa", 1}, {"sigma_max_MPa", 1}, {"sigma_min_MPa", 1}, {"sigma_axial_MPa", 1}}},
      {"combined_axial_and_bending_stress", combined, {"b", "h"},
       {{"sigma_corners_MPa", -3}, {"sigma_max_MPa", -3}, {"sigma_min_MPa", -3}, {"sigma_axial_MPa", -2}}},
      {"axial_bar_segments", segments, {"loads"},
       {{"elongation_mm", 1}, {"N_kN", 1}, {"stress_MPa", 1}, {"max_abs_stress_MPa", 1}}},
      {"axial_bar_segments", segments, {"lengths", "areas"},
       {{"elongation_mm", 0}, {"N_kN", 0}, {"stress_MPa", -1}, {"max_abs_stress_MPa", -1}}},
      {"axial_bar_segments", segments, {"E"},
       {{"elongation_mm", -1}, {"N_kN", 0}, {"stress_MPa", 0}, {"max_abs_stress_MPa", 0}}},
      {"bar_fixed_at_both_ends", fixed, {"P"},
       {{"RA", 1}, {"RB", 1}, {"stress1_MPa", 1}, {"stress2_MPa", 1}, {"displacement_mm", 1}}},
      {"bar_fixed_at_both_ends", fixed, {"L1", "L2"},
       {{"RA", 0}, {"RB", 0}, {"stress1_MPa", 0}, {"stress2_MPa", 0}, {"displacement_mm", 1}}},
      {"bar_fixed_at_both_ends", fixed, {"A1", "A2", "E1", "E2"},
       {{"RA", 0}, {"RB", 0}, {"stress1_MPa", -1}, {"stress2_MPa", -1}, {"displacement_mm", -2}}},
  };
  // Each row is solved at factor 1, then at 1e-100 and 1e100. A refused scaled solve passes as
  // long as it is INVALID_INPUT or INTERNAL_ERROR.
  check_scaling(cases);
}

// ---------------------------------------------------------------------------
// The counted work of the bodies under every budget up to the whole count:
// the work limit cuts a solve off by these, so they stay those of the bodies'
// Python form (see work_trace.hpp). Ints among the inputs take the steps that
// Floats alone would skip.

TEST(StressWork, CountsUnderEveryBudget) {
  // The int equal to 100e6. Passing it in place of a float stress shows whether ints change the
  // counted work.
  const ScriptValue int_stress = ScriptValue::from_int(100000000);
  const struct {
    const char* what;
    std::function<ScriptResult()> body;
    // The expected trace as text, which expected_trace reads into the form work_trace returns.
    std::string trace;
  } cases[] = {
      {"principal stresses, plane", [] { return me::principal_stresses_2d(50e6, -10e6, 40e6); },
       "work 45; over 0+2 1+2 2+2 3+2 4+1 5+1 6+1 7+1 10+2 11+2 12+1 13+1 16+1 20+7 21+7 22+7 23+7 "
       "24+7 25+6 26+5 27+5 28+5 29+5 30+4 31+3 32+2 33+2 34+2 35+1"},
      {"principal stresses, a point circle", [] { return me::principal_stresses_2d(30e6, 30e6, 0.0); },
       "work 40; over 0+2 1+2 2+2 3+2 4+1 5+1 6+1 7+1 10+2 11+2 12+1 13+1 17+7 18+7 19+7 20+7 21+7 "
       "22+6 23+5 24+5 25+5 26+5 27+4 28+3 29+2 30+2 31+2 32+1"},
      {"plane stress transformation",
       [] { return me::plane_stress_transformation(80e6, -40e6, 25e6, 0.5235987755982988); },
       "work 34; over 1+4 2+4 3+5 4+5 5+4 6+4 7+6 8+5 9+5 10+5 11+4 12+3 13+3 14+3 15+2 16+1 "
       "17+1 22+2 23+2 24+2 25+1 26+1 27+1"},
      {"principal stresses, uniaxial", [] { return me::principal_stresses_3d(100e6, 0.0, 0.0, 0.0, 0.0, 0.0); },
       "work 56; over 0+1 1+1 2+1 3+1 4+1 5+1 6+1 15+15 16+14 17+13 18+13 19+13 20+13 21+12 "
       "22+11 23+11 24+11 25+11 26+10 27+10 28+10 29+9 30+9 31+9 32+8 33+7 34+6 35+6 36+5 "
       "37+5 38+5 39+4 40+4 41+4 42+3 43+2 44+2 45+2 46+1 47+1"},
      {"strain rosette, rectangular",
       [] { return me::strain_rosette(400.0, 300.0, -100.0, 2e11, 0.3, text("rectangular")); },
       "work 55; over 3+1 4+1 5+1 8+5 9+5 10+4 11+3 12+3 13+4 14+3 15+3 16+2 17+1 18+1 24+5 "
       "25+5 26+5 27+5 28+5 29+6 30+6 31+5 32+5 33+4 34+4 35+3 36+3 37+3 38+3 39+2 40+2 41+1 "
       "42+1 43+1 44+1"},
      {"strain rosette, delta", [] { return me::strain_rosette(400.0, 300.0, -100.0, 2e11, 0.3, text("delta")); },
       "work 59; over 3+3 4+2 5+2 6+2 7+2 8+1 9+1 10+1 13+5 14+5 15+4 16+3 17+3 18+4 19+3 "
       "20+3 21+2 22+1 23+1 29+5 30+5 31+5 32+5 33+5 34+6 35+6 36+5 37+5 38+4 39+4 40+3 41+3 "
       "42+3 43+3 44+2 45+2 46+1 47+1 48+1 49+1"},
      {"Hooke's law", [] { return me::generalized_hookes_law(100e6, 50e6, 0.0, 30e6, 0.0, 0.0, 2e11, 0.3); },
       "work 58; over 3+1 4+1 5+1 15+5 16+5 17+5 18+5 19+6 20+6 21+6 22+6 23+8 24+8 25+8 "
       "26+8 27+9 28+8 29+8 30+7 31+6 32+6 33+5 34+4 35+4 36+3 37+4 38+3 39+3 40+2 41+3 42+2 "
       "43+2 44+1 45+2 46+1 47+1 50+1"},
      {"Hooke's law, an int stress",
       [&] { return me::generalized_hookes_law(int_stress, 50e6, 0.0, 30e6, 0.0, 0.0, 2e11, 0.3); },
       "work 58; over 3+1 4+1 5+1 15+5 16+5 17+5 18+5 19+6 20+6 21+6 22+6 23+8 24+8 25+8 "
       "26+8 27+9 28+8 29+8 30+7 31+6 32+6 33+5 34+4 35+4 36+3 37+4 38+3 39+3 40+2 41+3 42+2 "
       "43+2 44+1 45+2 46+1 47+1 50+1"},
      {"combined stress", [] { return me::combined_axial_and_bending_stress(0.1, 0.2, -50000.0, 8000.0, 2000.0); },
       "work 79; over 2+2 3+1 4+1 7+2 8+2 9+2 10+1 11+1 12+1 16+8 17+7 18+9 19+8 20+8 21+8 "
       "22+7 23+7 24+7 25+6 26+5 27+7 28+6 29+6 30+6 31+5 32+5 33+5 34+4 35+3 36+5 37+4 38+4 "
       "39+4 40+3 41+3 42+3 43+2 44+1 45+3 46+2 47+2 48+2 49+1 50+1 51+1 64+2 65+2 66+2 67+1 "
       "68+1 69+1"},
      {"combined stress, an int force",
       [] {
         // The int force gives the same expected trace as the float row above it.
         return me::combined_axial_and_bending_stress(0.1, 0.2, ScriptValue::from_int(-50000), 8000.0, 2000.0);
       },
       "work 79; over 2+2 3+1 4+1 7+2 8+2 9+2 10+1 11+1 12+1 16+8 17+7 18+9 19+8 20+8 21+8 "
       "22+7 23+7 24+7 25+6 26+5 27+7 28+6 29+6 30+6 31+5 32+5 33+5 34+4 35+3 36+5 37+4 38+4 "
       "39+4 40+3 41+3 42+3 43+2 44+1 45+3 46+2 47+2 48+2 49+1 50+1 51+1 64+2 65+2 66+2 67+1 "
       "68+1 69+1"},
      {"bar segments", [] { return me::axial_bar_segments(list({300, 500}), list({400, 200}), list({-20, 30}), 2e11); },
       "work 44; over 15+4 16+4 17+3 18+3 19+3 20+4 21+4 22+3 23+3 24+3 25+2 26+2 27+1 28+1 "
       "29+1 30+2 31+2 32+1 33+1 34+1 35+1 36+1"},
      {"bar between supports",
       [] { return me::bar_fixed_at_both_ends(60000.0, 0.4, 0.0005, 2e11, 0.4, 0.0005, 2e11); },
       "work 29; over 7+1 8+1 9+1 10+1 11+4 12+3 13+3 14+3 15+2 16+2 17+2 18+2 19+1 20+1"},
  };
  // Each body's trace is compared whole, so a change in any count under any budget fails the row
  // named by what.
  for (const auto& c : cases) EXPECT_EQ(work_trace(c.body), expected_trace(c.trace)) << c.what;
}

}  // namespace
