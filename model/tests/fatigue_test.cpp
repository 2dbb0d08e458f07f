// The fatigue bodies called directly: worked examples and edge cases of each
// formula, every refusal in the order the checks run, results that depend only
// on stress ratios under scaling, and the worked examples through the engine
// with their inputs in other units. Expected numbers were recomputed in
// CPython 3 with the same float operations in the same order (and the same
// 12-digit rounding); the textbook values of the worked examples agree.
#include "model/procedures/fatigue.hpp"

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

// Direct calls take stresses in pascals, so 100 * MPa is 1e8. Outputs named with _MPa come back in
// megapascals, while the Marin output "Se" is given in pascals as well.
constexpr double MPa = 1e6;

using namespace me::test;
using me::test::nan;  // not the C library's nan()

// ---------------------------------------------------------------------------
// Mean-stress criteria

TEST(MeanStressCriteria, OutputsAndRefusals) {
  // These three refusal texts are shared by all four criteria below. "sa zero before a negative
  // mean" shows that the positivity of sa, Se and the strength is tested before the sign of the
  // mean. An infinite mean gets the mean message, not the positive-number one.
  const std::string positive = refusal("the alternating stress, Se and the strength must be a positive number");
  const std::string mean = refusal("the mean stress (compressive means are not covered) must be zero or positive");
  const std::string below = refusal("the mean stress must be below the strength");
  // Inputs are sa, sm, Se, Sy. Worked example: 1/n = 100/220 + 60/450 = 0.4545 + 0.1333 = 0.5879,
  // so n = 1.701, and sigma_ar = 100/(1 - 60/450) = 115.38. With sm 449 MPa, 1 - 449/450 leaves
  // 1/450, so sigma_ar = 45000 MPa and n drops below 1. At sm equal to Sy the factor is zero and
  // the case is refused.
  const ProcedureCase<4> soderberg[] = {
      {"Soderberg worked example", {100 * MPa, 60 * MPa, 220 * MPa, 450 * MPa},
       R"({"n_fatigue":1.70103092784,"sigma_ar_MPa":115.384615385})"},
      {"Soderberg, zero mean", {100 * MPa, 0.0, 220 * MPa, 450 * MPa}, R"({"n_fatigue":2.2,"sigma_ar_MPa":100.0})"},
      {"Soderberg, sm just below Sy", {100 * MPa, 449 * MPa, 220 * MPa, 450 * MPa},
       R"({"n_fatigue":0.688551954375,"sigma_ar_MPa":45000.0})"},
      {"Soderberg, sm equal to Sy", {100 * MPa, 450 * MPa, 220 * MPa, 450 * MPa}, below},
      {"infinite mean", {100 * MPa, inf, 220 * MPa, 450 * MPa}, mean},
      {"sa zero before a negative mean", {0.0, -1.0, 220 * MPa, 450 * MPa}, positive},
  };
  check_cases(me::soderberg_fatigue_safety_factor, soderberg);
  // Goodman takes a fifth, optional Sy; with none the output has no n_yield key. Worked example:
  // 1/n = 120/250 + 80/700 = 0.48 + 0.1143, so n = 1.683, and sigma_ar = 120/(1 - 80/700) =
  // 135.48. n_yield = 500/(120 + 80) = 2.5. Sy 150 MPa, below sm, still gives 0.75 rather than a
  // refusal.
  const ProcedureCase<5> goodman[] = {
      {"Goodman without Sy", {120 * MPa, 80 * MPa, 250 * MPa, 700 * MPa, none},
       R"({"n_fatigue":1.68269230769,"sigma_ar_MPa":135.483870968})"},
      {"Goodman with Sy", {120 * MPa, 80 * MPa, 250 * MPa, 700 * MPa, 500 * MPa},
       R"({"n_fatigue":1.68269230769,"sigma_ar_MPa":135.483870968,"n_yield":2.5})"},
      {"Goodman: Sy below sm is accepted", {120 * MPa, 80 * MPa, 250 * MPa, 700 * MPa, 150 * MPa},
       R"({"n_fatigue":1.68269230769,"sigma_ar_MPa":135.483870968,"n_yield":0.75})"},
      {"Goodman, zero mean", {120 * MPa, 0.0, 250 * MPa, 700 * MPa, none},
       R"({"n_fatigue":2.08333333333,"sigma_ar_MPa":120.0})"},
      {"Goodman, compressive mean", {120 * MPa, -80 * MPa, 250 * MPa, 700 * MPa, none}, mean},
      {"Goodman, Sy zero", {120 * MPa, 80 * MPa, 250 * MPa, 700 * MPa, 0.0}, refusal("Sy must be a positive number")},
      {"Goodman, Sy negative", {120 * MPa, 80 * MPa, 250 * MPa, 700 * MPa, -1.0},
       refusal("Sy must be a positive number")},
  };
  check_cases(me::goodman_fatigue_safety_factor, goodman);
  // Gerber squares sm/Sut: sigma_ar = 120/(1 - (80/700)^2) = 121.59. The small means show how far
  // the squared term reaches. At 1 Pa it is about 2e-18 and vanishes; at 1000 Pa it is about 2e-12
  // and moves n in the twelfth digit, from 250/120 = 2.08333333333 to 2.08333333331. A mean of
  // -0.0 counts as zero, not as compressive.
  const ProcedureCase<4> gerber[] = {
      {"Gerber worked example", {120 * MPa, 80 * MPa, 250 * MPa, 700 * MPa},
       R"({"n_fatigue":1.97698086182,"sigma_ar_MPa":121.58808933})"},
      {"Gerber, sm 1 Pa", {120 * MPa, 1.0, 250 * MPa, 700 * MPa},
       R"({"n_fatigue":2.08333333333,"sigma_ar_MPa":120.0})"},
      {"Gerber, sm 1000 Pa", {120 * MPa, 1000.0, 250 * MPa, 700 * MPa},
       R"({"n_fatigue":2.08333333331,"sigma_ar_MPa":120.0})"},
      // (sm/Sut)**2 underflows beside 1: the answer does not depend on it.
      {"Gerber, sm 1e-150 Pa", {120 * MPa, 1e-150, 250 * MPa, 700 * MPa},
       R"({"n_fatigue":2.08333333333,"sigma_ar_MPa":120.0})"},
      {"Gerber, zero mean", {120 * MPa, -0.0, 250 * MPa, 700 * MPa},
       R"({"n_fatigue":2.08333333333,"sigma_ar_MPa":120.0})"},
      {"Gerber, sm above Sut", {120 * MPa, 800 * MPa, 250 * MPa, 700 * MPa}, below},
      {"NaN Se", {120 * MPa, 80 * MPa, nan, 700 * MPa}, positive},
  };
  check_cases(me::gerber_fatigue_safety_factor, gerber);
  // ASME elliptic sets sm against Sy: n = 1/sqrt((100/220)^2 + (60/450)^2) = 1/sqrt(0.2066 +
  // 0.0178) = 2.111, and sigma_ar = 100/sqrt(1 - (60/450)^2) = 100.90. An infinite strength fails
  // the positive-number check instead of giving a factor.
  const ProcedureCase<4> asme[] = {
      {"ASME worked example", {100 * MPa, 60 * MPa, 220 * MPa, 450 * MPa},
       R"({"n_fatigue":2.11105175963,"sigma_ar_MPa":100.900919099})"},
      {"ASME, zero mean", {100 * MPa, 0.0, 220 * MPa, 450 * MPa}, R"({"n_fatigue":2.2,"sigma_ar_MPa":100.0})"},
      {"ASME, sm above Sy", {100 * MPa, 500 * MPa, 220 * MPa, 450 * MPa}, below},
      {"infinite strength", {100 * MPa, 60 * MPa, 220 * MPa, inf}, positive},
  };
  check_cases(me::asme_elliptic_fatigue_safety_factor, asme);
}

// ---------------------------------------------------------------------------
// S-N line

