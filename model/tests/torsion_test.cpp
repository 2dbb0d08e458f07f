// The torsion bodies called directly: worked examples, the edge cases of each
// formula and every refusal in the order the checks run; then whole
// computations with the inputs in other units, and with inputs scaled far
// from the worked examples. Expected numbers were recomputed in CPython 3 with
// the same float operations in the same order (and the same 12-digit
// rounding); the textbook formulas agree (16T/(pi d^3), TL/(GJ), and the
// shares T0 b/(a + b) of a uniform shaft fixed at both ends).
#include "model/procedures/torsion.hpp"

#include <gtest/gtest.h>

#include <string>

#include "model/tests/procedure_outcome.hpp"
#include "model/tests/solve_outcome.hpp"

namespace {

using namespace me::test;
using me::test::nan;  // not the C library's nan()

// ---------------------------------------------------------------------------
// Solid and hollow shafts

TEST(SolidShaftTorsion, OutputsAndRefusals) {
  // Zero, negative, infinite and NaN values all get this same message, whichever of T, d, L or G
  // carries them, so the refusal rows differ only in which argument is bad.
  const std::string not_positive = refusal("T, d, L and G must be a positive number");
  // Arguments are T in N*m, d and L in m, and G in Pa. J = pi d^4/32 = pi*6.25e-6/32 = 6.136e-7
  // m^4, tau = T(d/2)/J = 1200*0.025/J = 48.89 MPa, and twist = TL/(GJ) = 1800/49087 = 0.03667
  // rad. Doubling L doubles only the twist. For the last two rows, 1.2e77 to the fourth is
  // 2.07e308, above the largest double, and 2e-81 to the fourth is 1.6e-323, a subnormal.
  const ProcedureCase<4> cases[] = {
      {"worked example", {1200.0, 0.05, 1.5, 80000000000.0},
       R"({"tau_max_MPa":48.8923985178,"tau_inner_MPa":0.0,"twist_rad":0.0366692988884,"twist_deg":2.10099606401,)"
       R"("J":6.13592315154e-07})"},
      {"twist grows with the length", {1200.0, 0.05, 3.0, 80000000000.0},
       R"({"tau_max_MPa":48.8923985178,"tau_inner_MPa":0.0,"twist_rad":0.0733385977767,"twist_deg":4.20199212802,)"
       R"("J":6.13592315154e-07})"},
      {"zero diameter", {1200.0, 0.0, 1.5, 80000000000.0}, not_positive},
      {"negative torque", {-1200.0, 0.05, 1.5, 80000000000.0}, not_positive},
      {"infinite length", {1200.0, 0.05, inf, 80000000000.0}, not_positive},
      {"NaN modulus", {1200.0, 0.05, 1.5, nan}, not_positive},
      // Runtime errors, not validation messages.
      {"diameter whose fourth power overflows", {1200.0, 1.2e+77, 1.5, 80000000000.0}, "range left"},
      {"diameter whose fourth power underflows", {1200.0, 2e-81, 1.5, 80000000000.0}, range_left},
  };
  // The body itself is passed here, so these rows skip unit parsing. The whole computations
  // further down cover the parsed path.
  check_cases(me::solid_shaft_torsion, cases);
}

// The hollow body takes T, D, d, L and G in that order, with the bore third, so its rows are one
// argument longer than the solid shaft's.
TEST(HollowShaftTorsion, OutputsAndRefusals) {
  // The bore has its own message. The "bore is checked first" row shows it wins even when T, the
  // outer diameter, L and G are all bad as well.
  const std::string bore = refusal("the inner diameter d (use the solid shaft for d = 0) must be a positive number");
  const std::string not_positive = refusal("T, d, L and G must be a positive number");
  // This message is reached only after every value passes the positive check. The "torque checked
  // before the order" row swaps D and d but has zero T, and it still reads not_positive.
  const std::string order = refusal("the inner diameter must be smaller than the outer diameter");
  // J = pi(D^4 - d^4)/32 = pi(1.296e-5 - 2.56e-6)/32 = 1.021e-6. tau_max = 2000*0.03/J = 58.76
  // MPa, and tau_inner = tau_max*d/D = 39.18 MPa. With a 1e-9 bore, d^4 = 1e-36 vanishes beside
  // 6.25e-6, so tau_inner = 48.89*1e-9/0.05 = 9.78e-7 MPa.
  const ProcedureCase<5> cases[] = {
      {"worked example", {2000.0, 0.06, 0.04, 2.0, 80000000000.0},
       R"({"tau_max_MPa":58.7649020647,"tau_inner_MPa":39.1766013765,"twist_rad":0.0489707517206,)"
       R"("twist_deg":2.80581739317,"J":1.02101761242e-06})"},
      // A pin-hole bore gives the solid shaft's numbers.
      {"very small bore", {1200.0, 0.05, 1e-09, 1.5, 80000000000.0},
       R"({"tau_max_MPa":48.8923985178,"tau_inner_MPa":9.77847970357e-07,"twist_rad":0.0366692988884,)"
       R"("twist_deg":2.10099606401,"J":6.13592315154e-07})"},
      {"thin wall", {2000.0, 0.06, 0.059, 2.0, 80000000000.0},
       R"({"tau_max_MPa":725.286844631,"tau_inner_MPa":713.198730554,"twist_rad":0.604405703859,)"
       R"("twist_deg":34.6298959448,"J":8.27258903759e-08})"},
      // D^4 - d^4 of a 5 nm wall: the exact value (mpmath, 50 digits:
      // tests/oracles/cancellations.py).
      {"wall of 5 nm", {2000.0, 0.06, 0.05999999, 2.0, 80000000000.0},
       R"({"tau_max_MPa":70735547.9842,"tau_inner_MPa":70735536.1949,"twist_rad":58946.2899868,)"
       R"("twist_deg":3377373.6342,"J":8.48229803965e-13})"},
      {"no bore", {2000.0, 0.06, 0.0, 2.0, 80000000000.0}, bore},
      {"the bore is checked first", {-2000.0, 0.0, 0.0, 0.0, nan}, bore},
      {"NaN bore", {2000.0, 0.06, nan, 2.0, 80000000000.0}, bore},
      // The shared check names the outer diameter "d", as the solid shaft does.
      {"zero outer diameter", {2000.0, 0.0, 0.04, 2.0, 80000000000.0}, not_positive},
      {"zero torque", {0.0, 0.06, 0.04, 2.0, 80000000000.0}, not_positive},
      {"torque checked before the order", {0.0, 0.04, 0.06, 2.0, 80000000000.0}, not_positive},
      {"bore equal to the outer diameter", {2000.0, 0.06, 0.06, 2.0, 80000000000.0}, order},
      {"bore larger than the outer diameter", {2000.0, 0.04, 0.06, 2.0, 80000000000.0}, order},
      {"outer diameter whose fourth power overflows", {2000.0, 1.2e+77, 0.04, 2.0, 80000000000.0}, "range left"},
  };
  check_cases(me::hollow_shaft_torsion, cases);
}

// The core's own test of the bore, which neither capability can reach.
TEST(CircularShaftTorsion, RefusesANegativeOrNonFiniteBore) {
  // This core takes T, d, L and G and then the bore last. Zero is an accepted bore here, whereas
  // the hollow capability refuses it.
  const std::string message = refusal("the inner diameter must be zero or positive");
  // The last row gives zero torque and a negative bore together, which shows that the shared
  // positive check on T, d, L and G runs before the bore check.
  const ProcedureCase<5> cases[] = {
      {"negative bore", {2000.0, 0.06, 2.0, 80000000000.0, -0.01}, message},
      {"infinite bore", {2000.0, 0.06, 2.0, 80000000000.0, inf}, message},
      {"NaN bore", {2000.0, 0.06, 2.0, 80000000000.0, nan}, message},
      {"torque checked before the bore", {0.0, 0.06, 2.0, 80000000000.0, -0.01},
       refusal("T, d, L and G must be a positive number")},
  };
  check_cases(me::circular_shaft_torsion, cases);
}

// ---------------------------------------------------------------------------
// Power transmission

TEST(ShaftPowerTransmission, OutputsAndRefusals) {
  // Speed reaches the body in rad/s. 157.0796... is 1500 rpm times 2pi/60, which matches the "1500
  // rpm" request further down.
  const std::string not_positive = refusal("P, n and the allowable shear stress must be a positive number");
  // T = P/n = 50000/157.08 = 318.31 N*m, and frequency = n/(2pi) = 25 Hz. d_min = cbrt(16T/(pi
  // tau_allow)) = cbrt(5093/1.2566e8) = cbrt(4.053e-5) m = 34.35 mm. Doubling tau_allow divides
  // d_min by cbrt 2: 34.35/1.26 = 27.26 mm.
  const ProcedureCase<3> cases[] = {
      {"worked example: 1500 rpm", {50000.0, 157.07963267948966, 40000000.0},
       R"({"T":318.309886184,"d_min_mm":34.3494732856,"frequency_Hz":25.0})"},
      {"speed in rad/s", {50000.0, 100.0, 40000000.0},
       R"({"T":500.0,"d_min_mm":39.9294542466,"frequency_Hz":15.9154943092})"},
      // Twice the power: twice the torque, the diameter times the cube root of 2.
      {"double the power", {100000.0, 157.07963267948966, 40000000.0},
       R"({"T":636.619772368,"d_min_mm":43.2776244453,"frequency_Hz":25.0})"},
      {"double the allowable stress", {50000.0, 157.07963267948966, 80000000.0},
       R"({"T":318.309886184,"d_min_mm":27.263195014,"frequency_Hz":25.0})"},
      {"zero allowable stress", {50000.0, 157.07963267948966, 0.0}, not_positive},
      {"negative power", {-50000.0, 157.07963267948966, 40000000.0}, not_positive},
      {"shaft at rest", {50000.0, 0.0, 40000000.0}, not_positive},
      {"NaN speed", {50000.0, nan, 40000000.0}, not_positive},
  };
  check_cases(me::shaft_power_transmission, cases);
}

// ---------------------------------------------------------------------------
// Stepped shaft

TEST(SteppedShaftTwist, OutputsAndRefusals) {
  // T and G are checked before either list. That is why a count mismatch together with G = -1
  // still reads this message.
  const std::string torque = refusal("T and G must be a positive number");
  // Counts are compared before entries, so a zero length in a mismatched pair reads this message,
  // not the entries one.
  const std::string counts = refusal("lengths and diameters must have the same number of entries");
  const std::string entries = refusal("every length and diameter must be a positive number");
  // Lengths and diameters go in as mm, while T and G stay in N*m and Pa. J1 = pi*0.04^4/32 =
  // 2.513e-7 and J2 = 7.952e-8. twist = T/G*(0.4/J1 + 0.6/J2) = 500/8e10*9.137e6 = 0.0571 rad. The
  // stress uses the smallest diameter: 16*500/(pi*0.03^3) = 94.31 MPa. Neither the sum nor the
  // minimum depends on segment order, so the reversed row expects this same text.
  const std::string worked = R"({"twist_rad":0.0571042041186,"twist_deg":3.27182988845,"tau_max_MPa":94.3140403508})";
  // Each list(...) is a single argument, so the body always takes four whatever the segment count.
  // 1e+81 mm to the fourth is expected as an Overflow runtime error, while 1e-80 mm gives the
  // range refusal.
  const ProcedureCase<4> cases[] = {
      {"worked example", {500.0, list({400.0, 600.0}), list({40.0, 30.0}), 80000000000.0}, worked},
      {"one segment is the solid shaft", {500.0, list({1000.0}), list({50.0}), 80000000000.0},
       R"({"twist_rad":0.0101859163579,"twist_deg":0.58361001778,"tau_max_MPa":20.3718327158})"},
      // The stress comes from the thinnest segment wherever it stands.
      {"thinnest segment first", {500.0, list({600.0, 400.0}), list({30.0, 40.0}), 80000000000.0}, worked},
      {"three segments", {500.0, list({100.0, 200.0, 300.0}), list({50.0, 25.0, 40.0}), 80000000000.0},
       R"({"twist_rad":0.0410739119384,"twist_deg":2.35336180216,"tau_max_MPa":162.974661726})"},
      {"zero torque", {0.0, list({400.0, 600.0}), list({40.0, 30.0}), 80000000000.0}, torque},
      {"torque and modulus before the lists", {500.0, list({400.0, 600.0}), list({40.0}), -1.0}, torque},
      {"two lengths, one diameter", {500.0, list({400.0, 600.0}), list({40.0}), 80000000000.0}, counts},
      {"counts compared before the entries", {500.0, list({0.0, 600.0}), list({40.0}), 80000000000.0}, counts},
      {"zero diameter", {500.0, list({400.0, 600.0}), list({40.0, 0.0}), 80000000000.0}, entries},
      {"negative length", {500.0, list({400.0, -600.0}), list({40.0, 30.0}), 80000000000.0}, entries},
      {"NaN length", {500.0, list({nan, 600.0}), list({40.0, 30.0}), 80000000000.0}, entries},
      {"diameter whose fourth power overflows", {500.0, list({400.0}), list({1e+81}), 80000000000.0}, "Overflow"},
      {"diameter whose fourth power underflows", {500.0, list({400.0}), list({1e-80}), 80000000000.0}, range_left},
  };
  check_cases(me::stepped_shaft_twist, cases);
}

// ---------------------------------------------------------------------------
// Shaft fixed at both ends

TEST(StaticallyIndeterminateShaft, OutputsAndRefusals) {
  // One message covers all six inputs, including a zero length a. The underflow and overflow rows
  // pass this check: 1e-82 to the fourth is 1e-328, and 1e80 to the fourth is 1e320.
  const std::string not_positive = refusal("T0, a, b, d1, d2 and G must be a positive number");
  // With equal diameters the shares follow the lengths: TA = T0 b/(a+b) = 1000*1.5/2 = 750 and TB
  // = 250. The twist at the load is TA a/(GJ) = 375/49087 rad = 0.4377 deg. On equal lengths with
  // d1 = 0.04 and d2 = 0.06, the shares follow d^4: TA = 1000*2.56/(2.56 + 12.96) = 164.95.
  const ProcedureCase<6> cases[] = {
      {"worked example", {1000.0, 0.5, 1.5, 0.05, 0.05, 80000000000.0},
       R"({"TA":750.0,"TB":250.0,"tau1_MPa":30.5577490736,"tau2_MPa":10.1859163579,"twist_at_load_deg":0.437707513335})"},
      {"equal parts share the torque", {1000.0, 1.0, 1.0, 0.05, 0.05, 80000000000.0},
       R"({"TA":500.0,"TB":500.0,"tau1_MPa":20.3718327158,"tau2_MPa":20.3718327158,"twist_at_load_deg":0.58361001778})"},
      {"the thicker part takes more", {1000.0, 1.0, 1.0, 0.04, 0.06, 80000000000.0},
       R"({"TA":164.948453608,"TB":835.051546392,"tau1_MPa":13.1261808736,"tau2_MPa":19.6892713103,)"
       R"("twist_at_load_deg":0.470046728238})"},
      {"negative torque", {-1000.0, 0.5, 1.5, 0.05, 0.05, 80000000000.0}, not_positive},
      {"zero length", {1000.0, 0.0, 1.5, 0.05, 0.05, 80000000000.0}, not_positive},
      {"infinite diameter", {1000.0, 0.5, 1.5, 0.05, inf, 80000000000.0}, not_positive},
      {"NaN modulus", {1000.0, 0.5, 1.5, 0.05, 0.05, nan}, not_positive},
      {"diameter whose fourth power underflows", {1000.0, 0.5, 1.5, 1e-82, 0.05, 80000000000.0}, range_left},
      {"diameter whose fourth power overflows", {1000.0, 0.5, 1.5, 0.05, 1e+80, 80000000000.0}, "Overflow"},
  };
  check_cases(me::statically_indeterminate_shaft, cases);
}

// A second part far thinner than the first: TB is a share of T0 some 1e-6 to
// 1e-22 of it, which T0 - TA kept only to the rounding of TA (with d2 = 50
// nm, -1.1e-13 N*m and tau2 -4632 MPa). Expected values are the textbook
// formulas evaluated by mpmath at 50 digits on the same doubles
// (tests/oracles/cancellations.py).
TEST(StaticallyIndeterminateShaft, CancellationsKeepTheirDigits) {
  // TB grows with d2^4, so each tenfold cut in d2 drops it by 1e4: 3.33e-6, 3.33e-10, 3.33e-14.
  // The hundredfold cut to 50 nm drops it by 1e8, to 3.33e-22. tau2 = 16 TB/(pi d2^3) therefore
  // falls only in proportion to d2: 0.1358, 0.01358, 0.001358, then 1.358e-5 MPa.
  const ProcedureCase<6> cases[] = {
      {"d2 0.5 mm", {1000.0, 0.5, 1.5, 0.05, 0.0005, 80000000000.0},
       R"({"TA":999.999996667,"TB":3.33333332222e-06,"tau1_MPa":40.7436652957,"tau2_MPa":0.135812217652,)"
       R"("twist_at_load_deg":0.583610015834})"},
      {"d2 50 um", {1000.0, 0.5, 1.5, 0.05, 5e-05, 80000000000.0},
       R"({"TA":1000.0,"TB":3.33333333333e-10,"tau1_MPa":40.7436654315,"tau2_MPa":0.0135812218105,)"
       R"("twist_at_load_deg":0.58361001778})"},
      {"d2 5 um", {1000.0, 0.5, 1.5, 0.05, 5e-06, 80000000000.0},
       R"({"TA":1000.0,"TB":3.33333333333e-14,"tau1_MPa":40.7436654315,"tau2_MPa":0.00135812218105,)"
       R"("twist_at_load_deg":0.58361001778})"},
      {"d2 50 nm", {1000.0, 0.5, 1.5, 0.05, 5e-08, 80000000000.0},
       R"({"TA":1000.0,"TB":3.33333333333e-22,"tau1_MPa":40.7436654315,"tau2_MPa":1.35812218105e-05,)"
       R"("twist_at_load_deg":0.58361001778})"},
  };
  check_cases(me::statically_indeterminate_shaft, cases);
}

// ---------------------------------------------------------------------------
// Whole computations

TEST(TorsionSolve, WorkedExamplesInOtherUnits) {
  // Each output is listed as [name, value, unit]. twist_rad, J and the torques carry a unit, while
  // outputs whose names end in MPa, deg or Hz carry an empty one.
  const char* solid =
      R"(SOLVED [["tau_max_MPa",48.8923985178,""],["tau_inner_MPa",0.0,""],["twist_rad",0.0366692988884,"rad"],)"
      R"(["twist_deg",2.10099606401,""],["J",6.13592315154e-07,"m^4"]])";
  const char* hollow =
      R"(SOLVED [["tau_max_MPa",58.7649020647,""],["tau_inner_MPa",39.1766013765,""],["twist_rad",0.0489707517206,"rad"],)"
      R"(["twist_deg",2.80581739317,""],["J",1.02101761242e-06,"m^4"]])";
  const char* power = R"(SOLVED [["T",318.309886184,"N*m"],["d_min_mm",34.3494732856,""],["frequency_Hz",25.0,""]])";
  // In the request the stepped lists are bare comma-separated numbers, read in the same mm as the
  // direct rows. G is written as 80000 MPa.
  const char* stepped =
      R"(SOLVED [["twist_rad",0.0571042041186,"rad"],["twist_deg",3.27182988845,""],["tau_max_MPa",94.3140403508,""]])";
  const char* fixed =
      R"(SOLVED [["TA",750.0,"N*m"],["TB",250.0,"N*m"],["tau1_MPa",30.5577490736,""],["tau2_MPa",10.1859163579,""],)"
      R"(["twist_at_load_deg",0.437707513335,""]])";
  // Each pair of rows gives one problem in different units and expects identical SOLVED text, so
  // the conversions must agree to 12 digits. Examples are 1.2 kN*m against 1200 N*m, 50 mm against
  // 5 cm, 80 GPa against 80000 MPa, and 1500 rpm against 157.08 rad/s.
  const RequestCase cases[] = {
      {R"({"key": "solid_shaft_torsion", "inputs": {"T": "1.2 kN*m", "d": "50 mm", "L": "1.5 m", "G": "80 GPa"}})", solid},
      {R"({"key": "solid_shaft_torsion", "inputs": {"T": "1200 N*m", "d": "5 cm", "L": "1500 mm", "G": "80000 MPa"}})",
       solid},
      {R"({"key": "hollow_shaft_torsion", "inputs": {"T": "2 kN*m", "D": "60 mm", "d": "40 mm", "L": "2 m",
           "G": "80 GPa"}})", hollow},
      {R"({"key": "hollow_shaft_torsion", "inputs": {"T": "2000 N*m", "D": "0.06 m", "d": "4 cm", "L": "2000 mm",
           "G": "8e10 Pa"}})", hollow},
      {R"({"key": "shaft_power_transmission", "inputs": {"P": "50 kW", "n": "1500 rpm", "tau_allow": "40 MPa"}})", power},
      {R"({"key": "shaft_power_transmission", "inputs": {"P": "50000 W", "n": "157.07963267948966 rad/s",
           "tau_allow": "40 N/mm^2"}})", power},
      {R"({"key": "stepped_shaft_twist", "inputs": {"T": "0.5 kN*m", "lengths": "400, 600", "diameters": "40, 30",
           "G": "80000 MPa"}})", stepped},
      {R"({"key": "statically_indeterminate_shaft", "inputs": {"T0": "1 kN*m", "a": "500 mm", "b": "1.5 m",
           "d1": "5 cm", "d2": "50 mm", "G": "80 GPa"}})", fixed},
  };
  check_requests(cases);
}

