// The pressure vessel bodies called directly: the edge cases of each formula
// beside the worked examples (which the data-driven worked-example test
// checks), every refusal in the order the checks run, lengths whose products
// underflow, and the Lame stress functions. Expected numbers were recomputed in CPython 3 with the
// same float operations in the same order (and the same 12-digit rounding).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "model/procedures/vessels.hpp"
#include "model/tests/procedure_outcome.hpp"

namespace {

using ov::rt::ScriptError;
using ov::rt::ScriptResult;
using ov::rt::ScriptValue;

using namespace me::test;
using me::test::nan;  // not the C library's nan()

// ---------------------------------------------------------------------------
// Thin-walled vessel

TEST(ThinWalledPressureVessel, OutputsAndRefusals) {
  const std::string not_positive = refusal("p, r and t must be a positive number");
  const std::string not_thin = refusal("r/t is below 10: the wall is not thin (use the thick-walled cylinder)");
  const ProcedureCase<4> cases[] = {
      {"sphere", {2000000.0, 0.5, 0.01, text("sphere")},
       R"({"hoop_MPa":50.0,"longitudinal_MPa":50.0,"tau_inplane_MPa":0.0,"tau_abs_MPa":25.0})"},
      {"r/t exactly 10 is thin", {2000000.0, 0.1, 0.01, text("cylinder")},
       R"({"hoop_MPa":20.0,"longitudinal_MPa":10.0,"tau_inplane_MPa":5.0,"tau_abs_MPa":10.0})"},
      {"r/t of 5", {2000000.0, 0.05, 0.01, text("cylinder")}, not_thin},
      {"zero thickness, before any division", {2000000.0, 0.5, 0.0, text("cylinder")}, not_positive},
      {"zero pressure", {0.0, 0.5, 0.01, text("cylinder")}, not_positive},
      {"infinite radius", {2000000.0, inf, 0.01, text("cylinder")}, not_positive},
      {"NaN pressure", {nan, 0.5, 0.01, text("sphere")}, not_positive},
      {"positive check before the ratio", {-1.0, 0.05, 0.01, text("cylinder")}, not_positive},
  };
  check_cases(me::thin_walled_pressure_vessel, cases);
}

// ---------------------------------------------------------------------------
// Thick-walled cylinder

TEST(ThickWalledCylinder, OutputsAndRefusals) {
  const std::string pressures = refusal("the pressures must be zero or positive");
  const std::string radii = refusal("a and b must be a positive number");
  const std::string order = refusal("the inner radius a must be smaller than the outer radius b");
  const std::string no_pressure = refusal("at least one pressure must be positive");
  const std::string outside = refusal("the radius r must lie in the wall (a <= r <= b)");
  const std::string too_small =
      range_left;
  const std::string worked =
      R"({"sr_MPa":-100.0,"st_MPa":166.666666667,"st_inner_MPa":166.666666667,"st_outer_MPa":66.6666666667,)"
      R"("tau_max_inner_MPa":133.333333333,"sz_closed_MPa":33.3333333333})";
  const ProcedureCase<5> cases[] = {
      {"r equal to a: the bore, as when r is absent", {100000000.0, 0.0, 0.05, 0.1, 0.05}, worked},
      // Unsnapped, the radial stress at r = b is a residue of about 7.5e-9 Pa.
      {"r = b: radial stress snapped to exactly 0.0", {100000000.0, 0.0, 0.05, 0.1, 0.1},
       R"({"sr_MPa":0.0,"st_MPa":66.6666666667,"st_inner_MPa":166.666666667,"st_outer_MPa":66.6666666667,)"
       R"("tau_max_inner_MPa":133.333333333,"sz_closed_MPa":33.3333333333})"},
      {"mid-wall", {100000000.0, 0.0, 0.05, 0.1, 0.075},
       R"({"sr_MPa":-25.9259259259,"st_MPa":92.5925925926,"st_inner_MPa":166.666666667,)"
       R"("st_outer_MPa":66.6666666667,"tau_max_inner_MPa":133.333333333,"sz_closed_MPa":33.3333333333})"},
      {"external pressure only: bore radial stress exactly 0.0", {0.0, 5000000.0, 0.05, 0.1, none},
       R"({"sr_MPa":0.0,"st_MPa":-13.3333333333,"st_inner_MPa":-13.3333333333,"st_outer_MPa":-8.33333333333,)"
       R"("tau_max_inner_MPa":-6.66666666667,"sz_closed_MPa":-6.66666666667})"},
      {"equal pressures: every stress -po, no shear", {5000000.0, 5000000.0, 0.05, 0.1, 0.08},
       R"({"sr_MPa":-5.0,"st_MPa":-5.0,"st_inner_MPa":-5.0,"st_outer_MPa":-5.0,)"
       R"("tau_max_inner_MPa":0.0,"sz_closed_MPa":-5.0})"},
      {"both pressures", {30000000.0, 10000000.0, 0.04, 0.09, 0.06},
       R"({"sr_MPa":-16.1538461538,"st_MPa":6.0,"st_inner_MPa":19.8461538462,"st_outer_MPa":-0.153846153846,)"
       R"("tau_max_inner_MPa":24.9230769231,"sz_closed_MPa":-5.07692307692})"},
      {"negative internal pressure", {-1.0, 0.0, 0.05, 0.1, none}, pressures},
      {"negative external pressure", {1e8, -1.0, 0.05, 0.1, none}, pressures},
      {"NaN pressure", {nan, 0.0, 0.05, 0.1, none}, pressures},
      {"pressures checked before radii", {-1.0, 0.0, -0.05, 0.1, none}, pressures},
      {"zero inner radius", {1e8, 0.0, 0.0, 0.1, none}, radii},
      {"infinite outer radius", {1e8, 0.0, 0.05, inf, none}, radii},
      {"a equal to b", {1e8, 0.0, 0.1, 0.1, none}, order},
      {"a larger than b", {1e8, 0.0, 0.1, 0.05, none}, order},
      {"radius order before the pressures' sum", {0.0, 0.0, 0.1, 0.05, none}, order},
      {"both pressures zero", {0.0, 0.0, 0.05, 0.1, none}, no_pressure},
      {"both pressures zero, r outside", {0.0, -0.0, 0.05, 0.1, 0.2}, no_pressure},
      {"r just inside the bore", {1e8, 0.0, 0.05, 0.1, 0.0499999}, outside},
      {"r just outside the wall", {1e8, 0.0, 0.05, 0.1, 0.1000001}, outside},
      {"NaN r", {1e8, 0.0, 0.05, 0.1, nan}, outside},
      // Where a product of radii falls below the normal floats the answer
      // would no longer be the one of the same ratios at ordinary sizes (here
      // B underflows to 0 and the bore's radial stress comes out +33.3).
      {"fourth powers of the radii underflow", {1e8, 0.0, 5e-87, 1e-86, none}, too_small},
      {"squares of the radii underflow", {1e8, 0.0, 1e-200, 2e-200, none}, too_small},
      {"a bore far smaller than the outer radius", {1e8, 0.0, 1e-160, 1e10, none}, too_small},
      {"a tiny pressure is no tiny length", {1e-300, 0.0, 0.05, 0.1, none},
       R"({"sr_MPa":-1e-306,"st_MPa":1.66666666667e-306,"st_inner_MPa":1.66666666667e-306,)"
       R"("st_outer_MPa":6.66666666667e-307,"tau_max_inner_MPa":1.33333333333e-306,)"
       R"("sz_closed_MPa":3.33333333333e-307})"},
      {"small radii that do not underflow keep the worked values", {100000000.0, 0.0, 5e-70, 1e-69, none}, worked},
  };
  check_cases(me::thick_walled_cylinder, cases);
}

// ---------------------------------------------------------------------------
// Lame stress functions

double as_double(const ScriptResult& result) {
  EXPECT_TRUE(result.has_value()) << result.error().debug_text();
  return result ? result->as_float() : nan;
}

struct LameCase {
  double A, B, r;
  double radial, hoop;  // exact results of A - B/(r*r) and A + B/(r*r)
};

TEST(LameStress, ValuesAndIdentity) {
  const LameCase cases[] = {
      {3.0, 8.0, 2.0, 1.0, 5.0},
      // The thick cylinder's worked example: A and B over pi = 100 MPa,
      // po = 0, a = 0.05 m, b = 0.1 m; at the bore and at the outer surface.
      {33333333.33333333, 333333.33333333326, 0.05, -99999999.99999996, 166666666.66666663},
      {33333333.33333333, 333333.33333333326, 0.1, 7.450580596923828e-09, 66666666.66666665},
      {-5.5, -2.25, 0.3, 19.5, -30.5},
  };
  for (const LameCase& c : cases) {
    const ScriptValue A = ScriptValue::from_float(c.A), B = ScriptValue::from_float(c.B);
    const ScriptValue radial = me::lame_radial_stress(A, B);
    const ScriptValue hoop = me::lame_hoop_stress(A, B);
    const ScriptValue r = ScriptValue::from_float(c.r);
    const double sr = as_double(ov::rt::call(radial, {r}).result());
    const double st = as_double(ov::rt::call(hoop, {r}).result());
    EXPECT_EQ(sr, c.radial) << c.A << " " << c.B << " " << c.r;
    EXPECT_EQ(st, c.hoop) << c.A << " " << c.B << " " << c.r;
    // hoop - radial = 2B/r^2 and hoop + radial = 2A, to within round-off.
    EXPECT_NEAR(st - sr, 2 * c.B / (c.r * c.r), 1e-14 * std::abs(c.A) + 1e-14 * std::abs(st - sr));
    EXPECT_NEAR(st + sr, 2 * c.A, 1e-14 * (std::abs(st) + std::abs(sr)));
    // The captured constants are not changed by a call.
    EXPECT_EQ(as_double(ov::rt::call(radial, {r}).result()), sr);
  }
}

TEST(LameStress, Arguments) {
  const ScriptValue A = ScriptValue::from_float(3.0), B = ScriptValue::from_float(8.0);
  const ScriptValue radial = me::lame_radial_stress(A, B);
  const ScriptValue hoop = me::lame_hoop_stress(A, B);
  ASSERT_TRUE(radial.is_function());
  // Extra arguments are ignored; an int radius gives a float.
  EXPECT_EQ(as_double(ov::rt::call(hoop, {ScriptValue::from_int(2), ov::rt::new_str("x")}).result()), 5.0);
  // Without a radius the product of None fails; a zero radius divides by zero.
  const ScriptResult missing = ov::rt::call(radial, {}).result();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().variant, ScriptError::Variant::Type);
  EXPECT_EQ(outcome(ov::rt::call(hoop, {ScriptValue::from_float(0.0)})), "ZeroDivision");
}