TEST(SnLine, OutputsAndRefusals) {
  // With f 0.85 and Sut 700 MPa, f*Sut is 595 MPa. Se 595 MPa therefore makes f*Sut equal to Se
  // and is refused, like f = 0 and f = 1. Sut zero is reported before the out-of-range f of 2.0.
  const std::string fraction = refusal("need 0 < f < 1 and f*Sut > Se");
  // Both ends count: 10^3 and 10^6 give answers, while 100, 1000000.5 and NaN are refused.
  const std::string cycles = refusal("N must lie between 10^3 and 10^6 cycles");
  // Unlike N, the amplitude bounds are exclusive. sa exactly at Se (300 MPa) or at f*Sut (595 MPa)
  // is refused, while 300.1 and 594.9 MPa give lives just inside 10^6 and 10^3 cycles.
  const std::string amplitude =
      refusal("the amplitude must lie between Se (infinite life) and f*Sut (low-cycle range below 1000 cycles)");
  // Both lambdas fix Sut 700 MPa, Se 300 MPa and f 0.85. The line passes through (10^3, 595) and
  // (10^6, 300), so a = 595^2/300 = 1180.08 MPa and b = -log10(595/300)/3 = -0.09913. Sf = a N^b
  // then gives 595 at N = 1000 and 300 at 10^6.
  const auto strength = [](double N) { return me::sn_fatigue_strength(700 * MPa, 300 * MPa, 0.85, N); };
  // Life inverts the same line: N = (sa/a)^(1/b). For sa 400 MPa, log10(400/1180.08) = -0.46986,
  // and dividing by b gives log10_N = 4.7397, so N = 54913. The zero-sa case uses its own message,
  // which names sa with the strengths.
  const auto life = [](double sa) { return me::sn_fatigue_life(700 * MPa, 300 * MPa, 0.85, sa); };
  // Each entry is a name, a callable and the expected text. That text is a JSON object of outputs,
  // a refusal, or a runtime error name such as "Overflow".
  check_calls({
      {"strength at 10^3: f Sut", [&] { return strength(1000.0); }, R"({"Sf_MPa":595.0})"},
      {"strength at 10^6: Se", [&] { return strength(1000000.0); }, R"({"Sf_MPa":300.0})"},
      {"strength at 50000", [&] { return strength(50000.0); }, R"({"Sf_MPa":403.73354481})"},
      {"strength at 500000", [&] { return strength(500000.0); }, R"({"Sf_MPa":321.338625173})"},
      {"N = 100", [&] { return strength(100.0); }, cycles},
      {"N just above 10^6", [&] { return strength(1000000.5); }, cycles},
      {"N NaN", [&] { return strength(nan); }, cycles},
      {"f = 1", [] { return me::sn_fatigue_strength(700 * MPa, 300 * MPa, 1.0, 100.0); }, fraction},
      {"f = 0", [] { return me::sn_fatigue_strength(700 * MPa, 300 * MPa, 0.0, 50000.0); }, fraction},
      {"f Sut equal to Se", [] { return me::sn_fatigue_strength(700 * MPa, 595 * MPa, 0.85, 50000.0); }, fraction},
      {"Sut zero before f", [] { return me::sn_fatigue_strength(0.0, 300 * MPa, 2.0, 50000.0); },
       refusal("Sut and Se must be a positive number")},
      {"life worked example", [&] { return life(400 * MPa); },
       R"({"a_MPa":1180.08333333,"b":-0.0991319036696,"N":54912.5701159,"log10_N":4.73967177081})"},
      {"life near f Sut", [&] { return life(594.9 * MPa); },
       R"({"a_MPa":1180.08333333,"b":-0.0991319036696,"N":1001.6969706,"log10_N":3.00073636035})"},
      {"life near Se", [&] { return life(300.1 * MPa); },
       R"({"a_MPa":1180.08333333,"b":-0.0991319036696,"N":996643.682091,"log10_N":5.99853991803})"},
      {"life below Se", [&] { return life(250 * MPa); }, amplitude},
      {"life at Se", [&] { return life(300 * MPa); }, amplitude},
      {"life at f Sut", [&] { return life(595 * MPa); }, amplitude},
      {"life, f checked before sa", [] { return me::sn_fatigue_life(700 * MPa, 300 * MPa, 1.0, 250 * MPa); }, fraction},
      {"life, zero sa", [&] { return life(0.0); }, refusal("Sut, Se and sa must be a positive number")},
      // (f Sut)**2 beyond the doubles: a runtime error, not a validation message.
      {"absurd strength", [] { return me::sn_fatigue_strength(1e160, 3e159, 0.85, 50000.0); }, "Overflow"},
  });
}

// ---------------------------------------------------------------------------
// Marin factors