// A body's refusal reaches the request as INVALID_INPUT, then the capability's title, a colon, and
// the body's message ending in a full stop.
TEST(TorsionSolve, RefusalsReadAsTheCapabilitysMessage) {
  // The three range rows pass validation and fail only in arithmetic, each beyond the normal range
  // of doubles: 1e80 m to the fourth is 1e320, 1e-80 m to the fourth is 1e-320, and 50000 W over
  // 1e-305 rad/s gives T = 5e309.
  const RequestCase cases[] = {
      {R"({"key": "hollow_shaft_torsion", "inputs": {"T": "2 kN*m", "D": "40 mm", "d": "60 mm", "L": "2 m",
           "G": "80 GPa"}})",
       "INVALID_INPUT Torsion of a hollow circular shaft: the inner diameter must be smaller than the outer diameter."},
      {R"({"key": "shaft_power_transmission", "inputs": {"P": "50 kW", "n": "1500 rpm", "tau_allow": "0 MPa"}})",
       "INVALID_INPUT Torque and minimum diameter of a power-transmission shaft: P, n and the allowable shear stress "
       "must be a positive number."},
      {R"({"key": "stepped_shaft_twist", "inputs": {"T": "500 N*m", "lengths": "400, 600", "diameters": "40",
           "G": "80 GPa"}})",
       "INVALID_INPUT Angle of twist of a stepped shaft: lengths and diameters must have the same number of entries."},
      // Huge or tiny sizes whose powers leave the doubles are refused.
      {R"({"key": "solid_shaft_torsion", "inputs": {"T": "1.2 kN*m", "d": "1e80 m", "L": "1.5 m", "G": "80 GPa"}})",
       "INVALID_INPUT Torsion of a solid circular shaft: the inputs are too large or too small to compute with (an intermediate value leaves the range of "
       "double-precision numbers)."},
      {R"({"key": "statically_indeterminate_shaft", "inputs": {"T0": "1 kN*m", "a": "0.5 m", "b": "1.5 m",
           "d1": "1e-80 m", "d2": "50 mm", "G": "80 GPa"}})",
       "INVALID_INPUT Shaft fixed at both ends with a torque between them: the inputs are too large or too small to compute with (an intermediate value leaves the range of "
       "double-precision numbers)."},
      {R"({"key": "shaft_power_transmission", "inputs": {"P": "50 kW", "n": "1e-305 rad/s", "tau_allow": "40 MPa"}})",
       "INVALID_INPUT Torque and minimum diameter of a power-transmission shaft: the inputs are too large or too small to compute with (an intermediate value leaves the range of "
       "double-precision numbers)."},
  };
  check_requests(cases);
}