// ---------------------------------------------------------------------------
// Shrink fit

TEST(ShrinkFitPressure, OutputsAndRefusals) {
  const std::string not_positive = refusal("delta, R, ro and E must be a positive number");
  const std::string negative_ri = refusal("ri must be zero or positive");
  const std::string order = refusal("need ri < R < ro (shaft bore < interface < hub outer radius)");
  const std::string too_small = range_left;
  const std::string worked = R"({"p_MPa":62.1,"hub_hoop_MPa":103.5,"shaft_hoop_MPa":-62.1})";
  const ProcedureCase<5> cases[] = {
      {"hollow shaft", {2e-05, 0.025, 0.05, 207000000000.0, 0.01},
       R"({"p_MPa":54.3375,"hub_hoop_MPa":90.5625,"shaft_hoop_MPa":-75.0375})"},
      {"no interference", {0.0, 0.025, 0.05, 207000000000.0, 0.0}, not_positive},
      {"NaN modulus", {2e-05, 0.025, 0.05, nan, 0.0}, not_positive},
      {"negative ri", {2e-05, 0.025, 0.05, 207000000000.0, -0.001}, negative_ri},
      {"positive check before ri", {-2e-05, 0.025, 0.05, 207000000000.0, -0.001}, not_positive},
      {"R equal to ro", {2e-05, 0.05, 0.05, 207000000000.0, 0.0}, order},
      {"R larger than ro", {2e-05, 0.06, 0.05, 207000000000.0, 0.0}, order},
      {"ri equal to R", {2e-05, 0.025, 0.05, 207000000000.0, 0.025}, order},
      {"ri beyond the hub", {2e-05, 0.025, 0.05, 207000000000.0, 0.07}, order},
      // R ** 3 beyond the doubles: a runtime error, not a validation message.
      {"absurdly large interface", {2e-05, 1e200, 2e200, 207000000000.0, 0.0}, range_left},
      // R ** 3 subnormal: the pressure would come out 65.46 MPa.
      {"worked example scaled by 1e-106", {2e-111, 2.5e-108, 5e-108, 207000000000.0, 0.0}, too_small},
      {"worked example scaled by 1e-90", {2e-95, 2.5e-92, 5e-92, 207000000000.0, 0.0}, worked},
      // ri * ri underflows but is only added to R * R: the solid shaft's
      // answer, p = E delta (ro^2 - R^2) / (2 R ro^2).
      {"a pin-sized bore", {2e-05, 0.025, 0.05, 207000000000.0, 1e-170},
       R"({"p_MPa":62.1,"hub_hoop_MPa":103.5,"shaft_hoop_MPa":-62.1})"},
  };
  check_cases(me::shrink_fit_pressure, cases);
}