TEST(MarinEnduranceLimit, OutputsAndRefusals) {
  // marin wraps the surface and load names as texts and passes d as a Val, so none can stand for a
  // missing diameter. R, kd and kf default to 0.5, 1.0 and 1.0; R 0.5 gives ke = 1.
  const auto marin = [](double Sut, const char* surface, const char* load, Val d, double R = 0.5, double kd = 1.0,
                        double kf = 1.0) {
    return me::marin_endurance_limit(Sut, text(surface), text(load), d, R, kd, kf);
  };
  // Sut 690 MPa, machined, bending, d 0.032 m, R 0.99. ka = 4.51 * 690^-0.265 = 0.7978, kb = 1.24
  // * 32^-0.107 = 0.8558, Se' = 0.5 * 690 = 345. Then 0.7978 * 0.8558 * 0.8139 * 345 = 191.71 MPa.
  // Cold-drawn gives the same numbers as machined.
  const std::string worked =
      R"({"ka":0.797777039378,"kb":0.855796759106,"kc":1.0,"ke":0.813892170077,"Se_prime_MPa":345.0,)"
      R"("Se_MPa":191.707072749,"Se":191707072.749})";
  // Only bending and torsion need d. Axial loading has kb = 1 and ignores even d = 1 m.
  const std::string needs_d = refusal("the diameter d is needed for bending and torsion (size factor)");
  // d is read in metres, so the range is 0.00279 to 0.254. Both ends are accepted, 0.00278 and
  // 0.255 are refused, and NaN fails the same test. d = 51 and 52 mm fall on either side of the
  // switch between the two size formulas, giving kb 0.8142 and 0.8120.
  const std::string size = refusal("the size factor covers 2.79 mm <= d <= 254 mm");
  // R lies in [0.5, 1). R 0.5 leaves ke = 1, so the default case gives 0.7978 * 0.8558 * 345 =
  // 235.54 MPa; 1.0 and 0.49 are refused.
  const std::string reliability = refusal("the reliability must lie in [0.5, 1) (e.g. 0.99 or 99%)");
  // kd and kf share the range (0, 1.5]. kd 1.5 is accepted and scales Se linearly, 191.71 * 1.5 =
  // 287.56 MPa. Zero, 1.6, infinity and NaN are refused, and a bad kd is reported before a bad kf.
  const std::string kd_range = refusal("kd must lie in (0, 1.5]");
  // Surface names match exactly, so "Machined" is unknown. Values that are not texts (a list, a
  // number, None) get the same message as an unknown name.
  const std::string surface = refusal("surface must be ground, machined, cold-drawn, hot-rolled or as-forged");
  const std::string load = refusal("load must be bending, axial or torsion");
  // Sut 1600 MPa: Se' is 700 MPa rather than 0.5 * 1600. Ground gives ka = 1.58 * 1600^-0.085 =
  // 0.8439, axial gives kb = 1 and kc = 0.85, so Se = 0.8439 * 0.85 * 700 = 502.14 MPa. At Sut
  // 1400 MPa, 0.5 * Sut is itself 700.
  const std::string axial =
      R"({"ka":0.843930899675,"kb":1.0,"kc":0.85,"ke":1.0,"Se_prime_MPa":700.0,"Se_MPa":502.138885307,)"
      R"("Se":502138885.307})";
  // The refusal cases fix the check order: Sut first, then surface, load, R and kd, and only then
  // whether d is present.
  check_calls({
      {"worked example", [&] { return marin(690 * MPa, "machined", "bending", 0.032, 0.99); }, worked},
      {"cold-drawn as machined", [&] { return marin(690 * MPa, "cold-drawn", "bending", 0.032, 0.99); }, worked},
      {"ground, axial, no d", [&] { return marin(1600 * MPa, "ground", "axial", none); }, axial},
      {"axial ignores an absurd d", [&] { return marin(1600 * MPa, "ground", "axial", 1.0); }, axial},
      {"default reliability", [&] { return marin(690 * MPa, "machined", "bending", 0.032); },
       R"({"ka":0.797777039378,"kb":0.855796759106,"kc":1.0,"ke":1.0,"Se_prime_MPa":345.0,"Se_MPa":235.543576652,)"
       R"("Se":235543576.652})"},
      {"d = 51 mm: first size formula", [&] { return marin(690 * MPa, "machined", "bending", 0.051, 0.99); },
       R"({"ka":0.797777039378,"kb":0.814163589651,"kc":1.0,"ke":0.813892170077,"Se_prime_MPa":345.0,)"
       R"("Se_MPa":182.380824477,"Se":182380824.477})"},
      {"d = 52 mm: second size formula", [&] { return marin(690 * MPa, "machined", "bending", 0.052, 0.99); },
       R"({"ka":0.797777039378,"kb":0.812015692726,"kc":1.0,"ke":0.813892170077,"Se_prime_MPa":345.0,)"
       R"("Se_MPa":181.899673985,"Se":181899673.985})"},
      {"d = 2.79 mm accepted", [&] { return marin(690 * MPa, "machined", "bending", 0.00279); },
       R"({"ka":0.797777039378,"kb":1.11107157093,"kc":1.0,"ke":1.0,"Se_prime_MPa":345.0,"Se_MPa":305.803648996,)"
       R"("Se":305803648.996})"},
      {"d = 254 mm accepted", [&] { return marin(690 * MPa, "machined", "bending", 0.254); },
       R"({"ka":0.797777039378,"kb":0.633020906906,"kc":1.0,"ke":1.0,"Se_prime_MPa":345.0,"Se_MPa":174.228293017,)"
       R"("Se":174228293.017})"},
      {"torsion", [&] { return marin(690 * MPa, "machined", "torsion", 0.032, 0.99); },
       R"({"ka":0.797777039378,"kb":0.855796759106,"kc":0.59,"ke":0.813892170077,"Se_prime_MPa":345.0,)"
       R"("Se_MPa":113.107172922,"Se":113107172.922})"},
      {"Sut 1400 MPa: first branch", [&] { return marin(1400 * MPa, "hot-rolled", "axial", none); },
       R"({"ka":0.317874641612,"kb":1.0,"kc":0.85,"ke":1.0,"Se_prime_MPa":700.0,"Se_MPa":189.135411759,)"
       R"("Se":189135411.759})"},
      {"kd = 1.5 accepted", [&] { return marin(690 * MPa, "machined", "bending", 0.032, 0.99, 1.5); },
       R"({"ka":0.797777039378,"kb":0.855796759106,"kc":1.0,"ke":0.813892170077,"Se_prime_MPa":345.0,)"
       R"("Se_MPa":287.560609124,"Se":287560609.124})"},
      {"bending without d", [&] { return marin(690 * MPa, "machined", "bending", none); }, needs_d},
      {"torsion without d", [&] { return marin(690 * MPa, "machined", "torsion", none); }, needs_d},
      {"d = 2.78 mm", [&] { return marin(690 * MPa, "machined", "bending", 0.00278); }, size},
      {"d = 255 mm", [&] { return marin(690 * MPa, "machined", "bending", 0.255); }, size},
      {"d NaN", [&] { return marin(690 * MPa, "machined", "bending", nan); }, size},
      {"R = 1", [&] { return marin(690 * MPa, "machined", "bending", 0.032, 1.0); }, reliability},
      {"R below 0.5", [&] { return marin(690 * MPa, "machined", "bending", 0.032, 0.49); }, reliability},
      {"kd zero", [&] { return marin(690 * MPa, "machined", "bending", 0.032, 0.99, 0.0); }, kd_range},
      {"kd 1.6 reported before kf", [&] { return marin(690 * MPa, "machined", "bending", 0.032, 0.99, 1.6, -1.0); },
       kd_range},
      {"kd infinite", [&] { return marin(690 * MPa, "machined", "bending", 0.032, 0.99, inf); }, kd_range},
      {"kf NaN", [&] { return marin(690 * MPa, "machined", "bending", 0.032, 0.99, 1.0, nan); },
       refusal("kf must lie in (0, 1.5]")},
      {"kd and kf as ints",
       [] {
         // Ints for kd and kf give the same outputs as the floats 1.0.
         return me::marin_endurance_limit(690 * MPa, text("machined"), text("bending"), 0.032, 0.99, Val(1), Val(1));
       },
       worked},
      {"R before kd and d", [&] { return marin(690 * MPa, "machined", "bending", none, 1.0, 0.0); }, reliability},
      {"kd before a missing d", [&] { return marin(690 * MPa, "machined", "bending", none, 0.99, 0.0); }, kd_range},
      {"unknown surface before load", [&] { return marin(690 * MPa, "Machined", "twisting", 0.032); }, surface},
      {"unknown load before R", [&] { return marin(690 * MPa, "machined", "twisting", 0.032, 1.0); }, load},
      {"Sut zero first", [&] { return marin(0.0, "x", "y", none, 1.0); }, refusal("Sut must be a positive number")},
      // Choices that are not texts: looked up as a dict looks them up.
      {"surface a list",
       [] { return me::marin_endurance_limit(690 * MPa, list({1}), text("bending"), 0.032, 0.5, 1.0, 1.0); }, surface},
      {"surface a number",
       [] { return me::marin_endurance_limit(690 * MPa, 1.0, text("bending"), 0.032, 0.5, 1.0, 1.0); }, surface},
      {"load None", [] { return me::marin_endurance_limit(690 * MPa, text("ground"), none, 0.032, 0.5, 1.0, 1.0); },
       load},
      // s ** b beyond the doubles for the as-forged finish: a runtime error.
      {"absurdly small Sut", [&] { return marin(1e-305, "as-forged", "axial", none); }, range_left},
  });
}

// ---------------------------------------------------------------------------
// Mean-stress correction of Basquin's law

