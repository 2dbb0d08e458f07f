// The single-degree-of-freedom vibration bodies called directly: the worked
// examples and the other cases whose values the textbook formulas give, every
// refusal in the order the checks run, and extreme inputs. Expected numbers
// were recomputed in CPython 3 with the same float operations in the same
// order (and the same 12-digit rounding).
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/base/number_text.hpp"
#include "engine/core/request.hpp"
#include "model/framework/model.hpp"
#include "model/procedures/vibrations.hpp"
#include "model/tests/procedure_outcome.hpp"

namespace {

using me::test::outcome;
using me::test::refusal;
using ov::rt::Val;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

struct Case {
  const char* name;
  std::string actual;
  std::string expected;
};

void expect_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(SdofNaturalFrequency, OutputsAndRefusals) {
  const std::string not_positive = refusal("m and k must be a positive number");
  expect_cases({
      {"worked example", outcome(me::sdof_natural_frequency(20.0, 8000.0)),
       R"({"omega_n":20.0,"f_n":3.18309886184,"period":0.314159265359,"static_deflection_mm":24.516625})"},
      {"zero mass", outcome(me::sdof_natural_frequency(0.0, 8000.0)), not_positive},
      {"negative stiffness", outcome(me::sdof_natural_frequency(20.0, -1.0)), not_positive},
      {"infinite mass", outcome(me::sdof_natural_frequency(inf, 8000.0)), not_positive},
  });
}

TEST(DampedSdofParameters, RegimesAndRefusals) {
  expect_cases({
      {"worked example, underdamped", outcome(me::damped_sdof_parameters(10.0, 40.0, 4000.0)),
       R"({"omega_n":20.0,"zeta":0.1,"omega_d":19.8997487421,"f_d":3.1671433786,"c_critical":400.0,)"
       R"("log_decrement":0.6314838834,"regime":"underdamped"})"},
      {"overdamped", outcome(me::damped_sdof_parameters(10.0, 800.0, 4000.0)),
       R"({"omega_n":20.0,"zeta":2.0,"omega_d":0.0,"f_d":0.0,"c_critical":400.0,"log_decrement":0.0,)"
       R"("regime":"overdamped"})"},
      {"exactly critical", outcome(me::damped_sdof_parameters(1.0, 2.0, 1.0)),
       R"({"omega_n":1.0,"zeta":1.0,"omega_d":0.0,"f_d":0.0,"c_critical":2.0,"log_decrement":0.0,)"
       R"("regime":"critically damped"})"},
      {"undamped", outcome(me::damped_sdof_parameters(10.0, 0.0, 4000.0)),
       R"({"omega_n":20.0,"zeta":0.0,"omega_d":20.0,"f_d":3.18309886184,"c_critical":400.0,"log_decrement":0.0,)"
       R"("regime":"underdamped"})"},
      {"negative damping, after m and k", outcome(me::damped_sdof_parameters(10.0, -1.0, 4000.0)),
       refusal("c must be zero or positive")},
      {"m before c", outcome(me::damped_sdof_parameters(0.0, -1.0, 4000.0)),
       refusal("m and k must be a positive number")},
  });
}

TEST(SdofFreeResponse, ThreeSolutionsAndRefusals) {
  expect_cases({
      {"worked example, underdamped", outcome(me::sdof_free_response(1.0, 2.0, 100.0, 0.01, 0.0, 0.5)),
       R"({"x":0.000985506676186,"x_mm":0.985506676186,"v":0.0588696793501})"},
      {"critically damped", outcome(me::sdof_free_response(1.0, 20.0, 100.0, 0.01, 0.0, 0.1)),
       R"({"x":0.00735758882343,"x_mm":7.35758882343,"v":-0.0367879441171})"},
      {"overdamped", outcome(me::sdof_free_response(1.0, 30.0, 100.0, 0.01, 0.0, 0.1)),
       R"({"x":0.00786645599303,"x_mm":7.86645599303,"v":-0.0272608937663})"},
      {"inside the critical band", outcome(me::sdof_free_response(1.0, 20.00000001, 100.0, 0.01, 0.0, 0.1)),
       R"({"x":0.00735758882343,"x_mm":7.35758882343,"v":-0.0367879441171})"},
      {"just outside the band", outcome(me::sdof_free_response(1.0, 20.0000001, 100.0, 0.01, 0.0, 0.1)),
       R"({"x":0.00735758882956,"x_mm":7.35758882956,"v":-0.0367879439945})"},
      {"undamped", outcome(me::sdof_free_response(1.0, 0.0, 100.0, 0.01, 0.0, 0.1)),
       R"({"x":0.00540302305868,"x_mm":5.40302305868,"v":-0.0841470984808})"},
      {"t = 0 leaves a residue in v", outcome(me::sdof_free_response(1.0, 2.0, 100.0, 0.01, 0.0, 0.0)),
       R"({"x":0.01,"x_mm":10.0,"v":1.73472347598e-18})"},
      {"negative time", outcome(me::sdof_free_response(1.0, 2.0, 100.0, 0.01, 0.0, -1.0)),
       refusal("c and t must be zero or positive")},
      {"m and k first", outcome(me::sdof_free_response(0.0, -2.0, 100.0, 0.01, 0.0, -1.0)),
       refusal("m and k must be a positive number")},
      {"infinite start", outcome(me::sdof_free_response(1.0, 2.0, 100.0, inf, 0.0, 0.5)),
       refusal("x0 and v0 must be a finite number")},
  });
}

TEST(ForcedVibrationAmplitude, PhaseRangeAndResonance) {
  expect_cases({
      {"worked example, damped resonance", outcome(me::forced_vibration_amplitude(10.0, 40.0, 4000.0, 100.0, 20.0)),
       R"({"X":0.125,"X_mm":125.0,"phase_deg":90.0,"magnification":5.0,"r":1.0})"},
      {"undamped, below", outcome(me::forced_vibration_amplitude(10.0, 0.0, 4000.0, 100.0, 10.0)),
       R"({"X":0.0333333333333,"X_mm":33.3333333333,"phase_deg":0.0,"magnification":1.33333333333,"r":0.5})"},
      {"undamped, above", outcome(me::forced_vibration_amplitude(10.0, 0.0, 4000.0, 100.0, 30.0)),
       R"({"X":0.02,"X_mm":20.0,"phase_deg":180.0,"magnification":0.8,"r":1.5})"},
      // A damping of -0.0 passes the check; its phase above resonance is
      // still 180, not -180.
      {"damping -0.0, above", outcome(me::forced_vibration_amplitude(10.0, -0.0, 4000.0, 100.0, 30.0)),
       R"({"X":0.02,"X_mm":20.0,"phase_deg":180.0,"magnification":0.8,"r":1.5})"},
      {"undamped resonance", outcome(me::forced_vibration_amplitude(10.0, 0.0, 4000.0, 100.0, 20.0)),
       refusal("undamped resonance: the amplitude grows without bound")},
      {"m before c", outcome(me::forced_vibration_amplitude(0.0, -1.0, 4000.0, 100.0, 20.0)),
       refusal("m, k, F0 and omega must be a positive number")},
      {"negative damping", outcome(me::forced_vibration_amplitude(10.0, -1.0, 4000.0, 100.0, 20.0)),
       refusal("c must be zero or positive")},
  });
}

TEST(RotatingUnbalanceResponse, OutputsAndRefusals) {
  const std::string mass = refusal("the unbalanced mass must be part of the total mass M");
  expect_cases({
      {"worked example", outcome(me::rotating_unbalance_response(100.0, 0.5, 0.05, 400000.0, 0.0, 100.0)),
       R"({"X":0.000416666666667,"X_mm":0.416666666667,"F_transmitted":166.666666667,"F_unbalance":250.0})"},
      {"unbalance above M", outcome(me::rotating_unbalance_response(100.0, 200.0, 0.05, 400000.0, 0.0, 100.0)), mass},
      {"unbalance equal to M", outcome(me::rotating_unbalance_response(100.0, 100.0, 0.05, 400000.0, 0.0, 100.0)),
       mass},
      {"undamped resonance", outcome(me::rotating_unbalance_response(100.0, 0.5, 0.05, 1000000.0, 0.0, 100.0)),
       refusal("undamped resonance")},
      {"positivity first", outcome(me::rotating_unbalance_response(100.0, 0.5, 0.0, 400000.0, -1.0, 100.0)),
       refusal("M, mu, e, k and omega must be a positive number")},
  });
}

TEST(VibrationTransmissibility, OutputsAndRefusals) {
  expect_cases({
      {"worked example", outcome(me::vibration_transmissibility(0.0, 2.0)),
       R"({"TR":0.333333333333,"isolation_percent":66.6666666667})"},
      {"damped resonance", outcome(me::vibration_transmissibility(0.1, 1.0)),
       R"({"TR":5.09901951359,"isolation_percent":0.0})"},
      {"amplification", outcome(me::vibration_transmissibility(0.0, 1.2)),
       R"({"TR":2.27272727273,"isolation_percent":0.0})"},
      {"isolation", outcome(me::vibration_transmissibility(0.05, 3.0)),
       R"({"TR":0.13041216752,"isolation_percent":86.958783248})"},
      {"undamped resonance", outcome(me::vibration_transmissibility(0.0, 1.0)),
       refusal("undamped resonance: the transmissibility is unbounded")},
      {"negative damping", outcome(me::vibration_transmissibility(-0.1, 0.0)), refusal("zeta must be zero or positive")},
      {"zero ratio", outcome(me::vibration_transmissibility(0.1, 0.0)),
       refusal("the frequency ratio r must be a positive number")},
  });
}

TEST(VibrationIsolatorDesign, OutputsAndRefusals) {
  const std::string range = refusal("the target transmissibility must lie strictly between 0 and 1");
  const double omega = 157.07963267948966;
  expect_cases({
      {"worked example", outcome(me::vibration_isolator_design(200.0, omega, 0.1)),
       R"({"k":448618.381868,"f_n":7.53778361444,"r":3.31662479036,"static_deflection_mm":4.37193409649})"},
      {"TR above 1", outcome(me::vibration_isolator_design(200.0, omega, 1.5)), range},
      {"TR of 1", outcome(me::vibration_isolator_design(200.0, omega, 1.0)), range},
      {"TR of 0", outcome(me::vibration_isolator_design(200.0, omega, 0.0)), range},
      {"NaN TR", outcome(me::vibration_isolator_design(200.0, omega, nan)), range},
      {"mass first", outcome(me::vibration_isolator_design(0.0, omega, 1.5)),
       refusal("m and omega must be a positive number")},
  });
}

// Whole solves in other units of the same kinds give the worked examples.
TEST(Vibrations, InputsInOtherUnits) {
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
  };
  for (const auto& c : cases) {
    const std::string answer = ov::core::solve_json(me::model(), c.request);
    EXPECT_NE(answer.find(R"("outcome":"SOLVED")"), std::string::npos) << c.request << "\n" << answer;
    EXPECT_NE(answer.find(c.primary), std::string::npos) << c.request << "\n" << answer;
  }
}

