// Whole computations through the engine's JSON entry with the model record.
// Driven by the embedded data, so a new capability is covered by its data
// alone: every worked example of the manifest gives its row of the golden
// table (tests/oracles/golden/worked_examples.txt, one row per capability),
// every documented form solves or is refused as recorded, and extreme inputs
// never give an answer with missing values. Beside them, inputs in other
// units, the procedures' refusals as the user reads them, and inputs whose
// results cannot be shown.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/request.hpp"
#include "engine/json/json.hpp"
#include "model/framework/check.hpp"
#include "model/framework/dispatch.hpp"
#include "model/framework/model.hpp"
#include "model/tests/solve_outcome.hpp"
#include "tests/support/golden.hpp"
#include "tests/support/text_fields.hpp"
#include "tests/support/worked_examples.hpp"

namespace {

namespace json = ov::json;
using namespace me::test;

bool solved_with_every_value(const std::string& outcome) {
  return outcome.starts_with("SOLVED ") && outcome.find("null") == std::string::npos;
}

// Key -> the worked example's values, from the golden table.
std::map<std::string, std::string> golden_values() {
  std::map<std::string, std::string> values;
  for (const std::string& row : ov::test::golden_rows("worked_examples.txt")) {
    const auto fields = ov::test::split_fields(row);
    EXPECT_EQ(fields.size(), 2u) << row;
    if (fields.size() == 2) {
      EXPECT_TRUE(values.emplace(fields[0], fields[1]).second) << "repeated row " << row;
    }
  }
  return values;
}

// The arguments the last computation on this thread handed to a body, as
// JSON text: two requests that give a body the same arguments ask for the
// same computation, whatever units they are written in.
thread_local std::string body_arguments;

ov::core::NativeResult recording_dispatch(std::string_view key, const ov::core::InputMap& inputs) {
  body_arguments.clear();
  if (const me::DispatchEntry* entry = me::find_dispatch_entry(key)) {
    if (const auto arguments = me::dispatch_arguments(*entry, inputs)) {
      body_arguments = json::write(json::Value::array(ov::rt::values_to_json(*arguments)));
    }
  }
  return me::native_dispatch(key, inputs);
}

// The model with the recording hook.
const ov::core::Engine& recording_model() {
  static const ov::core::Engine engine = [] {
    ov::core::Engine copy = me::model();
    copy.native_hook = recording_dispatch;
    return copy;
  }();
  return engine;
}

// A documented question written "Title: x = 1 mm, F = [3, 4], ...": its
// title and its inputs as value texts (list brackets dropped), or none for a
// question of another shape.
struct WrittenQuestion {
  std::string title;
  json::Object inputs;
};

std::optional<WrittenQuestion> read_question(std::string_view q) {
  const std::size_t colon = q.find(": ");
  if (colon == std::string_view::npos) return std::nullopt;
  WrittenQuestion question{std::string(q.substr(0, colon)), {}};
  std::string_view rest = q.substr(colon + 2);
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && (depth > 0 || !rest.substr(i).starts_with(", "))) {
      depth += rest[i] == '[' ? 1 : rest[i] == ']' ? -1 : 0;
      continue;
    }
    const std::string_view piece = rest.substr(start, i - start);
    const std::size_t equals = piece.find(" = ");
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view value = piece.substr(equals + 3);
    if (value.starts_with('[') && value.ends_with(']')) value = value.substr(1, value.size() - 2);
    question.inputs.push_back(std::string(piece.substr(0, equals)), json::Value::string(std::string(value)));
    start = ++i + 1;
  }
  return question;
}

TEST(WorkedExamples, EachGivesItsGoldenValues) {
  auto golden = golden_values();
  const auto examples = worked_examples();
  ASSERT_FALSE(examples.empty());
  for (const auto& example : examples) {
    const std::string got = solve_outcome(example.request);
    if (const auto row = golden.find(example.key); row != golden.end()) {
      EXPECT_EQ(got, "SOLVED " + row->second) << example.request;
      golden.erase(row);
    } else {
      EXPECT_TRUE(solved_with_every_value(got)) << example.request << "\n" << got;
    }
  }
  for (const auto& [key, values] : golden) ADD_FAILURE() << "a golden row without a worked example: " << key;
}

