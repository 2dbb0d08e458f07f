// The failure theory bodies called directly: the worked examples, the yield
// criteria on hydrostatic states, each case of the modified-Mohr criterion, the refusals in the order the checks run,
// and results that depend only on stress ratios under scaling. Expected numbers were recomputed in CPython 3 with the
// same float operations in the same order (and the same 12-digit rounding).
#include "model/procedures/failure.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/tests/procedure_outcome.hpp"
#include "model/tests/solve_outcome.hpp"
#include "model/tests/work_trace.hpp"

namespace {


constexpr double MPa = 1e6;

using namespace me::test;
using me::test::nan;  // not the C library's nan()

TEST(YieldCriteriaSafetyFactor, OutputsAndRefusals) {
  const std::string hydrostatic =
      refusal("the stress state is purely hydrostatic: neither criterion predicts yielding");
  const ProcedureCase<7> cases[] = {
      {"worked example", {350 * MPa, 120 * MPa, -40 * MPa, 0.0, 60 * MPa, 0.0, 0.0},
       R"({"von_mises_MPa":177.763888346,"tresca_MPa":200.0,"n_von_mises":1.96890382662,"n_tresca":1.75})"},
      {"uniaxial tension", {250 * MPa, 100 * MPa, 0.0, 0.0, 0.0, 0.0, 0.0},
       R"({"von_mises_MPa":100.0,"tresca_MPa":100.0,"n_von_mises":2.5,"n_tresca":2.5})"},
      // n_von_mises from the rounded von Mises stress.
      {"pure shear", {300 * MPa, 0.0, 0.0, 0.0, 100 * MPa, 0.0, 0.0},
       R"({"von_mises_MPa":173.205080757,"tresca_MPa":200.0,"n_von_mises":1.73205080757,"n_tresca":1.5})"},
      {"hydrostatic", {350 * MPa, 100 * MPa, 100 * MPa, 100 * MPa, 0.0, 0.0, 0.0}, hydrostatic},
      {"zero state", {350 * MPa, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, hydrostatic},
      // Hydrostatic to 1e-12: s1 and s3 agree to 12 digits, but their
      // difference is taken unrounded. The exact values (mpmath, 50 digits:
      // tests/oracles/cancellations.py) of a diagonal state, whose principal
      // stresses are its entries.
      {"near-hydrostatic", {350 * MPa, 100 * MPa, 100 * MPa, 100.0000000002 * MPa, 0.0, 0.0, 0.0},
       R"({"von_mises_MPa":2.00003385544e-10,"tresca_MPa":2.00003385544e-10,"n_von_mises":1749970376990.0,)"
       R"("n_tresca":1749970376990.0})"},
      // Once a Tresca stress of 1.00000363545e-09 MPa, the difference of the
      // 12-digit values. n_von_mises is Sy over the von Mises stress as
      // reported, n_tresca over the exact Tresca stress.
      {"near-hydrostatic, 5.1e-4 Pa off", {350 * MPa, 100000000.00051, 100 * MPa, 100 * MPa, 0.0, 0.0, 0.0},
       R"({"von_mises_MPa":5.10007143021e-10,"tresca_MPa":5.10007143021e-10,"n_von_mises":686264898030.0,)"
       R"("n_tresca":686264898031.0})"},
      {"Sy zero before the stresses", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
       refusal("the yield strength Sy must be a positive number")},
      {"infinite Sy", {inf, 100 * MPa, 0.0, 0.0, 0.0, 0.0, 0.0},
       refusal("the yield strength Sy must be a positive number")},
      {"NaN component", {350 * MPa, 100 * MPa, 0.0, 0.0, 0.0, nan, 0.0},
       refusal("every stress component must be a finite number")},
      {"a component whose square overflows", {350 * MPa, 1e160, 0.0, 0.0, 0.0, 0.0, 0.0}, range_left},
  };
  check_cases(me::yield_criteria_safety_factor, cases);
}

// The safety factors are ratios of stresses: scaling every input keeps them.
TEST(YieldCriteriaSafetyFactor, ScaledStressesGiveTheSameFactors) {
  check_ratios({
      {"a general state",
       [](double s) {
         return me::yield_criteria_safety_factor(350 * MPa * s, 120 * MPa * s, -40 * MPa * s, 10 * MPa * s,
                                                 60 * MPa * s, -20 * MPa * s, 5 * MPa * s);
       },
       {"n_von_mises", "n_tresca"}},
  });
}

TEST(BrittleFailureMohr, OutputsAndRefusals) {
  const std::string worked =
      R"({"n_max_normal":2.33333333333,"n_coulomb_mohr":2.01923076923,"n_modified_mohr":2.33333333333})";
  const std::string strengths = refusal("Sut and Suc must be a positive number");
  const std::string stresses = refusal("sA and sB must be a finite number");
  const ProcedureCase<4> cases[] = {
      {"worked example", {90 * MPa, -50 * MPa, 210 * MPa, 750 * MPa}, worked},
      {"stresses in either order", {-50 * MPa, 90 * MPa, 210 * MPa, 750 * MPa}, worked},
      {"compression outweighs tension", {90 * MPa, -150 * MPa, 210 * MPa, 750 * MPa},
       R"({"n_max_normal":2.33333333333,"n_coulomb_mohr":1.59090909091,"n_modified_mohr":1.96629213483})"},
      {"equal magnitudes: the tensile cut-off", {100 * MPa, -100 * MPa, 210 * MPa, 750 * MPa},
       R"({"n_max_normal":2.1,"n_coulomb_mohr":1.640625,"n_modified_mohr":2.1})"},
      {"two compressive stresses", {-100 * MPa, -300 * MPa, 210 * MPa, 750 * MPa},
       R"({"n_max_normal":2.5,"n_coulomb_mohr":2.5,"n_modified_mohr":2.5})"},
      {"two tensile stresses", {100 * MPa, 50 * MPa, 210 * MPa, 750 * MPa},
       R"({"n_max_normal":2.1,"n_coulomb_mohr":2.1,"n_modified_mohr":2.1})"},
      {"one stress zero", {0.0, -50 * MPa, 210 * MPa, 750 * MPa},
       R"({"n_max_normal":15.0,"n_coulomb_mohr":15.0,"n_modified_mohr":15.0})"},
      {"zero state", {0.0, -0.0, 210 * MPa, 750 * MPa}, refusal("the stress state is zero")},
      {"negative Suc", {90 * MPa, -50 * MPa, 210 * MPa, -750 * MPa}, strengths},
      {"NaN Sut before the stresses", {nan, nan, nan, 750 * MPa}, strengths},
      {"infinite stress", {inf, -50 * MPa, 210 * MPa, 750 * MPa}, stresses},
      {"NaN stress", {90 * MPa, nan, 210 * MPa, 750 * MPa}, stresses},
      // A Coulomb-Mohr denominator that underflows to zero: a runtime error.
      {"vanishing stresses against huge strengths", {1e-300, -1e-300, 1e300, 1e300}, range_left},
  };
  check_cases(me::brittle_failure_mohr, cases);
}

// Every factor is a ratio of stresses: scaling all four inputs changes nothing.
TEST(BrittleFailureMohr, ScaledStressesGiveTheSameFactors) {
  const std::vector<const char*> factors = {"n_max_normal", "n_coulomb_mohr", "n_modified_mohr"};
  check_ratios({
      {"worked example",
       [](double s) { return me::brittle_failure_mohr(90 * MPa * s, -50 * MPa * s, 210 * MPa * s, 750 * MPa * s); },
       factors},
      {"fourth modified-Mohr case",
       [](double s) { return me::brittle_failure_mohr(90 * MPa * s, -150 * MPa * s, 210 * MPa * s, 750 * MPa * s); },
       factors},
  });
}

TEST(FailureWorkedExamples, InputsInOtherUnits) {
  const RequestCase cases[] = {
      {R"({"key": "yield_criteria_safety_factor", "inputs": {"Sy": "0.35 GPa", "sx": "120 N/mm^2",
          "sy": "-40000 kPa", "txy": "6e7 Pa"}})",
       R"(SOLVED [["von_mises_MPa",177.763888346,""],["tresca_MPa",200.0,""],["n_von_mises",1.96890382662,""],)"
       R"(["n_tresca",1.75,""]])"},
      {R"({"key": "yield_criteria_safety_factor", "inputs": {"Sy": "350 MPa", "sx": "100 MPa", "sy": "100 MPa",
          "sz": "100.0000000002 MPa"}})",
       R"(SOLVED [["von_mises_MPa",2.00003385544e-10,""],["tresca_MPa",2.00003385544e-10,""],)"
       R"(["n_von_mises",1749970376990.0,""],["n_tresca",1749970376990.0,""]])"},
      {R"({"key": "brittle_failure_mohr", "inputs": {"sA": "0.09 GPa", "sB": "-50000 kPa", "Sut": "210 N/mm^2",
          "Suc": "7.5e8 Pa"}})",
       R"(SOLVED [["n_max_normal",2.33333333333,""],["n_coulomb_mohr",2.01923076923,""],)"
       R"(["n_modified_mohr",2.33333333333,""]])"},
      {R"({"key": "brittle_failure_mohr", "inputs": {"sA": "90 MPa", "sB": "-50 MPa", "Sut": "210 MPa",
          "Suc": "-750 MPa"}})",
       "INVALID_INPUT Safety factors of a brittle material (maximum normal stress, Coulomb-Mohr, modified Mohr): Sut "
       "and Suc must be a positive number."},
  };
  check_requests(cases);
}