TEST(FatigueLifeMeanStressCorrection, OutputsAndRefusals) {
  // life wraps the method name as text and defaults gamma to none. Only Walker needs gamma: "swt"
  // ignores 0.7, and Walker without it is refused.
  const auto life = [](double sa, double sm, double sf, double b, const char* method, Val gamma = ScriptValue::none()) {
    return me::fatigue_life_mean_stress_correction(sa, sm, sf, b, text(method), gamma);
  };
  // SWT uses the maximum stress: sqrt((300 + 100) * 300) = 346.41 MPa. Then log10(346.41/1200) =
  // -0.53959, divided by -0.09 gives 5.9954. The expected log10_Nf, 5.6944, is that minus log10 2,
  // so Nf is half of 10^5.9954.
  const std::string swt = R"({"sigma_ar_MPa":346.410161514,"Nf":494790.521309,"log10_Nf":5.69442137127})";
  // Morrow divides by 1 - sm/sf: 300/(1 - 100/1200) = 327.27 MPa, and "goodman" gives the same
  // output. Walker with gamma 0.5 matches SWT, and with gamma 1 returns sa itself, 300 MPa.
  const std::string morrow = R"({"sigma_ar_MPa":327.272727273,"Nf":930363.287792,"log10_Nf":5.96865256476})";
  const std::string walker = refusal("the Walker exponent gamma must lie in (0, 1]");
  // b = -0.2 and -0.223 are refused as well as 0, while -0.09 is accepted. The b check comes
  // before the method's own checks: b -0.223 with a zero maximum stress reports b.
  const std::string exponent = refusal("the fatigue strength exponent b must be negative (typically -0.05 to -0.15)");
  const std::string amplitude =
      refusal("the equivalent amplitude from sa must be below the fatigue strength coefficient sf");
  // A compressive mean lowers the equivalent amplitude instead of being refused. SWT with sm -100
  // MPa gives sqrt(200 * 300) = 244.95 MPa. Morrow with sm -2000 MPa gives 300/(1 + 2000/1200) =
  // 112.5 MPa and a life of 1.3e11 cycles. SWT with sm -300 makes the maximum stress zero and is
  // refused.
  check_calls({
      {"worked example, swt", [&] { return life(300 * MPa, 100 * MPa, 1200 * MPa, -0.09, "swt"); }, swt},
      {"swt ignores gamma", [&] { return life(300 * MPa, 100 * MPa, 1200 * MPa, -0.09, "swt", 0.7); }, swt},
      {"walker 0.5 is swt", [&] { return life(300 * MPa, 100 * MPa, 1200 * MPa, -0.09, "walker", 0.5); }, swt},
      {"morrow", [&] { return life(300 * MPa, 100 * MPa, 1200 * MPa, -0.09, "morrow"); }, morrow},
      {"goodman as morrow", [&] { return life(300 * MPa, 100 * MPa, 1200 * MPa, -0.09, "goodman"); }, morrow},
      {"walker 1.0: sa itself", [&] { return life(300 * MPa, 100 * MPa, 1200 * MPa, -0.09, "walker", 1.0); },
       R"({"sigma_ar_MPa":300.0,"Nf":2446388.70841,"log10_Nf":6.38852546354})"},
      {"morrow, zero mean", [&] { return life(300 * MPa, 0.0, 1200 * MPa, -0.09, "morrow"); },
       R"({"sigma_ar_MPa":300.0,"Nf":2446388.70841,"log10_Nf":6.38852546354})"},
      {"swt, compressive mean", [&] { return life(300 * MPa, -100 * MPa, 1200 * MPa, -0.09, "swt"); },
       R"({"sigma_ar_MPa":244.948974278,"Nf":23270742.2598,"log10_Nf":7.36681023607})"},
      {"morrow, large compressive mean", [&] { return life(300 * MPa, -2000 * MPa, 1200 * MPa, -0.09, "morrow"); },
       R"({"sigma_ar_MPa":112.5,"Nf":132285236372.0,"log10_Nf":11.1215113777})"},
      {"swt, zero maximum stress", [&] { return life(300 * MPa, -300 * MPa, 1200 * MPa, -0.09, "swt"); },
       refusal("SWT and Walker are not defined for a maximum stress <= 0")},
      {"morrow, sm equal to sf", [&] { return life(300 * MPa, 1200 * MPa, 1200 * MPa, -0.09, "morrow"); },
       refusal("the mean stress must be below the strength used by the correction")},
      {"walker without gamma", [&] { return life(300 * MPa, 100 * MPa, 1200 * MPa, -0.09, "walker"); }, walker},
      {"walker, gamma 0", [&] { return life(300 * MPa, 100 * MPa, 1200 * MPa, -0.09, "walker", 0.0); }, walker},
      {"walker, gamma 1.01", [&] { return life(300 * MPa, 100 * MPa, 1200 * MPa, -0.09, "walker", 1.01); }, walker},
      {"b = -0.2", [&] { return life(300 * MPa, 100 * MPa, 1200 * MPa, -0.2, "swt"); }, exponent},
      {"b = 0", [&] { return life(300 * MPa, 100 * MPa, 1200 * MPa, 0.0, "swt"); }, exponent},
      {"b = -0.223 before the method", [&] { return life(300 * MPa, -300 * MPa, 1200 * MPa, -0.223, "swt"); },
       exponent},
      {"sm infinite", [&] { return life(300 * MPa, inf, 1200 * MPa, -0.09, "swt"); },
       refusal("sm must be a finite number")},
      {"sa zero first", [&] { return life(0.0, nan, 1200 * MPa, 0.5, "swt"); },
       refusal("sa and sf must be a positive number")},
      // An equivalent amplitude at or above sf would give less than half a
      // cycle (or a failing logarithm): refused, naming sa and sf.
      {"amplitude above sf", [&] { return life(2000 * MPa, 0.0, 1200 * MPa, -0.09, "morrow"); }, amplitude},
      {"amplitude equal to sf", [&] { return life(1200 * MPa, 0.0, 1200 * MPa, -0.09, "walker", 1.0); }, amplitude},
      {"amplitude far above sf, b near 0", [&] { return life(1e12, 0.0, 1200 * MPa, -1e-3, "swt"); }, amplitude},
      // A few Pa against gigapascals with b near 0: the life overflows.
      {"amplitude far below sf", [&] { return life(1.0, 0.0, 1200 * MPa, -0.01, "morrow"); }, "Overflow"},
  });
}

// ---------------------------------------------------------------------------
// Shafts by DE-Goodman

TEST(ShaftDeGoodman, OutputsAndRefusals) {
  // factor fixes Se 200 MPa and Sut 700 MPa, with Sy optional. Worked example: sigma_a = 1.6 * 32
  // * 150/(pi * 0.04^3) = 38.197 MPa and sigma_m = sqrt(3) * 1.4 * 16 * 200/(pi * 0.04^3) = 38.593
  // MPa. Then 1/n = 38.197/200 + 38.593/700 = 0.2461, so n = 4.063. With Sy 490 MPa the expected
  // n_yield equals 490/sqrt(38.197^2 + 38.593^2) = 490/54.30 = 9.024.
  const auto factor = [](double d, double Ma, double Mm, double Ta, double Tm, double Kf, double Kfs,
                         Val Sy = ScriptValue::none()) {
    return me::shaft_fatigue_safety_factor(d, Ma, Mm, Ta, Tm, Kf, Kfs, 200 * MPa, 700 * MPa, Sy);
  };
  // diameter fixes Mm 0, Tm 200 N*m, Kfs 1.4 and the same strengths. For n 1.5: d^3 = (16 *
  // 1.5/pi) * (2 * 1.6 * 150/2e8 + sqrt(3) * 1.4 * 200/7e8) = 7.639 * 3.093e-6 = 2.363e-5 m^3, so
  // d = 28.69 mm. n 12 is eight times that and doubles d.
  const auto diameter = [](double n, double Ma, double Ta, double Kf) {
    return me::shaft_diameter_de_goodman(n, Ma, 0.0, Ta, 200.0, Kf, 1.4, 200 * MPa, 700 * MPa);
  };
  // Factors of exactly 1 pass; 0.6 or 0.9 is refused for either factor. In the diameter procedure
  // this is reported before n below 1.
  const std::string factors = refusal("fatigue stress-concentration factors are >= 1");
  // Ma and Ta both zero leave only mean loads and are refused in both procedures. In the diameter
  // one, this comes before the check on n.
  const std::string static_check = refusal("there is no alternating load: a static check, not a fatigue one");
  // Negative or infinite moments and torques are refused. d is checked first: zero d with Ma -1
  // and Kf 0.6 reports d.
  const std::string loads = refusal("the moments and torques must be zero or positive");
  check_calls({
      {"worked example", [&] { return factor(0.04, 150.0, 0.0, 0.0, 200.0, 1.6, 1.4); },
       R"({"n_fatigue":4.06307812995,"sigma_a_vm_MPa":38.1971863421,"sigma_m_vm_MPa":38.5930226795})"},
      {"with Sy", [&] { return factor(0.04, 150.0, 0.0, 0.0, 200.0, 1.6, 1.4, 4.9e8); },
       R"({"n_fatigue":4.06307812995,"sigma_a_vm_MPa":38.1971863421,"sigma_m_vm_MPa":38.5930226795,)"
       R"("n_yield":9.02400772111})"},
      {"factors of exactly 1, Ma zero with Ta", [&] { return factor(0.04, 150.0, 0.0, 50.0, 200.0, 1.0, 1.0); },
       R"({"n_fatigue":6.11168780591,"sigma_a_vm_MPa":24.8480575261,"sigma_m_vm_MPa":27.5664447711})"},
      {"Kf 0.6", [&] { return factor(0.04, 150.0, 0.0, 0.0, 200.0, 0.6, 1.4); }, factors},
      {"Kfs 0.9", [&] { return factor(0.04, 150.0, 0.0, 0.0, 200.0, 1.6, 0.9); }, factors},
      {"no alternating load", [&] { return factor(0.04, 0.0, 100.0, 0.0, 200.0, 1.6, 1.4); }, static_check},
      {"negative mean moment", [&] { return factor(0.04, 150.0, -1.0, 0.0, 200.0, 1.6, 1.4); }, loads},
      {"infinite torque", [&] { return factor(0.04, 150.0, 0.0, inf, 200.0, 1.6, 1.4); }, loads},
      {"zero diameter first", [&] { return factor(0.0, -1.0, 0.0, 0.0, 200.0, 0.6, 1.4); },
       refusal("d must be a positive number")},
      {"strengths checked",
       [] { return me::shaft_fatigue_safety_factor(0.04, 150.0, 0.0, 0.0, 200.0, 1.6, 1.4, 0.0, 7e8, none); },
       refusal("Se and Sut must be a positive number")},
      // The mean von Mises stress is 38.59 MPa: a Sut below it is refused.
      {"mean stress reaches Sut",
       [] {
         return me::shaft_fatigue_safety_factor(0.04, 150.0, 0.0, 0.0, 200.0, 1.6, 1.4, 200 * MPa, 20 * MPa, none);
       },
       refusal("the mean von Mises stress reaches Sut")},
      {"Sy zero", [&] { return factor(0.04, 150.0, 0.0, 0.0, 200.0, 1.6, 1.4, 0.0); },
       refusal("Sy must be a positive number")},
      {"diameter worked example", [&] { return diameter(1.5, 150.0, 0.0, 1.6); }, R"({"d_mm":28.6949421254})"},
      {"eight times n: twice the diameter", [&] { return diameter(12.0, 150.0, 0.0, 1.6); },
       R"({"d_mm":57.3898842507})"},
      {"n = 0.5", [&] { return diameter(0.5, 150.0, 0.0, 1.6); }, refusal("the design factor n must be at least 1")},
      {"no alternating load before n", [&] { return diameter(0.5, 0.0, 0.0, 1.6); }, static_check},
      {"Kf 0.6 before n", [&] { return diameter(0.5, 150.0, 0.0, 0.6); }, factors},
      // d ** 3 underflows to zero: a runtime error.
      {"vanishing diameter", [&] { return factor(1e-120, 150.0, 0.0, 0.0, 200.0, 1.6, 1.4); }, range_left},
  });
}

