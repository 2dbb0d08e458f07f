// The column bodies: the effective-length factors, the Johnson-Euler
// transition, the Euler load of the secant column and the cosine just below
// it, the optional area and the order of the checks; then whole computations
// in other units, the refusals as the user reads them, and examples scaled
// far up and down whose ratio outputs must not change.
// Expected rows come from tests/oracles/beams_columns.py: CPython running each
// body with the same float operations in the same order (and the same 12-digit
// rounding).
#include <gtest/gtest.h>

#include <cstdint>

#include "model/procedures/columns.hpp"
#include "model/tests/procedure_outcome.hpp"
#include "model/tests/solve_outcome.hpp"
#include "model/tests/work_trace.hpp"

namespace {

using namespace me::test;
using me::test::nan;  // not the C library's nan()
using ov::rt::Val;

// The fixed-pinned factor is pi / x for the root x of tan x = x, by 200
// halvings of its bracket: 3 counted operations to set it up, 4 per halving
// and 3 at the end. The other end conditions are compared, not computed.
TEST(Columns, EffectiveLengthFactor) {
  // One row per end condition: the value passed as ends, the expected factor compared exactly, and
  // the work units the call adds to ov::rt::work_counter. 806 is 3 + 200 × 4 + 3 from the
  // halvings. The last three rows show that any value other than the three named strings, even a
  // number, takes that same computed path.
  const struct {
    Val ends;
    double K;
    std::uint64_t work;
  } cases[] = {
      {text("pinned-pinned"), 1.0, 0},
      {text("fixed-free"), 2.0, 0},
      {text("fixed-fixed"), 0.5, 0},
      {text("fixed-pinned"), 0.6991556596428413, 806},
      {text("hinged"), 0.6991556596428413, 806},
      {Val(3.0), 0.6991556596428413, 806},
  };
  // Reading the counter before each call and subtracting afterwards measures only that call,
  // whatever earlier tests added.
  for (const auto& c : cases) {
    const std::uint64_t before = ov::rt::work_counter();
    const ov::rt::ScriptResult K = me::effective_length_factor(c.ends);
    // outcome(c.ends) labels a failing row with its end condition.
    EXPECT_EQ(ov::rt::work_counter() - before, c.work) << outcome(c.ends);
    ASSERT_TRUE(K.has_value());
    EXPECT_EQ(K->as_float(), c.K) << outcome(c.ends);
  }
  // Under a work limit the halvings stop with the runtime's error.
  ov::rt::allow_work(100);
  const ov::rt::ScriptResult stopped = me::effective_length_factor(text("fixed-pinned"));
  // The limit is lifted and the exceeded state taken before any assertion. A failing ASSERT
  // returns at once and would otherwise leave them set for the tests that follow.
  ov::rt::set_work_limit(ov::rt::no_work_limit);
  ov::rt::take_work_exceeded();
  ASSERT_FALSE(stopped.has_value());
  // The stopped call reports the runtime's Unsupported variant rather than a column refusal.
  EXPECT_EQ(stopped.error().variant, ov::rt::ScriptError::Variant::Unsupported);
}

// Arguments are E, I, L, ends, A, with none for an absent A; an absent A drops sigma_cr_MPa and
// slenderness from the outputs. Worked example: pi² × 2e11 × 8e-6 / (1 × 4)² = 986960.44 N. With A
// = 0.005, r = sqrt(8e-6 / 0.005) = 0.04, so fixed-fixed gives Le / r = 2 / 0.04 = 50 and
// fixed-free gives 8 / 0.04 = 200.
TEST(EulerBuckling, OutputsAndRefusals) {
  // The last two rows reach the float checks. K L = 1e160 squares past the largest double, and I /
  // A = 5e-324 / 1e300 underflows to zero, so the slenderness divides by a zero radius.
  const ProcedureCase<5> cases[] = {
      {"worked example: A absent, four outputs", {2e11, 8e-6, 4.0, text("pinned-pinned"), none},
       R"({"P_cr":986960.440109,"P_cr_kN":986.960440109,"K":1.0,"Le":4.0})"},
      {"fixed-fixed with the area", {2e11, 8e-6, 4.0, text("fixed-fixed"), 0.005},
       R"({"P_cr":3947841.76044,"P_cr_kN":3947.84176044,"K":0.5,"Le":2.0,"sigma_cr_MPa":789.568352087,)"
       R"("slenderness":50.0})"},
      {"fixed-pinned", {2e11, 8e-6, 4.0, text("fixed-pinned"), none},
       R"({"P_cr":2019072.85564,"P_cr_kN":2019.07285564,"K":0.699155659643,"Le":2.79662263857})"},
      {"fixed-free with the area", {2e11, 8e-6, 4.0, text("fixed-free"), 0.005},
       R"({"P_cr":246740.110027,"P_cr_kN":246.740110027,"K":2.0,"Le":8.0,"sigma_cr_MPa":49.3480220054,)"
       R"("slenderness":200.0})"},
      {"an unknown end condition takes the fixed-pinned factor", {2e11, 8e-6, 4.0, text("hinged"), none},
       R"({"P_cr":2019072.85564,"P_cr_kN":2019.07285564,"K":0.699155659643,"Le":2.79662263857})"},
      {"a number for the end conditions takes it too", {2e11, 8e-6, 4.0, 3.0, none},
       R"({"P_cr":2019072.85564,"P_cr_kN":2019.07285564,"K":0.699155659643,"Le":2.79662263857})"},
      {"zero area", {2e11, 8e-6, 4.0, text("pinned-pinned"), 0.0}, refusal("A must be a positive number")},
      {"negative area", {2e11, 8e-6, 4.0, text("pinned-pinned"), -0.005}, refusal("A must be a positive number")},
      {"NaN area", {2e11, 8e-6, 4.0, text("pinned-pinned"), nan}, refusal("A must be a positive number")},
      {"E, I and L checked before A", {0.0, 8e-6, 4.0, text("pinned-pinned"), -1.0},
       refusal("E, I and L must be a positive number")},
      {"negative length", {2e11, 8e-6, -4.0, text("fixed-free"), none},
       refusal("E, I and L must be a positive number")},
      {"infinite I", {2e11, inf, 4.0, text("fixed-free"), none}, refusal("E, I and L must be a positive number")},
      {"(K L) ** 2 beyond the doubles", {2e11, 8e-6, 1e160, text("pinned-pinned"), none}, "Overflow"},
      {"a radius of gyration that underflows to zero", {2e11, 5e-324, 4.0, text("pinned-pinned"), 1e300},
       "ZeroDivision"},
  };
  // ProcedureCase<5> carries the five arguments in the body's parameter order.
  check_cases(me::euler_buckling, cases);
}

// Arguments are Sy, E, L, r, ends, A. C_c = sqrt(2 pi² E / Sy) = sqrt(2 × 9.8696 × 800) = 125.66.
// Below C_c, Sy (1 − s² / (2 C_c²)) gives 250 × (1 − 5625 / 31583) = 205.47 MPa at s = 75. At or
// above it, pi² E / s² gives 49.35 MPa at s = 200. At s = C_c both formulas equal Sy / 2 = 125,
// which is why the two boundary rows share a stress and differ only in regime.
TEST(JohnsonColumn, OutputsAndRefusals) {
  // P_cr_kN appears only when A is given: 205.47 MPa × 0.005 m² = 1027.37 kN. Slenderness is K L /
  // r, so fixed-free doubles 75 to 150 and crosses into Euler. In the last row, 1.0 / 1e-160 gives
  // a slenderness whose square overflows.
  const ProcedureCase<6> cases[] = {
      {"worked example: Johnson, A absent", {2.5e8, 2e11, 1.5, 0.02, text("pinned-pinned"), none},
       R"({"slenderness":75.0,"transition_slenderness":125.663706144,"regime":"Johnson","sigma_cr_MPa":205.47408922})"},
      {"with the area", {2.5e8, 2e11, 1.5, 0.02, text("pinned-pinned"), 0.005},
       R"({"slenderness":75.0,"transition_slenderness":125.663706144,"regime":"Johnson","sigma_cr_MPa":205.47408922,)"
       R"("P_cr_kN":1027.3704461})"},
      {"slender: Euler", {2.5e8, 2e11, 4.0, 0.02, text("pinned-pinned"), 0.005},
       R"({"slenderness":200.0,"transition_slenderness":125.663706144,"regime":"Euler","sigma_cr_MPa":49.3480220054,)"
       R"("P_cr_kN":246.740110027})"},
      {"fixed-free doubles the slenderness", {2.5e8, 2e11, 1.5, 0.02, text("fixed-free"), none},
       R"({"slenderness":150.0,"transition_slenderness":125.663706144,"regime":"Euler","sigma_cr_MPa":87.7298168986})"},
      {"fixed-pinned", {2.5e8, 2e11, 1.5, 0.02, text("fixed-pinned"), none},
       R"({"slenderness":52.4366744732,"transition_slenderness":125.663706144,)"
       R"("regime":"Johnson","sigma_cr_MPa":228.234905007})"},
      {"slenderness equal to C_c: Euler", {2.5e8, 2e11, 125.66370614359172, 1.0, text("pinned-pinned"), none},
       R"({"slenderness":125.663706144,"transition_slenderness":125.663706144,"regime":"Euler","sigma_cr_MPa":125.0})"},
      {"just below C_c: Johnson", {2.5e8, 2e11, 125.66370614359171, 1.0, text("pinned-pinned"), none},
       R"({"slenderness":125.663706144,"transition_slenderness":125.663706144,)"
       R"("regime":"Johnson","sigma_cr_MPa":125.0})"},
      {"zero area", {2.5e8, 2e11, 1.5, 0.02, text("pinned-pinned"), 0.0}, refusal("A must be a positive number")},
      {"negative area", {2.5e8, 2e11, 1.5, 0.02, text("pinned-pinned"), -1.0}, refusal("A must be a positive number")},
      {"zero radius of gyration", {2.5e8, 2e11, 1.5, 0.0, text("pinned-pinned"), none},
       refusal("Sy, E, L and r must be a positive number")},
      {"negative yield strength", {-2.5e8, 2e11, 1.5, 0.02, text("pinned-pinned"), none},
       refusal("Sy, E, L and r must be a positive number")},
      {"Sy, E, L and r checked before A", {2.5e8, nan, 1.5, 0.02, text("pinned-pinned"), 0.0},
       refusal("Sy, E, L and r must be a positive number")},
      {"slenderness ** 2 beyond the doubles", {2.5e8, 2e11, 1.0, 1e-160, text("pinned-pinned"), none}, "Overflow"},
  };
  check_cases(me::johnson_column, cases);
}

// Positivity of P, L, A, I, c and E is checked before e, and e must be zero or positive, which NaN
// fails as well.
TEST(SecantColumn, OutputsAndRefusals) {
  // Built once because two rows share it: loads within the relative 2.6e-10 margin below the Euler
  // load are refused rather than answered.
  const std::string too_close =
      refusal("the load is within a relative 2.6e-10 of the Euler load of the pinned column: too close to buckling "
              "for the secant formula to give a reliable stress");
  // Arguments are P, e, L, A, I, c, E. The Euler load here is pi² × 2e11 × 1.2e-5 / 3² = 2.632e6
  // N, so P = 2e5 gives P_over_Pcr = 0.076. With e = 0 the stress is just P / A = 5e7 Pa = 50 MPa.
  // Loads at the Euler load, or one step below it where the cosine already turns negative, read as
  // no equilibrium.
  const ProcedureCase<7> cases[] = {
      {"worked example", {200000.0, 0.01, 3.0, 0.004, 1.2e-5, 0.075, 2e11},
       R"({"sigma_max_MPa":63.7709829711,"deflection_mm":1.01678637685,"M_max":2203.35727537,)"
       R"("P_over_Pcr":0.0759908877318})"},
      {"no eccentricity", {200000.0, 0.0, 3.0, 0.004, 1.2e-5, 0.075, 2e11},
       R"({"sigma_max_MPa":50.0,"deflection_mm":0.0,"M_max":0.0,"P_over_Pcr":0.0759908877318})"},
      {"above the Euler load", {5e6, 0.01, 3.0, 0.004, 1.2e-5, 0.075, 2e11},
       refusal("the load reaches the Euler load of the pinned column: no equilibrium")},
      {"the Euler load itself", {273829.69008175004, 0.01, 8.7, 0.004, 1e-5, 0.075, 2.1e11},
       refusal("the load reaches the Euler load of the pinned column: no equilibrium")},
      {"one step below the Euler load: the cosine is negative",
       {273829.69008175, 0.01, 8.7, 0.004, 1e-5, 0.075, 2.1e11},
       refusal("the load reaches the Euler load of the pinned column: no equilibrium")},
      // Within a relative 2.6e-10 of the Euler load the secant keeps fewer
      // than 6 digits. Here P_cr rounds 2.4e-11 N above the exact Euler load,
      // which lies below P: once answered with a stress of 9.6e18 MPa.
      {"past the exact Euler load, below the computed one",
       {418412.03900735156, 0.01, 3.4002266789207862, 0.004, 5.346092845262755e-07, 0.075, 916819139431.4696},
       too_close},
      {"1e-10 below the Euler load", {2631894.5066939727, 0.01, 3.0, 0.004, 1.2e-5, 0.075, 2e11}, too_close},
      {"negative eccentricity", {200000.0, -0.01, 3.0, 0.004, 1.2e-5, 0.075, 2e11},
       refusal("the eccentricity e must be zero or positive")},
      {"NaN eccentricity", {200000.0, nan, 3.0, 0.004, 1.2e-5, 0.075, 2e11},
       refusal("the eccentricity e must be zero or positive")},
      {"P, L, A, I, c and E checked before e", {0.0, -0.01, 3.0, 0.004, 1.2e-5, 0.075, 2e11},
       refusal("P, L, A, I, c and E must be a positive number")},
      {"zero c", {200000.0, 0.01, 3.0, 0.004, 1.2e-5, 0.0, 2e11},
       refusal("P, L, A, I, c and E must be a positive number")},
      {"infinite area", {200000.0, 0.01, 3.0, inf, 1.2e-5, 0.075, 2e11},
       refusal("P, L, A, I, c and E must be a positive number")},
      {"L ** 2 beyond the doubles", {200000.0, 0.01, 1e160, 0.004, 1.2e-5, 0.075, 2e11}, "Overflow"},
  };
  check_cases(me::secant_column, cases);
}

// A column far shorter than its Euler length: sec(kL/2) - 1 as a difference
// kept only the rounding of the secant (a deflection of 9.37500077569e-09 mm
// for 9.3750000073e-09 with L = 0.3 mm). Expected values are the textbook
// formulas evaluated by mpmath at 50 digits on the same doubles
// (tests/oracles/cancellations.py). With L = 0.3 mm the exact M_max,
// 2000.0000018750000043, lies on a 12-digit rounding boundary and is left
// out.
TEST(SecantColumn, CancellationsKeepTheirDigits) {
  // L = 3e-5 m leaves P_over_Pcr at 0.076 × (1e-5)² = 7.6e-12. M_max is P (e + deflection) = 2e5 ×
  // (0.01 + 9.375e-14) N·m, which rounds to 2000.00000002.
  const ProcedureCase<7> cases[] = {
      {"L 30 um", {200000.0, 0.01, 3e-05, 0.004, 1.2e-5, 0.075, 2e11},
       R"({"sigma_max_MPa":62.5000000001,"deflection_mm":9.37500000007e-11,"M_max":2000.00000002,)"
       R"("P_over_Pcr":7.59908877318e-12})"},
  };
  check_cases(me::secant_column, cases);
  // named_outputs reads only the three listed outputs, leaving out M_max at L = 0.3 mm. P_over_Pcr
  // scales with L²: 0.076 × (1e-4)² = 7.6e-10.
  EXPECT_EQ(named_outputs(me::secant_column(200000.0, 0.01, 0.0003, 0.004, 1.2e-5, 0.075, 2e11),
                          {"sigma_max_MPa", "deflection_mm", "P_over_Pcr"}),
            "sigma_max_MPa=62.5000000117 deflection_mm=9.37500000732e-09 P_over_Pcr=7.59908877318e-10 ");
}

// The same worked examples with inputs in other units. 200000 MPa, 800 cm^4 and 4000 mm convert to
// 2e11 Pa, 8e-6 m^4 and 4 m, so the values match the body rows. Each answer row is [name, value,
// unit]: P_cr carries N and Le carries m, while outputs already named in kN or MPa carry an empty
// unit.
TEST(Columns, WorkedExamplesInOtherUnits) {
  const RequestCase cases[] = {
      {R"({"key": "euler_buckling", "inputs": {"E": "200000 MPa", "I": "800 cm^4", "L": "4000 mm", )"
       R"("ends": "pinned-pinned"}})",
       R"(SOLVED [["P_cr",986960.440109,"N"],["P_cr_kN",986.960440109,""],["K",1.0,""],["Le",4.0,"m"]])"},
      {R"({"key": "euler_buckling", "inputs": {"E": "200 GPa", "I": "8000000 mm^4", "L": "4 m", )"
       R"("ends": "fixed-free", "A": "5000 mm^2"}})",
       R"(SOLVED [["P_cr",246740.110027,"N"],["P_cr_kN",246.740110027,""],["K",2.0,""],["Le",8.0,"m"],)"
       R"(["sigma_cr_MPa",49.3480220054,""],["slenderness",200.0,""]])"},
      {R"({"key": "johnson_column", "inputs": {"Sy": "250 N/mm^2", "E": "200 GPa", "L": "1500 mm", "r": "2 cm", )"
       R"("ends": "pinned-pinned"}})",
       R"(SOLVED [["slenderness",75.0,""],["transition_slenderness",125.663706144,""],["regime","Johnson",""],)"
       R"(["sigma_cr_MPa",205.47408922,""]])"},
      {R"({"key": "johnson_column", "inputs": {"Sy": "250 MPa", "E": "200000 MPa", "L": "4 m", "r": "20 mm", )"
       R"("ends": "pinned-pinned", "A": "50 cm^2"}})",
       R"(SOLVED [["slenderness",200.0,""],["transition_slenderness",125.663706144,""],["regime","Euler",""],)"
       R"(["sigma_cr_MPa",49.3480220054,""],["P_cr_kN",246.740110027,""]])"},
      {R"({"key": "secant_column", "inputs": {"P": "200 kN", "e": "10 mm", "L": "3000 mm", "A": "40 cm^2", )"
       R"("I": "1200 cm^4", "c": "7.5 cm", "E": "200 GPa"}})",
       R"(SOLVED [["sigma_max_MPa",63.7709829711,""],["deflection_mm",1.01678637685,""],)"
       R"(["M_max",2203.35727537,"N*m"],["P_over_Pcr",0.0759908877318,""]])"},
  };
  check_requests(cases);
}

// Each validation message in the order the checks run: every request but
// the last of a capability also breaks the checks that come later.
TEST(Columns, RefusalsReadAsTheCapabilitysMessage) {
  const RequestCase cases[] = {
      {R"({"key": "euler_buckling", "inputs": {"E": "200 GPa", "I": "8e-6 m^4", "L": "0 m", )"
       R"("ends": "pinned-pinned", "A": "0 mm^2"}})",
       "INVALID_INPUT Euler buckling load of a column with given end conditions: E, I and L must be a positive "
       "number."},
      {R"({"key": "euler_buckling", "inputs": {"E": "200 GPa", "I": "8e-6 m^4", "L": "4 m", )"
       R"("ends": "pinned-pinned", "A": "0 mm^2"}})",
       "INVALID_INPUT Euler buckling load of a column with given end conditions: A must be a positive number."},
      {R"({"key": "johnson_column", "inputs": {"Sy": "250 MPa", "E": "200 GPa", "L": "1.5 m", "r": "0 mm", )"
       R"("ends": "pinned-pinned", "A": "-1 mm^2"}})",
       "INVALID_INPUT Critical stress of an intermediate column (Johnson parabola / Euler): Sy, E, L and r must be a "
       "positive number."},
      {R"({"key": "johnson_column", "inputs": {"Sy": "250 MPa", "E": "200 GPa", "L": "1.5 m", "r": "20 mm", )"
       R"("ends": "pinned-pinned", "A": "-1 mm^2"}})",
       "INVALID_INPUT Critical stress of an intermediate column (Johnson parabola / Euler): A must be a positive "
       "number."},
      {R"({"key": "secant_column", "inputs": {"P": "200 kN", "e": "-10 mm", "L": "3 m", "A": "4000 mm^2", )"
       R"("I": "1.2e-5 m^4", "c": "0 mm", "E": "200 GPa"}})",
       "INVALID_INPUT Eccentrically loaded column (secant formula): P, L, A, I, c and E must be a positive number."},
      {R"({"key": "secant_column", "inputs": {"P": "5000 kN", "e": "-10 mm", "L": "3 m", "A": "4000 mm^2", )"
       R"("I": "1.2e-5 m^4", "c": "75 mm", "E": "200 GPa"}})",
       "INVALID_INPUT Eccentrically loaded column (secant formula): the eccentricity e must be zero or positive."},
      {R"({"key": "secant_column", "inputs": {"P": "5000 kN", "e": "10 mm", "L": "3 m", "A": "4000 mm^2", )"
       R"("I": "1.2e-5 m^4", "c": "75 mm", "E": "200 GPa"}})",
       "INVALID_INPUT Eccentrically loaded column (secant formula): the load reaches the Euler load of the pinned "
       "column: no equilibrium."},
      {R"({"key": "secant_column", "inputs": {"P": "273829.69008175 N", "e": "10 mm", "L": "8.7 m", )"
       R"("A": "4000 mm^2", "I": "1e-5 m^4", "c": "75 mm", "E": "210 GPa"}})",
       "INVALID_INPUT Eccentrically loaded column (secant formula): the load reaches the Euler load of the pinned "
       "column: no equilibrium."},
  };
  // The last secant request gives, in newtons, the load of the body row whose cosine is negative,
  // and the JSON entry refuses it the same way.
  check_requests(cases);
}

// The worked examples with the forces and moduli, or (for the Johnson
// column) the lengths, scaled by 1e100 and 1e-100: the factor K, the
// slenderness ratios, the regime, the deflection and P/P_cr depend only on
// ratios and stay those of the worked example; nothing underflows on the way.
TEST(Columns, ScaledExamplesKeepTheirRatios) {
  // Scaling E and the forces by the same factor leaves P / (E A) unchanged: E = 2e111 instead of
  // 2e11 gives P_cr = 2.467e105 N. In the length-scaled Johnson rows, L and r scale by 1e100 and A
  // by its square, 1e200. sigma_cr therefore stays 205.47 MPa while P_cr_kN grows by 1e200 to
  // 1.027e203.
  const RequestCase cases[] = {
      {R"({"key": "euler_buckling", "inputs": {"E": "2e+111", "I": "8e-06", "L": "4.0", "ends": "fixed-free", )"
       R"("A": "0.005"}})",
       R"(SOLVED [["P_cr",2.46740110027e+105,"N"],["P_cr_kN",2.46740110027e+102,""],["K",2.0,""],["Le",8.0,"m"],)"
       R"(["sigma_cr_MPa",4.93480220054e+101,""],["slenderness",200.0,""]])"},
      {R"({"key": "johnson_column", "inputs": {"Sy": "2.5e+108", "E": "2e+111", "L": "1.5", "r": "0.02", )"
       R"("ends": "pinned-pinned", "A": "0.005"}})",
       R"(SOLVED [["slenderness",75.0,""],["transition_slenderness",125.663706144,""],["regime","Johnson",""],)"
       R"(["sigma_cr_MPa",2.0547408922e+102,""],["P_cr_kN",1.0273704461e+103,""]])"},
      {R"({"key": "johnson_column", "inputs": {"Sy": "250000000.0", "E": "200000000000.0", )"
       R"("L": "1.5000000000000001e+100", "r": "2e+98", "ends": "pinned-pinned", "A": "5e+197"}})",
       R"(SOLVED [["slenderness",75.0,""],["transition_slenderness",125.663706144,""],["regime","Johnson",""],)"
       R"(["sigma_cr_MPa",205.47408922,""],["P_cr_kN",1.0273704461e+203,""]])"},
      {R"({"key": "secant_column", "inputs": {"P": "2.0000000000000001e+105", "e": "0.01", "L": "3.0", )"
       R"("A": "0.004", "I": "1.2e-05", "c": "0.075", "E": "2e+111"}})",
       R"(SOLVED [["sigma_max_MPa",6.37709829711e+101,""],["deflection_mm",1.01678637685,""],)"
       R"(["M_max",2.20335727537e+103,"N*m"],["P_over_Pcr",0.0759908877318,""]])"},
      {R"({"key": "euler_buckling", "inputs": {"E": "2e-89", "I": "8e-06", "L": "4.0", "ends": "fixed-free", )"
       R"("A": "0.005"}})",
       R"(SOLVED [["P_cr",2.46740110027e-95,"N"],["P_cr_kN",2.46740110027e-98,""],["K",2.0,""],["Le",8.0,"m"],)"
       R"(["sigma_cr_MPa",4.93480220054e-99,""],["slenderness",200.0,""]])"},
      {R"({"key": "johnson_column", "inputs": {"Sy": "2.5e-92", "E": "2e-89", "L": "1.5", "r": "0.02", )"
       R"("ends": "pinned-pinned", "A": "0.005"}})",
       R"(SOLVED [["slenderness",75.0,""],["transition_slenderness",125.663706144,""],["regime","Johnson",""],)"
       R"(["sigma_cr_MPa",2.0547408922e-98,""],["P_cr_kN",1.0273704461e-97,""]])"},
      {R"({"key": "johnson_column", "inputs": {"Sy": "250000000.0", "E": "200000000000.0", "L": "1.5e-100", )"
       R"("r": "2.0000000000000003e-102", "ends": "pinned-pinned", "A": "5e-203"}})",
       R"(SOLVED [["slenderness",75.0,""],["transition_slenderness",125.663706144,""],["regime","Johnson",""],)"
       R"(["sigma_cr_MPa",205.47408922,""],["P_cr_kN",1.0273704461e-197,""]])"},
      {R"({"key": "secant_column", "inputs": {"P": "2e-95", "e": "0.01", "L": "3.0", "A": "0.004", "I": "1.2e-05", )"
       R"("c": "0.075", "E": "2e-89"}})",
       R"(SOLVED [["sigma_max_MPa",6.37709829711e-99,""],["deflection_mm",1.01678637685,""],)"
       R"(["M_max",2.20335727537e-97,"N*m"],["P_over_Pcr",0.0759908877318,""]])"},
  };
  check_requests(cases);
}

// The counted work of the secant column under every budget up to the whole
// count (see work_trace.hpp).
TEST(SecantColumn, CountsUnderEveryBudget) {
  // On the worked example the whole secant call counts 40 units. The expected string is read by
  // expected_trace and compared with what work_trace records under each smaller budget.
  EXPECT_EQ(work_trace([] { return me::secant_column(200000.0, 0.01, 3.0, 0.004, 1.2e-5, 0.075, 2e11); }),
            expected_trace("work 40; over 16+1 19+6 20+5 21+4 22+4 23+4 24+4 25+3 26+3 27+3 28+3 29+3 30+3 31+2 "
                           "32+2 33+1 34+1"));
}

}  // namespace