// The counted work of the bodies under every budget up to the whole count:
// the work limit cuts a solve off by these, so they stay those of the bodies'
// Python form (see work_trace.hpp).
TEST(FailureWork, CountsUnderEveryBudget) {
  const struct {
    const char* what;
    std::function<ov::rt::ScriptResult()> body;
    std::string trace;
  } cases[] = {
      {"yield criteria, uniaxial",
       [] { return me::yield_criteria_safety_factor(250 * MPa, 100 * MPa, 0.0, 0.0, 0.0, 0.0, 0.0); },
       "work 69; over 1+1 2+1 3+1 4+1 5+1 6+1 7+1 16+15 17+14 18+13 19+13 20+13 21+13 22+12 23+11 24+11 "
       "25+11 26+11 27+10 28+10 29+10 30+9 31+9 32+9 33+8 34+7 35+6 36+6 37+5 38+5 39+5 40+4 41+4 42+4 43+3 "
       "44+2 45+2 46+2 47+1 48+1 57+1 58+1 61+3 62+2 63+1"},
      {"yield criteria, hydrostatic",
       [] { return me::yield_criteria_safety_factor(350 * MPa, 50 * MPa, 50 * MPa, 50 * MPa, 0.0, 0.0, 0.0); },
       "work 59 Value(\"the stress state is purely hydrostatic: neither criterion predicts yielding\"); over "
       "1+1 2+1 3+1 4+1 5+1 6+1 7+1 16+15 17+14 18+13 19+13 20+13 21+13 22+12 23+11 24+11 25+11 26+11 27+10 "
       "28+10 29+10 30+9 31+9 32+9 33+8 34+7 35+6 36+6 37+5 38+5 39+5 40+4 41+4 42+4 43+3 44+2 45+2 46+2 "
       "47+1 48+1 56+1 57+1"},
      {"brittle failure", [] { return me::brittle_failure_mohr(90 * MPa, -50 * MPa, 210 * MPa, 750 * MPa); },
       "work 22; over 2+1 3+1 5+1 7+3 8+3 9+2 10+2 11+2 12+1 13+1 14+1"},
      {"brittle failure, compression outweighs",
       [] { return me::brittle_failure_mohr(30 * MPa, -90 * MPa, 210 * MPa, 750 * MPa); },
       "work 28; over 2+1 3+1 5+1 7+3 8+3 9+2 10+2 11+2 12+1 13+1 14+1 18+2 19+1"},
  };
  for (const auto& c : cases) EXPECT_EQ(work_trace(c.body), expected_trace(c.trace)) << c.what;
}

}  // namespace