// ---------------------------------------------------------------------------
// Miner's rule

TEST(CumulativeDamage, OutputsAndRefusals) {
  // Miner per block: N = Nc * (Sc/S)^m, the damage sums n/N, and repeats_to_failure is 1/damage.
  // Three blocks: 20000/843750 + 100000/2847656 + 500000/11664000 = 0.02370 + 0.03512 + 0.04287 =
  // 0.10169, so 9.834 repeats.
  const std::string lengths = refusal("ranges and counts must have the same number of entries");
  // There is no endurance limit here: a 1 MPa range still counts, N = 2e6 * 90^3 = 1.458e12 and
  // damage 6.86e-13. Unequal lengths are reported before a negative range or a zero Sc, and a NaN
  // range before a zero count.
  const std::string range = refusal("every stress range must be a positive number");
  const std::string count = refusal("every cycle count must be a positive number");
  // Refused only when every range is below delta_sigma_L; a negative range is a range error even
  // beside a valid one.
  const std::string cut_off = refusal("every range is below the cut-off limit: no damage");
  // From category 90: delta_sigma_D = 90 * (2/5)^(1/3) = 66.31, and delta_sigma_L = 66.31 *
  // (5/100)^(1/5) = 36.42. Both are reported in every Eurocode result.
  const std::string limits = R"("delta_sigma_D":66.3125669755,"delta_sigma_L":36.4241848023)";
  const ProcedureCase<5> miner[] = {
      {"Miner, one block", {list({90}), list({1e6}), 90.0, 3.0, 2e6}, R"({"damage":0.5,"repeats_to_failure":2.0})"},
      {"Miner, three blocks", {list({120, 80, 50}), list({20000, 100000, 500000}), 90.0, 3.0, 2e6},
       R"({"damage":0.101687242798,"repeats_to_failure":9.83407527317})"},
      {"Miner, no endurance limit", {list({1}), list({1}), 90.0, 3.0, 2e6},
       R"({"damage":6.85871056241e-13,"repeats_to_failure":1458000000000.0})"},
      {"Miner, lengths first", {list({120, -80}), list({20000}), 0.0, 3.0, 2e6}, lengths},
      {"Miner, zero count", {list({120, 80}), list({20000, 0}), 90.0, 3.0, 2e6}, count},
      {"Miner, NaN range", {list({120, nan}), list({20000, 0}), 90.0, 3.0, 2e6}, range},
      {"Miner, zero slope", {list({90}), list({1e6}), 90.0, 0.0, 2e6},
       refusal("Sc, m and Nc must be a positive number")},
      // (Sc/S)**m beyond the doubles: a runtime error.
      {"Miner, steep slope far below Sc", {list({1e-100}), list({1}), 90.0, 5.0, 2e6}, "Overflow"},
  };
  check_cases(me::miner_damage_sn_curve, miner);
  // One block at 90 for 1e6 cycles gives N = 2e6 and damage 0.5, as in Miner. A range at
  // delta_sigma_D still takes slope 3: N = 2e6 * (90/66.31)^3 = 5e6, damage 2e-7. The input is the
  // 12-digit limit, so the repeats come out 5000000.00001.
  const ProcedureCase<3> eurocode[] = {
      {"Eurocode, one block", {list({90}), list({1e6}), 90.0},
       std::string(R"({"damage":0.5,)") + limits + R"(,"repeats_to_failure":2.0})"},
      {"Eurocode, three blocks", {list({150, 60, 40}), list({10000, 2000000, 50000000}), 90.0},
       std::string(R"({"damage":1.06430240392,)") + limits + R"(,"repeats_to_failure":0.939582581335})"},
      {"Eurocode, a range at the limit takes slope 3", {list({66.3125669755}), list({1}), 90.0},
       std::string(R"({"damage":2e-07,)") + limits + R"(,"repeats_to_failure":5000000.00001})"},
      {"Eurocode, below the cut-off", {list({10}), list({1e6}), 90.0}, cut_off},
      {"Eurocode, a negative range below the cut-off", {list({90, -10}), list({1e6, 1}), 90.0}, range},
      {"Eurocode, zero category", {list({90}), list({1e6}), 0.0},
       refusal("the detail category must be a positive number")},
  };
  check_cases(me::eurocode_fatigue_damage, eurocode);
}

// ---------------------------------------------------------------------------
// Rainflow counting and damage

