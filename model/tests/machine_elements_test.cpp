// The machine element bodies called directly: worked examples and edge cases
// of each formula, every refusal in the order the checks run, the mended
// faults, results that depend only on ratios under scaling, and the worked
// examples through the engine with their inputs in other units. Expected
// numbers were recomputed by tests/oracles/machine_elements.py (CPython 3,
// the same float operations in the same order and the same 12-digit
// rounding), which also checks the linkage angles by closing the loop and the
// Weibull life multiples with mpmath.
#include "model/procedures/machine_elements.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/tests/procedure_outcome.hpp"
#include "model/tests/solve_outcome.hpp"
#include "model/tests/work_trace.hpp"

namespace {

using ov::rt::ScriptValue;
using ov::rt::Val;

// Spelled out as the double nearest to pi, so the angles built from it below (pi / 4, 3 * pi / 2,
// 2 * pi) are the same doubles the oracle uses.
const double pi = 3.141592653589793;
// 1500 rpm in rad/s: 1500 · 2π / 60 = 50π. The bearing cases use it as the shaft speed, so
// L10_hours = 421875000 / (1500 · 60) = 4687.5.
const double rpm1500 = 157.07963267948963;  // rad/s

using namespace me::test;
using me::test::nan;  // not the C library's nan()

// ---------------------------------------------------------------------------
// Helical springs

TEST(HelicalSprings, OutputsAndRefusals) {
  // Expected outcome when D/d is 2 or less. Both the Wahl factor and the spring body give it, and
  // it comes before the load check: "bad load and small index" gets this message, not the one
  // about F.
  const std::string index = refusal("the spring index D/d must exceed 2");
  // Expected outcome when d or D is zero, negative or NaN in the Wahl factor. Only the sizes are
  // named because the load there is optional.
  const std::string wahl_sizes = refusal("d and D must be a positive number");
  // The spring body names all five inputs in one message. A zero load gives this, and so does an
  // infinite shear modulus, so the check refuses non-finite values as well as non-positive ones.
  const std::string spring_inputs = refusal("d, D, Na, G and F must be a positive number");
  // The outcome for a wire so thin that its powers fall below the normal doubles. It is only an
  // alias of range_left, named for what the cases test.
  const std::string tiny_wire = range_left;
  // Fixes G at 79e9 Pa, so each case varies only the geometry, the number of active coils and the
  // load. The worked example gives k = 79e9 · 0.003^4 / (8 · 0.024^3 · 10) = 5786.13 N/m.
  const auto spring = [](double d, double D, double Na, double F) {
    // Each case is called as written. The fixed G cannot hide a refusal, because it is a valid
    // positive finite modulus.
    return me::helical_compression_spring(d, D, Na, 79e9, F);
  };
  // Each entry is a name, a body call and the expected outcome text. In the worked example the
  // index is 0.024 / 0.003 = 8 and K_s = 1 + 0.5/8 = 1.0625. The Wahl factor is 31/28 + 0.615/8 =
  // 1.18402. When a load is given, tau_MPa is K_wahl times 8FD/(πd³) = 226.35 MPa, which gives
  // 268.0.
  check_calls({
      {"Wahl worked example", [] { return me::wahl_factor(0.003, 0.024, none); },
       R"({"index":8.0,"K_wahl":1.18401785714,"K_bergstrasser":1.1724137931,"K_s":1.0625})"},
      {"Wahl with a load", [] { return me::wahl_factor(0.003, 0.024, 100.0); },
       R"({"index":8.0,"K_wahl":1.18401785714,"K_bergstrasser":1.1724137931,"K_s":1.0625,"tau_MPa":268.006819091})"},
      {"Wahl, C = 5/3", [] { return me::wahl_factor(0.003, 0.005, none); }, index},
      {"Wahl, C exactly 2", [] { return me::wahl_factor(0.003, 0.006, none); }, index},
      {"Wahl, C just above 2", [] { return me::wahl_factor(0.5, 1.0000000000000002, none); },
       R"({"index":2.0,"K_wahl":2.0575,"K_bergstrasser":2.0,"K_s":1.25})"},
      {"Wahl, zero load", [] { return me::wahl_factor(0.003, 0.024, 0.0); }, refusal("F must be a positive number")},
      {"Wahl, bad load and small index", [] { return me::wahl_factor(0.003, 0.005, -1.0); }, index},
      {"Wahl, d zero", [] { return me::wahl_factor(0.0, 0.024, none); }, wahl_sizes},
      {"Wahl, D negative", [] { return me::wahl_factor(0.003, -0.024, none); }, wahl_sizes},
      {"Wahl, D NaN", [] { return me::wahl_factor(0.003, nan, none); }, wahl_sizes},
      {"spring worked example", [&] { return spring(0.003, 0.024, 10.0, 100.0); },
       R"({"index":8.0,"k":5786.1328125,"deflection_mm":17.2827004219,"tau_torsion_MPa":226.353696842,)"
       R"("tau_Ks_MPa":240.500802894})"},
      {"spring, Na 10.5", [&] { return spring(0.003, 0.024, 10.5, 100.0); },
       R"({"index":8.0,"k":5510.60267857,"deflection_mm":18.146835443,"tau_torsion_MPa":226.353696842,)"
       R"("tau_Ks_MPa":240.500802894})"},
      {"spring, C = 5/3", [&] { return spring(0.003, 0.005, 10.0, 100.0); }, index},
      {"spring, zero load", [&] { return spring(0.003, 0.024, 10.0, 0.0); }, spring_inputs},
      {"spring, infinite G", [] { return me::helical_compression_spring(0.003, 0.024, 10.0, inf, 100.0); },
       spring_inputs},
      // Powers of the wire diameter below the normal doubles lose their digits
      // (the Wahl stress at 1e-104 m once came out 2.67996932788e+210 MPa for
      // 2.68006819091e+210).
      {"Wahl at 1e-100 m", [] { return me::wahl_factor(0.003e-100, 0.024e-100, 100.0); },
       R"({"index":8.0,"K_wahl":1.18401785714,"K_bergstrasser":1.1724137931,"K_s":1.0625,)"
       R"("tau_MPa":2.68006819091e+202})"},
      {"Wahl at 1e-104 m", [] { return me::wahl_factor(0.003e-104, 0.024e-104, 100.0); }, tiny_wire},
      {"spring at 1e-70 m", [&] { return spring(0.003e-70, 0.024e-70, 10.0, 100.0); },
       R"({"index":8.0,"k":5.7861328125e-67,"deflection_mm":1.72827004219e+71,"tau_torsion_MPa":2.26353696842e+142,)"
       R"("tau_Ks_MPa":2.40500802894e+142})"},
      // d ** 4 is subnormal at 1e-75 m (8.1e-310) but keeps its value to
      // 1e-14: the answer scales as at 1e-70 m.
      {"spring at 1e-75 m", [&] { return spring(0.003e-75, 0.024e-75, 10.0, 100.0); },
       R"({"index":8.0,"k":5.7861328125e-72,"deflection_mm":1.72827004219e+76,"tau_torsion_MPa":2.26353696842e+152,)"
       R"("tau_Ks_MPa":2.40500802894e+152})"},
      {"spring at 1e-90 m", [&] { return spring(1e-90, 3e-90, 10.0, 100.0); }, tiny_wire},
      {"spring, D^3 overflows", [&] { return spring(1e120, 3e120, 10.0, 100.0); }, "Overflow"},
  });
}

// ---------------------------------------------------------------------------
// Spur gears

TEST(SpurGears, OutputsAndRefusals) {
  // Zero or negative values of Wt, F, m or Y give this message. "Y 0 and Kv 0.5" also gets it, so
  // the positivity check runs before the velocity-factor check.
  const std::string lewis_inputs = refusal("Wt, F, m and Y must be a positive number");
  // Kv below 1, infinite or NaN is refused with this one message. "Kv and Y both bad" gets it, so
  // Kv is checked before the upper bound on Y.
  const std::string velocity = refusal("the velocity factor Kv must be at least 1");
  // Y is accepted at exactly 1.0 but refused at the next double above it, 1.0000000000000002. The
  // bound is inclusive.
  const std::string form = refusal("the Lewis form factor Y must be at most 1 (based on the module)");
  // Fixes Wt = 2500 N, F = 0.04 m and m = 0.004 m. The worked example gives sigma = 2500 / (0.04 ·
  // 0.004 · 0.322) = 48.5248 MPa, and Kv 1.3 multiplies it by 1.3 to 63.0823 MPa.
  const auto lewis = [](double Y, double Kv) { return me::lewis_gear_bending_stress(2500.0, 0.04, 0.004, Y, Kv); };
  // Expected when either tooth count is zero. "N1 0 and module 0" shows the tooth check runs
  // before the module check.
  const std::string teeth = refusal("tooth numbers must be positive");
  // The pressure angle window is closed at both ends. The neighbouring doubles just outside 10 and
  // 30 degrees, and NaN, are refused with this text.
  const std::string angle = refusal("the pressure angle must lie between 10 and 30 degrees");
  // Expected for meshes with too few teeth. It covers N1 = 8 against 50, one tooth against one,
  // and 20 teeth at a 10-degree pressure angle.
  const std::string interference =
      refusal("involute interference: an addendum passes the other gear's base-circle tangency (too few teeth)");
  // Tooth counts are passed as ints here, but the cancellation test passes 1e12 and 1e17 through
  // the same body.
  const auto mesh = [](int N1, int N2, double m, double phi) { return me::spur_gear_contact_ratio(N1, N2, m, phi); };
  // 20 degrees in radians (20π/180). The base pitch in the worked example is π · 4 mm · cos 20° =
  // 11.8085 mm, and 19.552 / 11.8085 = 1.65576 is the contact ratio.
  const double twenty = 0.3490658503988659;
  // The diameters are N · m in mm: 20 · 4 = 80 and 50 · 4 = 200. The centre distance is their
  // mean, 140. In the 1e-150 rows every length scales by 1e-153 from the metre module, while the
  // contact ratio stays at 1.65575579404.
  check_calls({
      {"Lewis worked example", [&] { return lewis(0.322, 1.0); },
       R"({"sigma":48524844.7205,"sigma_MPa":48.5248447205})"},
      {"Lewis, Kv 1.3", [&] { return lewis(0.322, 1.3); }, R"({"sigma":63082298.1366,"sigma_MPa":63.0822981366})"},
      {"Lewis, Y 1", [&] { return lewis(1.0, 1.0); }, R"({"sigma":15625000.0,"sigma_MPa":15.625})"},
      {"Lewis, Kv 0.5", [&] { return lewis(0.322, 0.5); }, velocity},
      {"Lewis, Kv infinite", [&] { return lewis(0.322, inf); }, velocity},
      {"Lewis, Kv NaN", [&] { return lewis(0.322, nan); }, velocity},
      {"Lewis, Y just above 1", [&] { return lewis(1.0000000000000002, 1.0); }, form},
      {"Lewis, Kv and Y both bad", [&] { return lewis(1.5, 0.5); }, velocity},
      {"Lewis, Y 0", [&] { return lewis(0.0, 1.0); }, lewis_inputs},
      {"Lewis, Y 0 and Kv 0.5", [&] { return lewis(0.0, 0.5); }, lewis_inputs},
      {"contact ratio worked example", [&] { return mesh(20, 50, 0.004, twenty); },
       R"({"d1_mm":80.0,"d2_mm":200.0,"C_mm":140.0,"Z_mm":19.552034907,"pb_mm":11.8085257364,)"
       R"("contact_ratio":1.65575579404})"},
      {"N1 = 8 interferes", [&] { return mesh(8, 50, 0.004, twenty); }, interference},
      {"one tooth each", [&] { return mesh(1, 1, 0.004, twenty); }, interference},
      {"N1 0 and module 0", [&] { return mesh(0, 50, 0.0, twenty); }, teeth},
      {"N2 0", [&] { return mesh(20, 0, 0.004, twenty); }, teeth},
      {"module 0", [&] { return mesh(20, 50, 0.0, twenty); }, refusal("the module must be a positive number")},
      // Both bounds are accepted; 20 teeth interfere at 10 degrees.
      {"phi at 10 degrees", [&] { return mesh(20, 50, 0.004, 0.17453292519943295); }, interference},
      {"phi at 30 degrees", [&] { return mesh(20, 50, 0.004, 0.5235987755982988); },
       R"({"d1_mm":80.0,"d2_mm":200.0,"C_mm":140.0,"Z_mm":14.7140401281,"pb_mm":10.8827961854,)"
       R"("contact_ratio":1.35204591517})"},
      {"phi below 10 degrees", [&] { return mesh(20, 50, 0.004, 0.17453292519943292); }, angle},
      {"phi above 30 degrees", [&] { return mesh(20, 50, 0.004, 0.5235987755982989); }, angle},
      {"phi NaN", [&] { return mesh(20, 50, 0.004, nan); }, angle},
      // The squares of the radii would lose their digits below the normal
      // doubles (a contact ratio of 1.65575006607 at 1e-160 m, a negative one
      // at 1e-300 m).
      {"module 1e-150", [&] { return mesh(20, 50, 1e-150, twenty); },
       R"({"d1_mm":2e-146,"d2_mm":5e-146,"C_mm":3.5e-146,"Z_mm":4.88800872676e-147,"pb_mm":2.95213143409e-147,)"
       R"("contact_ratio":1.65575579404})"},
      {"module 1e-160", [&] { return mesh(20, 50, 1e-160, twenty); },
       range_left},
      {"module 1e-300", [&] { return mesh(20, 50, 1e-300, twenty); },
       range_left},
  });
}

// ---------------------------------------------------------------------------
// Planetary gear train

TEST(PlanetaryGearTrain, OutputsAndRefusals) {
  // Nr must exceed Ns, Ns must be positive, and their difference must be even, because the planet
  // tooth count (Nr - Ns)/2 must be whole. "Ns 0 and three speeds" gets this message, so teeth are
  // checked before the count of speeds.
  const std::string teeth = refusal("need Nr > Ns > 0 with Nr - Ns even (the planets have (Nr - Ns)/2 teeth)");
  // Exactly two speeds must be given; three, one and none are all refused. A zero speed counts as
  // given: it is a value, not none.
  const std::string two = refusal("give exactly two of the three speeds ws, wr, wc");
  // 1200 · 2π / 60 = 40π rad/s. Results come back in rpm, so ws_rpm reads 1200.0.
  const double w = 125.66370614359171;  // 1200 rpm
  // Speeds are Val so that none can mark the one unknown speed the body solves for. Tooth counts
  // stay plain ints.
  const auto train = [](int Ns, int Nr, Val ws, Val wr, Val wc) {
    // Called with Ns first and Nr second. "Ns above Nr" swaps them to test the ordering rule.
    return me::planetary_gear_train(Ns, Nr, ws, wr, wc);
  };
  // With the ring held, the carrier turns at 1200 · 20 / (20 + 80) = 240 rpm. With the carrier
  // held, the ring turns at −1200 · 20/80 = −300 rpm. In "sun computed" a ring at 1200 with the
  // carrier held gives −1200 · 80/20 = −4800. The −31.4159 rad/s row is that same −300 rpm, and it
  // yields an exact 0.0 for the carrier. "two zero speeds" passes −0.0 for the ring, and the
  // answer still prints 0.0.
  check_calls({
      {"worked example", [&] { return train(20, 80, w, 0.0, none); },
       R"({"ws_rpm":1200.0,"wr_rpm":0.0,"wc_rpm":240.0,"wp_rpm":-400.0,"Np":30})"},
      {"carrier held", [&] { return train(20, 80, w, none, 0.0); },
       R"({"ws_rpm":1200.0,"wr_rpm":-300.0,"wc_rpm":0.0,"wp_rpm":-800.0,"Np":30})"},
      {"sun computed", [&] { return train(20, 80, none, w, 0.0); },
       R"({"ws_rpm":-4800.0,"wr_rpm":1200.0,"wc_rpm":0.0,"wp_rpm":3200.0,"Np":30})"},
      {"carrier round-off cleaned", [&] { return train(20, 80, w, -31.41592653589793, none); },
       R"({"ws_rpm":1200.0,"wr_rpm":-300.0,"wc_rpm":0.0,"wp_rpm":-800.0,"Np":30})"},
      {"two zero speeds", [&] { return train(20, 80, 0.0, -0.0, none); },
       R"({"ws_rpm":0.0,"wr_rpm":0.0,"wc_rpm":0.0,"wp_rpm":0.0,"Np":30})"},
      {"Nr - Ns odd", [&] { return train(20, 81, w, 0.0, none); }, teeth},
      {"Ns equal to Nr", [&] { return train(20, 20, w, 0.0, none); }, teeth},
      {"Ns above Nr", [&] { return train(80, 20, w, 0.0, none); }, teeth},
      {"Ns 0 and three speeds", [&] { return train(0, 80, w, 0.0, 1.0); }, teeth},
      {"three speeds", [&] { return train(20, 80, w, 0.0, 1.0471975511965976); }, two},
      {"one speed", [&] { return train(20, 80, w, none, none); }, two},
      {"no speed", [&] { return train(20, 80, none, none, none); }, two},
      {"infinite speed", [&] { return train(20, 80, w, inf, none); }, refusal("every speed must be a finite number")},
  });
}

// ---------------------------------------------------------------------------
// Power screw

TEST(PowerScrew, OutputsAndRefusals) {
  // Fixes F = 6400 N, dm = 0.03 m and f = 0.08, leaving the lead, the thread half-angle and the
  // collar to each case. dc is a Val so it can be absent.
  const auto screw = [](double l, double alpha, double fc, Val dc) {
    // The body's argument order is F, dm, l, f, alpha, fc, dc. The "lead just too steep" and
    // scaled-length cases call it directly in that order.
    return me::power_screw_torque(6400.0, 0.03, l, 0.08, alpha, fc, dc);
  };
  // Any given dc that is zero, negative or NaN is refused, even when fc is zero. An absent dc is
  // accepted only when fc is also zero, as "fc without dc" shows.
  const std::string collar = refusal("the collar mean diameter dc must be a positive number");
  // The collar adds 6400 · 0.08 · 0.04/2 = 10.24 N·m, which is the gap between the worked
  // example's raising torque (30.3479) and the no-collar one (20.1079). Efficiency is
  // F·l/(2π·T_raise) = 76.8/(2π · 30.3479) = 0.4028. The screw counts as self-locking when the
  // lowering torque stays positive, as with the 0.006 m lead.
  check_calls({
      {"worked example", [&] { return screw(0.012, 0.0, 0.08, 0.04); },
       R"({"T_raise":30.3479171921,"T_lower":5.74270939647,"efficiency":0.402765684119,"self_locking":"no"})"},
      {"no collar", [&] { return screw(0.012, 0.0, 0.0, none); },
       R"({"T_raise":20.1079171921,"T_lower":-4.49729060353,"efficiency":0.607874973458,"self_locking":"no"})"},
      {"dc without fc", [&] { return screw(0.012, 0.0, 0.0, 0.04); },
       R"({"T_raise":20.1079171921,"T_lower":-4.49729060353,"efficiency":0.607874973458,"self_locking":"no"})"},
      {"self-locking", [&] { return screw(0.006, 0.0, 0.0, none); },
       R"({"T_raise":13.8621491607,"T_lower":1.56050261074,"efficiency":0.440880396242,"self_locking":"yes"})"},
      {"Acme, 14.5 degrees", [&] { return screw(0.012, 0.25307274153917776, 0.08, 0.04); },
       R"({"T_raise":30.610088465,"T_lower":5.99424451531,"efficiency":0.39931605044,"self_locking":"no"})"},
      {"fc without dc", [&] { return screw(0.012, 0.0, 0.08, none); },
       refusal("a collar friction coefficient needs the collar mean diameter dc")},
      {"alpha 45 degrees", [&] { return screw(0.012, pi / 4, 0.0, none); },
       refusal("the thread half-angle must be below 45 degrees")},
      {"alpha just below 45 degrees", [&] { return screw(0.012, 0.7853981633974482, 0.0, none); },
       R"({"T_raise":23.4216500881,"T_lower":-1.34259924631,"efficiency":0.521871840092,"self_locking":"no"})"},
      // f l sec just above pi dm.
      {"lead just too steep",
       [] { return me::power_screw_torque(6400.0, 0.03, 1.1780972450961724, 0.08, 0.0, 0.0, none); },
       refusal("the lead is too steep for this friction: the screw cannot raise the load")},
      {"negative fc", [&] { return screw(0.012, 0.0, -0.1, none); }, refusal("alpha and fc must be zero or positive")},
      {"negative alpha", [&] { return screw(0.012, -0.1, 0.0, none); },
       refusal("alpha and fc must be zero or positive")},
      {"zero lead", [&] { return screw(0.0, 0.0, 0.0, none); }, refusal("F, dm, l and f must be a positive number")},
      // A negative collar diameter once lowered both torques (an efficiency of
      // 1.24 at -0.04 m, a negative raising torque at -0.08 m, a division by
      // zero at one value); a given diameter must now be positive.
      {"dc -0.04", [&] { return screw(0.012, 0.0, 0.08, -0.04); }, collar},
      {"dc -0.08", [&] { return screw(0.012, 0.0, 0.08, -0.08); }, collar},
      {"dc zeroing the raising torque", [&] { return screw(0.012, 0.0, 0.08, -0.07854655153167021); }, collar},
      {"dc zero", [&] { return screw(0.012, 0.0, 0.08, 0.0); }, collar},
      {"dc negative without fc", [&] { return screw(0.012, 0.0, 0.0, -0.04); }, collar},
      {"dc NaN", [&] { return screw(0.012, 0.0, 0.08, nan); }, collar},
      // The worked example's lengths at 1e-160 m once gave torques wrong in the
      // fourth digit, at 1e-200 m an efficiency of 1.19.
      {"lengths at 1e-150 m", [] { return me::power_screw_torque(6400.0, 0.03e-150, 0.012e-150, 0.08, 0.0, 0.08,
                                                                  0.04e-150); },
       R"({"T_raise":3.03479171921e-149,"T_lower":5.74270939647e-150,"efficiency":0.402765684119,)"
       R"("self_locking":"no"})"},
      {"lengths at 1e-160 m", [] { return me::power_screw_torque(6400.0, 0.03e-160, 0.012e-160, 0.08, 0.0, 0.08,
                                                                  0.04e-160); },
       range_left},
  });
}

// ---------------------------------------------------------------------------
// Slider-crank and four-bar linkage

TEST(SliderCrank, OutputsAndRefusals) {
  // Fixes r = 0.05 m and l = 0.2 m. At theta 0, x = r + l = 0.25 and a = −rω²(1 + r/l) = −0.05 ·
  // 10⁴ · 1.25 = −625. At pi, x = 0.15 and a = +0.05 · 10⁴ · 0.75 = 375.
  const auto crank = [](double theta, double omega) { return me::slider_crank_kinematics(0.05, 0.2, theta, omega); };
  // Given for l equal to r and for l below it. The rod must be strictly longer than the crank, and
  // "the cancellation test" shows 0.1 nm longer is enough.
  const std::string longer = refusal("the connecting rod must be longer than the crank");
  // With the crank at 90 degrees, x = sqrt(0.2² − 0.05²) = 0.19365, v = −rω = −5, and the rod
  // angle is asin(0.25) = 14.4775°. Reversing omega or negating theta flips the velocity sign.
  // Negating theta also flips the rod angle.
  check_calls({
      {"worked example", [&] { return crank(0.0, 100.0); }, R"({"x":0.25,"v":0.0,"a":-625.0,"rod_angle_deg":0.0})"},
      {"bottom dead centre", [&] { return crank(pi, 100.0); }, R"({"x":0.15,"v":0.0,"a":375.0,"rod_angle_deg":0.0})"},
      {"crank perpendicular", [&] { return crank(1.5707963267948966, 100.0); },
       R"({"x":0.19364916731,"v":-5.0,"a":129.099444874,"rod_angle_deg":14.4775121859})"},
      {"omega 0", [&] { return crank(0.5, 0.0); },
       R"({"x":0.242437376179,"v":0.0,"a":0.0,"rod_angle_deg":6.8838142052})"},
      {"omega reversed", [&] { return crank(0.5, -100.0); },
       R"({"x":0.242437376179,"v":2.92686581327,"a":-508.232768548,"rod_angle_deg":6.8838142052})"},
      {"negative theta", [&] { return crank(-0.5, 100.0); },
       R"({"x":0.242437376179,"v":2.92686581327,"a":-508.232768548,"rod_angle_deg":-6.8838142052})"},
      {"l equal to r", [] { return me::slider_crank_kinematics(0.05, 0.05, 0.5, 100.0); }, longer},
      {"l shorter", [] { return me::slider_crank_kinematics(0.05, 0.04, 1.0471975511965976, 100.0); }, longer},
      {"r zero", [] { return me::slider_crank_kinematics(0.0, 0.2, 0.5, 100.0); },
       refusal("r and l must be a positive number")},
      {"theta infinite", [&] { return crank(inf, 100.0); }, refusal("theta and omega must be a finite number")},
      // r^4 below the normal doubles: the acceleration's last term would be
      // lost (at 1e-100 m it would come out as 0), so the crank is refused.
      {"r^4 underflows", [] { return me::slider_crank_kinematics(5e-102, 2e-101, 1.0471975511965976, 100.0); },
       range_left},
      {"r^4 subnormal", [] { return me::slider_crank_kinematics(5e-80, 2e-79, 1.0471975511965976, 100.0); },
       range_left},
      {"r^4 overflows", [] { return me::slider_crank_kinematics(5e98, 2e99, 1.0471975511965976, 100.0); },
       "Overflow"},
  });
}

// Link lengths go in as a (crank), b (coupler), c (rocker) and d (ground), matching the error text
// and the order of the scaling entry.
TEST(FourBarLinkage, OutputsAndRefusals) {
  // The branch goes in as a runtime text. Only the exact text "open" selects the open sign: "Open"
  // falls to the crossed solution.
  const auto linkage = [](double a, double b, double c, double d, double theta2, const char* branch) {
    // Passing text(branch) means each case names the branch as a user would type it, not as a
    // flag.
    return me::four_bar_linkage_position(a, b, c, d, theta2, text(branch));
  };
  // 30 degrees in radians. The worked example 2, 7, 9, 6 at this crank angle gives a transmission
  // angle of 28.4488° on both branches.
  const double thirty = 0.5235987755982988;
  // For an input angle where no real position exists, such as links 1, 1, 1 against a ground of 5
  // at 90 degrees.
  const std::string cannot = refusal("the linkage cannot be assembled at this input angle");
  // Alias for the outcome when the link squares fall below the normal doubles. A whole linkage at
  // 1e-160 m gets it, while the same linkage at 1e-150 m is solved as at full size.
  const std::string tiny_links = range_left;
  // The open and crossed angles differ, but the transmission angle is the same on both branches.
  // In the toggle rows both branches give 0 because the discriminant is exactly zero there.
  check_calls({
      {"worked example", [&] { return linkage(2, 7, 9, 6, thirty, "open"); },
       R"({"theta3_deg":88.8372413003,"theta4_deg":117.28606786,"transmission_angle_deg":28.4488265601})"},
      {"crossed branch", [&] { return linkage(2, 7, 9, 6, thirty, "crossed"); },
       R"({"theta3_deg":-115.210812164,"theta4_deg":-143.659638724,"transmission_angle_deg":28.4488265601})"},
      {"another branch text takes the crossed sign", [&] { return linkage(2, 7, 9, 6, thirty, "Open"); },
       R"({"theta3_deg":-115.210812164,"theta4_deg":-143.659638724,"transmission_angle_deg":28.4488265601})"},
      {"template linkage", [&] { return linkage(0.04, 0.12, 0.08, 0.1, 0.6981317007977318, "open"); },
       R"({"theta3_deg":20.2978827882,"theta4_deg":57.3248800704,"transmission_angle_deg":37.0269972822})"},
      // Crank, coupler and rocker in line with the ground: both discriminants
      // are exactly 0 and the branches agree.
      {"toggle, open", [&] { return linkage(1, 2, 1, 2, 0.0, "open"); },
       R"({"theta3_deg":0.0,"theta4_deg":0.0,"transmission_angle_deg":0.0})"},
      {"toggle, crossed", [&] { return linkage(1, 2, 1, 2, 0.0, "crossed"); },
       R"({"theta3_deg":0.0,"theta4_deg":0.0,"transmission_angle_deg":0.0})"},
      {"cannot close", [&] { return linkage(1, 1, 1, 5, 1.5707963267948966, "open"); }, cannot},
      // A crank tiny beside the other links: the coefficients overflow, and
      // the infinite discriminant once passed as an assembly at -180 degrees.
      {"small crank", [&] { return linkage(1e-20, 7, 9, 6, thirty, "open"); },
       R"({"theta3_deg":87.2705973632,"theta4_deg":129.022802565,"transmission_angle_deg":41.752205202})"},
      {"tiny crank", [&] { return linkage(1.5e-154, 7, 9, 6, thirty, "open"); }, range_left},
      // Squares below the normal doubles lose their digits (the worked example
      // at 1e-160 m once gave a coupler angle of 88.837376047).
      {"crank whose square underflows", [&] { return linkage(1e-160, 7, 9, 6, thirty, "open"); }, tiny_links},
      {"worked example at 1e-160 m", [&] { return linkage(2e-160, 7e-160, 9e-160, 6e-160, thirty, "open"); },
       tiny_links},
      {"worked example at 1e-150 m", [&] { return linkage(2e-150, 7e-150, 9e-150, 6e-150, thirty, "open"); },
       R"({"theta3_deg":88.8372413003,"theta4_deg":117.28606786,"transmission_angle_deg":28.4488265601})"},
      {"zero length before a bad angle", [&] { return linkage(0, 7, 9, 6, nan, "open"); },
       refusal("a, b, c and d must be a positive number")},
      {"NaN crank angle", [&] { return linkage(2, 7, 9, 6, nan, "open"); }, refusal("theta2 must be a finite number")},
  });
}

// wrap_degrees returns a callable runtime value, not a number. Each case is run through
// ov::rt::call with one argument.
TEST(FourBarLinkage, WrapDegrees) {
  // Taken once and reused, so every case calls the same function object.
  const Val wrap = me::wrap_degrees();
  // The results stay in [−180, 180): pi maps to −180, not +180, and 3π/2 maps to −90. −0.0 prints
  // as 0.0, so the sign of a zero does not leak out.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0.0"},          {-0.0, "0.0"},       {pi, "-180.0"},      {-pi, "-180.0"},
      {3 * pi / 2, "-90.0"}, {-pi / 2, "-90.0"},  {2 * pi, "0.0"},     {-2 * pi, "0.0"},
      // The double below -pi: the floored remainder of -2.842170943040401e-14
      // by 360.0 rounds to 360.0.
      {-3.1415926535897936, "180.0"},
  };
  // Each input is compared by its printed outcome text. The streamed x names the failing case.
  for (const auto& [x, expected] : cases) EXPECT_EQ(outcome(ov::rt::call(wrap, {x})), expected) << x;
  // A non-number argument fails in the same way the runtime's own degrees conversion fails on it.
  // The wrap adds no error of its own before converting.
  EXPECT_EQ(outcome(ov::rt::call(wrap, {text("x")})), outcome(ov::rt::math("degrees", text("x"))));
}

