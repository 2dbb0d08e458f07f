// Whole computations through the engine's JSON entry with the model record:
// the worked examples with their inputs in several units, the procedures'
// refusals as the user reads them, and inputs whose results cannot be shown.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "engine/core/request.hpp"
#include "engine/json/json.hpp"
#include "model/data/embedded.hpp"
#include "model/framework/model.hpp"

namespace {

namespace json = ov::json;

struct Case {
  const char* request;
  const char* expected;  // "SOLVED " + the values, or the outcome and message
};

std::string outcome_of(const char* request) {
  const auto answer = json::parse(ov::core::solve_json(me::model(), request));
  if (!answer) return "unreadable answer";
  std::string out = answer->find("outcome")->as_string() + " ";
  if (const json::Value* values = answer->find("values")) return out + json::write(*values);
  return out + answer->find("message")->as_string();
}

TEST(WorkedExamples, SolveInAnyUnitOfTheRightKind) {
  const Case cases[] = {
      {R"({"key": "two_cable_equilibrium", "inputs": {"W": "500 N", "alpha": "30 deg", "beta": "45 deg"}})",
       R"(SOLVED [["T1",366.025403784,"N"],["T2",448.287736084,"N"]])"},
      {R"({"key": "two_cable_equilibrium", "inputs": {"W": "0.5 kN", "alpha": "0.5235987755982988", "beta": "45 °"}})",
       R"(SOLVED [["T1",366.025403784,"N"],["T2",448.287736084,"N"]])"},
      {R"({"key": "resultant_of_concurrent_forces", "inputs": {"F": "3, 4", "theta": "0, 90"}})",
       R"(SOLVED [["R",5.0,"N"],["Rx",3.0,"N"],["Ry",4.0,"N"],["direction_deg",53.1301023542,""]])"},
      {R"({"key": "moment_of_a_force", "inputs": {"Fx": "0.1 kN", "Fy": "200 N", "x": "2000 mm", "y": "1 m"}})",
       R"(SOLVED [["M",300.0,"N*m"],["d",1.3416407865,"m"]])"},
      {R"({"key": "moment_of_a_force", "inputs": {"Fx": "0 N", "Fy": "-50 N", "x": "3 m", "y": "0 m",
           "x0": "100 cm", "y0": "0 mm"}})",
       R"(SOLVED [["M",-100.0,"N*m"],["d",2.0,"m"]])"},
      {R"({"key": "truss_member_forces", "inputs": {"nodes": "0 0; 4 0; 2 3", "members": "1-2, 2-3, 3-1",
           "pin": "1", "roller": "2", "loads": "3 0 -10"}})",
       R"(SOLVED [["forces_kN",[3.33333333333,-6.00925212577,-6.00925212577],""],["pin_Rx_kN",0.0,""],)"
       R"(["pin_Ry_kN",5.0,""],["roller_Ry_kN",5.0,""],["max_tension_kN",3.33333333333,""],)"
       R"(["max_compression_kN",6.00925212577,""]])"},
      {R"({"key": "continuous_beam_three_moment", "inputs": {"spans": "6, 6", "w": "10, 10"}})",
       R"(SOLVED [["support_moments_kNm",[0.0,-45.0,0.0],""],["reactions_kN",[22.5,75.0,22.5],""]])"},
      {R"({"key": "thin_walled_pressure_vessel", "inputs": {"p": "2 MPa", "r": "0.5 m", "t": "10 mm",
           "shape": "sphere"}})",
       R"(SOLVED [["hoop_MPa",50.0,""],["longitudinal_MPa",50.0,""],["tau_inplane_MPa",0.0,""],)"
       R"(["tau_abs_MPa",25.0,""]])"},
      {R"({"key": "thick_walled_cylinder", "inputs": {"pi": "100 MPa", "po": "0 bar", "a": "50 mm",
           "b": "0.1 m", "r": "100 mm"}})",
       R"(SOLVED [["sr_MPa",0.0,""],["st_MPa",66.6666666667,""],["st_inner_MPa",166.666666667,""],)"
       R"(["st_outer_MPa",66.6666666667,""],["tau_max_inner_MPa",133.333333333,""],["sz_closed_MPa",33.3333333333,""]])"},
      {R"({"key": "shrink_fit_pressure", "inputs": {"delta": "20 um", "R": "25 mm", "ro": "50 mm", "E": "207 GPa",
           "ri": "10 mm"}})",
       R"(SOLVED [["p_MPa",54.3375,""],["hub_hoop_MPa",90.5625,""],["shaft_hoop_MPa",-75.0375,""]])"},
      {R"({"key": "rotating_disk_stresses", "inputs": {"rho": "7.8 g/cm^3", "omega": "3000 rpm", "nu": "0.3",
           "ro": "250 mm"}})",
       R"(SOLVED [["hoop_max_MPa",19.8471576003,""],["radial_max_MPa",19.8471576003,""],["r_radial_max",0.0,"m"],)"
       R"(["hoop_rim_MPa",8.42000625468,""]])"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome_of(c.request), c.expected) << c.request;
}

