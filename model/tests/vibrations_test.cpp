// The vibration bodies called directly: the worked examples and the other
// cases whose values the textbook formulas give, every refusal in the order
// the checks run, and extreme inputs. Expected numbers were recomputed in
// CPython 3 with the same float operations in the same order (and the same
// 12-digit rounding); those of the bodies that loop come from
// tests/oracles/vibrations.py, which also checks the speeds against
// mpmath's eigenvalues.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/number_text.hpp"
#include "engine/core/request.hpp"
#include "engine/runtime/work.hpp"
#include "model/framework/model.hpp"
#include "model/procedures/vibrations.hpp"
#include "model/tests/procedure_outcome.hpp"
#include "model/tests/solve_outcome.hpp"
#include "model/tests/work_trace.hpp"

namespace {

using namespace me::test;
using me::test::nan;  // not the C library's nan()
using ov::rt::ScriptValue;
using ov::rt::Val;

TEST(SdofNaturalFrequency, OutputsAndRefusals) {
  // Zero, negative and infinite values of either input all meet this one message, so the body does
  // not tell them apart.
  const std::string not_positive = refusal("m and k must be a positive number");
  // With m = 20 and k = 8000, omega_n = sqrt(8000 / 20) = 20 rad/s, f_n = 20 / 2π = 3.18309886184
  // Hz and period = 2π / 20 = 0.314159265359 s. The deflection 24.516625 mm equals 20 · 9.80665 /
  // 8000 m, the weight under standard gravity divided by k.
  const ProcedureCase<2> cases[] = {
      {"worked example", {20.0, 8000.0},
       R"({"omega_n":20.0,"f_n":3.18309886184,"period":0.314159265359,"static_deflection_mm":24.516625})"},
      {"zero mass", {0.0, 8000.0}, not_positive},
      {"negative stiffness", {20.0, -1.0}, not_positive},
      {"infinite mass", {inf, 8000.0}, not_positive},
  };
  // Each case carries a name, the body's inputs in call order and the expected text: either the
  // result as JSON rounded to twelve digits, or a refusal.
  check_cases(me::sdof_natural_frequency, cases);
}

// With m = 10, c = 40 and k = 4000, c_critical = 2·sqrt(k·m) = 400 and zeta = 40 / 400 = 0.1. Then
// omega_d = 20·sqrt(1 − 0.01) = 19.8997487421 and the log decrement is 2π·0.1 / sqrt(0.99) =
// 0.6314838834. At zeta 1 and 2, omega_d, f_d and the decrement are all reported as 0.
TEST(DampedSdofParameters, RegimesAndRefusals) {
  // The last two cases fix the order of checks. A negative c is reported only once m and k pass:
  // with m = 0 the m-and-k message wins.
  const ProcedureCase<3> cases[] = {
      {"worked example, underdamped", {10.0, 40.0, 4000.0},
       R"({"omega_n":20.0,"zeta":0.1,"omega_d":19.8997487421,"f_d":3.1671433786,"c_critical":400.0,)"
       R"("log_decrement":0.6314838834,"regime":"underdamped"})"},
      {"overdamped", {10.0, 800.0, 4000.0},
       R"({"omega_n":20.0,"zeta":2.0,"omega_d":0.0,"f_d":0.0,"c_critical":400.0,"log_decrement":0.0,)"
       R"("regime":"overdamped"})"},
      {"exactly critical", {1.0, 2.0, 1.0},
       R"({"omega_n":1.0,"zeta":1.0,"omega_d":0.0,"f_d":0.0,"c_critical":2.0,"log_decrement":0.0,)"
       R"("regime":"critically damped"})"},
      {"undamped", {10.0, 0.0, 4000.0},
       R"({"omega_n":20.0,"zeta":0.0,"omega_d":20.0,"f_d":3.18309886184,"c_critical":400.0,"log_decrement":0.0,)"
       R"("regime":"underdamped"})"},
      {"negative damping, after m and k", {10.0, -1.0, 4000.0}, refusal("c must be zero or positive")},
      {"m before c", {0.0, -1.0, 4000.0}, refusal("m and k must be a positive number")},
  };
  check_cases(me::damped_sdof_parameters, cases);
}

// With m = 1 and k = 100, omega_n = 10 and c_critical = 20, so c = 2, 20 and 30 give zeta 0.1, 1
// and 1.5. The critical case at t = 0.1 traces as x = (x0 + omega_n·x0·t)·e^(−omega_n·t) =
// 0.02·e^(−1) = 0.00735758882343 m. The undamped case gives x0·cos(1) = 0.00540302305868.
TEST(SdofFreeResponse, ThreeSolutionsAndRefusals) {
  // A c of 20.00000001, a relative offset of 5e-10, is answered exactly as the critical case. At
  // 20.0000001, an offset of 5e-9, x already differs in its tenth digit. The refusal cases put m
  // and k before c and t.
  const ProcedureCase<6> cases[] = {
      {"worked example, underdamped", {1.0, 2.0, 100.0, 0.01, 0.0, 0.5},
       R"({"x":0.000985506676186,"x_mm":0.985506676186,"v":0.0588696793501})"},
      {"critically damped", {1.0, 20.0, 100.0, 0.01, 0.0, 0.1},
       R"({"x":0.00735758882343,"x_mm":7.35758882343,"v":-0.0367879441171})"},
      {"overdamped", {1.0, 30.0, 100.0, 0.01, 0.0, 0.1},
       R"({"x":0.00786645599303,"x_mm":7.86645599303,"v":-0.0272608937663})"},
      {"inside the critical band", {1.0, 20.00000001, 100.0, 0.01, 0.0, 0.1},
       R"({"x":0.00735758882343,"x_mm":7.35758882343,"v":-0.0367879441171})"},
      {"just outside the band", {1.0, 20.0000001, 100.0, 0.01, 0.0, 0.1},
       R"({"x":0.00735758882956,"x_mm":7.35758882956,"v":-0.0367879439945})"},
      {"undamped", {1.0, 0.0, 100.0, 0.01, 0.0, 0.1},
       R"({"x":0.00540302305868,"x_mm":5.40302305868,"v":-0.0841470984808})"},
      {"t = 0 gives back x0 and v0", {1.0, 2.0, 100.0, 0.01, 0.0, 0.0}, R"({"x":0.01,"x_mm":10.0,"v":0.0})"},
      {"negative time", {1.0, 2.0, 100.0, 0.01, 0.0, -1.0}, refusal("c and t must be zero or positive")},
      {"m and k first", {0.0, -2.0, 100.0, 0.01, 0.0, -1.0}, refusal("m and k must be a positive number")},
      {"infinite start", {1.0, 2.0, 100.0, inf, 0.0, 0.5}, refusal("x0 and v0 must be a finite number")},
  };
  check_cases(me::sdof_free_response, cases);
}

// At r = 1 with zeta = 0.1, the static deflection F0/k = 0.025 m is magnified by 1/(2·zeta) = 5 to
// X = 0.125 m, with a 90° phase. Undamped at r = 0.5 the factor is 1/(1 − 0.25) = 1.333. At r =
// 1.5 it is 1/|1 − 2.25| = 0.8, and the phase jumps to 180°.
TEST(ForcedVibrationAmplitude, PhaseRangeAndResonance) {
  // A negative c reaches its own message only when m, k, F0 and omega are all positive; with m = 0
  // the positivity message comes first.
  const ProcedureCase<5> cases[] = {
      {"worked example, damped resonance", {10.0, 40.0, 4000.0, 100.0, 20.0},
       R"({"X":0.125,"X_mm":125.0,"phase_deg":90.0,"magnification":5.0,"r":1.0})"},
      {"undamped, below", {10.0, 0.0, 4000.0, 100.0, 10.0},
       R"({"X":0.0333333333333,"X_mm":33.3333333333,"phase_deg":0.0,"magnification":1.33333333333,"r":0.5})"},
      {"undamped, above", {10.0, 0.0, 4000.0, 100.0, 30.0},
       R"({"X":0.02,"X_mm":20.0,"phase_deg":180.0,"magnification":0.8,"r":1.5})"},
      // A damping of -0.0 passes the check; its phase above resonance is
      // still 180, not -180.
      {"damping -0.0, above", {10.0, -0.0, 4000.0, 100.0, 30.0},
       R"({"X":0.02,"X_mm":20.0,"phase_deg":180.0,"magnification":0.8,"r":1.5})"},
      {"undamped resonance", {10.0, 0.0, 4000.0, 100.0, 20.0},
       refusal("undamped resonance: the amplitude grows without bound")},
      {"m before c", {0.0, -1.0, 4000.0, 100.0, 20.0}, refusal("m, k, F0 and omega must be a positive number")},
      {"negative damping", {10.0, -1.0, 4000.0, 100.0, 20.0}, refusal("c must be zero or positive")},
  };
  check_cases(me::forced_vibration_amplitude, cases);
}

// With k/M = 4000, r² = 10000 / 4000 = 2.5, so X = mu·e·r² / (M·|1 − r²|) = 0.0625 / 150 =
// 0.000416666666667 m. With c = 0 the transmitted force equals k·X = 166.67 N. The unbalance force
// is mu·e·omega² = 0.5·0.05·10000 = 250 N.
TEST(RotatingUnbalanceResponse, OutputsAndRefusals) {
  // mu must be strictly less than M: mu equal to M is refused with the same text as mu above M.
  const std::string mass = refusal("the unbalanced mass must be part of the total mass M");
  // In the resonance case k = 1e6 makes omega_n = sqrt(1e6 / 100) = 100 rad/s, equal to omega, so
  // r is exactly 1. The last case shows that positivity of M, mu, e, k and omega is checked before
  // the sign of c.
  const ProcedureCase<6> cases[] = {
      {"worked example", {100.0, 0.5, 0.05, 400000.0, 0.0, 100.0},
       R"({"X":0.000416666666667,"X_mm":0.416666666667,"F_transmitted":166.666666667,"F_unbalance":250.0})"},
      {"unbalance above M", {100.0, 200.0, 0.05, 400000.0, 0.0, 100.0}, mass},
      {"unbalance equal to M", {100.0, 100.0, 0.05, 400000.0, 0.0, 100.0}, mass},
      {"undamped resonance", {100.0, 0.5, 0.05, 1000000.0, 0.0, 100.0}, refusal("undamped resonance")},
      {"positivity first", {100.0, 0.5, 0.0, 400000.0, -1.0, 100.0},
       refusal("M, mu, e, k and omega must be a positive number")},
  };
  check_cases(me::rotating_unbalance_response, cases);
}

// Inputs whose formulas, as first written, take differences of nearly equal
// values: an undamped resonance typed in decimals (k - m omega^2 is a
// rounding residue, not 0), heavy damping (the slow rate of the overdamped
// response), the first instants of an underdamped motion (its velocity) and
// a disk near a bearing (the influence coefficients). Expected values are
// the exact formulas evaluated by mpmath at 50 digits on the same doubles
// (tests/oracles/cancellations.py).
TEST(Vibrations, CancellationsKeepTheirDigits) {
  // All three decimal resonances below expect this refusal. The forced body must therefore treat k
  // − m·omega² as zero even when the doubles leave a rounding residue there.
  const std::string forced_resonance = refusal("undamped resonance: the amplitude grows without bound");
  // Each helper returns a thunk, not a result, so check_calls runs the body itself. forced fixes c
  // = 0 and F0 = 100, leaving m, k and omega free. At ratio 1.0001, X = 1 / |1 − 1.00020001| =
  // 4999.75 m.
  const auto forced = [](double m, double k, double omega) {
    return [=] { return me::forced_vibration_amplitude(m, 0.0, k, 100.0, omega); };
  };
  // unbalance fixes M = 1, mu = 0.5, e = 0.05 and c = 0. With k = 100 and omega = 10.001, X =
  // 0.025·1.00020001 / 0.00020001 = 125.01875 m and F_unbalance = 0.025·100.020001 = 2.5005 N.
  const auto unbalance = [](double k, double omega) {
    return [=] { return me::rotating_unbalance_response(1.0, 0.5, 0.05, k, 0.0, omega); };
  };
  // free fixes m = 1, k = 100 (so omega_n = 10), x0 = 0.01 and v0 = 0. In the heavy-damping cases
  // t equals c/k, so the slow rate k/c times t is 1. That gives x ≈ 0.01·e^(−1) and v ≈ −x·k/c,
  // for example −3.679e-8 at c = 1e7. At very small t, v ≈ −omega_n²·x0·t = −5e-13.
  const auto free = [](double c, double t) {
    return [=] { return me::sdof_free_response(1.0, c, 100.0, 0.01, 0.0, t); };
  };
  // Disks of the given masses (kg) at the given places (m) on a span L of a
  // shaft with E = 200 GPa and I = 2e-7 m^4.
  const auto disks = [](auto body, std::vector<double> m, std::vector<double> x, double L) {
    // Every call has EI = 2e11·2e-7 = 4e4 N·m². One disk 5e-12 m from a bearing on L = 1 m gives k
    // = 3·EI·L/(a²b²) = 1.2e5 / 2.5e-23 = 4.8e27 N/m, and omega = sqrt(4.8e27 / 50) = 9.798e12
    // rad/s. On the 1e10 m span, a 50 kg disk at 0.5 m gives 9.798e-4 rad/s in the same way.
    return [=] { return body(ov::rt::float_list_value(m), ov::rt::float_list_value(x), L, 2e11, 2e-7); };
  };
  // For one disk the Dunkerley and Rayleigh entries expect the same omega_cr. For the two disks
  // near the bearings, Dunkerley's 41403933936.5 lies below Rayleigh's 46070044534.2.
  check_calls({
      {"forced, 1 kg on 0.01 N/m at 0.1 rad/s", forced(1.0, 0.01, 0.1), forced_resonance},
      {"forced, 0.3 kg on 2.7 N/m at 3 rad/s", forced(0.3, 2.7, 3.0), forced_resonance},
      {"forced, 2.5 kg on 0.1 N/m at 0.2 rad/s", forced(2.5, 0.1, 0.2), forced_resonance},
      // A ratio that differs from 1 in the digits shown is answered.
      {"forced, ratio 1.0001", forced(1.0, 100.0, 10.001),
       R"({"X":4999.7500125,"X_mm":4999750.0125,"phase_deg":180.0,"magnification":4999.7500125,"r":1.0001})"},
      {"unbalance, 0.01 N/m at 0.1 rad/s", unbalance(0.01, 0.1), refusal("undamped resonance")},
      {"unbalance, ratio 1.0001", unbalance(100.0, 10.001),
       R"({"X":125.018750313,"X_mm":125018.750313,"F_transmitted":12501.8750313,"F_unbalance":2.500500025})"},
      {"free response, zeta 5e5", free(1e7, 1e5),
       R"({"x":0.00367879441171,"x_mm":3.67879441171,"v":-3.67879441172e-08})"},
      {"free response, zeta 5e7", free(1e9, 1e7),
       R"({"x":0.00367879441171,"x_mm":3.67879441171,"v":-3.67879441171e-10})"},
      // From zeta 1e8 the slow rate once came out as exactly 0.
      {"free response, zeta 1e8", free(2e9, 2e7),
       R"({"x":0.00367879441171,"x_mm":3.67879441171,"v":-1.83939720586e-10})"},
      // Early in an underdamped motion the velocity once kept 5 digits.
      {"free response, zeta 0.1 at 5e-13 s", free(2.0, 5e-13), R"({"x":0.01,"x_mm":10.0,"v":-5e-13})"},
      {"free response, zeta 0.1 at 5e-9 s", free(2.0, 5e-9), R"({"x":0.01,"x_mm":10.0,"v":-4.999999975e-09})"},
      // A disk near a bearing, or a span far longer than the disk's place,
      // once took the influence coefficients from a difference of squares.
      {"Dunkerley, disk 5e-12 m from a bearing", disks(me::dunkerley_critical_speed, {50}, {5e-12}, 1.0),
       R"({"omega_cr":9797958971180.0,"N_cr_rpm":93563616148500.0})"},
      {"Rayleigh, disk 5e-12 m from a bearing", disks(me::rayleigh_critical_speed, {50}, {5e-12}, 1.0),
       R"({"omega_cr":9797958971180.0,"N_cr_rpm":93563616148500.0,"deflections_mm":[1.02152604166e-22]})"},
      {"Dunkerley, span 1e10 m", disks(me::dunkerley_critical_speed, {50}, {0.5}, 1e10),
       R"({"omega_cr":0.000979795897162,"N_cr_rpm":0.00935636161527})"},
      {"Rayleigh, span 1e10 m", disks(me::rayleigh_critical_speed, {50}, {0.5}, 1e10),
       R"({"omega_cr":0.000979795897162,"N_cr_rpm":0.00935636161527,"deflections_mm":[10215260415.6]})"},
      {"Dunkerley, disks 1e-9 m from each bearing",
       disks(me::dunkerley_critical_speed, {50, 20}, {1e-9, 0.999999999}, 1.0),
       R"({"omega_cr":41403933936.5,"N_cr_rpm":395378444967.0})"},
      {"Rayleigh, disks 1e-9 m from each bearing",
       disks(me::rayleigh_critical_speed, {50, 20}, {1e-9, 0.999999999}, 1.0),
       R"({"omega_cr":46070044534.2,"N_cr_rpm":439936518965.0,)"
       R"("deflections_mm":[4.90332496872e-18,3.6774935965e-18]})"},
  });
}

// The worked example traces as TR = 1/|1 − 2²| = 1/3, with isolation (1 − TR)·100 = 66.67 %. At
// resonance with zeta = 0.1, TR = sqrt(1 + 0.2²)/0.2 = 5.0990. In the two cases where TR exceeds
// 1, isolation is 0 rather than negative.
TEST(VibrationTransmissibility, OutputsAndRefusals) {
  // The negative-damping case also has r = 0, so zeta is checked before r.
  const ProcedureCase<2> cases[] = {
      {"worked example", {0.0, 2.0}, R"({"TR":0.333333333333,"isolation_percent":66.6666666667})"},
      {"damped resonance", {0.1, 1.0}, R"({"TR":5.09901951359,"isolation_percent":0.0})"},
      {"amplification", {0.0, 1.2}, R"({"TR":2.27272727273,"isolation_percent":0.0})"},
      {"isolation", {0.05, 3.0}, R"({"TR":0.13041216752,"isolation_percent":86.958783248})"},
      {"undamped resonance", {0.0, 1.0}, refusal("undamped resonance: the transmissibility is unbounded")},
      {"negative damping", {-0.1, 0.0}, refusal("zeta must be zero or positive")},
      {"zero ratio", {0.1, 0.0}, refusal("the frequency ratio r must be a positive number")},
  };
  check_cases(me::vibration_transmissibility, cases);
}

// With TR = 0.1 the ratio needs r² = 1 + 1/TR = 11, so r = 3.31662479036. Then k = m·omega²/r² =
// 200·24674.011 / 11 = 448618.38 N/m. The static deflection is g/omega_n² = 9.80665 / 2243.09 m =
// 4.372 mm.
TEST(VibrationIsolatorDesign, OutputsAndRefusals) {
  // TR must satisfy 0 < TR < 1. The ends 0 and 1, values above 1 and NaN all meet this one
  // message.
  const std::string range = refusal("the target transmissibility must lie strictly between 0 and 1");
  // This omega equals 25 Hz times 2π; the units test below writes the same value as "25 Hz*rev".
  const double omega = 157.07963267948966;
  // The last case pairs m = 0 with an out-of-range TR, so m and omega are checked before TR.
  const ProcedureCase<3> cases[] = {
      {"worked example", {200.0, omega, 0.1},
       R"({"k":448618.381868,"f_n":7.53778361444,"r":3.31662479036,"static_deflection_mm":4.37193409649})"},
      {"TR above 1", {200.0, omega, 1.5}, range},
      {"TR of 1", {200.0, omega, 1.0}, range},
      {"TR of 0", {200.0, omega, 0.0}, range},
      {"NaN TR", {200.0, omega, nan}, range},
      {"mass first", {0.0, omega, 1.5}, refusal("m and omega must be a positive number")},
  };
  check_cases(me::vibration_isolator_design, cases);
}

// ---------------------------------------------------------------------------
// Two rotors, chains, beams and shafts with disks

Val rows(std::initializer_list<Val> rs) { return ov::rt::list_of(rs); }

// The result is a pair: the eigenvalues in ascending order, and one eigenvector per eigenvalue in
// the same order. For [[2, 1], [1, 2]] the values are 1 and 3, to rounding, with vectors (1,
// −1)/√2 and (1, 1)/√2. Flipping the off-diagonal sign flips the signs of the vector components as
// shown.
TEST(EigenSymmetric, ValuesAscendingWithTheirVectors) {
  // Equal diagonal entries give unit vectors in index order. A 1 × 1 matrix returns its entry with
  // vector [1], and an empty matrix returns two empty lists.
  const ProcedureCase<1> cases[] = {
      {"theta +0", {rows({list({2, 1}), list({1, 2})})},
       "[[0.9999999999999998,2.9999999999999996],"
       "[[0.7071067811865475,-0.7071067811865475],[0.7071067811865475,0.7071067811865475]]]"},
      {"theta -0", {rows({list({2, -1}), list({-1, 2})})},
       "[[0.9999999999999998,2.9999999999999996],"
       "[[0.7071067811865475,0.7071067811865475],[-0.7071067811865475,0.7071067811865475]]]"},
      {"diagonal", {rows({list({5, 0}), list({0, 3})})}, "[[3.0,5.0],[[0.0,1.0],[1.0,0.0]]]"},
      {"equal diagonal keeps index order", {rows({list({2, 0}), list({0, 2})})}, "[[2.0,2.0],[[1.0,0.0],[0.0,1.0]]]"},
      {"one by one", {rows({list({7})})}, "[[7.0],[[1.0]]]"},
      {"empty", {rows({})}, "[[],[]]"},
  };
  check_cases(me::eigen_symmetric, cases);
}

// vectors[m] belongs to values[m]. For 3 − √3, the vector (0.2113, −0.5774, 0.7887) satisfies the
// first row: 4·0.2113 − 0.5774 = 0.2679 = 1.268·0.2113.
TEST(EigenSymmetric, ThreeByThreeAfterAllSweepsAndInputUnchanged) {
  const Val matrix = rows({list({4, 1, 0}), list({1, 3, 1}), list({0, 1, 2})});
  // The matrix's text is taken before the call and compared again at the end, so the solver must
  // leave the list it is given unchanged.
  const std::string before = outcome(matrix);
  // unpack<2> splits the returned pair; the dereference assumes the call succeeded.
  const auto [values, vectors] = *ov::rt::unpack<2>(me::eigen_symmetric(matrix));
  // The tridiagonal matrix has the exact eigenvalues 3 − √3, 3 and 3 + √3.
  const double expected_values[] = {3 - std::sqrt(3.0), 3, 3 + std::sqrt(3.0)};
  const double expected_vectors[3][3] = {{0.211324865405, -0.577350269190, 0.788675134595},
                                         {-0.577350269190, 0.577350269190, 0.577350269190},
                                         {0.788675134595, 0.577350269190, 0.211324865405}};
  for (int m = 0; m < 3; ++m) {
    EXPECT_NEAR(ov::rt::item(values, Val(m)).value().as_float(), expected_values[m], 1e-12);
    for (int k = 0; k < 3; ++k) {
      // item takes the m-th vector and then its k-th component. The 1e-12 tolerance allows only
      // rounding differences.
      EXPECT_NEAR(ov::rt::item(ov::rt::item(vectors, Val(m)), Val(k)).value().as_float(), expected_vectors[m][k], 1e-12);
    }
  }
  EXPECT_EQ(outcome(matrix), before);
}

// A matrix times a power of two far from 1 is solved as the matrix itself:
// its eigenvalues times that power, digit for digit, and the same vectors.
// Unscaled, its squares would leave the doubles in the sweeps' tests.
TEST(EigenSymmetric, APowerOfTwoChangesNoDigit) {
  const std::vector<std::vector<double>> rows_of = {{4, 1, 0, 0.5}, {1, 3, 1, 0}, {0, 1, 2, -1}, {0.5, 0, -1, 5}};
  // scaled returns the eigenvalues brought back by ldexp together with the vectors' text. Equality
  // with plain therefore compares values bit for bit and vectors digit for digit.
  const auto scaled = [&](int exponent) {
    std::vector<std::vector<double>> scaled_rows = rows_of;
    // ldexp multiplies by an exact power of two, so each entry is scaled with no rounding as long
    // as it stays a normal double.
    for (auto& row : scaled_rows)
      for (double& x : row) x = std::ldexp(x, exponent);
    const auto [values, vectors] = *ov::rt::unpack<2>(me::eigen_symmetric(matrix(scaled_rows)));
    std::vector<double> unscaled_values;
    for (int m = 0; m < 4; ++m) {
      // Scaling by −exponent undoes the forward scaling exactly, so any difference from plain
      // comes from the solver itself.
      unscaled_values.push_back(std::ldexp(ov::rt::item(values, Val(m)).value().as_float(), -exponent));
    }
    return std::pair{unscaled_values, outcome(vectors)};
  };
  // plain is the solve at exponent 0, the reference for every scaled solve.
  const auto plain = scaled(0);
  // The exponents cover both signs and three sizes each. Streaming the exponent labels a failing
  // comparison.
  for (const int exponent : {-1000, -600, -401, 401, 600, 1000}) EXPECT_EQ(scaled(exponent), plain) << exponent;
}

// Chains and shafts whose stiffness lies far from 1: the squares of the
// entries leave the doubles in the sweeps' tests, where a lost square once
// ended the sweeps early (omega[1] of the chain 2.16037141966e-81,
// omega[2] of the shaft 1.13607773773e+81) or before any rotation (the
// chain of 1e-167 springs, refused). Expected values are mpmath's
// eigenvalues at 50 digits (tests/oracles/cancellations.py).
TEST(EigenSymmetric, StiffnessFarFromOneKeepsItsDigits) {
  // chain gives a fixed-free chain of n masses n springs of one stiffness, and any other ends n +
  // 1, which matches the counts the chain body demands.
  const auto chain = [](std::vector<double> masses, double spring, const char* ends) {
    return [=] {
      const std::size_t count = masses.size() + (std::string(ends) == "fixed-fixed" ? 1 : 0);
      return me::mdof_spring_mass_chain(ov::rt::float_list_value(masses),
                                        ov::rt::float_list_value(std::vector<double>(count, spring)), text(ends));
    };
  };
  // disks places 10, 20, 30 and 40 kg at 0.2, 0.4, 0.6 and 0.8 m on a 1 m span, varying only E.
  // The expected speeds go as sqrt(E): E = 2e167 and 2e165 differ by a factor of 10 in every
  // omega.
  const auto disks = [](double E) {
    return [=] { return me::shaft_whirling_speeds(list({10, 20, 30, 40}), list({0.2, 0.4, 0.6, 0.8}), 1.0, E, 2e-7); };
  };
  // Two equal masses and springs, fixed-free, give omega = sqrt(k/m)·0.618 and ·1.618 with mode1
  // [0.618, 1]. For springs of 1e-10 on masses of 1e300, sqrt(k/m) = 1e-155, hence 6.18e-156. The
  // refused case expects range_left, a refusal text from the shared test helpers.
  check_calls({
      {"chain, springs 1e-161", chain({1, 2, 3, 4}, 1e-161, "fixed-free"),
       R"({"omega":[6.16189557635e-82,2.08682059267e-81,3.2485041898e-81,4.88665298938e-81],)"
       R"("f_Hz":[9.80696139792e-83,3.32127812669e-82,5.17015499461e-82,7.77734978434e-82],)"
       R"("mode1":[0.305622673285,0.599641172402,0.848124171625,1.0]})"},
      {"chain, springs 1e-167", chain({2, 1}, 1e-167, "fixed-free"),
       R"({"omega":[1.71141233726e-84,4.13171487543e-84],"f_Hz":[2.72379733144e-85,6.57582845871e-85],)"
       R"("mode1":[0.707106781187,1.0]})"},
      {"chain, springs 1e+160", chain({1, 2, 3, 4}, 1e160, "fixed-fixed"),
       R"({"omega":[3.82115017063e+79,7.44215959605e+79,1.03864819279e+80,1.5453178694e+80],)"
       R"("f_Hz":[6.08154937951e+78,1.18445648699e+79,1.65305994015e+79,2.45944977564e+79],)"
       R"("mode1":[0.461559560291,0.85572593856,1.0,0.706238402646]})"},
      // The mass-normalised entries, 1e-310, are below the normal doubles
      // but keep 13 digits: the answer holds to its 12.
      {"chain, masses 1e300, springs 1e-10", chain({1e300, 1e300}, 1e-10, "fixed-free"),
       R"({"omega":[6.1803398875e-156,1.61803398875e-155],"f_Hz":[9.83631643083e-157,2.575181074e-156],)"
       R"("mode1":[0.61803398875,1.0]})"},
      // With springs of 1e-16 they keep 7: refused.
      {"chain, masses 1e300, springs 1e-16", chain({1e300, 1e300}, 1e-16, "fixed-free"), range_left},
      {"four disks, E 2e167", disks(2e167),
       R"({"omega":[1.75786165362e+80,7.40070068416e+80,1.65733984084e+81,2.94689489935e+81],)"
       R"("N_rpm":[1.67863422868e+81,7.06714857736e+81,1.58264296832e+82,2.81407734003e+82]})"},
      {"four disks, E 2e165", disks(2e165),
       R"({"omega":[1.75786165362e+79,7.40070068416e+79,1.65733984084e+80,2.94689489935e+80],)"
       R"("N_rpm":[1.67863422868e+80,7.06714857736e+80,1.58264296832e+81,2.81407734003e+81]})"},
      {"four disks, E 2e-145", disks(2e-145),
       R"({"omega":[1.75786165362e-76,7.40070068416e-76,1.65733984084e-75,2.94689489935e-75],)"
       R"("N_rpm":[1.67863422868e-75,7.06714857736e-75,1.58264296832e-74,2.81407734003e-74]})"},
  });
}

// The counted work of the solver and of a chain around it: a budget that
// admits all of it lets them finish, one short ends them with the work limit.
TEST(EigenSymmetric, CountedWorkAndItsLimit) {
  // Each case pairs a body with its exact counted work. body is a std::function, so the same call
  // can run again under each budget.
  struct Case {
    const char* name;
    std::function<ov::rt::ScriptResult()> body;
    std::uint64_t work;
  };
  const Case cases[] = {
      {"3 x 3, all sweeps",
       [] { return me::eigen_symmetric(rows({list({4, 1, 0}), list({1, 3, 1}), list({0, 1, 2})})); }, 20000},
      {"2 x 2", [] { return me::eigen_symmetric(rows({list({2, 1}), list({1, 2})})); }, 53},
      {"chain, worked example",
       [] { return me::mdof_spring_mass_chain(list({2, 1}), list({2000, 1000}), text("fixed-free")); }, 5157},
      {"chain of 5 between walls",
       [] {
         return me::mdof_spring_mass_chain(list({1, 2, 3, 2, 1}), list({1000, 500, 800, 800, 500, 1000}),
                                           text("fixed-fixed"));
       },
       101879},
      // Entries near 1e-161 are taken times 2^534 and the eigenvalues back:
      // 16 + 4 products more than the chain of springs 2^534 times as stiff
      // (50535), whose sweeps are the same.
      {"chain of 4, springs 1e-161",
       [] {
         return me::mdof_spring_mass_chain(list({1, 2, 3, 4}), list({1e-161, 1e-161, 1e-161, 1e-161}),
                                           text("fixed-free"));
       },
       50555},
  };
  for (const Case& c : cases) {
    // The work of an unlimited run is the difference of the global counter across it, and it must
    // equal c.work exactly.
    const std::uint64_t start = ov::rt::work_counter();
    EXPECT_TRUE(c.body()) << c.name;
    EXPECT_EQ(ov::rt::work_counter() - start, c.work) << c.name;
    // Three budgets are tried per case. The exact count must still succeed, while one short and
    // half must fail with the work-limit refusal. refused is true only for that error, so a
    // failure of any other kind also fails the check.
    for (const std::uint64_t budget : {c.work, c.work - 1, c.work / 2}) {
      ov::rt::WorkBudget limit(budget);
      const ov::rt::ScriptResult result = c.body();
      const bool refused = !result && result.error() == ov::rt::ScriptError::unsupported("work limit");
      EXPECT_EQ(refused, budget < c.work) << c.name << ", budget " << budget;
    }
    (void)ov::rt::take_work_exceeded();
  }
}

TEST(TwoRotorTorsionalVibration, OutputsAndRefusals) {
  // none stands for an omitted L. The body then leaves node_from_rotor1 out of the result instead
  // of refusing.
  const Val none = ScriptValue::none();
  const ProcedureCase<4> cases[] = {
      {"worked example", {2.0, 6.0, 30000.0, 1.2},
       R"({"omega":141.421356237,"f":22.5079079039,"amplitude_ratio":-0.333333333333,"node_from_rotor1":0.9})"},
      {"without the length", {2.0, 6.0, 30000.0, none},
       R"({"omega":141.421356237,"f":22.5079079039,"amplitude_ratio":-0.333333333333})"},
      {"equal rotors: node at mid-span", {4.0, 4.0, 30000.0, 1.2},
       R"({"omega":122.474487139,"f":19.4924200308,"amplitude_ratio":-1.0,"node_from_rotor1":0.6})"},
      {"zero inertia", {0.0, 6.0, 30000.0, 1.2}, refusal("J1, J2 and kt must be a positive number")},
      {"zero length", {2.0, 6.0, 30000.0, 0.0}, refusal("L must be a positive number")},
  };
  check_cases(me::two_rotor_torsional_vibration, cases);
}

// Masses 2 and 1 on springs 2000 and 1000, fixed-free, give omega² = 500 and 2000, so 22.36 and
// 44.72 rad/s, with mode1 [0.5, 1.0]. A single mass between walls takes both springs, 300 + 100 =
// 400 N/m on 4 kg, for omega = 10. Every expected mode1 has 1.0 as its largest entry.
TEST(MdofSpringMassChain, FrequenciesModesAndRefusals) {
  const Val fixed_free = text("fixed-free");
  const Val fixed_fixed = text("fixed-fixed");
  // The refusals show the order of checks: the mass count (1 to 12) and the spring count come
  // before signs. A negative mass with too few springs is therefore reported as a spring-count
  // error.
  const ProcedureCase<3> cases[] = {
      {"worked example", {list({2, 1}), list({2000, 1000}), fixed_free},
       R"({"omega":[22.360679775,44.72135955],"f_Hz":[3.55881271709,7.11762543417],"mode1":[0.5,1.0]})"},
      {"one mass", {list({4}), list({400}), fixed_free}, R"({"omega":[10.0],"f_Hz":[1.59154943092],"mode1":[1.0]})"},
      {"one mass between walls", {list({4}), list({300, 100}), fixed_fixed},
       R"({"omega":[10.0],"f_Hz":[1.59154943092],"mode1":[1.0]})"},
      {"symmetric chain", {list({1, 1}), list({1000, 1000, 1000}), fixed_fixed},
       R"({"omega":[31.6227766017,54.7722557505],"f_Hz":[5.03292121045,8.71727524699],"mode1":[1.0,1.0]})"},
      {"spring count", {list({2, 1}), list({2000}), fixed_free},
       refusal("a fixed-free chain of 2 masses needs 2 springs (wall spring first)")},
      {"spring count, fixed-fixed", {list({2, 1}), list({2000, 1000}), fixed_fixed},
       refusal("a fixed-fixed chain of 2 masses needs 3 springs (wall spring first)")},
      {"no masses", {list({}), list({}), fixed_free}, refusal("give 1 to 12 masses")},
      {"13 masses", {list({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), list({1}), fixed_free},
       refusal("give 1 to 12 masses")},
      {"count before sign", {list({-2, 1}), list({2000}), fixed_free},
       refusal("a fixed-free chain of 2 masses needs 2 springs (wall spring first)")},
      {"zero spring", {list({2, 1}), list({2000, 0}), fixed_free},
       refusal("every mass and spring must be a positive number")},
  };
  check_cases(me::mdof_spring_mass_chain, cases);
}

// The worked beam has EI = 2000 N·m² and rho·A = 7.85 kg/m on L = 2 m. So omega =
// (beta·L)²·sqrt(EI/(rho·A·L⁴)) = π²·sqrt(2000/125.6) = 9.8696·3.9904 = 39.384 rad/s. Free-free
// expects the same beta·L as fixed-fixed.
TEST(BeamNaturalFrequency, EndConditionsModesAndRefusals) {
  // beam fixes every number and varies only the ends and the mode n. n is a Val so that the float
  // 2.0 can be passed and refused.
  const auto beam = [](const char* ends, Val n) {
    return me::beam_natural_frequency(2e11, 1e-8, 7850.0, 0.001, 2.0, text(ends), n);
  };
  // root renders beam_mode_roots' outcome as text; it is used only to label a failing comparison.
  const auto root = [](const char* ends, int n) { return outcome(me::beam_mode_roots(text(ends), Val(n))); };
  check_calls({
      {"worked example", [&] { return beam("simply-supported", 1); },
       R"({"beta_L":3.14159265359,"omega":39.384009137,"f":6.26815973292})"},
      {"cantilever", [&] { return beam("cantilever", 1); },
       R"({"beta_L":1.87510406871,"omega":14.0304283569,"f":2.2330120267})"},
      {"cantilever, mode 2", [&] { return beam("cantilever", 2); },
       R"({"beta_L":4.69409113297,"omega":87.9271936184,"f":13.9940474966})"},
      {"fixed-fixed", [&] { return beam("fixed-fixed", 1); },
       R"({"beta_L":4.73004074486,"omega":89.2791283927,"f":14.2092145986})"},
      {"free-free", [&] { return beam("free-free", 1); },
       R"({"beta_L":4.73004074486,"omega":89.2791283927,"f":14.2092145986})"},
      {"fixed-pinned", [&] { return beam("fixed-pinned", 1); },
       R"({"beta_L":3.92660231205,"omega":61.5253388237,"f":9.7920617992})"},
      {"template beam",
       [&] { return me::beam_natural_frequency(2e11, 8.33e-10, 7850.0, 1e-4, 1.0, text("cantilever"), 1); },
       R"({"beta_L":1.87510406871,"omega":51.2216332825,"f":8.15217613016})"},
      {"mode 0", [&] { return beam("cantilever", 0); }, refusal("the mode number must be 1 to 6")},
      {"mode 7", [&] { return beam("cantilever", 7); }, refusal("the mode number must be 1 to 6")},
      {"float mode", [&] { return beam("cantilever", 2.0); }, refusal("the mode number must be 1 to 6")},
      {"positivity first",
       [&] { return me::beam_natural_frequency(2e11, 1e-8, 0.0, 0.001, 2.0, text("cantilever"), 9); },
       refusal("E, I, rho, A and L must be a positive number")},
  });
  // The sixth roots, rounded to twelve digits.
  const struct {
    const char* ends;
    double root;
  } sixth[] = {{"simply-supported", 18.8495559215}, {"cantilever", 17.2787595321}, {"fixed-fixed", 20.4203522456},
               {"fixed-pinned", 19.6349540849}};
  // Each listed end condition's sixth root must match its twelve-digit value to within 1e-9.
  // free-free is not among them.
  for (const auto& c : sixth) {
    EXPECT_NEAR(me::beam_mode_roots(text(c.ends), Val(6))->as_float(), c.root, 1e-9) << c.ends << " " << root(c.ends, 6);
  }
}

TEST(DiskOnShaft, ValidationInOrderAndInfluence) {
  const auto check = [](Val masses, Val positions, double L) {
    return me::validate_disks(masses, positions, L, 2e11, 2e-7);
  };
  // The empty list and eleven entries both meet the length message, while ten pass.
  const std::string lists = refusal("masses and positions must be lists of the same length (1 to 10 entries)");
  const std::string inside = refusal("every disk must sit between the bearings (0 < position < L)");
  // Disks 1e-7 m apart pass validation here; only the whirling body below refuses them.
  check_calls({
      {"valid", [&] { return check(list({50, 20}), list({0.3, 0.7}), 1.0); }, "null"},
      {"shaft first", [&] { return check(list({50, 20}), list({0.5}), 0.0); },
       refusal("L, E and I must be a positive number")},
      {"lengths differ", [&] { return check(list({50, 20}), list({0.5}), 1.0); }, lists},
      {"empty", [&] { return check(list({}), list({}), 1.0); }, lists},
      {"eleven",
       [&] {
         return check(list({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), list({.1, .2, .3, .4, .5, .6, .7, .8, .9, .95, .99}), 1.0);
       },
       lists},
      {"ten",
       [&] { return check(list({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), list({.1, .2, .3, .4, .5, .6, .7, .8, .9, .95}), 1.0); },
       "null"},
      {"mass before position", [&] { return check(list({50, 0}), list({0.5, 2.0}), 1.0); },
       refusal("every mass must be a positive number")},
      {"at a bearing", [&] { return check(list({50}), list({0.0}), 1.0); }, inside},
      {"at the other bearing", [&] { return check(list({50}), list({1.0}), 1.0); }, inside},
      {"beyond", [&] { return check(list({50}), list({1.5}), 1.0); }, inside},
      {"one position", [&] { return check(list({50, 20}), list({0.5, 0.5}), 1.0); },
       refusal("two disks at one position: combine them")},
      {"close but apart", [&] { return check(list({50, 20}), list({0.5, 0.5000001}), 1.0); }, "null"},
  });
  // With both points at mid-span the value is a²b²/(3L) = 0.25²/3 = 0.0208333. For points 0.3 and
  // 0.7 it is b·x·(L² − b² − x²)/(6L) with b = x = 0.3, that is 0.09·0.82/6 = 0.0123. Swapping the
  // arguments gives the same number.
  EXPECT_EQ(outcome(me::influence_ei(0.5, 0.5, 1.0)), "0.020833333333333332");
  EXPECT_NEAR(me::influence_ei(0.3, 0.7, 1.0).value().as_float(), 0.0123, 1e-15);
  EXPECT_NEAR(me::influence_ei(0.7, 0.3, 1.0).value().as_float(), 0.0123, 1e-15);
}

// One 50 kg disk at mid-span gives k = 3·EI·L/(a²b²) = 1.2e5/0.0625 = 1.92e6 N/m. That yields
// omega = sqrt(38400) = 195.959 rad/s and static deflection m·g/k = 490.33/1.92e6 m = 0.2554 mm.
// The Rayleigh, Dunkerley and whirling bodies expect the same speed for this disk.
TEST(CriticalSpeeds, SingleDiskRayleighDunkerleyAndWhirling) {
  // This is 60/(2π), the factor from rad/s to rev/min.
  const double rpm = 9.549296585513721;
  const auto single = [](double a) { return me::shaft_critical_speed_single_disk(50.0, 2e11, 2e-7, 1.0, a); };
  const auto disks = [](auto body, std::initializer_list<double> m, std::initializer_list<double> x) {
    return body(list(m), list(x), 1.0, 2e11, 2e-7);
  };
  const std::string between = refusal("the disk must sit between the bearings (0 < a < L)");
  // one_speed is the single-disk speed rounded to twelve digits, shared by all four one-disk
  // bodies.
  const std::string one_speed = "195.959179423";
  // one_rpm rounds the speed in rpm to twelve digits, parses it back, and renders the double the
  // way results print floats, so the expected text has the same form as the answer.
  const std::string one_rpm = ov::base::float_repr(std::stod(ov::base::format_number(195.95917942265424 * rpm, 12)));
  // Reversing the order of the two disks reverses only the deflection list. Whirling refuses disks
  // closer than a thousandth of the span even though validate_disks accepts them.
  check_calls({
      {"single disk", [&] { return single(0.5); },
       R"({"k":1920000.0,"omega_cr":)" + one_speed + R"(,"N_cr_rpm":)" + one_rpm + R"(,"static_deflection_mm":0.255381510417})"},
      {"beyond the span", [&] { return single(1.5); }, between},
      {"at a bearing", [&] { return single(0.0); }, between},
      {"negative a", [&] { return single(-0.5); }, between},
      {"mass before a", [&] { return me::shaft_critical_speed_single_disk(0.0, 2e11, 2e-7, 1.0, 1.5); },
       refusal("m, E, I and L must be a positive number")},
      {"Rayleigh, one disk", [&] { return disks(me::rayleigh_critical_speed, {50}, {0.5}); },
       R"({"omega_cr":)" + one_speed + R"(,"N_cr_rpm":)" + one_rpm + R"(,"deflections_mm":[0.255381510417]})"},
      {"Rayleigh, two disks", [&] { return disks(me::rayleigh_critical_speed, {50, 20}, {0.3, 0.7}); },
       R"({"omega_cr":203.961665199,"N_cr_rpm":1947.69043306,"deflections_mm":[0.24050809125,0.22285612125]})"},
      {"Rayleigh, reversed", [&] { return disks(me::rayleigh_critical_speed, {20, 50}, {0.7, 0.3}); },
       R"({"omega_cr":203.961665199,"N_cr_rpm":1947.69043306,"deflections_mm":[0.22285612125,0.24050809125]})"},
      {"Dunkerley, one disk", [&] { return disks(me::dunkerley_critical_speed, {50}, {0.5}); },
       R"({"omega_cr":)" + one_speed + R"(,"N_cr_rpm":)" + one_rpm + "}"},
      {"whirling, one disk", [&] { return disks(me::shaft_whirling_speeds, {50}, {0.5}); },
       R"({"omega":[)" + one_speed + R"(],"N_rpm":[)" + one_rpm + "]}"},
      {"whirling, two disks", [&] { return disks(me::shaft_whirling_speeds, {50, 20}, {0.3, 0.7}); },
       R"({"omega":[203.952849959,770.446896404],"N_rpm":[1947.60625372,7357.22591715]})"},
      {"whirling, lists of different lengths", [&] { return disks(me::shaft_whirling_speeds, {50, 20}, {0.5}); },
       refusal("masses and positions must be lists of the same length (1 to 10 entries)")},
      // Disks 1e-7 m apart on a 1 m span left the second speed 0.7 % off.
      {"whirling, disks almost together", [&] { return disks(me::shaft_whirling_speeds, {50, 20}, {0.5, 0.5000001}); },
       refusal("two disks closer than a thousandth of the span: combine them")},
      {"whirling, a thousandth apart", [&] { return disks(me::shaft_whirling_speeds, {50, 20}, {0.5, 0.501}); },
       R"({"omega":[165.61599098,183486.780335],"N_rpm":[1581.51621718,1752169.68494]})"},
  });
  // Dunkerley is a lower bound of the first exact speed.
  const Val dunkerley = *me::dunkerley_critical_speed(list({50, 20}), list({0.3, 0.7}), 1.0, 2e11, 2e-7);
  // Dunkerley for the 50 and 20 kg disks at 0.3 and 0.7 m must fall below 203.952849959, the first
  // whirling speed of the same shaft. Rayleigh's 203.961665199 for those disks lies above it.
  EXPECT_LT(ov::rt::item(dunkerley, text("omega_cr")).value().as_float(), 203.952849959);
}

// Whole solves in other units of the same kinds give the worked examples.
TEST(Vibrations, InputsInOtherUnits) {
  // Each request gives the worked inputs in other units, and primary is a fragment the answer must
  // contain. For example, 190.98593171 rpm·2π/60 = 20 rad/s, 2e4 kg·cm² = 2 kg·m², 30 N·m/mrad =
  // 30000 N·m/rad and 20 cm⁴ = 2e-7 m⁴.
  const struct {
    const char* request;
    const char* primary;
  } cases[] = {
      {R"({"key":"sdof_natural_frequency","inputs":{"m":"20000 g","k":"8 N/mm"}})", R"("value":20.0)"},
      {R"({"key":"damped_sdof_parameters","inputs":{"m":"0.01 t","c":"0.04 kN*s/m","k":"4 kN/m"}})",
       R"("value":0.1)"},
      {R"({"key":"forced_vibration_amplitude","inputs":{"m":"10 kg","c":"40 N*s/m","k":"4 N/mm",)"
       R"("F0":"0.1 kN","omega":"190.98593171 rpm"}})",
       R"("value":0.125)"},
      {R"({"key":"rotating_unbalance_response","inputs":{"M":"0.1 t","mu":"500 g","e":"5 cm","k":"400 kN/m",)"
       R"("c":"0 N*s/m","omega":"100 rad/s"}})",
       R"("value":0.000416666666667)"},
      {R"({"key":"vibration_isolator_design","inputs":{"m":"200 kg","omega":"25 Hz*rev","TR":0.1}})",
       R"("value":448618.381868)"},
      {R"({"key":"two_rotor_torsional_vibration","inputs":{"J1":"2e4 kg*cm^2","J2":"6 kg*m^2","kt":"30 N*m/mrad",)"
       R"("L":"1200 mm"}})",
       R"("value":141.421356237)"},
      {R"({"key":"beam_natural_frequency","inputs":{"E":"200 GPa","I":"1e4 mm^4","rho":"7.85 g/cm^3",)"
       R"("A":"10 cm^2","L":"2000 mm","ends":"simply-supported"}})",
       R"("value":39.384009137)"},
      {R"({"key":"shaft_critical_speed_single_disk","inputs":{"m":"0.05 t","E":"200000 MPa","I":"20 cm^4",)"
       R"("L":"100 cm","a":"500 mm"}})",
       R"("value":195.959179423)"},
  };
  for (const auto& c : cases) {
    // The request text goes through me::model() and solve_json. The answer is then searched as
    // plain text for both the SOLVED outcome and the primary value.
    const std::string answer = ov::core::solve_json(me::model(), c.request);
    EXPECT_NE(answer.find(R"("outcome":"SOLVED")"), std::string::npos) << c.request << "\n" << answer;
    EXPECT_NE(answer.find(c.primary), std::string::npos) << c.request << "\n" << answer;
  }
}

// Extreme inputs never give a solved answer with a missing or non-finite
// value: each is refused, or fails its check.
TEST(Vibrations, ExtremeInputsAreNeverSolvedWithoutValues) {
  // The nine values cover zero, a negative number, magnitudes near both limits of the doubles,
  // both infinities and NaN.
  const std::vector<double> extremes = {0.0, -1.0, 1e-300, 1e300, 1e-308, 1e308, inf, -inf, nan};
  // Each body is named by its key with its worked inputs by name; beam's ends is given as a
  // choice, not a number.
  expect_extremes("sdof_natural_frequency", {number("m", 20), number("k", 8000)}, extremes);
  expect_extremes("damped_sdof_parameters", {number("m", 10), number("c", 40), number("k", 4000)}, extremes);
  expect_extremes("sdof_free_response",
                  {number("m", 1), number("c", 2), number("k", 100), number("x0", 0.01), number("v0", 0),
                   number("t", 0.5)},
                  extremes);
  expect_extremes("forced_vibration_amplitude",
                  {number("m", 10), number("c", 40), number("k", 4000), number("F0", 100), number("omega", 20)},
                  extremes);
  expect_extremes("rotating_unbalance_response",
                  {number("M", 100), number("mu", 0.5), number("e", 0.05), number("k", 400000), number("c", 0),
                   number("omega", 100)},
                  extremes);
  expect_extremes("vibration_transmissibility", {number("zeta", 0), number("r", 2)}, extremes);
  expect_extremes("vibration_isolator_design",
                  {number("m", 200), number("omega", 157.07963267948966), number("TR", 0.1)}, extremes);
  expect_extremes("two_rotor_torsional_vibration",
                  {number("J1", 2), number("J2", 6), number("kt", 30000), number("L", 1.2)}, extremes);
  expect_extremes("beam_natural_frequency",
                  {number("E", 2e11), number("I", 1e-8), number("rho", 7850), number("A", 0.001), number("L", 2),
                   choice("ends", "simply-supported")},
                  extremes);
  expect_extremes("shaft_critical_speed_single_disk",
                  {number("m", 50), number("E", 2e11), number("I", 2e-7), number("L", 1), number("a", 0.5)},
                  extremes);
}

// The counted work of the bodies under every budget up to the whole count:
// the work limit cuts a solve off by these, so they stay those of the bodies'
// Python form (see work_trace.hpp).
TEST(VibrationsWork, CountsUnderEveryBudget) {
  // As in the cancellation test, each disk body is wrapped in a thunk on a 1 m span with E = 2e11
  // and I = 2e-7, because work_trace receives the body as a callable.
  const auto disks = [](auto body, std::vector<double> m, std::vector<double> x) {
    return [=] { return body(ov::rt::float_list_value(m), ov::rt::float_list_value(x), 1.0, 2e11, 2e-7); };
  };
  // what labels a failing case. trace is the expected text handed to expected_trace, opening with
  // the total count.
  const struct {
    const char* what;
    std::function<ov::rt::ScriptResult()> body;
    std::string trace;
  } cases[] = {
      {"natural frequency", [] { return me::sdof_natural_frequency(20.0, 8000.0); },
       "work 14; over 2+3 3+2 4+2 5+1 6+1"},
      {"damping", [] { return me::damped_sdof_parameters(10.0, 40.0, 4000.0); },
       "work 24; over 3+1 8+3 9+3 10+3 11+2 12+2 13+1 14+1 15+1"},
      {"damping, overdamped", [] { return me::damped_sdof_parameters(10.0, 600.0, 4000.0); },
       "work 13; over 3+1"},
      {"free response, underdamped", [] { return me::sdof_free_response(1.0, 2.0, 100.0, 0.01, 0.0, 0.5); },
       "work 40; over 4+1 11+4 12+4 13+4 14+5 15+5 16+5 17+5 18+4 19+4 20+3 21+4 22+4 23+3 24+3 "
       "25+3 26+3 27+3 28+2 29+2 30+2 31+2 32+2 33+1 34+1 35+1"},
      {"free response, critical", [] { return me::sdof_free_response(1.0, 20.0, 100.0, 0.01, 0.1, 0.5); },
       "work 26; over 4+1 10+2 11+1 12+1 13+1 14+1 15+1 16+1 17+1 18+1 19+1 20+1 21+1"},
      {"free response, overdamped", [] { return me::sdof_free_response(1.0, 30.0, 100.0, 0.01, 0.1, 0.5); },
       "work 42; over 4+1 11+2 12+2 13+2 14+1 15+1 16+3 17+3 18+7 19+6 20+6 21+6 22+6 23+5 "
       "24+5 25+5 26+5 27+5 28+4 29+4 30+4 31+4 32+3 33+3 34+2 35+1 36+1 37+1"},
      {"forced amplitude", [] { return me::forced_vibration_amplitude(10.0, 40.0, 4000.0, 100.0, 20.0); },
       "work 21; over 5+2 6+2 7+1 10+1 11+2 12+2 13+1 14+1"},
      {"unbalance", [] { return me::rotating_unbalance_response(100.0, 0.5, 0.05, 400000.0, 0.0, 100.0); },
       "work 24; over 7+2 8+2 9+1 12+2 13+2 14+2 15+2 16+2 17+1"},
      {"transmissibility", [] { return me::vibration_transmissibility(0.0, 2.0); },
       "work 16; over 2+2 3+2 4+2 5+1 6+1"},
      {"isolator", [] { return me::vibration_isolator_design(200.0, 157.07963267948966, 0.1); },
       "work 17; over 4+2 5+2 6+2 7+2 8+1 9+1"},
      {"two rotors", [] { return me::two_rotor_torsional_vibration(2.0, 6.0, 30000.0, 1.2); },
       "work 18; over 3+4 4+3 5+3 6+3 7+2 8+2 9+1 11+1"},
      {"spring-mass chain, one mass",
       [] { return me::mdof_spring_mass_chain(list({2}), list({2000, 1000}), text("fixed-fixed")); },
       "work 31; over 7+1 8+1 9+1 10+2 11+1 12+1 18+1 19+1 20+1 21+1 22+1 23+2 24+1 25+1"},
      {"beam",
       [] {
         // The mode is passed as an integer value; the beam test above shows that a float mode is
         // refused.
         return me::beam_natural_frequency(2e11, 1e-8, 7850.0, 0.001, 2.0, text("simply-supported"),
                                           ScriptValue::from_int(1));
       },
       "work 19; over 7+3 8+3 9+3 10+2 11+2 12+1 13+1"},
      {"one disk", [] { return me::shaft_critical_speed_single_disk(50.0, 2e11, 2e-7, 1.0, 0.5); },
       "work 23; over 6+3 7+2 8+2 9+2 10+1 11+1 12+1 13+1 14+1 15+1"},
      {"Rayleigh, one disk", disks(me::rayleigh_critical_speed, {50}, {0.5}),
       "work 34; over 8+1 10+4 11+4 12+3 13+2 14+2 15+1 16+1 17+1 24+2 25+2 26+2 27+1 28+1 29+1"},
      {"Rayleigh, three disks", disks(me::rayleigh_critical_speed, {50, 20, 30}, {0.3, 0.7, 0.5}),
       "work 164; over 14+1 16+4 17+4 18+3 19+2 20+2 21+1 22+1 23+1 29+4 30+4 31+3 32+2 33+2 "
       "34+1 35+1 36+1 42+4 43+4 44+3 45+2 46+2 47+1 48+1 49+1 55+4 56+4 57+3 58+2 59+2 60+1 "
       "61+1 62+1 68+4 69+4 70+3 71+2 72+2 73+1 74+1 75+1 81+4 82+4 83+3 84+2 85+2 86+1 87+1 "
       "88+1 94+4 95+4 96+3 97+2 98+2 99+1 100+1 101+1 107+4 108+4 109+3 110+2 111+2 112+1 113+1 "
       "114+1 120+4 121+4 122+3 123+2 124+2 125+1 126+1 127+1 144+2 145+2 146+2 147+2 148+2 "
       "149+2 150+2 151+2 152+2 153+1 154+1 155+1"},
      {"Dunkerley, one disk", disks(me::dunkerley_critical_speed, {50}, {0.5}),
       "work 27; over 8+1 10+4 11+4 12+3 13+2 14+2 15+1 16+1 17+1"},
      {"Dunkerley, three disks", disks(me::dunkerley_critical_speed, {50, 20, 30}, {0.3, 0.7, 0.5}),
       "work 63; over 14+1 16+4 17+4 18+3 19+2 20+2 21+1 22+1 23+1 29+1 31+4 32+4 33+3 34+2 35+2 "
       "36+1 37+1 38+1 44+1 46+4 47+4 48+3 49+2 50+2 51+1 52+1 53+1"},
      {"whirling, one disk", disks(me::shaft_whirling_speeds, {50}, {0.5}),
       "work 33; over 8+1 10+1 12+4 13+4 14+3 15+2 16+2 17+1 18+1 19+1"},
  };
  // Each body's trace must equal the expected one exactly. Totals differ by path: 24 for the
  // underdamped damping case against 13 for the overdamped one, and 40, 26 and 42 for the three
  // free-response regimes.
  for (const auto& c : cases) EXPECT_EQ(work_trace(c.body), expected_trace(c.trace)) << c.what;
}

}  // namespace