// ---------------------------------------------------------------------------
// Rolling bearings

// The absent Weibull parameters come from the thread's defaults as they
// stand at the call, a default changed in the dict included.
TEST(RollingBearings, WeibullDefaultsAreReadAtEachCall) {
  // With x0 and theta absent the defaults 0.02 and 4.459 are used, while b 1.2 is taken as given.
  // The result lists x0, theta and b in that order.
  EXPECT_EQ(outcome(me::weibull_parameters(none, none, 1.2)), "[0.02,4.459,1.2]");
  // The defaults are a shared runtime dict. Writing into it changes what the next call reads, with
  // no copy taken at start-up.
  const ScriptValue defaults = me::weibull_defaults();
  // Sets theta to 5.0 for the next call only. That call gives x0 explicitly as 0.0 and still picks
  // up the new theta with the default b 1.483.
  ASSERT_TRUE(ov::rt::set_item(defaults, text("theta"), ScriptValue::from_float(5.0)));
  EXPECT_EQ(outcome(me::weibull_parameters(0.0, none, none)), "[0.0,5.0,1.483]");
  // Puts 4.459 back, so later bearing tests in this thread see the usual default. Without this
  // line every later expected life multiple would shift.
  ASSERT_TRUE(ov::rt::set_item(defaults, text("theta"), ScriptValue::from_float(4.459)));
  // Confirms the restore: all three absent give the original defaults [0.02, 4.459, 1.483].
  EXPECT_EQ(outcome(me::weibull_parameters(none, none, none)), "[0.02,4.459,1.483]");
}