// Every SOLVED form solves; one that hands the body the worked example's
// arguments (in whatever units) gives the worked example's values; each of
// its checks is solved with every value, or refused where the changed number
// leaves the range the body admits. (A check may leave the answer as it was:
// at N = 1e6 cycles the S-N strength is Se, whatever Sut.)
TEST(DocumentedForms, SolvedFormsGiveTheirCapabilitysAnswers) {
  const auto golden = golden_values();
  std::map<std::string, std::string> example_arguments;
  for (const auto& example : worked_examples()) {
    solve_outcome(recording_model(), example.request);
    example_arguments[example.key] = body_arguments;
  }
  int forms = 0;
  for (const json::Value& form : me::model().forms) {
    if (form.find("outcome")->as_string() != "SOLVED") continue;
    const std::string& key = form.find("key")->as_string();
    if (!example_arguments.contains(key)) continue;
    SCOPED_TRACE(form.find("q")->as_string());
    ++forms;
    const std::string got = solve_outcome(recording_model(), request_text(key, form.find("inputs")->as_object()));
    EXPECT_TRUE(solved_with_every_value(got)) << got;
    if (body_arguments == example_arguments[key] && golden.contains(key)) {
      EXPECT_EQ(got, "SOLVED " + golden.at(key));
    }
    for (const json::Value& check : form.find("checks")->as_array()) {
      const std::string changed = solve_outcome(request_text(key, check.find("inputs")->as_object()));
      EXPECT_TRUE(solved_with_every_value(changed) || changed.starts_with("INVALID_INPUT "))
          << check.find("q")->as_string() << "\n" << changed;
    }
  }
  EXPECT_GT(forms, 0);
}

// The questions of the documented forms read as "Title: x = value, ..." by
// this test's small reader: a SOLVED form's question gives the body the same
// arguments as the form's inputs, and an INVALID_INPUT form, read with the
// capability of the SOLVED form of the same title, is refused: by the body in
// the capability's words, or by the engine where an input breaks its declared
// bounds (a mode number above its maximum).
TEST(DocumentedForms, RefusedFormsAreRefused) {
  std::map<std::string, std::string> key_of_title;
  for (const json::Value& form : me::model().forms) {
    if (form.find("outcome")->as_string() != "SOLVED") continue;
    const std::string& q = form.find("q")->as_string();
    const std::string& key = form.find("key")->as_string();
    const me::DispatchEntry* entry = me::find_dispatch_entry(key);
    const auto question = read_question(q);
    if (!entry || !entry->body || !question) continue;
    key_of_title.emplace(question->title, key);
    solve_outcome(recording_model(), request_text(key, form.find("inputs")->as_object()));
    const std::string from_inputs = body_arguments;
    solve_outcome(recording_model(), request_text(key, question->inputs));
    EXPECT_EQ(body_arguments, from_inputs) << q;
  }
  int refused = 0;
  for (const json::Value& form : me::model().forms) {
    if (form.find("outcome")->as_string() != "INVALID_INPUT") continue;
    const std::string& q = form.find("q")->as_string();
    const auto question = read_question(q);
    if (!question || !key_of_title.contains(question->title)) continue;
    const std::string& key = key_of_title.at(question->title);
    ++refused;
    const std::string got = solve_outcome(request_text(key, question->inputs));
    EXPECT_TRUE(got.starts_with("INVALID_INPUT ") && got.ends_with(".")) << q << "\n" << got;
  }
  EXPECT_GT(refused, 0);
}

// Inputs in other units than the documented forms use.
TEST(WorkedExamples, SolveInAnyUnitOfTheRightKind) {
  const RequestCase cases[] = {
      {R"({"key": "two_cable_equilibrium", "inputs": {"W": "0.5 kN", "alpha": "0.5235987755982988", "beta": "45 °"}})",
       R"(SOLVED [["T1",366.025403784,"N"],["T2",448.287736084,"N"]])"},
      {R"({"key": "moment_of_a_force", "inputs": {"Fx": "0.1 kN", "Fy": "200 N", "x": "2000 mm", "y": "1 m"}})",
       R"(SOLVED [["M",300.0,"N*m"],["d",1.3416407865,"m"]])"},
      {R"({"key": "moment_of_a_force", "inputs": {"Fx": "0 N", "Fy": "-50 N", "x": "3 m", "y": "0 m",
           "x0": "100 cm", "y0": "0 mm"}})",
       R"(SOLVED [["M",-100.0,"N*m"],["d",2.0,"m"]])"},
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
  check_requests(cases);
}