// The loads with the moduli, or the sizes, scaled by 1e-100 and 1e+100: each
// output scales by its power of the factor (the twist, which depends only on
// T/G, not at all), or the answer is refused.
TEST(TorsionSolve, ScaledInputsScaleTheOutputsOrAreRefused) {
  // number() and numbers() give values already in the body's units, the same as the direct worked
  // examples, so only the scale factor changes between runs.
  const std::vector<Input> solid = {number("T", 1200.0), number("d", 0.05), number("L", 1.5),
                                    number("G", 8e10)};
  const std::vector<Input> hollow = {number("T", 2000.0), number("D", 0.06), number("d", 0.04),
                                     number("L", 2.0), number("G", 8e10)};
  const std::vector<Input> power = {number("P", 50000.0), number("n", 157.07963267948966),
                                    number("tau_allow", 4e7)};
  const std::vector<Input> stepped = {number("T", 500.0), numbers("lengths", {400.0, 600.0}),
                                      numbers("diameters", {40.0, 30.0}), number("G", 8e10)};
  const std::vector<Input> fixed = {number("T0", 1000.0), number("a", 0.5), number("b", 1.5),
                                    number("d1", 0.05), number("d2", 0.05), number("G", 8e10)};
  // Each row names the inputs scaled together and the power of the factor that each output must
  // follow. Scaling d and L by k gives J k^4, stress k^-3 from T/d^3, and twist k^-3 from L/d^4.
  // Scaling P and n together keeps T = P/n and d_min but moves the frequency by k. For the fixed
  // shaft, scaling all four sizes keeps the shares TA and TB.
  const Scaling cases[] = {
      {"solid_shaft_torsion", solid, {"T", "G"},
       {{"tau_max_MPa", 1}, {"tau_inner_MPa", 1}, {"twist_rad", 0}, {"twist_deg", 0}, {"J", 0}}},
      {"solid_shaft_torsion", solid, {"d", "L"},
       {{"tau_max_MPa", -3}, {"tau_inner_MPa", -3}, {"twist_rad", -3}, {"twist_deg", -3}, {"J", 4}}},
      {"hollow_shaft_torsion", hollow, {"T", "G"},
       {{"tau_max_MPa", 1}, {"tau_inner_MPa", 1}, {"twist_rad", 0}, {"twist_deg", 0}, {"J", 0}}},
      {"hollow_shaft_torsion", hollow, {"D", "d", "L"},
       {{"tau_max_MPa", -3}, {"tau_inner_MPa", -3}, {"twist_rad", -3}, {"twist_deg", -3}, {"J", 4}}},
      {"shaft_power_transmission", power, {"P", "tau_allow"}, {{"T", 1}, {"d_min_mm", 0}, {"frequency_Hz", 0}}},
      {"shaft_power_transmission", power, {"P", "n"}, {{"T", 0}, {"d_min_mm", 0}, {"frequency_Hz", 1}}},
      {"stepped_shaft_twist", stepped, {"T", "G"}, {{"twist_rad", 0}, {"twist_deg", 0}, {"tau_max_MPa", 1}}},
      {"stepped_shaft_twist", stepped, {"lengths", "diameters"},
       {{"twist_rad", -3}, {"twist_deg", -3}, {"tau_max_MPa", -3}}},
      {"statically_indeterminate_shaft", fixed, {"T0", "G"},
       {{"TA", 1}, {"TB", 1}, {"tau1_MPa", 1}, {"tau2_MPa", 1}, {"twist_at_load_deg", 0}}},
      {"statically_indeterminate_shaft", fixed, {"a", "b", "d1", "d2"},
       {{"TA", 0}, {"TB", 0}, {"tau1_MPa", -3}, {"tau2_MPa", -3}, {"twist_at_load_deg", -3}}},
  };
  // The factors 1e-100 and 1e+100 push several outputs past the doubles. For example, the solid J
  // scales as k^4 to 1e400 or 1e-400, which is the refusal branch the description above allows.
  check_scaling(cases);
}

}  // namespace