// Bearing life at a reliability, and the catalogue rating needed for a design life. Both read the
// thread's Weibull defaults unless x0, theta and b are given.
TEST(RollingBearings, OutputsAndRefusals) {
  // Fixes C = 30000 N, F = 4000 N and 1500 rpm. L10 = (30000/4000)³ · 1e6 = 421875000 rev for a
  // ball bearing. A roller uses the 10/3 power: 7.5^(10/3) · 1e6 = 825792393.
  const auto life = [](double R, const char* kind, double LR, Val x0, Val theta, Val b) {
    // kind goes in as text, and x0, theta and b as Val so none keeps the defaults. At R = 0.9 the
    // multiple is 0.02 + 4.439 · ln(1/0.9)^(1/1.483) = 0.99335, and L_rev = 421875000 · 0.99335.
    return me::bearing_life_reliability(30000.0, 4000.0, rpm1500, R, text(kind), LR, x0, theta, b);
  };
  // Fixes FD = 1800 N, LD = 108000000 s and n = 500 rpm (52.36 rad/s), with R = 0.99. That is
  // 108e6 · 500/60 = 9e8 revolutions, or 900 rating lives of 1e6: the design_life_multiple.
  const auto rating = [](const char* kind, double af, double LR) {
    // The rating is af · FD · (900/x)^(1/3) for a ball bearing, where x = 0.219590 is the life
    // multiple at 0.99. That gives 1.2 · 1800 · 16.004 = 34567 N. A roller bearing takes the 3/10
    // power instead.
    return me::bearing_catalog_rating(1800.0, 108000000.0, 52.35987755982988, 0.99, text(kind), af, LR, none, none,
                                      none);
  };
  // R must lie strictly inside (0, 1). Both ends, and values given as percentages like 95, are
  // refused.
  const std::string reliability = refusal("the reliability must lie strictly between 0 and 1");
  // x0 5 against the default theta 4.459, b 0 and x0 equal to theta all fail the same combined
  // Weibull check.
  const std::string weibull = refusal("Weibull parameters need 0 <= x0 < theta and b > 0");
  // "C 0 and R out of range" gets the positivity message, so C, F and n are checked first. "LR
  // negative and R out of range" gets the LR message, so LR is checked before the reliability. LR
  // 0 is allowed for life (it gives zero lives) but refused for the rating.
  check_calls({
      {"life worked example", [&] { return life(0.9, "ball", 1e6, none, none, none); },
       R"({"L10_rev":421875000.0,"L10_hours":4687.5,"life_multiple":0.993348158223,"L_rev":419068754.25,)"
       R"("L_hours":4656.31949167})"},
      {"life at R 0.95", [&] { return life(0.95, "ball", 1e6, none, none, none); },
       R"({"L10_rev":421875000.0,"L10_hours":4687.5,"life_multiple":0.619056256667,"L_rev":261164358.281,)"
       R"("L_hours":2901.82620313})"},
      {"roller", [&] { return life(0.9, "roller", 1e6, none, none, none); },
       R"({"L10_rev":825792393.059,"L10_hours":9175.47103399,"life_multiple":0.993348158223,"L_rev":820299352.72,)"
       R"("L_hours":9114.43725245})"},
      {"LR 0 gives zero lives", [&] { return life(0.9, "ball", 0.0, none, none, none); },
       R"({"L10_rev":0.0,"L10_hours":0.0,"life_multiple":0.993348158223,"L_rev":0.0,"L_hours":0.0})"},
      {"x0 0", [&] { return life(0.9, "ball", 1e6, 0.0, none, none); },
       R"({"L10_rev":421875000.0,"L10_hours":4687.5,"life_multiple":0.977733597098,"L_rev":412481361.276,)"
       R"("L_hours":4583.1262364})"},
      {"R 1.2", [&] { return life(1.2, "ball", 1e6, none, none, none); }, reliability},
      {"R 1", [&] { return life(1.0, "ball", 1e6, none, none, none); }, reliability},
      {"R 0", [&] { return life(0.0, "ball", 1e6, none, none, none); }, reliability},
      {"R 95", [&] { return life(95.0, "ball", 1e6, none, none, none); }, reliability},
      {"x0 5 against the default theta", [&] { return life(0.9, "ball", 1e6, 5.0, none, none); }, weibull},
      {"b 0", [&] { return life(0.9, "ball", 1e6, none, none, 0.0); }, weibull},
      {"x0 equal to theta", [&] { return life(0.9, "ball", 1e6, 3.0, 3.0, none); }, weibull},
      {"C 0 and R out of range",
       [] { return me::bearing_life_reliability(0.0, 4000.0, rpm1500, 2.0, text("ball"), 1e6, none, none, none); },
       refusal("C, F and n must be a positive number")},
      // A negative rating life once gave negative lives as solved.
      {"life, LR negative", [&] { return life(0.9, "ball", -1e6, none, none, none); },
       refusal("the rating life LR must be zero or positive")},
      {"life, LR negative and R out of range", [&] { return life(2.0, "ball", -1.0, none, none, none); },
       refusal("the rating life LR must be zero or positive")},
      {"rating worked example", [&] { return rating("ball", 1.2, 1e6); },
       R"({"C10":34567.1849407,"C10_kN":34.5671849407,"design_life_multiple":900.0})"},
      {"rating, roller", [&] { return rating("roller", 1.2, 1e6); },
       R"({"C10":26196.4828685,"C10_kN":26.1964828685,"design_life_multiple":900.0})"},
      {"rating, af 0", [&] { return rating("ball", 0.0, 1e6); },
       refusal("FD, LD, n and af must be a positive number")},
      // A negative rating life once made a complex rating (an internal
      // error), a zero one a division by zero.
      {"rating, LR negative", [&] { return rating("ball", 1.2, -1e6); },
       refusal("the rating life LR must be a positive number")},
      {"rating, LR 0", [&] { return rating("ball", 1.2, 0.0); },
       refusal("the rating life LR must be a positive number")},
      {"rating, R 1", [] {
         // R exactly 1 is refused by the rating body with the same reliability message as the life
         // body.
         return me::bearing_catalog_rating(1800.0, 108000000.0, 52.35987755982988, 1.0, text("ball"), 1.2, 1e6, none,
                                           none, none);
       }, reliability},
  });
}