TEST(WorkedExamples, RefusalsReadAsTheCapabilitysMessage) {
  const RequestCase cases[] = {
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
  check_requests(cases);
}

// An infinite result of finite inputs overflowed on the way, in a sum or a
// conversion as much as in a product: it gets the range message.
TEST(WorkedExamples, InfiniteResultsOfFiniteInputsAreOutOfRange) {
  const RequestCase cases[] = {
      // The moment of a force at an enormous lever arm is infinite.
      {R"({"key": "moment_of_a_force", "inputs": {"Fx": "0 N", "Fy": "1e308 N", "x": "1e308 m", "y": "0 m",
           "x0": "-1e308 m"}})",
       "INVALID_INPUT Moment of a force about a point (2D): the inputs are too large or too small to compute with (an "
       "intermediate value leaves the range of double-precision numbers)."},
      // The twist, 1.02e307 rad, is beyond the doubles in degrees.
      {R"({"key": "solid_shaft_torsion", "inputs": {"T": "1e306 N*m", "d": "1 m", "L": "1 m", "G": "1 Pa"}})",
       "INVALID_INPUT Torsion of a solid circular shaft: the inputs are too large or too small to compute with (an "
       "intermediate value leaves the range of double-precision numbers)."},
      // A huge but finite resultant is computed, not snapped to zero.
      {R"({"key": "resultant_of_concurrent_forces", "inputs": {"F": "1e308, 1e308", "theta": "0, 90"}})",
       R"(SOLVED [["R",1.41421356237e+308,"N"],["Rx",1e+308,"N"],["Ry",1e+308,"N"],["direction_deg",45.0,""]])"},
  };
  check_requests(cases);
}

// A value that underflows on the way refuses the answer only when an output
// depends on it. Exact values from mpmath.
TEST(WorkedExamples, UnderflowsNoOutputDependsOnAreAnswered) {
  const RequestCase cases[] = {
      // The fast term A2 e^(r2 t), about -1.5e-308, underflows in its
      // product and adds nothing to x or v.
      {R"({"key": "sdof_free_response", "inputs": {"m": "20 kg", "c": "2000 N*s/m", "k": "50 N/m", "x0": "0.5 m",
           "v0": "0 m/s", "t": "7 s"}})",
       R"(SOLVED [["x",0.419815144773,"m"],["x_mm",419.815144773,""],["v",-0.0104980037767,"m/s"]])"},
      // The rounding-sized reversal's damage, (1.4e-14/90)^20, underflows
      // beside the damage of the main cycle.
      {R"({"key": "rainflow_fatigue_damage", "inputs": {"history": "0, 100, 99.99999999999999, 100, 0", "Sc": "90",
           "m": "20"}})",
       R"(SOLVED [["damage",4.11263166998e-06,""],["repeats_to_failure",243153.309181,""],["cycles",2.0,""]])"},
      // (sm/Sut)^2 underflows beside 1: n = Se/sa.
      {R"({"key": "gerber_fatigue_safety_factor", "inputs": {"sa": "120 MPa", "sm": "1e-150 Pa", "Se": "250 MPa",
           "Sut": "700 MPa"}})",
       R"(SOLVED [["n_fatigue",2.08333333333,""],["sigma_ar_MPa",120.0,""]])"},
  };
  check_requests(cases);
}