TEST(WorkedExamples, RefusalsReadAsTheCapabilitysMessage) {
  const Case cases[] = {
      {R"({"key": "two_cable_equilibrium", "inputs": {"W": "500 N", "alpha": "0 deg", "beta": "45 deg"}})",
       "INVALID_INPUT Tensions in two cables holding a weight: alpha must lie strictly between 0 and 90 degrees "
       "(measured from the horizontal)."},
      {R"({"key": "resultant_of_concurrent_forces", "inputs": {"F": "3, 4", "theta": "0, 90, 180"}})",
       "INVALID_INPUT Resultant of concurrent coplanar forces: F and theta must have the same number of entries."},
      {R"({"key": "moment_of_a_force", "inputs": {"Fx": "0 N", "Fy": "0 N", "x": "2 m", "y": "1 m"}})",
       "INVALID_INPUT Moment of a force about a point (2D): the force must not be zero."},
      {R"({"key": "truss_member_forces", "inputs": {"nodes": "0 0; 4 0; 2 3", "members": "1-2, 2-3",
           "pin": "1", "roller": "2", "loads": "3 0 -10"}})",
       "INVALID_INPUT Member forces of a plane truss (method of joints): not statically determinate: 2 members + 3 "
       "reactions must equal 2 x 3 joint equations."},
      {R"({"key": "truss_member_forces", "inputs": {"nodes": "0 0; 1 0; 2 0", "members": "1-2, 2-3, 3-1",
           "pin": "1", "roller": "3", "loads": "2 0 -10"}})",
       "INVALID_INPUT Member forces of a plane truss (method of joints): the structure is unstable or not statically "
       "determinate (singular equilibrium equations)."},
      {R"({"key": "continuous_beam_three_moment", "inputs": {"spans": "6, 6, 6", "w": "10, 10"}})",
       "INVALID_INPUT Continuous beam: support moments and reactions (three-moment equation): give 2 to 6 spans and "
       "one uniform load per span."},
      {R"({"key": "thin_walled_pressure_vessel", "inputs": {"p": "2 MPa", "r": "50 mm", "t": "10 mm",
           "shape": "cylinder"}})",
       "INVALID_INPUT Thin-walled pressure vessel stresses (cylinder or sphere): r/t is below 10: the wall is not thin "
       "(use the thick-walled cylinder)."},
      {R"({"key": "thick_walled_cylinder", "inputs": {"pi": "100 MPa", "po": "0 MPa", "a": "100 mm", "b": "50 mm"}})",
       "INVALID_INPUT Thick-walled cylinder under pressure (Lame equations): the inner radius a must be smaller than "
       "the outer radius b."},
      {R"({"key": "shrink_fit_pressure", "inputs": {"delta": "0.02 mm", "R": "60 mm", "ro": "50 mm", "E": "207 GPa"}})",
       "INVALID_INPUT Shrink (press) fit: interface pressure and hoop stresses: need ri < R < ro (shaft bore < "
       "interface < hub outer radius)."},
      {R"({"key": "rotating_disk_stresses", "inputs": {"rho": "7800 kg/m^3", "omega": "3000 rpm", "nu": "0.5",
           "ro": "250 mm"}})",
       "INVALID_INPUT Stresses in a rotating disk (solid or with a central hole): Poisson's ratio must lie in [0, 0.5)."},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome_of(c.request), c.expected) << c.request;
}

