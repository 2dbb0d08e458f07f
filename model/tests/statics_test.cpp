#include "model/procedures/statics.hpp"
#include "model/tests/procedure_outcome.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace me {
namespace {

using namespace me::test;
using me::test::nan;  // not the C library's nan()

// A list of floats, as a vector input arrives.

// Expected outputs were computed with CPython 3 from the same formulas in the
// same order of operations. The worked examples are checked from the model's
// data by the worked-example test.

TEST(TwoCableEquilibrium, TensionsAndRefusals) {
  constexpr double half_pi = 3.141592653589793 / 2;
  const std::string weight = refusal("the weight W must be a positive number");
  const std::string alpha = refusal("alpha must lie strictly between 0 and 90 degrees (measured from the horizontal)");
  const std::string beta = refusal("beta must lie strictly between 0 and 90 degrees (measured from the horizontal)");
  const ProcedureCase<3> cases[] = {
      {"equal angles share the load equally", {100.0, 0.7, 0.7}, R"({"T1":77.6135163479,"T2":77.6135163479})"},
      {"a nearly horizontal left cable and a nearly vertical right one", {1000.0, 1e-9, 1.5707963},
       R"({"T1":2.6794896585e-05,"T2":1000.0})"},
      // The weight is checked before the angles.
      {"zero weight", {0.0, 0.0, 0.0}, weight},
      {"negative weight", {-5.0, 0.5, 0.5}, weight},
      {"NaN weight", {nan, 0.5, 0.5}, weight},
      {"infinite weight", {inf, 0.5, 0.5}, weight},
      // Both ends of the open interval are refused, alpha before beta.
      {"alpha of 0", {500.0, 0.0, 0.5}, alpha},
      {"alpha of 90 degrees", {500.0, half_pi, 0.5}, alpha},
      {"negative alpha, before beta", {500.0, -0.1, 2.0}, alpha},
      {"NaN alpha", {500.0, nan, 0.5}, alpha},
      {"beta of 90 degrees", {500.0, 0.5, half_pi}, beta},
      {"beta of -0.0", {500.0, 0.5, -0.0}, beta},
  };
  check_cases(two_cable_equilibrium, cases);
}

TEST(ResultantOfConcurrentForces, ResultantsAndRefusals) {
  const std::string finite = refusal("each force and angle must be a finite number");
  const std::string negative = refusal("force magnitudes must be zero or positive (give the direction by the angle)");
  const std::string no_force = refusal("at least one force must be non-zero");
  const ProcedureCase<2> cases[] = {
      // The quarter-turn values are exact: the sums are 3.0 and 4.0.
      {"quarter turns past a full turn", {list({3.0, 4.0}), list({360.0, 450.0})},
       R"({"R":5.0,"Rx":3.0,"Ry":4.0,"direction_deg":53.1301023542})"},
      // Along -x the snapped y component is +0.0, so the direction is 180.
      {"along -x", {list({5.0}), list({180.0})}, R"({"R":5.0,"Rx":-5.0,"Ry":0.0,"direction_deg":180.0})"},
      {"along -x at -180", {list({1.0}), list({-180.0})}, R"({"R":1.0,"Rx":-1.0,"Ry":0.0,"direction_deg":180.0})"},
      {"a zero force beside one along -x", {list({0.0, 7.0}), list({45.0, -180.0})},
       R"({"R":7.0,"Rx":-7.0,"Ry":0.0,"direction_deg":180.0})"},
      {"along -y", {list({5.0}), list({-90.0})}, R"({"R":5.0,"Rx":0.0,"Ry":-5.0,"direction_deg":-90.0})"},
      {"two oblique forces", {list({2.0, 3.0}), list({30.0, 135.0})},
       R"({"R":3.14550019214,"Rx":-0.389269535991,"Ry":3.12132034356,"direction_deg":97.1088305107})"},
      // A round-off residue of one component (3.3e-16 here) is cleaned, so
      // the direction is exactly 0.
      {"a residue cleaned", {list({2.0, 1.0, 1.0}), list({0.0, 120.0, 240.0})},
       R"({"R":1.0,"Rx":1.0,"Ry":0.0,"direction_deg":0.0})"},
      // Forces that cancel, exactly or within round-off.
      {"cancelling exactly", {list({5.0, 5.0}), list({0.0, 180.0})},
       R"({"R":0.0,"Rx":0.0,"Ry":0.0,"direction_deg":0.0})"},
      {"cancelling within round-off", {list({10.0, 10.0, 10.0}), list({0.0, 120.0, 240.0})},
       R"({"R":0.0,"Rx":0.0,"Ry":0.0,"direction_deg":0.0})"},
      // The checks in their order: lengths, finiteness, signs, the sum.
      {"lengths differ", {list({-1.0, nan}), list({0.0, 0.0, 0.0})},
       refusal("F and theta must have the same number of entries")},
      {"infinite force", {list({-1.0, inf}), list({0.0, 0.0})}, finite},
      {"NaN angle", {list({1.0, 2.0}), list({0.0, nan})}, finite},
      {"negative force", {list({-1.0, 2.0}), list({0.0, 0.0})}, negative},
      {"negative force beside a zero one", {list({-1.0, 0.0}), list({0.0, 0.0})}, negative},
      {"all forces zero", {list({0.0, 0.0}), list({0.0, 90.0})}, no_force},
      {"no forces", {list({}), list({})}, no_force},
  };
  check_cases(resultant_of_concurrent_forces, cases);
}

TEST(MomentOfAForce, MomentsAndRefusals) {
  const std::string finite = refusal("every component and coordinate must be a finite number");
  const std::string zero = refusal("the force must not be zero");
  const ProcedureCase<6> cases[] = {
      {"clockwise about (1, 0)", {0.0, -50.0, 3.0, 0.0, 1.0, 0.0}, R"({"M":-100.0,"d":2.0})"},
      {"small values", {0.1, 0.2, 0.3, 0.7, -0.1, 0.05}, R"({"M":0.015,"d":0.067082039325})"},
      {"line of action through the centre", {1.0, 1.0, 1.0, 1.0, 0.0, 0.0}, R"({"M":0.0,"d":0.0})"},
      {"point of application at the centre", {3.0, 4.0, 2.0, 2.0, 2.0, 2.0}, R"({"M":0.0,"d":0.0})"},
      // A residue of about 1e-13 against F r of about 2 is cleaned to zero.
      {"a residue cleaned", {1.0, 1.0, 1.0000000000001, 1.0, 0.0, 0.0}, R"({"M":0.0,"d":0.0})"},
      // Finiteness first, for every input, then the zero force.
      {"infinite x", {0.0, 0.0, inf, 0.0, 0.0, 0.0}, finite},
      {"NaN Fx", {nan, 1.0, 1.0, 1.0, 0.0, 0.0}, finite},
      {"infinite y0", {1.0, 1.0, 1.0, 1.0, 0.0, -inf}, finite},
      {"zero force", {0.0, 0.0, 1.0, 2.0, 0.0, 0.0}, zero},
      {"zero force with -0.0", {-0.0, 0.0, 1.0, 2.0, 0.0, 0.0}, zero},
  };
  check_cases(moment_of_a_force, cases);
}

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
    SCOPED_TRACE(testing::Message() << "theta=" << written(c.theta));
    EXPECT_EQ(written(sin_degrees(c.theta)), c.sine);
    EXPECT_EQ(written(cos_degrees(c.theta)), c.cosine);
  }
}

TEST(DegreeFunctions, ANonNumericAngleFailsAtTheReduction) {
  const Val theta = ov::rt::new_str("90");
  EXPECT_EQ(written(sin_degrees(theta)), "Type(\"unsupported operand for %\")");
  EXPECT_EQ(written(cos_degrees(theta)), "Type(\"unsupported operand for %\")");
}

}  // namespace
}  // namespace me