TEST(Rainflow, CountsAndRefusals) {
  // The one input is the history. Ranges come out in descending order with their counts; a half
  // cycle counts 0.5, and total_cycles is their sum (0.5 * 4 + 1.0 * 2 = 4 in the worked example).
  // 0,0,5,5,0 reduces to 0,5,0, one full cycle of range 5. The range 2 and 2 - 1e-13 agree to 12
  // digits and are counted together, while 1.9999999999 stays apart. Fewer than three points are
  // reported before a NaN point.
  const ProcedureCase<1> cases[] = {
      {"worked example", {list({0, 5, -3, 4, -2, 6, -4, 1, 0})},
       R"({"ranges":[10.0,9.0,8.0,6.0,5.0,1.0],"counts":[0.5,0.5,0.5,1.0,1.0,0.5],"total_cycles":4.0,)"
       R"("max_range":10.0})"},
      {"ASTM E1049 example", {list({-2, 1, -3, 5, -1, 3, -4, 4, -2})},
       R"({"ranges":[9.0,8.0,6.0,4.0,3.0],"counts":[0.5,1.0,0.5,1.5,0.5],"total_cycles":4.0,"max_range":9.0})"},
      {"three points are enough", {list({0, 1, 2})},
       R"({"ranges":[2.0],"counts":[0.5],"total_cycles":0.5,"max_range":2.0})"},
      {"plateaus merge", {list({0, 0, 5, 5, 0})},
       R"({"ranges":[5.0],"counts":[1.0],"total_cycles":1.0,"max_range":5.0})"},
      {"monotone", {list({0, 2, 4})}, R"({"ranges":[4.0],"counts":[0.5],"total_cycles":0.5,"max_range":4.0})"},
      {"equal ranges count", {list({0, 4, 0, 4})},
       R"({"ranges":[4.0],"counts":[1.5],"total_cycles":1.5,"max_range":4.0})"},
      {"a full cycle inside", {list({0, 5, 2, 4, 0})},
       R"({"ranges":[5.0,2.0],"counts":[1.0,1.0],"total_cycles":2.0,"max_range":5.0})"},
      {"ranges equal to 12 digits merge", {list({0, 3, 1, 3, 1e-13, 2, 0})},
       R"({"ranges":[3.0,2.0],"counts":[1.0,2.0],"total_cycles":3.0,"max_range":3.0})"},
      {"ranges differing at 11 digits stay apart", {list({0, 3, 1, 3, 1e-10, 2, 0})},
       R"({"ranges":[3.0,2.0,1.9999999999],"counts":[1.0,1.0,1.0],"total_cycles":3.0,"max_range":3.0})"},
      // Reversals whose steps multiply to an underflow are still reversals.
      {"a tiny reversal alone", {list({0, 1e-200, 0})},
       R"({"ranges":[1e-200],"counts":[1.0],"total_cycles":1.0,"max_range":1e-200})"},
      {"a tiny reversal is kept", {list({0, 1e-200, 0, 5})},
       R"({"ranges":[5.0,1e-200],"counts":[0.5,1.0],"total_cycles":1.5,"max_range":5.0})"},
      // A range beyond the doubles is infinite (written as null).
      {"infinite range", {list({0, 1e308, -1e308, 0})},
       R"({"ranges":[null,1e+308],"counts":[0.5,1.0],"total_cycles":1.5,"max_range":null})"},
      // The mean of the cycle, 1.5e-308, is below the normal doubles; no
      // output depends on it.
      {"a mean below the normal doubles", {list({0, 3e-308, 0})},
       R"({"ranges":[3e-308],"counts":[1.0],"total_cycles":1.0,"max_range":3e-308})"},
      {"constant", {list({2, 2, 2})}, refusal("the history is constant: there are no cycles")},
      {"two points", {list({0, 90})}, refusal("give at least 3 points of the load history")},
      {"NaN point", {list({0, nan, 2, 2})}, refusal("every point must be a finite number")},
      {"two points before a NaN", {list({nan, 90})}, refusal("give at least 3 points of the load history")},
  };
  // Each of the four refusals above has its own message, so the expected text also tells which
  // check fired.
  check_cases(me::rainflow_counting, cases);
}

// Rainflow counting on doubles against its steps through the runtime: the
// same outcome, and the same count and exceeded flag under every work
// budget, for histories it takes and histories it leaves to the steps.
TEST(Rainflow, DoublesTakeTheRuntimeSteps) {
  // int_history mixes ints with a float, and tuple_history is a tuple rather than a list. Both
  // kinds of element and container are thus run through the fast body and its steps.
  const Val int_history = ov::rt::new_list({ScriptValue::from_int(0), ScriptValue::from_int(5),
                                            ScriptValue::from_float(-3.0), ScriptValue::from_int(4)});
  const Val tuple_history =
      ov::rt::new_tuple({ScriptValue::from_float(0.0), ScriptValue::from_float(5.0), ScriptValue::from_float(-3.0)});
  // Each case is a name and one history Val, given unchanged to both callables.
  const struct {
    const char* name;
    Val history;
  } cases[] = {
      {"worked example", list({0, 5, -3, 4, -2, 6, -4, 1, 0})},
      {"ASTM E1049 example", list({-2, 1, -3, 5, -1, 3, -4, 4, -2})},
      {"plateaus and a level start", list({1, 1, 0, 0, 5, 5, 0, 3, 3})},
      {"equal ranges", list({0, 4, 0, 4, 0, 4, 1, 3})},
      {"ranges equal to 12 digits", list({0, 3, 1, 3, 1e-13, 2, 0})},
      {"tiny reversals", list({0, 1e-200, 0, 5, 5 - 1e-15, 5})},
      {"smallest steps", list({0, 5e-324, 0, -5e-324, 0})},
      {"a mean below the normal doubles", list({0, 3e-308, 0})},
      {"an infinite range", list({0, 1e308, -1e308, 0})},
      {"monotone", list({0, 2, 4})},
      {"a long history",
       list({0, 3, -1, 7, 2, 2, -6, 4, 4.5, -2, 8, -8, 1, 0.5, 6, -3, 3, -3, 9, 0})},
      {"constant", list({2, 2, 2})},
      {"two points", list({0, 90})},
      {"a NaN point", list({0, nan, 2, 2})},
      {"an infinite point", list({0, inf, 2})},
      {"an int point", int_history},
      {"a tuple", tuple_history},
  };
  // Both callables run three ways per case: run_outcome compares results, underflow_runs the
  // counts that helper reports, and work_trace the counted work. Any difference fails with the
  // case's name. The lambdas capture c by reference and run only inside this iteration.
  for (const auto& c : cases) {
    const auto fast = [&] { return me::rainflow_counting(c.history); };
    const auto steps = [&] { return me::detail::rainflow_counting_steps(c.history); };
    EXPECT_EQ(run_outcome(fast), run_outcome(steps)) << c.name;
    EXPECT_EQ(underflow_runs(fast), underflow_runs(steps)) << c.name;
    EXPECT_EQ(work_trace(fast), work_trace(steps)) << c.name;
  }
}

// The damage on doubles against its steps through the runtime, in the same
// way.
TEST(Rainflow, DamageOnDoublesTakesTheRuntimeSteps) {
  // Sc, m and Nc are Vals too, so an int Sc (Val(90)) or a NaN m reaches both paths as given.
  const struct {
    const char* name;
    Val history;
    Val Sc, m, Nc;
  } cases[] = {
      {"worked example", list({0, 120, -40, 80, -100, 60, 0}), 90.0, 3.0, 2e6},
      {"a long history", list({0, 3, -1, 7, 2, 2, -6, 4, 4.5, -2, 8, -8, 1, 0.5, 6, -3, 3, -3, 9, 0}), 5.0, 4.5, 1e7},
      {"terms that underflow", list({0, 1e-200, 0, 1e-200}), 1e100, 8.0, 2e6},
      {"a power that overflows", list({0, 1e200, 0}), 1e-100, 3.0, 2e6},
      {"a term that underflows beside others", list({0, 90, 0, 1e-100, 0}), 90.0, 3.0, 2e6},
      {"an infinite range", list({0, 1e308, -1e308, 0}), 90.0, 3.0, 2e6},
      {"an int Sc", list({0, 120, -40, 80}), Val(90), 3.0, 2e6},
      {"Sc zero", list({0, 120, -40, 80}), 0.0, 3.0, 2e6},
      {"m NaN", list({0, 120, -40, 80}), 90.0, nan, 2e6},
      {"a constant history", list({1, 1, 1}), 90.0, 3.0, 2e6},
      {"an int point", ov::rt::new_list({ScriptValue::from_int(0), ScriptValue::from_float(5.0),
                                         ScriptValue::from_float(-3.0)}), 90.0, 3.0, 2e6},
  };
  // The same three comparisons as for the counting: outcome, underflow_runs and work trace must
  // all agree.
  for (const auto& c : cases) {
    const auto fast = [&] { return me::rainflow_fatigue_damage(c.history, c.Sc, c.m, c.Nc); };
    const auto steps = [&] { return me::detail::rainflow_fatigue_damage_steps(c.history, c.Sc, c.m, c.Nc); };
    EXPECT_EQ(run_outcome(fast), run_outcome(steps)) << c.name;
    EXPECT_EQ(underflow_runs(fast), underflow_runs(steps)) << c.name;
    EXPECT_EQ(work_trace(fast), work_trace(steps)) << c.name;
  }
}