// ln(1/R) keeps its digits at every reliability: far below one half, where
// R - 1 rounds (once a math domain error at 1e-17, where it rounds to -1, a
// multiple of 50.4451034096 at 1e-16 and 41.6332911555 at 1e-12), at one
// half from both sides, and next to 1. Expected values: mpmath at 50 digits
// on the same doubles, x = x0 + (theta - x0) * log(1/mpf(R))**(1/mpf(b)) and
// C10 = 1.2 * 1800 * (xD/x)**(1/3), rounded to 12 digits (reliability_rows in
// tests/oracles/machine_elements.py).
TEST(RollingBearings, LifeMultipleAtEveryReliability) {
  // Expected values are kept as 12-digit texts, so the comparison is on printed output and not on
  // doubles.
  const struct {
    // Reliabilities run from 1e-300, where ln(1/R) is about 690.8, up to 0.999999. Both sides of
    // one half are included.
    double R;
    // The life multiple expected from bearing_life_reliability at this R with default Weibull
    // parameters.
    const char* life_multiple;
    // The rating expected from bearing_catalog_rating with af 1.2 and the 900-life design. At R =
    // 0.99 it repeats the worked example's 34567.1849407.
    const char* C10;
  } cases[] = {
      {1e-300, "364.669084127", "2919.00567189"},
      {1e-17, "52.6499503505", "5564.18975541"},
      {1e-16, "50.5418359554", "5640.49973329"},
      {1e-12, "41.6332686899", "6017.10723176"},
      {0.3, "5.05089997248", "12154.7211081"},
      {0.4999999999999999, "3.48698807087", "13752.5880367"},
      {0.5, "3.48698807087", "13752.5880367"},
      {0.9, "0.993348158223", "20901.0172652"},
      {0.99, "0.219589577594", "34567.1849407"},
      {0.999999, "0.020399422284", "76324.1479759"},
  };
  // Each reliability drives both bodies, so both use the same life-multiple path at the same
  // doubles.
  for (const auto& c : cases) {
    // Same load, rating and speed as the worked example, so only R changes the multiple.
    const auto life =
        me::bearing_life_reliability(30000.0, 4000.0, rpm1500, c.R, text("ball"), 1e6, none, none, none);
    // named_outputs prints the chosen outputs as "name=value " with a trailing space, hence the
    // space appended to the expected text.
    EXPECT_EQ(named_outputs(life, {"life_multiple"}), std::string("life_multiple=") + c.life_multiple + " ") << c.R;
    // Uses the same design inputs as the rating worked example. C10 grows as the multiple shrinks:
    // 13752 at R 0.5 and 76324 at 0.999999.
    const auto rating = me::bearing_catalog_rating(1800.0, 108000000.0, 52.35987755982988, c.R, text("ball"), 1.2,
                                                   1e6, none, none, none);
    // Streaming c.R names the failing reliability, since the rows share one loop.
    EXPECT_EQ(named_outputs(rating, {"C10"}), std::string("C10=") + c.C10 + " ") << c.R;
  }
}

// ---------------------------------------------------------------------------
// Disc clutch

TEST(DiscClutch, OutputsAndRefusals) {
  // Fixes F = 4000 N and f = 0.3. For uniform wear T = fF(D + d)/4 = 1200 · 0.3/4 = 90 N·m, and
  // p_max = 2F/(π d (D − d)) = 8000/(π · 0.01) Pa = 0.2546 MPa.
  const auto clutch = [](double D, double d, const char* model, Val pairs) {
    // pairs is a Val so that a bool, a float 2.0 and none can be tried. The torque is multiplied
    // by the pair count: 3 pairs give 270 and 41 give 3690, with p_max unchanged.
    return me::disc_clutch_torque(4000.0, 0.3, D, d, text(model), pairs);
  };
  // Zero, the float 2.0 and none are refused. A bool true is accepted as one pair, so bools count
  // as whole numbers here.
  const std::string pairs = refusal("the number of friction pairs must be a whole number >= 1");
  // The outer diameter must be strictly larger. Equal diameters, which would give a zero-width
  // face, are refused.
  const std::string diameters = refusal("the inner diameter must be smaller than the outer diameter");
  // Alias for the outcome when diameters are so small that their products fall below the normal
  // doubles.
  const std::string tiny_diameters = range_left;
  // For uniform pressure T = fF(D³ − d³)/(3(D² − d²)) = 1200 · 0.007/0.09 = 93.33 N·m, and p_max =
  // 4F/(π(D² − d²)) = 0.1698 MPa. "f 0 before the diameters" shows positivity is checked before D
  // > d.
  check_calls({
      {"uniform wear", [&] { return clutch(0.2, 0.1, "uniform wear", 1); }, R"({"T":90.0,"p_max_MPa":0.254647908947})"},
      {"uniform wear, 3 pairs", [&] { return clutch(0.2, 0.1, "uniform wear", 3); },
       R"({"T":270.0,"p_max_MPa":0.254647908947})"},
      {"uniform pressure", [&] { return clutch(0.2, 0.1, "uniform pressure", 1); },
       R"({"T":93.3333333333,"p_max_MPa":0.169765272631})"},
      {"uniform pressure, 2 pairs", [&] { return clutch(0.2, 0.1, "uniform pressure", 2); },
       R"({"T":186.666666667,"p_max_MPa":0.169765272631})"},
      {"41 pairs", [&] { return clutch(0.2, 0.1, "uniform wear", 41); }, R"({"T":3690.0,"p_max_MPa":0.254647908947})"},
      {"a bool pair count", [&] { return clutch(0.2, 0.1, "uniform wear", Val::boolean(true)); },
       R"({"T":90.0,"p_max_MPa":0.254647908947})"},
      {"D below d", [&] { return clutch(0.1, 0.2, "uniform wear", 1); }, diameters},
      {"D equal to d", [&] { return clutch(0.1, 0.1, "uniform wear", 1); }, diameters},
      {"pairs 0", [&] { return clutch(0.2, 0.1, "uniform wear", 0); }, pairs},
      {"pairs 2.0", [&] { return clutch(0.2, 0.1, "uniform wear", 2.0); }, pairs},
      {"pairs None", [&] { return clutch(0.2, 0.1, "uniform wear", none); }, pairs},
      {"f 0 before the diameters",
       [] { return me::disc_clutch_torque(4000.0, 0.0, 0.1, 0.2, text("uniform wear"), 1); },
       refusal("F, f, D and d must be a positive number")},
      // The factored form takes no cube: diameters whose cubes leave the
      // doubles are answered while their squares stay normal.
      {"uniform pressure at 1e110 m", [&] { return clutch(1e110, 1e109, "uniform pressure", 1); },
       R"({"T":4.03636363636e+112,"p_max_MPa":5.14440220095e-223})"},
      // Products of diameters below the normal doubles lose their digits
      // (uniform pressure at 1e-110 m once gave a torque of 0.0).
      {"uniform pressure at 1e-100 m", [&] { return clutch(0.2e-100, 0.1e-100, "uniform pressure", 1); },
       R"({"T":9.33333333333e-99,"p_max_MPa":1.69765272631e+199})"},
      {"uniform pressure at 1e-110 m", [&] { return clutch(0.2e-110, 0.1e-110, "uniform pressure", 1); },
       R"({"T":9.33333333333e-109,"p_max_MPa":1.69765272631e+219})"},
      {"uniform pressure at 1e-160 m", [&] { return clutch(0.2e-160, 0.1e-160, "uniform pressure", 1); },
       tiny_diameters},
      {"uniform wear at 1e-150 m", [&] { return clutch(0.2e-150, 0.1e-150, "uniform wear", 1); },
       R"({"T":9e-149,"p_max_MPa":2.54647908947e+299})"},
      {"uniform wear at 1e-160 m", [&] { return clutch(0.2e-160, 0.1e-160, "uniform wear", 1); }, tiny_diameters},
      // The face's size overflowing once gave a pressure of 0.0.
      {"uniform wear at 1e150 m", [&] { return clutch(0.2e150, 0.1e150, "uniform wear", 1); },
       R"({"T":9e+151,"p_max_MPa":2.54647908947e-301})"},
      {"uniform wear at 1e160 m", [&] { return clutch(0.2e160, 0.1e160, "uniform wear", 1); }, range_left},
  });
}

