#include "model/procedures/statics.hpp"
#include "model/tests/procedure_outcome.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/text_forms.hpp"
#include "tests/support/numbers.hpp"

namespace me {
namespace {

using ov::rt::float_list_value;
using ov::rt::value_repr;

using ov::test::inf;
using ov::test::nan;

using me::test::outcome;

// Expected outputs were computed with CPython 3 from the same formulas in the
// same order of operations.

TEST(TwoCableEquilibrium, TensionsAndRefusals) {
  constexpr double half_pi = 3.141592653589793 / 2;
  const struct {
    double W, alpha, beta;
    const char* expected;
  } cases[] = {
      // 500 N at 30 and 45 degrees, given in radians.
      {500.0, 0.5235987755982988, 0.7853981633974483, R"({"T1":366.025403784,"T2":448.287736084})"},
      // Equal angles share the load equally.
      {100.0, 0.7, 0.7, R"({"T1":77.6135163479,"T2":77.6135163479})"},
      // A nearly horizontal left cable and a nearly vertical right one.
      {1000.0, 1e-9, 1.5707963, R"({"T1":2.6794896585e-05,"T2":1000.0})"},
      // The weight is checked before the angles.
      {0.0, 0.0, 0.0, "Value(\"the weight W must be a positive number\")"},
      {-5.0, 0.5, 0.5, "Value(\"the weight W must be a positive number\")"},
      {nan, 0.5, 0.5, "Value(\"the weight W must be a positive number\")"},
      {inf, 0.5, 0.5, "Value(\"the weight W must be a positive number\")"},
      // Both ends of the open interval are refused, alpha before beta.
      {500.0, 0.0, 0.5, "Value(\"alpha must lie strictly between 0 and 90 degrees (measured from the horizontal)\")"},
      {500.0, half_pi, 0.5, "Value(\"alpha must lie strictly between 0 and 90 degrees (measured from the horizontal)\")"},
      {500.0, -0.1, 2.0, "Value(\"alpha must lie strictly between 0 and 90 degrees (measured from the horizontal)\")"},
      {500.0, nan, 0.5, "Value(\"alpha must lie strictly between 0 and 90 degrees (measured from the horizontal)\")"},
      {500.0, 0.5, half_pi, "Value(\"beta must lie strictly between 0 and 90 degrees (measured from the horizontal)\")"},
      {500.0, 0.5, -0.0, "Value(\"beta must lie strictly between 0 and 90 degrees (measured from the horizontal)\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "W=" << c.W << " alpha=" << c.alpha << " beta=" << c.beta);
    EXPECT_EQ(outcome(two_cable_equilibrium(c.W, c.alpha, c.beta)), c.expected);
  }
}

TEST(ResultantOfConcurrentForces, ResultantsAndRefusals) {
  const struct {
    std::vector<double> F, theta;
    const char* expected;
  } cases[] = {
      // The quarter-turn values are exact: the sums are 3.0 and 4.0.
      {{3.0, 4.0}, {0.0, 90.0}, R"({"R":5.0,"Rx":3.0,"Ry":4.0,"direction_deg":53.1301023542})"},
      {{3.0, 4.0}, {360.0, 450.0}, R"({"R":5.0,"Rx":3.0,"Ry":4.0,"direction_deg":53.1301023542})"},
      // Along -x the snapped y component is +0.0, so the direction is 180.
      {{5.0}, {180.0}, R"({"R":5.0,"Rx":-5.0,"Ry":0.0,"direction_deg":180.0})"},
      {{1.0}, {-180.0}, R"({"R":1.0,"Rx":-1.0,"Ry":0.0,"direction_deg":180.0})"},
      {{0.0, 7.0}, {45.0, -180.0}, R"({"R":7.0,"Rx":-7.0,"Ry":0.0,"direction_deg":180.0})"},
      {{5.0}, {-90.0}, R"({"R":5.0,"Rx":0.0,"Ry":-5.0,"direction_deg":-90.0})"},
      {{2.0, 3.0}, {30.0, 135.0}, R"({"R":3.14550019214,"Rx":-0.389269535991,"Ry":3.12132034356,"direction_deg":97.1088305107})"},
      // A round-off residue of one component (3.3e-16 here) is cleaned, so
      // the direction is exactly 0.
      {{2.0, 1.0, 1.0}, {0.0, 120.0, 240.0}, R"({"R":1.0,"Rx":1.0,"Ry":0.0,"direction_deg":0.0})"},
      // Forces that cancel, exactly or within round-off.
      {{5.0, 5.0}, {0.0, 180.0}, R"({"R":0.0,"Rx":0.0,"Ry":0.0,"direction_deg":0.0})"},
      {{10.0, 10.0, 10.0}, {0.0, 120.0, 240.0}, R"({"R":0.0,"Rx":0.0,"Ry":0.0,"direction_deg":0.0})"},
      // The checks in their order: lengths, finiteness, signs, the sum.
      {{-1.0, nan}, {0.0, 0.0, 0.0}, "Value(\"F and theta must have the same number of entries\")"},
      {{-1.0, inf}, {0.0, 0.0}, "Value(\"each force and angle must be a finite number\")"},
      {{1.0, 2.0}, {0.0, nan}, "Value(\"each force and angle must be a finite number\")"},
      {{-1.0, 2.0}, {0.0, 0.0}, "Value(\"force magnitudes must be zero or positive (give the direction by the angle)\")"},
      {{-1.0, 0.0}, {0.0, 0.0}, "Value(\"force magnitudes must be zero or positive (give the direction by the angle)\")"},
      {{0.0, 0.0}, {0.0, 90.0}, "Value(\"at least one force must be non-zero\")"},
      {{}, {}, "Value(\"at least one force must be non-zero\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "F=" << testing::PrintToString(c.F)
                                    << " theta=" << testing::PrintToString(c.theta));
    EXPECT_EQ(outcome(resultant_of_concurrent_forces(float_list_value(c.F), float_list_value(c.theta))), c.expected);
  }
}

TEST(MomentOfAForce, MomentsAndRefusals) {
  const struct {
    double Fx, Fy, x, y, x0, y0;
    const char* expected;
  } cases[] = {
      {100.0, 200.0, 2.0, 1.0, 0.0, 0.0, R"({"M":300.0,"d":1.3416407865})"},
      // Clockwise about (1, 0).
      {0.0, -50.0, 3.0, 0.0, 1.0, 0.0, R"({"M":-100.0,"d":2.0})"},
      {0.1, 0.2, 0.3, 0.7, -0.1, 0.05, R"({"M":0.015,"d":0.067082039325})"},
      // The line of action through the centre, and the point of application
      // at the centre.
      {1.0, 1.0, 1.0, 1.0, 0.0, 0.0, R"({"M":0.0,"d":0.0})"},
      {3.0, 4.0, 2.0, 2.0, 2.0, 2.0, R"({"M":0.0,"d":0.0})"},
      // A residue of about 1e-13 against F r of about 2 is cleaned to zero.
      {1.0, 1.0, 1.0000000000001, 1.0, 0.0, 0.0, R"({"M":0.0,"d":0.0})"},
      // Finiteness first, for every input, then the zero force.
      {0.0, 0.0, inf, 0.0, 0.0, 0.0, "Value(\"every component and coordinate must be a finite number\")"},
      {nan, 1.0, 1.0, 1.0, 0.0, 0.0, "Value(\"every component and coordinate must be a finite number\")"},
      {1.0, 1.0, 1.0, 1.0, 0.0, -inf, "Value(\"every component and coordinate must be a finite number\")"},
      {0.0, 0.0, 1.0, 2.0, 0.0, 0.0, "Value(\"the force must not be zero\")"},
      {-0.0, 0.0, 1.0, 2.0, 0.0, 0.0, "Value(\"the force must not be zero\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "F=(" << c.Fx << ", " << c.Fy << ") at (" << c.x << ", " << c.y
                                    << ") about (" << c.x0 << ", " << c.y0 << ")");
    EXPECT_EQ(outcome(moment_of_a_force(c.Fx, c.Fy, c.x, c.y, c.x0, c.y0)), c.expected);
  }
}

// A single value as Python writes it (nan stays nan), or the error.
std::string repr_of(const Val& v) { return v.ok() ? value_repr(v.value()) : v.error().debug_text(); }

TEST(DegreeFunctions, ExactAtQuarterTurnsPlainElsewhere) {
  const struct {
    Val theta;
    const char* sine;
    const char* cosine;
  } cases[] = {
      {0.0, "0.0", "1.0"},
      {-0.0, "0.0", "1.0"},
      {90.0, "1.0", "0.0"},
      {180.0, "0.0", "-1.0"},
      {-180.0, "0.0", "-1.0"},
      {270.0, "-1.0", "0.0"},
      {-90.0, "-1.0", "0.0"},
      {450.0, "1.0", "0.0"},
      {720.0, "0.0", "1.0"},
      {Val(90), "1.0", "0.0"},
      // Off the quarter turns: the value of sin and cos of theta in radians.
      {30.0, "0.49999999999999994", "0.8660254037844387"},
      {-30.0, "-0.49999999999999994", "0.8660254037844387"},
      {60.0, "0.8660254037844386", "0.5000000000000001"},
      {45.0, "0.7071067811865475", "0.7071067811865476"},
      {3.0, "0.05233595624294383", "0.9986295347545738"},
      {1e-300, "1.7453292519943293e-302", "1.0"},
      // Errors of the runtime's steps pass through.
      {inf, "Value(\"math domain error\")", "Value(\"math domain error\")"},
      {nan, "nan", "nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "theta=" << repr_of(c.theta));
    EXPECT_EQ(repr_of(sin_degrees(c.theta)), c.sine);
    EXPECT_EQ(repr_of(cos_degrees(c.theta)), c.cosine);
  }
}

TEST(DegreeFunctions, ANonNumericAngleFailsAtTheReduction) {
  const Val theta = ov::rt::new_str("90");
  EXPECT_EQ(repr_of(sin_degrees(theta)), "Type(\"unsupported operand for %\")");
  EXPECT_EQ(repr_of(cos_degrees(theta)), "Type(\"unsupported operand for %\")");
}

}  // namespace
}  // namespace me