// Extreme inputs never give a solved answer with a missing or non-finite
// value: each is refused, or fails its check.
TEST(Vibrations, ExtremeInputsAreNeverSolvedWithoutValues) {
  const double extremes[] = {0.0, -1.0, 1e-300, 1e300, 1e-308, 1e308, inf, -inf, nan};
  const struct {
    const char* key;
    std::vector<const char*> symbols;
    std::vector<double> example;
  } caps[] = {
      {"sdof_natural_frequency", {"m", "k"}, {20, 8000}},
      {"damped_sdof_parameters", {"m", "c", "k"}, {10, 40, 4000}},
      {"sdof_free_response", {"m", "c", "k", "x0", "v0", "t"}, {1, 2, 100, 0.01, 0, 0.5}},
      {"forced_vibration_amplitude", {"m", "c", "k", "F0", "omega"}, {10, 40, 4000, 100, 20}},
      {"rotating_unbalance_response", {"M", "mu", "e", "k", "c", "omega"}, {100, 0.5, 0.05, 400000, 0, 100}},
      {"vibration_transmissibility", {"zeta", "r"}, {0, 2}},
      {"vibration_isolator_design", {"m", "omega", "TR"}, {200, 157.07963267948966, 0.1}},
  };
  for (const auto& cap : caps) {
    for (std::size_t i = 0; i < cap.symbols.size(); ++i) {
      for (const double x : extremes) {
        std::string inputs;
        for (std::size_t j = 0; j < cap.symbols.size(); ++j) {
          const double v = i == j ? x : cap.example[j];
          inputs += std::string(j ? "," : "") + "\"" + cap.symbols[j] + "\":\"" + ov::base::float_repr(v) + "\"";
        }
        const std::string request = std::string(R"({"key":")") + cap.key + R"(","inputs":{)" + inputs + "}}";
        const std::string answer = ov::core::solve_json(me::model(), request);
        if (answer.find(R"("outcome":"SOLVED")") == std::string::npos) continue;
        EXPECT_EQ(answer.find("null"), std::string::npos) << request << "\n" << answer;
      }
    }
  }
}

}  // namespace