// Inputs whose intermediate values leave the doubles get one refusal, in
// every body: the capability's name and the range message.
TEST(WorkedExamples, ValuesBeyondTheDoublesAreRefusedWithOneMessage) {
  const auto out_of_range = [](const char* name) {
    return std::string("INVALID_INPUT ") + name + ": " + std::string(me::range_message) + ".";
  };
  const struct {
    const char* request;
    std::string expected;
  } cases[] = {
      // L ** 3 overflows (the runtime's Overflow).
      {R"({"key": "cantilever_point_load", "inputs": {"L": "1e200 m", "P": "5 kN", "E": "200 GPa", "I": "8e-6 m^4"}})",
       out_of_range("Cantilever with a point load")},
      // R ** 3 overflows.
      {R"({"key": "shrink_fit_pressure", "inputs": {"delta": "1 m", "R": "1e200 m", "ro": "2e200 m", "E": "1 Pa"}})",
       out_of_range("Shrink (press) fit: interface pressure and hoop stresses")},
      // The squares of the stresses underflow: the principal stresses would
      // keep the unrotated diagonal and the von Mises stress 0.
      {R"({"key": "principal_stresses_3d", "inputs": {"sx": "1e-294 Pa", "sy": "2e-294 Pa", "sz": "3e-294 Pa",
           "txy": "1e-294 Pa", "tyz": "1e-294 Pa", "tzx": "1e-294 Pa"}})",
       out_of_range("Principal stresses of a three-dimensional stress state")},
      // The influence coefficient overflows: omega would be 0.
      {R"({"key": "dunkerley_critical_speed", "inputs": {"masses": "50", "positions": "1e100", "L": "2e100 m",
           "E": "200 GPa", "I": "2e-7 m^4"}})",
       out_of_range("First critical speed of a shaft with several disks (Dunkerley)")},
      {R"({"key": "shaft_whirling_speeds", "inputs": {"masses": "1e-300, 1e-300", "positions": "0.3, 0.6",
           "L": "1 m", "E": "200 GPa", "I": "1 m^4"}})",
       out_of_range("All critical (whirling) speeds of a shaft with several disks")},
      // E I (4e-313) lies below the normal doubles, and the coefficients
      // divided by it overflow: omega would be 0.
      {R"({"key": "shaft_whirling_speeds", "inputs": {"masses": "10, 20, 30, 40", "positions": "0.2, 0.4, 0.6, 0.8",
           "L": "1 m", "E": "2e-306 Pa", "I": "2e-7 m^4"}})",
       out_of_range("All critical (whirling) speeds of a shaft with several disks")},
      {R"({"key": "dunkerley_critical_speed", "inputs": {"masses": "50", "positions": "0.5", "L": "1 m",
           "E": "2e-306 Pa", "I": "2e-7 m^4"}})",
       out_of_range("First critical speed of a shaft with several disks (Dunkerley)")},
      // The mass-normalised stiffness, 1e-316, keeps 7 digits below the
      // normal doubles.
      {R"({"key": "mdof_spring_mass_chain", "inputs": {"masses": "1e300, 1e300", "springs": "1e-16, 1e-16",
           "ends": "fixed-free"}})",
       out_of_range("Natural frequencies and first mode of a spring-mass chain")},
      // The web's tw ** 3 (1e-361) underflows, which no output depends on;
      // but the flange, 1e-24 of the depth, leaves the centroid rounded
      // above the top, where Z_top would come out negative.
      {R"({"key": "t_section_properties", "inputs": {"bf": "4.081111556638678e-75 m",
           "tf": "7.343725729667824e-44 m", "h": "7.592673012388649e-20 m", "tw": "4.617172332268144e-121 m"}})",
       out_of_range("Section properties of a T-section")},
      // A section whose cube underflows although its second moment would be
      // a normal double (1e100 (1e-105)^3 / 12 = 8.3e-217 m^4).
      {R"({"key": "combined_axial_and_bending_stress", "inputs": {"b": "1e-105 m", "h": "1e100 m", "N": "1000 N",
           "Mx": "0 N*m", "My": "1 N*m"}})",
       out_of_range("Combined axial force and biaxial bending of a rectangular section")},
      // Inputs below the normal doubles have lost their digits already.
      {R"({"key": "spur_gear_contact_ratio", "inputs": {"N1": "20", "N2": "50", "m": "1e-310 m",
           "phi": "0.349066 rad"}})",
       out_of_range("Spur gear mesh geometry and contact ratio")},
      {R"({"key": "power_screw_torque", "inputs": {"F": "1e-320 N", "dm": "0.03 m", "l": "0.012 m", "f": "0.08",
           "fc": "0.08", "dc": "0.04 m"}})",
       out_of_range("Power screw: raising and lowering torque, efficiency, self-locking")},
      {R"({"key": "vibration_isolator_design", "inputs": {"m": "5e-324 kg", "omega": "157.08 rad/s", "TR": "0.1"}})",
       out_of_range("Stiffness of an undamped isolator for a target transmissibility")},
      {R"({"key": "two_rotor_torsional_vibration", "inputs": {"J1": "2 kg*m^2", "J2": "6 kg*m^2",
           "kt": "5e-324 N*m/rad", "L": "1.2 m"}})",
       out_of_range("Torsional natural frequency of a two-rotor system")},
      // A motion that has died out is still answered: e^(-800) is below the
      // doubles, and the exact x (2.0e-350 m) and v (2.9e-349 m/s, mpmath)
      // are 0.0 as doubles.
      {R"({"key": "sdof_free_response", "inputs": {"m": "1 kg", "c": "2 kg/s", "k": "100 N/m", "x0": "0.01 m",
           "v0": "0 m/s", "t": "800 s"}})",
       R"(SOLVED [["x",0.0,"m"],["x_mm",0.0,""],["v",0.0,"m/s"]])"},
  };
  for (const auto& c : cases) EXPECT_EQ(solve_outcome(c.request), c.expected) << c.request;
}