// ---------------------------------------------------------------------------
// Belts

TEST(Belts, OutputsAndRefusals) {
  // Fixes T2 = 200 N. The flat-belt worked example gives T1 = 200 · e^(0.3π) = 200 · 2.5663 =
  // 513.27 N.
  const auto capstan = [](double mu, double theta, Val beta) {
    // beta is the groove angle as a Val, with none meaning a flat belt. With a 40-degree groove
    // the friction becomes μ/sin 20° and the ratio e^(0.3π/0.342) = 15.73.
    return me::belt_friction_capstan(200.0, mu, theta, beta);
  };
  // Fixes m = 0.4 kg/m, v = 20 m/s, μ = 0.3 and a 160-degree wrap. The centrifugal tension is 0.4
  // · 20² = 160 N.
  const auto drive = [](double T1, Val beta) {
    // T2 = Tc + (T1 − Tc)/e^(μθ) = 160 + 1040/2.3112 = 609.99 N. The power is (T1 − T2) · v =
    // 590.01 · 20 = 11800 W.
    return me::belt_drive_power(T1, 0.4, 20.0, 0.3, 2.792526803190927, beta);
  };
  // 40 degrees in radians, the V-groove angle the V-belt rows use.
  const double forty = 0.6981317007977318;
  // Both 0 and exactly pi are refused. The next double below pi is accepted, and a groove that
  // close to flat gives the flat-belt answer.
  const std::string groove = refusal("the groove angle must lie between 0 and 180 degrees");
  // An exponent of exactly 50 (0.5 · 100) passes. The next double of theta above 100 is refused,
  // so the limit is inclusive.
  const std::string large = refusal("mu*theta is unrealistically large (> 50)");
  // μ or the wrap angle zero, negative or infinite gives this message. It comes before the groove
  // check, as "mu 0 before a bad groove" shows.
  const std::string friction = refusal("mu and the wrap angle must be a positive number");
  // T1 at or below m v² = 160 N is refused. "drive, groove checked before m v^2" shows a bad
  // groove is reported first.
  const std::string centrifugal =
      refusal("the centrifugal tension m v^2 reaches the allowable tension: the belt transmits nothing");
  // In "smallest groove", half of 5e-324 rounds to 0 under round-to-nearest-even. Its sine is then
  // 0, and the division fails rather than being refused.
  check_calls({
      {"capstan worked example", [&] { return capstan(0.3, pi, none); },
       R"({"T1":513.266479042,"ratio":2.56633239521,"friction_force":313.266479042})"},
      {"capstan, V-belt", [&] { return capstan(0.3, pi, forty); },
       R"({"T1":3146.16048204,"ratio":15.7308024102,"friction_force":2946.16048204})"},
      {"exponent exactly 50", [&] { return capstan(0.5, 100.0, none); },
       R"({"T1":1.03694110572e+24,"ratio":5.18470552859e+21,"friction_force":1.03694110572e+24})"},
      {"exponent above 50", [&] { return capstan(0.5, 100.00000000000001, none); }, large},
      // With a 40-degree groove the exponent passes 50 at a plain mu theta of about 17.1.
      {"V-belt exponent above 50", [&] { return capstan(0.3, 57.2, forty); }, large},
      {"groove 0", [&] { return capstan(0.3, pi, 0.0); }, groove},
      {"groove 180 degrees", [&] { return capstan(0.3, pi, pi); }, groove},
      {"groove just inside 180 degrees", [&] { return capstan(0.3, pi, 3.1415926535897927); },
       R"({"T1":513.266479042,"ratio":2.56633239521,"friction_force":313.266479042})"},
      {"mu 0 before a bad groove", [&] { return capstan(0.0, pi, -1.0); }, friction},
      {"theta infinite", [&] { return capstan(0.3, inf, none); }, friction},
      {"T2 0", [] { return me::belt_friction_capstan(0.0, 0.3, pi, none); },
       refusal("the slack-side tension T2 must be a positive number")},
      {"smallest groove", [&] { return capstan(0.3, pi, 5e-324); }, "ZeroDivision"},
      {"drive worked example", [&] { return drive(1200.0, none); },
       R"({"Tc":160.0,"T2":609.986665984,"P":11800.2666803,"P_kW":11.8002666803})"},
      {"drive, V-belt", [&] { return drive(1200.0, forty); },
       R"({"Tc":160.0,"T2":249.795543373,"P":19004.0891325,"P_kW":19.0040891325})"},
      {"T1 below m v^2", [&] { return drive(100.0, none); }, centrifugal},
      {"T1 equal to m v^2", [&] { return drive(160.0, none); }, centrifugal},
      {"drive, groove checked before m v^2", [&] { return drive(100.0, 0.0); }, groove},
      {"drive, v 0 before mu", [] { return me::belt_drive_power(1200.0, 0.4, 0.0, 0.0, pi, none); },
       refusal("T1, m and v must be a positive number")},
  });
}

// Inputs where a textbook formula takes a difference of nearly equal values:
// huge tooth counts, a rod barely longer than its crank, a reliability next
// to 1, a clutch face of 10 nm, a small friction exponent. Expected values
// are the textbook formulas evaluated by mpmath at 50 digits on the same
// doubles (tests/oracles/cancellations.py).
TEST(MachineElements, CancellationsKeepTheirDigits) {
  // 20 degrees in radians, as in the spur-gear test.
  const double twenty = 0.3490658503988659;
  // Returns a thunk, so each row can fix its own x0, theta and b while sharing the worked
  // example's load, rating and speed.
  const auto life = [](double R, double x0, double theta, double b) {
    // Captures by value, so each returned call keeps its own parameters after the factory returns.
    return [=] { return me::bearing_life_reliability(30000.0, 4000.0, rpm1500, R, text("ball"), 1e6, x0, theta, b); };
  };
  // The 1e12-tooth rows print lengths like 4000000000000.0 in mm while Z stays near 23.39 mm. The
  // contact ratio rests on a difference of nearly equal radii that must keep its digits.
  check_calls({
      {"spur gears of 1e12 teeth", [&] { return me::spur_gear_contact_ratio(1e12, 1e12, 0.004, twenty); },
       R"({"d1_mm":4000000000000.0,"d2_mm":4000000000000.0,"C_mm":4000000000000.0,"Z_mm":23.3904352011,)"
       R"("pb_mm":11.8085257364,"contact_ratio":1.98080909703})"},
      // Once a negative contact ratio.
      {"a pinion of 1e17 teeth", [&] { return me::spur_gear_contact_ratio(1e17, 50.0, 0.004, twenty); },
       R"({"d1_mm":4e+17,"d2_mm":200.0,"C_mm":2e+17,"Z_mm":22.0552699213,"pb_mm":11.8085257364,)"
       R"("contact_ratio":1.86774119087})"},
      {"rod 0.1 nm longer than the crank", [] { return me::slider_crank_kinematics(0.1, 0.1000000001, pi / 2, 100.0); },
       R"({"x":4.47213583082e-06,"v":-10.0,"a":22360680.3959,"rod_angle_deg":89.9974376549})"},
      {"the same rod at 1.5 rad", [] { return me::slider_crank_kinematics(0.1, 0.1000000001, 1.5, 100.0); },
       R"({"x":0.0141474417472,"v":-19.9498977386,"a":-141.468766983,"rod_angle_deg":85.9436684617})"},
      {"reliability 0.9999999", life(0.9999999, 0.02, 4.459, 1.483),
       R"({"L10_rev":421875000.0,"L10_hours":4687.5,"life_multiple":0.0200845518911,"L_rev":8473170.32905,)"
       R"("L_hours":94.1463369894})"},
      {"reliability 1 - 1e-15", life(1 - 1e-15, 0.0, 1.0, 1.0),
       R"({"L10_rev":421875000.0,"L10_hours":4687.5,"life_multiple":9.99200722163e-16,"L_rev":4.21537804662e-07,)"
       R"("L_hours":4.68375338514e-12})"},
      {"clutch face of 10 nm, uniform pressure",
       [] { return me::disc_clutch_torque(4000.0, 0.3, 0.2, 0.19999999, text("uniform pressure"), 1); },
       R"({"T":119.999997,"p_max_MPa":1273239.5737})"},
      {"capstan, mu theta 1e-9", [] { return me::belt_friction_capstan(200.0, 1e-9, 1.0, none); },
       R"({"T1":200.0000002,"ratio":1.000000001,"friction_force":2.000000001e-07})"},
      {"capstan, mu theta 3e-17", [] { return me::belt_friction_capstan(200.0, 1e-17, 3.0, none); },
       R"({"T1":200.0,"ratio":1.0,"friction_force":6e-15})"},
      {"drive, mu theta 1e-9", [] { return me::belt_drive_power(1200.0, 0.4, 20.0, 1e-9, 1.0, none); },
       R"({"Tc":160.0,"T2":1199.99999896,"P":2.07999999896e-05,"P_kW":2.07999999896e-08})"},
  });
}