// Overflow, zero divisors and infinite results are never shown as answers.
TEST(WorkedExamples, ResultsThatCannotBeShownFailTheCheck) {
  constexpr const char* not_shown =
      "INTERNAL_ERROR I computed a value but it did not pass the checks, so I am not showing it.";
  const Case cases[] = {
      // R ** 3 overflows: the runtime's Overflow, not a validation message.
      {R"({"key": "shrink_fit_pressure", "inputs": {"delta": "1 m", "R": "1e200 m", "ro": "2e200 m", "E": "1 Pa"}})",
       nullptr},
      // The moment of a force at an enormous lever arm is infinite.
      {R"({"key": "moment_of_a_force", "inputs": {"Fx": "0 N", "Fy": "1e308 N", "x": "1e308 m", "y": "0 m",
           "x0": "-1e308 m"}})",
       not_shown},
      // A huge but finite resultant is computed, not snapped to zero.
      {R"({"key": "resultant_of_concurrent_forces", "inputs": {"F": "1e308, 1e308", "theta": "0, 90"}})",
       R"(SOLVED [["R",1.41421356237e+308,"N"],["Rx",1e+308,"N"],["Ry",1e+308,"N"],["direction_deg",45.0,""]])"},
  };
  for (const Case& c : cases) {
    const std::string got = outcome_of(c.request);
    if (c.expected) {
      EXPECT_EQ(got, c.expected) << c.request;
    } else {
      EXPECT_EQ(got.substr(0, 14), "INTERNAL_ERROR") << c.request;
    }
  }
}

}  // namespace

namespace {

// Every quantity input of every worked example replaced by extreme values in
// turn: the answer is solved with finite values, refused, or withheld, and
// never solved with a missing value.
TEST(WorkedExamples, ExtremeInputsNeverGiveAnAnswerWithMissingValues) {
  const auto manifest = json::parse(me::data::manifest_text());
  ASSERT_TRUE(manifest.has_value());
  const char* extremes[] = {"0", "-1", "1e-300", "1e-160", "1e160", "1e300", "1e308", "-1e308", "inf", "nan"};
  const char* list_extremes[] = {"0, 0", "1e308, 1e308", "1e-300, 1e300", "-1e308, 1e308"};
  for (const auto& [key, cap] : manifest->find("caps")->as_object().members()) {
    const ov::core::Procedure* procedure = me::model().find_procedure(key);
    ASSERT_NE(procedure, nullptr) << key;
    const json::Object& example = cap.find("example")->as_object();
    for (const auto& input : procedure->inputs) {
      const bool list = input.type == "vector";
      if (!list && !(input.type.empty() || input.type == "number")) continue;
      for (const char* value : list ? std::span<const char* const>(list_extremes) : std::span<const char* const>(extremes)) {
        json::Object inputs;
        for (const auto& [symbol, pair] : example.members()) inputs.push_back(symbol, pair.as_array()[0]);
        inputs.insert(input.symbol, json::Value::string(value));
        json::Object request;
        request.push_back("key", json::Value::string(key));
        request.push_back("inputs", json::Value::object(std::move(inputs)));
        const std::string text = ov::core::solve_json(me::model(), json::write(json::Value::object(request)));
        const auto answer = json::parse(text);
        ASSERT_TRUE(answer.has_value()) << text;
        const std::string outcome = answer->find("outcome")->as_string();
        EXPECT_TRUE(outcome == "SOLVED" || outcome == "INVALID_INPUT" || outcome == "INTERNAL_ERROR") << text;
        if (outcome == "SOLVED") {
          EXPECT_EQ(json::write(*answer->find("values")).find("null"), std::string::npos) << text;
        }
      }
    }
  }
}

}  // namespace