// Inputs are history, Sc, m, Nc. One cycle of range 90 at Sc 90 gives N = Nc = 2e6 and damage
// 5e-7; Nc 1e6 doubles it. The template history gives 3 cycles and damage 6.91e-6. Too few points
// are reported first, and a constant history before the zero Sc.
TEST(Rainflow, DamageAndRefusals) {
  const ProcedureCase<4> cases[] = {
      {"one cycle", {list({0, 90, 0}), 90.0, 3.0, 2e6},
       R"({"damage":5e-07,"repeats_to_failure":2000000.0,"cycles":1.0})"},
      {"template history", {list({0, 120, -40, 80, -100, 60, 0}), 90.0, 3.0, 2e6},
       R"({"damage":6.90809327846e-06,"repeats_to_failure":144757.744241,"cycles":3.0})"},
      {"Nc 1e6 doubles the damage", {list({0, 90, 0}), 90.0, 3.0, 1e6},
       R"({"damage":1e-06,"repeats_to_failure":1000000.0,"cycles":1.0})"},
      {"two points", {list({0, 90}), 90.0, 3.0, 2e6}, refusal("give at least 3 points of the load history")},
      {"bad curve", {list({0, 90, 0}), 90.0, -3.0, 2e6}, refusal("Sc, m and Nc must be a positive number")},
      {"constant history before a bad curve", {list({1, 1, 1}), 0.0, 3.0, 2e6},
       refusal("the history is constant: there are no cycles")},
      // The cycles exist, but their damage is below the smallest double.
      {"damage underflows", {list({0, 1e-200, 0}), 90.0, 3.0, 2e6},
       range_left},
      {"steep slope far above Sc", {list({0, 1e200, 0}), 1.0, 3.0, 2e6}, "Overflow"},
  };
  check_cases(me::rainflow_fatigue_damage, cases);
}

// ---------------------------------------------------------------------------
// Results that depend only on ratios of stresses do not change when every
// stress is scaled by 1e-100 or 1e+100.

TEST(FatigueScaling, RatioResultsDoNotDependOnTheScale) {
  // Each entry lists outputs that must not change across scales; m, b, f, Kf and the cycle counts
  // stay unscaled. The shaft entries scale moments and strengths but not d: the stresses then
  // follow the moments, and d_mm stays the same because d^3 follows the load-to-strength ratio.
  check_ratios({
      {"Soderberg",
       [](double s) { return me::soderberg_fatigue_safety_factor(1e8 * s, 6e7 * s, 2.2e8 * s, 4.5e8 * s); },
       {"n_fatigue"}},
      {"Goodman",
       [](double s) { return me::goodman_fatigue_safety_factor(1.2e8 * s, 8e7 * s, 2.5e8 * s, 7e8 * s, 5e8 * s); },
       {"n_fatigue", "n_yield"}},
      {"Gerber",
       [](double s) { return me::gerber_fatigue_safety_factor(1.2e8 * s, 8e7 * s, 2.5e8 * s, 7e8 * s); },
       {"n_fatigue"}},
      {"ASME",
       [](double s) { return me::asme_elliptic_fatigue_safety_factor(1e8 * s, 6e7 * s, 2.2e8 * s, 4.5e8 * s); },
       {"n_fatigue"}},
      {"S-N life",
       [](double s) { return me::sn_fatigue_life(7e8 * s, 3e8 * s, 0.85, 4e8 * s); },
       {"b", "N", "log10_N"}},
      {"mean-stress life",
       [](double s) {
         return me::fatigue_life_mean_stress_correction(3e8 * s, 1e8 * s, 1.2e9 * s, -0.09, text("swt"), none);
       },
       {"Nf", "log10_Nf"}},
      {"shaft factor",
       [](double s) {
         return me::shaft_fatigue_safety_factor(0.04, 150.0 * s, 0.0, 0.0, 200.0 * s, 1.6, 1.4, 2e8 * s, 7e8 * s,
                                                4.9e8 * s);
       },
       {"n_fatigue", "n_yield"}},
      {"shaft diameter",
       [](double s) {
         return me::shaft_diameter_de_goodman(1.5, 150.0 * s, 0.0, 0.0, 200.0 * s, 1.6, 1.4, 2e8 * s, 7e8 * s);
       },
       {"d_mm"}},
      {"Miner",
       [](double s) {
         return me::miner_damage_sn_curve(list({120 * s, 80 * s, 50 * s}), list({2e4, 1e5, 5e5}), 90 * s, 3.0, 2e6);
       },
       {"damage", "repeats_to_failure"}},
      {"Eurocode",
       [](double s) {
         return me::eurocode_fatigue_damage(list({150 * s, 60 * s, 40 * s}), list({1e4, 2e6, 5e7}), 90 * s);
       },
       {"damage", "repeats_to_failure"}},
      {"rainflow counts",
       [](double s) {
         return me::rainflow_counting(list({0, 5 * s, -3 * s, 4 * s, -2 * s, 6 * s, -4 * s, s, 0}));
       },
       {"counts", "total_cycles"}},
      {"rainflow damage",
       [](double s) {
         return me::rainflow_fatigue_damage(list({0, 120 * s, -40 * s, 80 * s, -100 * s, 60 * s, 0}), 90 * s, 3.0, 2e6);
       },
       {"damage", "repeats_to_failure", "cycles"}},
  });
}

// ---------------------------------------------------------------------------
// The worked examples through the engine, with inputs in other units.

TEST(FatigueWorkedExamples, InputsInOtherUnits) {
  // Each request gives its inputs as texts with units, equal to the worked examples' values; "0.1
  // GPa" is 100 MPa and "60000 kPa" is 60 MPa. The solved outputs therefore match the direct
  // calls, and only Se carries a unit text, "Pa". The Miner and rainflow inputs give no units, and
  // the rainflow damage request leaves out Nc, yet gives the direct call's result for Nc 2e6.
  const RequestCase cases[] = {
      {R"({"key": "soderberg_fatigue_safety_factor", "inputs": {"sa": "0.1 GPa", "sm": "60000 kPa", "Se": "220 N/mm^2",
          "Sy": "450e6 Pa"}})",
       R"(SOLVED [["n_fatigue",1.70103092784,""],["sigma_ar_MPa",115.384615385,""]])"},
      {R"({"key": "goodman_fatigue_safety_factor", "inputs": {"sa": "120 MPa", "sm": "80 N/mm^2", "Se": "0.25 GPa",
          "Sut": "700000 kPa", "Sy": "500 MPa"}})",
       R"(SOLVED [["n_fatigue",1.68269230769,""],["sigma_ar_MPa",135.483870968,""],["n_yield",2.5,""]])"},
      {R"({"key": "gerber_fatigue_safety_factor", "inputs": {"sa": "0.12 GPa", "sm": "80 MPa", "Se": "250 MPa",
          "Sut": "7e8 Pa"}})",
       R"(SOLVED [["n_fatigue",1.97698086182,""],["sigma_ar_MPa",121.58808933,""]])"},
      {R"({"key": "asme_elliptic_fatigue_safety_factor", "inputs": {"sa": "100 MPa", "sm": "60 MPa", "Se": "0.22 GPa",
          "Sy": "450 N/mm^2"}})",
       R"(SOLVED [["n_fatigue",2.11105175963,""],["sigma_ar_MPa",100.900919099,""]])"},
      {R"({"key": "sn_fatigue_strength", "inputs": {"Sut": "0.7 GPa", "Se": "300 N/mm^2", "f": "0.85", "N": "50000"}})",
       R"(SOLVED [["Sf_MPa",403.73354481,""]])"},
      {R"({"key": "sn_fatigue_life", "inputs": {"Sut": "700 MPa", "Se": "0.3 GPa", "f": "0.85", "sa": "400000 kPa"}})",
       R"(SOLVED [["a_MPa",1180.08333333,""],["b",-0.0991319036696,""],["N",54912.5701159,""],)"
       R"(["log10_N",4.73967177081,""]])"},
      {R"({"key": "marin_endurance_limit", "inputs": {"Sut": "0.69 GPa", "surface": "machined", "load": "bending",
          "d": "32 mm", "R": "0.99"}})",
       R"(SOLVED [["ka",0.797777039378,""],["kb",0.855796759106,""],["kc",1.0,""],["ke",0.813892170077,""],)"
       R"(["Se_prime_MPa",345.0,""],["Se_MPa",191.707072749,""],["Se",191707072.749,"Pa"]])"},
      {R"({"key": "fatigue_life_mean_stress_correction", "inputs": {"sa": "0.3 GPa", "sm": "100 N/mm^2",
          "sf": "1200 MPa", "b": "-0.09", "method": "swt"}})",
       R"(SOLVED [["sigma_ar_MPa",346.410161514,""],["Nf",494790.521309,""],["log10_Nf",5.69442137127,""]])"},
      {R"({"key": "shaft_fatigue_safety_factor", "inputs": {"d": "40 mm", "Ma": "0.15 kN*m", "Mm": "0 N*m",
          "Ta": "0 N*m", "Tm": "200000 N*mm", "Kf": "1.6", "Kfs": "1.4", "Se": "200 MPa", "Sut": "0.7 GPa"}})",
       R"(SOLVED [["n_fatigue",4.06307812995,""],["sigma_a_vm_MPa",38.1971863421,""],)"
       R"(["sigma_m_vm_MPa",38.5930226795,""]])"},
      {R"({"key": "shaft_diameter_de_goodman", "inputs": {"n": "1.5", "Ma": "150 N*m", "Mm": "0 kN*m",
          "Ta": "0 N*m", "Tm": "0.2 kN*m", "Kf": "1.6", "Kfs": "1.4", "Se": "0.2 GPa", "Sut": "700 MPa"}})",
       R"(SOLVED [["d_mm",28.6949421254,""]])"},
      {R"({"key": "miner_damage_sn_curve", "inputs": {"ranges": "120, 80, 50", "counts": "20000, 100000, 500000",
          "Sc": "90", "m": "3", "Nc": "2e6"}})",
       R"(SOLVED [["damage",0.101687242798,""],["repeats_to_failure",9.83407527317,""]])"},
      {R"({"key": "eurocode_fatigue_damage", "inputs": {"ranges": "150, 60, 40", "counts": "10000, 2000000, 50000000",
          "dsc": "90"}})",
       R"(SOLVED [["damage",1.06430240392,""],["delta_sigma_D",66.3125669755,""],["delta_sigma_L",36.4241848023,""],)"
       R"(["repeats_to_failure",0.939582581335,""]])"},
      {R"({"key": "rainflow_counting", "inputs": {"history": "-2, 1, -3, 5, -1, 3, -4, 4, -2"}})",
       R"(SOLVED [["ranges",[9.0,8.0,6.0,4.0,3.0],""],["counts",[0.5,1.0,0.5,1.5,0.5],""],["total_cycles",4.0,""],)"
       R"(["max_range",9.0,""]])"},
      {R"({"key": "rainflow_fatigue_damage", "inputs": {"history": "0, 120, -40, 80, -100, 60, 0", "Sc": "90",
          "m": "3"}})",
       R"(SOLVED [["damage",6.90809327846e-06,""],["repeats_to_failure",144757.744241,""],["cycles",3.0,""]])"},
  };
  check_requests(cases);
}