// ---------------------------------------------------------------------------
// Bolted joints

TEST(BoltedJoints, OutputsAndRefusals) {
  // Thin wrapper so the rows read as bolts, load in N, and eccentricity in m.
  const auto group = [](Val bolts, double P, double e) { return me::eccentric_bolt_group(bolts, P, e); };
  // The 100 mm square about its centroid (50, 50): each bolt is 70.71 mm out and the polar sum is
  // 4 · 5000 = 20000 mm². With P e = 5e6 N·mm, the moment share per bolt is 17677.7 N, and the
  // worst resultant is sqrt(17500² + 12500²) = 21505.8 N.
  const auto square = [] { return matrix({{0, 0}, {0, 100}, {100, 0}, {100, 100}}); };
  // Fewer than 2 or more than 40 bolts, an empty matrix, or a row that is not two numbers gives
  // this. A bad shape is reported before a bad load or eccentricity.
  const std::string shape = refusal("give 2 to 40 bolts as rows 'x y' (mm)");
  // Bolts at (i, 0) for i from 0 to n − 1, built from runtime lists rather than the matrix helper.
  const auto line_of = [](int n) {
    // Collects the rows before wrapping them as one runtime list.
    ov::rt::Items items;
    // For two bolts the centroid is at 0.5 and the polar sum is 0.5. The moment share is 5e6 ·
    // 0.5/0.5 N = 5000 kN, plus the direct 10 kN.
    for (int i = 0; i < n; ++i) {
      // Both coordinates are floats, so these rows take the same numeric path as the matrix rows.
      items.push_back(ov::rt::new_list({ScriptValue::from_float(i), ScriptValue::from_float(0.0)}));
    }
    // Wrapped as a Val so it passes where the body takes its bolts.
    return Val(ov::rt::new_list(std::move(items)));
  };
  // K, d, F and T are Val, so either F or T can be left as none and the body solves for the other.
  // T = K d F = 0.2 · 0.012 · 25000 = 60 N·m.
  const auto torque = [](double K, Val d, Val F, Val T) { return me::bolt_preload_torque(K, d, F, T); };
  // K 0.05 and 0.5 both pass, so the bounds are inclusive. NaN and infinity are refused, and K is
  // checked before every other input.
  const std::string nut = refusal("the nut (torque) factor K must lie between 0.05 and 0.5 (typically 0.2)");
  // Both given, neither given, or F zero beside T all get this message. A zero F counts as given.
  const std::string one = refusal("give exactly one of the preload F and the torque T");
  // critical_bolt is the 1-based position of the most loaded bolt. With no eccentricity all four
  // tie and bolt 1 is reported; with the load to the left it moves from bolt 3 to bolt 1. "d 0
  // before the choice" shows d is checked before the F-or-T rule.
  check_calls({
      {"worked example", [&] { return group(square(), 20000.0, 0.25); },
       R"({"direct_kN":5.0,"max_bolt_force_kN":21.5058131676,"critical_bolt":3,"polar_sum_mm2":20000.0})"},
      {"load to the left", [&] { return group(square(), 20000.0, -0.25); },
       R"({"direct_kN":5.0,"max_bolt_force_kN":21.5058131676,"critical_bolt":1,"polar_sum_mm2":20000.0})"},
      {"no eccentricity", [&] { return group(square(), 20000.0, 0.0); },
       R"({"direct_kN":5.0,"max_bolt_force_kN":5.0,"critical_bolt":1,"polar_sum_mm2":20000.0})"},
      // Bolt 4 raised a little: bolt 3 falls short of it by a relative
      // 3.4e-10 and still counts as the most loaded, or by 3.4e-9 and does not.
      {"near tie", [&] { return group(matrix({{0, 0}, {0, 100}, {100, 0}, {100, 100.0000001}}), 20000.0, 0.25); },
       R"({"direct_kN":5.0,"max_bolt_force_kN":21.5058131698,"critical_bolt":3,"polar_sum_mm2":20000.00001})"},
      {"no tie", [&] { return group(matrix({{0, 0}, {0, 100}, {100, 0}, {100, 100.000001}}), 20000.0, 0.25); },
       R"({"direct_kN":5.0,"max_bolt_force_kN":21.5058131894,"critical_bolt":4,"polar_sum_mm2":20000.0001})"},
      {"two bolts at one point", [&] { return group(matrix({{0, 0}, {0, 0}}), 20000.0, 0.25); },
       refusal("the bolts must not all coincide")},
      // (0, 0) and (1e-160, 1e-160): the polar sum 1e-320 has lost its digits.
      {"bolts 1e-160 mm apart", [&] { return group(matrix({{0, 0}, {1e-160, 1e-160}}), 20000.0, 0.25); },
       refusal("the bolts are too close together to compute (the polar sum underflows)")},
      {"bolts 1e-150 mm apart", [&] { return group(matrix({{0, 0}, {1e-150, 1e-150}}), 20000.0, 0.25); },
       R"({"direct_kN":10.0,"max_bolt_force_kN":3.53553390593e+153,"critical_bolt":1,"polar_sum_mm2":1e-300})"},
      {"two bolts", [&] { return group(line_of(2), 20000.0, 0.25); },
       R"({"direct_kN":10.0,"max_bolt_force_kN":5010.0,"critical_bolt":2,"polar_sum_mm2":0.5})"},
      {"forty bolts", [&] { return group(line_of(40), 20000.0, 0.0); },
       R"({"direct_kN":0.5,"max_bolt_force_kN":0.5,"critical_bolt":1,"polar_sum_mm2":5330.0})"},
      {"one bolt", [&] { return group(line_of(1), 20000.0, 0.25); }, shape},
      {"41 bolts", [&] { return group(line_of(41), 20000.0, 0.25); }, shape},
      {"no bolts", [&] { return group(matrix({}), 20000.0, 0.25); }, shape},
      {"a row of three", [&] { return group(matrix({{0, 0}, {0, 100, 1}}), 20000.0, 0.25); }, shape},
      {"bad shape before a bad load", [&] { return group(matrix({{0}}), -1.0, nan); }, shape},
      {"P 0", [&] { return group(square(), 0.0, 0.25); }, refusal("the load P must be a positive number")},
      {"e NaN", [&] { return group(square(), 20000.0, nan); }, refusal("the eccentricity e must be a finite number")},
      {"bolts not a matrix", [&] { return group(3.0, 20000.0, 0.25); }, outcome(ov::rt::to_tuple(Val(3.0)))},
      {"coordinates that overflow", [&] { return group(matrix({{0, 0}, {1e300, 1e300}}), 20000.0, 0.25); }, "Overflow"},
      {"NaN coordinates", [&] { return group(matrix({{0, 0}, {nan, 0}}), 20000.0, 0.25); }, "Other(\"StopIteration\")"},
      {"torque from the preload", [&] { return torque(0.2, 0.012, 25000.0, none); },
       R"({"T":60.0,"F":25000.0,"F_kN":25.0})"},
      {"preload from the torque", [&] { return torque(0.2, 0.012, none, 60.0); },
       R"({"T":60.0,"F":25000.0,"F_kN":25.0})"},
      {"K 0.05", [&] { return torque(0.05, 0.012, 25000.0, none); }, R"({"T":15.0,"F":25000.0,"F_kN":25.0})"},
      {"K 0.5", [&] { return torque(0.5, 0.012, 25000.0, none); }, R"({"T":150.0,"F":25000.0,"F_kN":25.0})"},
      {"K 0.04", [&] { return torque(0.04, 0.012, 25000.0, none); }, nut},
      {"K 0.6", [&] { return torque(0.6, 0.012, 25000.0, none); }, nut},
      {"K NaN", [&] { return torque(nan, 0.012, 25000.0, none); }, nut},
      {"K infinite, everything else bad too", [&] { return torque(inf, 0.0, none, none); }, nut},
      {"both F and T", [&] { return torque(0.2, 0.012, 25000.0, 60.0); }, one},
      {"neither F nor T", [&] { return torque(0.2, 0.012, none, none); }, one},
      {"F 0 counts as given", [&] { return torque(0.2, 0.012, 0.0, 60.0); }, one},
      {"d 0 before the choice", [&] { return torque(0.2, 0.0, none, none); }, refusal("d must be a positive number")},
      {"F 0", [&] { return torque(0.2, 0.012, 0.0, none); }, refusal("F must be a positive number")},
      {"T negative", [&] { return torque(0.2, 0.012, none, -60.0); }, refusal("T must be a positive number")},
      {"K d underflows", [&] { return torque(0.2, 5e-324, none, 60.0); }, "ZeroDivision"},
  });
}

// ---------------------------------------------------------------------------
// Results that depend only on ratios (of lengths, of loads) do not change when
// those inputs are scaled by 1e-100 or 1e+100; the others scale with them, or
// the computation is refused.