// Ordinary inputs are never refused for the range of doubles: every number
// input of every worked example scaled alone by 10^k, k = -12..12, and the
// free response's time from 0 until the motion has died out below the
// doubles. The only refusals are the fatigue lives of a Basquin exponent near
// zero, which overflow for real ((sa/sf)^(1/b) is beyond the doubles).
TEST(WorkedExamples, OrdinaryInputsAreNeverRefusedForTheRange) {
  const std::string range_refusal = std::string(me::range_message) + ".";
  for (const auto& example : worked_examples()) {
    const ov::core::Procedure* procedure = me::model().find_procedure_by_key(example.key);
    ASSERT_NE(procedure, nullptr) << example.key;
    for (const auto& input : procedure->inputs) {
      if (!(input.type.empty() || input.type == "number" || input.type == "vector")) continue;
      const json::Value* given = example.inputs.find(input.symbol);
      if (!given || !given->is_string()) continue;
      for (int k = -12; k <= 12; ++k) {
        json::Object inputs = example.inputs;
        inputs.insert(input.symbol, json::Value::string(scaled_text(given->as_string(), std::pow(10.0, k))));
        const std::string got = solve_outcome(request_text(example.key, std::move(inputs)));
        const bool overflowing_life = example.key == "fatigue_life_mean_stress_correction" && input.symbol == "b" && k <= -2;
        EXPECT_EQ(got.ends_with(range_refusal), overflowing_life) << example.key << " " << input.symbol << " x 1e" << k;
      }
    }
  }
  // x = 0.01 m e^(-t) cos(...) at 10 rad/s leaves the normal doubles near
  // t = 700 s and is exactly 0 from about 745 s on.
  for (int step = 0; step <= 1200; ++step) {
    json::Object inputs = json::parse(R"({"m": "1 kg", "c": "2 kg/s", "k": "100 N/m", "x0": "0.01 m", "v0": "0 m/s"})")
                              ->as_object();
    const std::string t = ov::base::float_repr(690 + 0.05 * step) + " s";
    inputs.push_back("t", json::Value::string(t));
    EXPECT_TRUE(solve_outcome(request_text("sdof_free_response", std::move(inputs))).starts_with("SOLVED")) << t;
  }
}

// Every quantity input of every worked example replaced by extreme values in
// turn: the answer is solved with finite values, refused, or withheld, and
// never solved with a missing value.
TEST(WorkedExamples, ExtremeInputsNeverGiveAnAnswerWithMissingValues) {
  const char* extremes[] = {"0", "-1", "1e-300", "1e-160", "1e160", "1e300", "1e308", "-1e308", "inf", "nan"};
  const char* list_extremes[] = {"0, 0", "1e308, 1e308", "1e-300, 1e300", "-1e308, 1e308"};
  for (const auto& example : worked_examples()) {
    const ov::core::Procedure* procedure = me::model().find_procedure_by_key(example.key);
    ASSERT_NE(procedure, nullptr) << example.key;
    for (const auto& input : procedure->inputs) {
      const bool list = input.type == "vector";
      if (!list && !(input.type.empty() || input.type == "number")) continue;
      for (const char* value : list ? std::span<const char* const>(list_extremes) : std::span<const char* const>(extremes)) {
        json::Object inputs = example.inputs;
        inputs.insert(input.symbol, json::Value::string(value));
        const std::string got = solve_outcome(request_text(example.key, std::move(inputs)));
        EXPECT_TRUE(solved_with_every_value(got) || got.starts_with("INVALID_INPUT ") ||
                    got.starts_with("INTERNAL_ERROR "))
            << example.key << " " << input.symbol << " = " << value << "\n" << got;
      }
    }
  }
}

}  // namespace