// Through the engine a refusal becomes INVALID_INPUT. The text is the procedure's title, then the
// refusal, then a full stop. A history holding 1e-200 survives reading from text and keeps the
// tiny reversal.
TEST(FatigueWorkedExamples, RefusalsAndFaultsThroughTheEngine) {
  const RequestCase cases[] = {
      {R"({"key": "fatigue_life_mean_stress_correction", "inputs": {"sa": "2000 MPa", "sm": "0 MPa",
          "sf": "1200 MPa", "b": "-0.09", "method": "morrow"}})",
       "INVALID_INPUT Fatigue life with a mean-stress correction (Morrow, Goodman, SWT, Walker) and Basquin's law: the "
       "equivalent amplitude from sa must be below the fatigue strength coefficient sf."},
      {R"({"key": "rainflow_counting", "inputs": {"history": "0, 1e-200, 0, 5"}})",
       R"(SOLVED [["ranges",[5.0,1e-200],""],["counts",[0.5,1.0],""],["total_cycles",1.5,""],["max_range",5.0,""]])"},
      {R"({"key": "rainflow_fatigue_damage", "inputs": {"history": "2, 2, 2", "Sc": "90", "m": "3"}})",
       "INVALID_INPUT Fatigue damage of a stress history (rainflow counting + Miner's rule): the history is constant: "
       "there are no cycles."},
      {R"({"key": "marin_endurance_limit", "inputs": {"Sut": "690 MPa", "surface": "machined", "load": "bending"}})",
       "INVALID_INPUT Endurance limit with the Marin factors: the diameter d is needed for bending and torsion (size "
       "factor)."},
  };
  check_requests(cases);
}

// ---------------------------------------------------------------------------
// The counted work of the loop bodies and the worked examples, under every
// budget up to the whole count: the work limit cuts a solve off by these, so
// they stay those of the bodies' Python form (see work_trace.hpp).

TEST(FatigueWork, CountsUnderEveryBudget) {
  // Six int points, with 4 repeated as a plateau; its trace differs from the float worked example.
  const ScriptValue int_history =
      ov::rt::new_list({ScriptValue::from_int(0), ScriptValue::from_int(5), ScriptValue::from_int(-3),
                        ScriptValue::from_int(4), ScriptValue::from_int(4), ScriptValue::from_int(-2)});
  // Each case pairs a body with its expected trace text. expected_trace parses that text before it
  // is compared with what work_trace records under every budget.
  const struct {
    const char* what;
    std::function<ov::rt::ScriptResult()> body;
    std::string trace;
  } cases[] = {
      {"rainflow counts",
       [] {
         return me::rainflow_counting(list({0, 5, -3, 4, -2, 6, -4, 1, 0}));
       },
       "work 135; over 1+1 2+1 3+1 4+1 5+1 6+1 7+1 8+1 17+1 18+1 21+1 25+1 28+1 32+1 "
       "35+1 39+1 45+1 52+1 56+1 60+1 66+1 73+1 80+1 84+1 89+1 93+1 97+1"},
      {"rainflow counts, ints", [&] { return me::rainflow_counting(int_history); },
       "work 65; over 1+1 2+1 3+1 4+1 5+1 11+1 12+1 15+1 19+1 25+1 32+1 36+1 41+1 45+1 "
       "49+1"},
      {"rainflow counts, equal ranges",
       [] {
         return me::rainflow_counting(list({0, 4, 0, 4, 0, 4, 1, 3}));
       },
       "work 117; over 1+1 2+1 3+1 4+1 5+1 6+1 7+1 15+1 16+1 19+1 23+1 26+1 30+1 33+1 "
       "40+1 47+1 54+1 61+1 68+1 72+1 77+1 81+1 85+1"},
      {"rainflow damage",
       [] {
         return me::rainflow_fatigue_damage(list({0, 120, -40, 80, -100, 60, 0}), 90.0, 3.0, 2e6);
       },
       "work 99; over 1+1 2+1 3+1 4+1 5+1 6+1 16+1 17+1 20+1 24+1 27+1 31+1 37+1 44+1 "
       "48+1 55+1 59+1 64+1 68+1 72+1"},
      {"Marin",
       [] { return me::marin_endurance_limit(690 * MPa, text("machined"), text("bending"), 0.032, 0.99, 1.0, 1.0); },
       "work 38; over 7+1 8+1 13+2 14+1 15+1 17+2 18+1 19+1 20+1 21+1 22+1 23+1"},
      {"Marin, axial",
       [] { return me::marin_endurance_limit(1600 * MPa, text("ground"), text("axial"), none, 0.5, 1.0, 1.0); },
       "work 32; over 7+1 8+2 9+1 10+1 12+1 13+1 14+1 15+1 16+1 17+1"},
      {"shaft factor",
       [] { return me::shaft_fatigue_safety_factor(0.04, 150.0, 0.0, 0.0, 200.0, 1.6, 1.4, 2e8, 7e8, 4.9e8); },
       "work 52; over 9+4 10+4 11+3 12+3 13+3 14+3 15+3 16+3 17+2 18+2 19+1 20+1 21+1 "
       "22+1 23+1 24+1 28+2 29+1 30+1 31+1 33+7 34+6 35+5 36+5 37+5 38+4 39+3 40+2 41+2 "
       "42+2 43+2 44+1"},
      {"shaft diameter", [] { return me::shaft_diameter_de_goodman(1.5, 150.0, 0.0, 0.0, 200.0, 1.6, 1.4, 2e8, 7e8); },
       "work 28; over 9+5 10+5 11+4 12+4 13+4 14+4 15+4 16+3 17+3 18+3 19+3 20+2 21+1 "
       "22+1"},
  };
  // A mismatch names the case, so the failing body is known even though all bodies share one loop.
  for (const auto& c : cases) EXPECT_EQ(work_trace(c.body), expected_trace(c.trace)) << c.what;
}

}  // namespace