TEST(MachineElementsScaling, RatioResultsDoNotDependOnTheScale) {
  // Each entry names a procedure, its base inputs, the inputs scaled together, and a number for
  // each output. The numbers follow the power of the scale each output changes with. Ratio outputs
  // carry 0. The spring's k, d⁴/D³, carries 1; its deflection carries −1; its stresses, F D/d³,
  // carry −2.
  const Scaling cases[] = {
      {"wahl_factor", {number("d", 0.003), number("D", 0.024), number("F", 100.0)}, {"d", "D"},
       {{"index", 0}, {"K_wahl", 0}, {"K_bergstrasser", 0}, {"K_s", 0}, {"tau_MPa", -2}}},
      {"helical_compression_spring",
       {number("d", 0.003), number("D", 0.024), number("Na", 10.0), number("G", 79e9), number("F", 100.0)},
       {"d", "D"},
       {{"index", 0}, {"k", 1}, {"deflection_mm", -1}, {"tau_torsion_MPa", -2}, {"tau_Ks_MPa", -2}}},
      {"lewis_gear_bending_stress",
       {number("Wt", 2500.0), number("F", 0.04), number("m", 0.004), number("Y", 0.322)}, {"Wt"},
       {{"sigma", 1}, {"sigma_MPa", 1}}},
      {"spur_gear_contact_ratio",
       {number("N1", 20), number("N2", 50), number("m", 0.004), number("phi", 0.3490658503988659)}, {"m"},
       {{"d1_mm", 1}, {"d2_mm", 1}, {"C_mm", 1}, {"Z_mm", 1}, {"pb_mm", 1}, {"contact_ratio", 0}}},
      {"planetary_gear_train",
       {number("Ns", 20), number("Nr", 80), number("ws", 125.66370614359171),
        number("wr", -31.41592653589793)},
       {"ws", "wr"},
       {{"ws_rpm", 1}, {"wr_rpm", 1}, {"wc_rpm", 1}, {"wp_rpm", 1}, {"Np", 0}}},
      {"slider_crank_kinematics",
       {number("r", 0.05), number("l", 0.2), number("theta", 1.0471975511965976), number("omega", 100.0)},
       {"r", "l"},
       {{"x", 1}, {"v", 1}, {"a", 1}, {"rod_angle_deg", 0}}},
      {"four_bar_linkage_position",
       {number("a", 2), number("b", 7), number("c", 9), number("d", 6), number("theta2", 0.5235987755982988),
        choice("branch", "open")},
       {"a", "b", "c", "d"},
       {{"theta3_deg", 0}, {"theta4_deg", 0}, {"transmission_angle_deg", 0}}},
      {"bearing_life_reliability",
       {number("C", 30000.0), number("F", 4000.0), number("n", rpm1500), number("R", 0.95),
        choice("kind", "ball")},
       {"C", "F"},
       {{"L10_rev", 0}, {"L10_hours", 0}, {"life_multiple", 0}, {"L_rev", 0}, {"L_hours", 0}}},
      {"bearing_catalog_rating",
       {number("FD", 1800.0), number("LD", 108000000.0), number("n", 52.35987755982988), number("R", 0.99),
        choice("kind", "ball"), number("af", 1.2)},
       {"FD"},
       {{"C10", 1}, {"C10_kN", 1}, {"design_life_multiple", 0}}},
      {"disc_clutch_torque",
       {number("F", 4000.0), number("f", 0.3), number("D", 0.2), number("d", 0.1),
        choice("model", "uniform pressure")},
       {"D", "d"},
       {{"T", 1}, {"p_max_MPa", -2}}},
      {"belt_drive_power",
       {number("T1", 1200.0), number("m", 0.4), number("v", 20.0), number("mu", 0.3),
        number("theta", 2.792526803190927)},
       {"T1", "m"},
       {{"Tc", 1}, {"T2", 1}, {"P", 1}, {"P_kW", 1}}},
      {"belt_friction_capstan", {number("T2", 200.0), number("mu", 0.3), number("theta", pi)}, {"T2"},
       {{"T1", 1}, {"ratio", 0}, {"friction_force", 1}}},
      {"eccentric_bolt_group",
       {choice("bolts", "0 0; 0 100; 100 0; 100 100"), number("P", 20000.0), number("e", 0.25)},
       {"P"},
       {{"direct_kN", 1}, {"max_bolt_force_kN", 1}, {"critical_bolt", 0}, {"polar_sum_mm2", 0}}},
      {"bolt_preload_torque", {number("K", 0.2), number("d", 0.012), number("F", 25000.0)}, {"F"},
       {{"T", 1}, {"F", 1}, {"F_kN", 1}}},
  };
  // Runs every entry at both scales. Outputs that carry 0 must come back unchanged; a refusal is
  // the only other accepted answer.
  check_scaling(cases);
  // The screw answers with a text as well: its lengths scaled one way and its
  // load the other leave the whole answer as it was.
  for (const double factor : {1e-100, 1e100}) {
    // The screw is checked apart because its answer includes the self_locking text, and one factor
    // s scales lengths up and the load down together.
    const auto screw = [](double s) {
      // F/s times lengths · s keeps every torque F·length the same, and the efficiency is a ratio.
      // So the whole solve outcome, text included, must match the unscaled one.
      return scaled_request(
          "power_screw_torque",
          {number("F", 6400.0 / s), number("dm", 0.03 * s), number("l", 0.012 * s), number("f", 0.08),
           number("fc", 0.08), number("dc", 0.04 * s)},
          {}, 1.0);
    };
    // Compares the full outcomes at 1e-100 and at 1e100 against the unscaled request. The factor
    // is streamed to name the failing scale.
    EXPECT_EQ(solve_outcome(screw(factor)), solve_outcome(screw(1.0))) << factor;
  }
}

// ---------------------------------------------------------------------------
// The worked examples through the engine, with inputs in other units.

TEST(MachineElementsWorkedExamples, InputsInOtherUnits) {
  // Each case is a request with inputs in mixed units and the exact solve outcome expected.
  // Examples: "0.3 cm" and "3 mm" give d = 0.003 m; "72 km/h" gives v = 20 m/s; "400 g/m" gives m
  // = 0.4 kg/m; "108000000 s" is 30000 h; "60000 N*mm" is T = 60 N·m. Every answer matches the
  // direct body call.
  const RequestCase cases[] = {
      {R"({"key": "wahl_factor", "inputs": {"d": "0.3 cm", "D": "0.024 m", "F": "0.1 kN"}})",
       R"(SOLVED [["index",8.0,""],["K_wahl",1.18401785714,""],["K_bergstrasser",1.1724137931,""],)"
       R"(["K_s",1.0625,""],["tau_MPa",268.006819091,""]])"},
      {R"({"key": "helical_compression_spring", "inputs": {"d": "3 mm", "D": "2.4 cm", "Na": "10",
          "G": "79000 MPa", "F": "0.1 kN"}})",
       R"(SOLVED [["index",8.0,""],["k",5786.1328125,"N/m"],["deflection_mm",17.2827004219,""],)"
       R"(["tau_torsion_MPa",226.353696842,""],["tau_Ks_MPa",240.500802894,""]])"},
      {R"({"key": "lewis_gear_bending_stress", "inputs": {"Wt": "2500 N", "F": "4 cm", "m": "0.004 m",
          "Y": "0.322", "Kv": "1.3"}})",
       R"(SOLVED [["sigma",63082298.1366,"Pa"],["sigma_MPa",63.0822981366,""]])"},
      {R"({"key": "spur_gear_contact_ratio", "inputs": {"N1": "20", "N2": "50", "m": "0.4 cm",
          "phi": "0.3490658503988659 rad"}})",
       R"(SOLVED [["d1_mm",80.0,""],["d2_mm",200.0,""],["C_mm",140.0,""],["Z_mm",19.552034907,""],)"
       R"(["pb_mm",11.8085257364,""],["contact_ratio",1.65575579404,""]])"},
      {R"({"key": "planetary_gear_train", "inputs": {"Ns": "20", "Nr": "80", "ws": "125.66370614359171 rad/s",
          "wc": "0 rpm"}})",
       R"(SOLVED [["ws_rpm",1200.0,""],["wr_rpm",-300.0,""],["wc_rpm",0.0,""],["wp_rpm",-800.0,""],["Np",30,""]])"},
      {R"({"key": "power_screw_torque", "inputs": {"F": "6400 N", "dm": "3 cm", "l": "0.012 m", "f": "0.08",
          "fc": "0.08", "dc": "4 cm"}})",
       R"(SOLVED [["T_raise",30.3479171921,"N*m"],["T_lower",5.74270939647,"N*m"],)"
       R"(["efficiency",0.402765684119,""],["self_locking","no",""]])"},
      {R"({"key": "slider_crank_kinematics", "inputs": {"r": "5 cm", "l": "0.2 m", "theta": "90 deg",
          "omega": "100 rad/s"}})",
       R"(SOLVED [["x",0.19364916731,"m"],["v",-5.0,"m/s"],["a",129.099444874,"m/s^2"],)"
       R"(["rod_angle_deg",14.4775121859,""]])"},
      {R"({"key": "four_bar_linkage_position", "inputs": {"a": "2000 mm", "b": "700 cm", "c": "9 m", "d": "6 m",
          "theta2": "0.5235987755982988 rad", "branch": "crossed"}})",
       R"(SOLVED [["theta3_deg",-115.210812164,""],["theta4_deg",-143.659638724,""],)"
       R"(["transmission_angle_deg",28.4488265601,""]])"},
      {R"({"key": "bearing_life_reliability", "inputs": {"C": "30 kN", "F": "4000 N",
          "n": "157.07963267948963 rad/s", "R": "0.95", "kind": "ball"}})",
       R"(SOLVED [["L10_rev",421875000.0,""],["L10_hours",4687.5,""],["life_multiple",0.619056256667,""],)"
       R"(["L_rev",261164358.281,""],["L_hours",2901.82620313,""]])"},
      {R"({"key": "bearing_catalog_rating", "inputs": {"FD": "1.8 kN", "LD": "108000000 s",
          "n": "52.35987755982988 rad/s", "R": "0.99", "kind": "roller", "af": "1.2"}})",
       R"(SOLVED [["C10",26196.4828685,"N"],["C10_kN",26.1964828685,""],["design_life_multiple",900.0,""]])"},
      {R"({"key": "disc_clutch_torque", "inputs": {"F": "4 kN", "f": "0.3", "D": "20 cm", "d": "100 mm",
          "model": "uniform pressure", "pairs": "2"}})",
       R"(SOLVED [["T",186.666666667,"N*m"],["p_max_MPa",0.169765272631,""]])"},
      {R"({"key": "belt_friction_capstan", "inputs": {"T2": "0.2 kN", "mu": "0.3", "theta": "3.141592653589793 rad",
          "beta": "0.6981317007977318 rad"}})",
       R"(SOLVED [["T1",3146.16048204,"N"],["ratio",15.7308024102,""],["friction_force",2946.16048204,"N"]])"},
      {R"({"key": "belt_drive_power", "inputs": {"T1": "1.2 kN", "m": "400 g/m", "v": "72 km/h", "mu": "0.3",
          "theta": "2.792526803190927 rad"}})",
       R"(SOLVED [["Tc",160.0,"N"],["T2",609.986665984,"N"],["P",11800.2666803,"W"],["P_kW",11.8002666803,""]])"},
      {R"({"key": "eccentric_bolt_group", "inputs": {"bolts": "0 0; 0 100; 100 0; 100 100", "P": "20 kN",
          "e": "25 cm"}})",
       R"(SOLVED [["direct_kN",5.0,""],["max_bolt_force_kN",21.5058131676,""],["critical_bolt",3,""],)"
       R"(["polar_sum_mm2",20000.0,""]])"},
      {R"({"key": "bolt_preload_torque", "inputs": {"K": "0.2", "d": "1.2 cm", "T": "60000 N*mm"}})",
       R"(SOLVED [["T",60.0,"N*m"],["F",25000.0,"N"],["F_kN",25.0,""]])"},
  };
  // Sends each request through the engine and compares its printed outcome.
  check_requests(cases);
}

// The refusals added to the bodies, seen through a full request. Each message starts with the
// procedure's title and ends with a full stop.
TEST(MachineElementsWorkedExamples, MendedFaultsThroughTheEngine) {
  // The screw is given dc = −40 mm. The life body is given LR = −1e6. The rating body is given LR
  // −1e6 and 0: zero is allowed for life but refused for the rating.
  const RequestCase cases[] = {
      {R"({"key": "power_screw_torque", "inputs": {"F": "6.4 kN", "dm": "30 mm", "l": "12 mm", "f": "0.08",
          "fc": "0.08", "dc": "-40 mm"}})",
       "INVALID_INPUT Power screw: raising and lowering torque, efficiency, self-locking: the collar mean diameter "
       "dc must be a positive number."},
      {R"({"key": "bearing_life_reliability", "inputs": {"C": "30 kN", "F": "4 kN", "n": "1500 rpm", "R": "0.9",
          "kind": "ball", "LR": "-1000000"}})",
       "INVALID_INPUT Rolling-bearing life at a given reliability: the rating life LR must be zero or positive."},
      {R"({"key": "bearing_catalog_rating", "inputs": {"FD": "1.8 kN", "LD": "30000 h", "n": "500 rpm",
          "R": "0.99", "kind": "ball", "LR": "-1000000"}})",
       "INVALID_INPUT Required catalogue rating of a rolling bearing: the rating life LR must be a positive number."},
      {R"({"key": "bearing_catalog_rating", "inputs": {"FD": "1.8 kN", "LD": "30000 h", "n": "500 rpm",
          "R": "0.99", "kind": "ball", "LR": "0"}})",
       "INVALID_INPUT Required catalogue rating of a rolling bearing: the rating life LR must be a positive number."},
  };
  // Each outcome is compared as the whole text, title included.
  check_requests(cases);
}