// ---------------------------------------------------------------------------
// Rotating disk

TEST(RotatingDiskStresses, OutputsAndRefusals) {
  const double w = 314.1592653589793;
  const std::string not_positive = refusal("rho, omega and ro must be a positive number");
  const std::string negative_ri = refusal("ri must be zero or positive");
  const std::string poisson = refusal("Poisson's ratio must lie in [0, 0.5)");
  const std::string bore = refusal("the bore radius must be smaller than the outer radius");
  const std::string too_small =
      range_left;
  const std::string solid =
      R"({"hoop_max_MPa":19.8471576003,"radial_max_MPa":19.8471576003,"r_radial_max":0.0,)"
      R"("hoop_rim_MPa":8.42000625468})";
  const ProcedureCase<5> cases[] = {
      {"solid: ri absent", {7800.0, w, 0.3, 0.25, 0.0}, solid},
      {"solid: a given integer zero", {7800.0, w, 0.3, 0.25, 0}, solid},
      {"solid: negative zero", {7800.0, w, 0.3, 0.25, -0.0}, solid},
      {"pin hole switches to the annular formulas", {7800.0, w, 0.3, 0.25, 0.000001},
       R"({"hoop_max_MPa":39.6943152008,"radial_max_MPa":19.8469988234,"r_radial_max":0.0005,)"
       R"("hoop_rim_MPa":8.42000625531})"},
      {"nu = 0 is accepted", {7800.0, w, 0.0, 0.25, 0.05},
       R"({"hoop_max_MPa":36.566884306,"radial_max_MPa":11.5474371493,"r_radial_max":0.111803398875,)"
       R"("hoop_rim_MPa":13.4720100075})"},
      {"disk at rest", {7800.0, 0.0, 0.3, 0.25, 0.05}, not_positive},
      {"infinite density", {inf, w, 0.3, 0.25, 0.05}, not_positive},
      {"negative ri", {7800.0, w, 0.3, 0.25, -0.05}, negative_ri},
      {"ri checked before nu", {7800.0, w, 0.7, 0.25, -0.05}, negative_ri},
      {"nu = 0.5", {7800.0, w, 0.5, 0.25, 0.05}, poisson},
      {"negative nu", {7800.0, w, -0.1, 0.25, 0.05}, poisson},
      {"NaN nu", {7800.0, w, nan, 0.25, 0.05}, poisson},
      {"nu checked before the bore", {7800.0, w, 0.5, 0.25, 0.3}, poisson},
      {"ri equal to ro", {7800.0, w, 0.3, 0.25, 0.25}, bore},
      {"hole larger than the disk", {7800.0, w, 0.3, 0.25, 0.3}, bore},
      // omega ** 2 beyond the doubles: a runtime error, not a validation message.
      {"absurd speed", {7800.0, 1e200, 0.3, 0.25, 0.05}, "Overflow"},
      // ri * ro underflows, and so do the stresses, which grow with ro * ro.
      {"radii of 1e-200", {7800.0, w, 0.3, 2e-200, 1e-200}, too_small},
      // ro * ro is subnormal, and so are the stresses, with 6 digits left
      // (3.17555e-318 MPa for 3.1755452e-318).
      {"a solid disk of 1e-160", {7800.0, w, 0.3, 1e-160, 0.0}, too_small},
      // ri * ri underflows beside ro * ro: a pin hole doubles the solid
      // disk's hoop stress at the centre, and the radial stress peaks at
      // sqrt(ri ro).
      {"a pin hole of 1e-300", {7800.0, w, 0.3, 0.25, 1e-300},
       R"({"hoop_max_MPa":39.6943152006,"radial_max_MPa":19.8471576003,"r_radial_max":5e-151,)"
       R"("hoop_rim_MPa":8.42000625468})"},
  };
  check_cases(me::rotating_disk_stresses, cases);
}

}  // namespace