// The bolt group on doubles against its steps through the runtime: the same
// outcome, and the same count and exceeded flag under every work budget, for
// inputs it takes and inputs it leaves to the steps.
TEST(BoltedJoints, DoublesTakeTheRuntimeSteps) {
  // Builds a two-element runtime list. The rows are made by hand so that tuples, ints and texts
  // can sit among float rows.
  const auto row = [](ScriptValue x, ScriptValue y) { return ov::rt::new_list({x, y}); };
  // Float 0.0 shared by the hand-built rows.
  const ScriptValue F0 = ScriptValue::from_float(0.0);
  // Float 100.0 for the hand-built square corners.
  const ScriptValue F100 = ScriptValue::from_float(100.0);
  // A square whose second bolt is a tuple, not a list. The two bodies must agree on accepting or
  // refusing it.
  const Val tuple_row = ov::rt::new_list(
      {row(F0, F0), ov::rt::new_tuple({F0, F100}), row(F100, F0), row(F100, F100)});
  // The second bolt's x is the int 0. Mixed int and float coordinates must take the same path in
  // both bodies.
  const Val int_row = ov::rt::new_list({row(F0, F0), row(ScriptValue::from_int(0), F100), row(F100, F0)});
  // A row that is the text "ab" and not a pair of numbers. Both bodies must fail in the same way.
  const Val text_row = ov::rt::new_list({row(F0, F0), ov::rt::new_str("ab")});
  // Bolts on the parabola (0.5 i, 0.25 i²), so no three are in line and the distances all differ.
  const auto line_of = [](int n) {
    // Rows of doubles handed to the matrix helper.
    std::vector<std::vector<double>> rows;
    // With 40 rows this is the largest accepted group; with 41, and with 1, it gives the shape
    // refusal.
    for (int i = 0; i < n; ++i) rows.push_back({0.5 * i, 0.25 * i * i});
    // Wrapped as a Val, the bolts argument both bodies take.
    return Val(matrix(rows));
  };
  // Each row gives bolts, P and e to both bodies at once, so every case is a single comparison
  // triple.
  const struct {
    // Streamed with each failed expectation to name the row.
    const char* name;
    // Any runtime value, so matrices and the hand-built lists share one field.
    Val bolts;
    // Plain doubles, including 0, infinity, NaN and 1e300, to reach each refusal and overflow
    // path.
    double P, e;
  } cases[] = {
      {"worked example", matrix({{0, 0}, {0, 100}, {100, 0}, {100, 100}}), 20000.0, 0.25},
      {"load to the left", matrix({{0, 0}, {0, 100}, {100, 0}, {100, 100}}), 20000.0, -0.25},
      {"no eccentricity, every bolt alike", matrix({{0, 0}, {0, 100}, {100, 0}, {100, 100}}), 20000.0, 0.0},
      {"near tie", matrix({{0, 0}, {0, 100}, {100, 0}, {100, 100.0000001}}), 20000.0, 0.25},
      {"forty bolts on a parabola", line_of(40), 1500.0, 0.03},
      {"41 bolts", line_of(41), 1500.0, 0.03},
      {"one bolt", line_of(1), 1500.0, 0.03},
      {"a tuple row", tuple_row, 20000.0, 0.25},
      {"an int coordinate", int_row, 20000.0, 0.25},
      {"a row that is a text", text_row, 20000.0, 0.25},
      {"a row of three", matrix({{0, 0}, {0, 100, 1}}), 20000.0, 0.25},
      {"bolts that coincide", matrix({{0, 0}, {0, 0}}), 20000.0, 0.25},
      {"a polar sum that underflows", matrix({{0, 0}, {1e-160, 1e-160}}), 20000.0, 0.25},
      {"bolts 1e-150 mm apart", matrix({{0, 0}, {1e-150, 1e-150}}), 20000.0, 0.25},
      {"squares that overflow", matrix({{0, 0}, {1e300, 1e300}}), 20000.0, 0.25},
      {"an infinite coordinate", matrix({{0, 0}, {inf, 0}}), 20000.0, 0.25},
      {"a NaN coordinate", matrix({{0, 0}, {nan, 0}}), 20000.0, 0.25},
      {"forces that overflow", matrix({{0, 0}, {1e150, 0}}), 1e300, 1e300},
      // An infinite moment times a zero lever: the first force is NaN, so is
      // the largest, and no bolt reaches it.
      {"a NaN first force", matrix({{1, 0}, {0, 0}, {2, 0}}), 1e300, 1e300},
      {"P zero", matrix({{0, 0}, {0, 100}}), 0.0, 0.25},
      {"P infinite", matrix({{0, 0}, {0, 100}}), inf, 0.25},
      {"e NaN", matrix({{0, 0}, {0, 100}}), 20000.0, nan},
  };
  // Each case is run three ways on both bodies, and all three results must match.
  for (const auto& c : cases) {
    // The body on doubles, as the engine calls it.
    const auto fast = [&] { return me::eccentric_bolt_group(c.bolts, c.P, c.e); };
    // The same computation through the runtime steps. Any row the double path cannot take must
    // fall back to these steps.
    const auto steps = [&] { return me::detail::eccentric_bolt_group_steps(c.bolts, c.P, c.e); };
    // Both must give the same outcome, whether a solved answer, a refusal or an error such as
    // Overflow.
    EXPECT_EQ(run_outcome(fast), run_outcome(steps)) << c.name;
    // Both must give the same underflow count.
    EXPECT_EQ(underflow_runs(fast), underflow_runs(steps)) << c.name;
    // Both must give the same counted work under each budget, so switching between them never
    // moves where a work limit cuts in.
    EXPECT_EQ(work_trace(fast), work_trace(steps)) << c.name;
  }
}

// ---------------------------------------------------------------------------
// The counted work of the bolt group and the worked examples, under every
// budget up to the whole count: the work limit cuts a solve off by these, so
// they stay those of the bodies' Python form (see work_trace.hpp).

TEST(MachineElementsWork, CountsUnderEveryBudget) {
  // Bolts with int coordinates and a tuple first row, so the counted work on this path can be
  // checked against the all-float square. It counts 56 against 68.
  const ScriptValue int_bolts =
      ov::rt::new_list({ov::rt::new_tuple({ScriptValue::from_int(0), ScriptValue::from_int(0)}),
                        ov::rt::new_list({ScriptValue::from_int(30), ScriptValue::from_float(0.0)}),
                        ov::rt::new_list({ScriptValue::from_int(0), ScriptValue::from_int(60)})});
  // Each case pairs a body call with its expected trace text. The text gives the total work first,
  // then the entries the budget sweep must reproduce.
  const struct {
    // Names the case when its trace differs.
    const char* what;
    // Wrapped as std::function so that capturing and non-capturing calls share one array.
    std::function<ov::rt::ScriptResult()> body;
    // The expected trace in its written form, parsed by expected_trace before comparing.
    std::string trace;
  } cases[] = {
      {"bolt group",
       [] {
         // The worked bolt square at P 20000 N and e 0.25 m, whose counted total is 68.
         return me::eccentric_bolt_group(matrix({{0, 0}, {0, 100}, {100, 0}, {100, 100}}), 20000.0, 0.25);
       },
       "work 68; over 3+1 4+1 5+1 8+1 11+1 14+1 19+3 20+3 21+2 22+2 23+2 24+1 25+1 26+1 "
       "29+2 30+2 31+2 32+1 33+1 34+1 37+2 38+2 39+2 40+1 41+1 42+1 45+2 46+2 47+2 48+1 "
       "49+1 50+1 53+1 54+1 55+1 61+2 62+1 63+1"},
      {"bolt group, ints and a tuple", [&] { return me::eccentric_bolt_group(int_bolts, 20000.0, -0.1); },
       "work 56; over 3+1 4+1 5+1 8+1 11+1 16+3 17+3 18+2 19+2 20+2 21+1 22+1 23+1 26+2 "
       "27+2 28+2 29+1 30+1 31+1 34+2 35+2 36+2 37+1 38+1 39+1 42+1 43+1 49+2 50+1 51+1"},
      {"four-bar, open",
       [] { return me::four_bar_linkage_position(2.0, 7.0, 9.0, 6.0, 0.5235987755982988, text("open")); },
       "work 74; over 4+14 5+15 6+16 7+16 8+15 9+14 10+13 11+12 12+12 13+12 14+12 15+12 "
       "16+11 17+12 18+12 19+11 20+10 21+9 22+8 23+8 24+8 25+8 26+8 27+7 28+6 29+6 30+6 31+6 "
       "32+6 33+6 34+6 35+6 36+5 37+4 38+4 39+4 40+4 41+4 42+4 43+4 44+4 45+3 46+3 47+2 48+2 "
       "49+2 50+2 51+1 52+1 55+3 56+2 57+2 58+2 59+1 67+1 68+1"},
      {"four-bar, crossed", [] { return me::four_bar_linkage_position(2.0, 7.0, 9.0, 6.0, 2.0, text("crossed")); },
       "work 74; over 4+14 5+15 6+16 7+16 8+15 9+14 10+13 11+12 12+12 13+12 14+12 15+12 "
       "16+11 17+12 18+12 19+11 20+10 21+9 22+8 23+8 24+8 25+8 26+8 27+7 28+6 29+6 30+6 31+6 "
       "32+6 33+6 34+6 35+6 36+5 37+4 38+4 39+4 40+4 41+4 42+4 43+4 44+4 45+3 46+3 47+2 48+2 "
       "49+2 50+2 51+1 52+1 55+3 56+2 57+2 58+2 59+1 67+1 68+1"},
      {"bearing life",
       [] { return me::bearing_life_reliability(30000.0, 4000.0, rpm1500, 0.9, text("ball"), 1e6, none, none, none); },
       "work 29; over 9+2 10+2 11+1 13+3 14+2 15+2 16+2 17+3 18+2 19+2 20+2 21+1"},
      {"bearing life, roller, given Weibull",
       [] { return me::bearing_life_reliability(30000.0, 4000.0, rpm1500, 0.9, text("roller"), 1e6, 0.0, 4.0, 1.5); },
       "work 30; over 9+3 10+2 11+2 12+1 14+3 15+2 16+2 17+2 18+3 19+2 20+2 21+2 22+1"},
      {"bearing rating",
       [] {
         // The rating worked example, with R 0.99 and af 1.2. It needs 28 units, one fewer than
         // the ball-bearing life call.
         return me::bearing_catalog_rating(1800.0, 108000000.0, 52.35987755982988, 0.99, text("ball"), 1.2, 1e6, none,
                                           none, none);
       },
       "work 28; over 10+4 11+3 12+3 13+3 14+2 15+1 17+2 18+1 19+1 20+1 21+1"},
  };
  // The four-bar open case at 30 degrees and the crossed case at 2.0 rad expect identical traces.
  // Neither the branch nor the angle changes the counted work there.
  for (const auto& c : cases) EXPECT_EQ(work_trace(c.body), expected_trace(c.trace)) << c.what;
}

}  // namespace
