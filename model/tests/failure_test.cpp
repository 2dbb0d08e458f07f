// The failure theory bodies called directly: the worked examples, each case of
// the modified-Mohr criterion, the refusals in the order the checks run, and
// results that depend only on stress ratios under scaling. Expected numbers
// were recomputed in CPython 3 with the same float operations in the same
// order (and the same 12-digit rounding).
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/core/request.hpp"
#include "engine/json/json.hpp"
#include "model/framework/model.hpp"
#include "model/procedures/failure.hpp"
#include "model/tests/procedure_outcome.hpp"

namespace {

using ov::rt::Val;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
constexpr double MPa = 1e6;

using me::test::outcome;
using me::test::refusal;

struct BrittleCase {
  const char* name;
  double sA, sB, Sut, Suc;
  std::string expected;
};

TEST(BrittleFailureMohr, OutputsAndRefusals) {
  const std::string worked = R"({"n_max_normal":2.33333333333,"n_coulomb_mohr":2.01923076923,"n_modified_mohr":2.33333333333})";
  const std::string strengths = refusal("Sut and Suc must be a positive number");
  const std::string stresses = refusal("sA and sB must be a finite number");
  const BrittleCase cases[] = {
      {"worked example", 90 * MPa, -50 * MPa, 210 * MPa, 750 * MPa, worked},
      {"stresses in either order", -50 * MPa, 90 * MPa, 210 * MPa, 750 * MPa, worked},
      {"compression outweighs tension", 90 * MPa, -150 * MPa, 210 * MPa, 750 * MPa,
       R"({"n_max_normal":2.33333333333,"n_coulomb_mohr":1.59090909091,"n_modified_mohr":1.96629213483})"},
      {"equal magnitudes: the tensile cut-off", 100 * MPa, -100 * MPa, 210 * MPa, 750 * MPa,
       R"({"n_max_normal":2.1,"n_coulomb_mohr":1.640625,"n_modified_mohr":2.1})"},
      {"two compressive stresses", -100 * MPa, -300 * MPa, 210 * MPa, 750 * MPa,
       R"({"n_max_normal":2.5,"n_coulomb_mohr":2.5,"n_modified_mohr":2.5})"},
      {"two tensile stresses", 100 * MPa, 50 * MPa, 210 * MPa, 750 * MPa,
       R"({"n_max_normal":2.1,"n_coulomb_mohr":2.1,"n_modified_mohr":2.1})"},
      {"one stress zero", 0.0, -50 * MPa, 210 * MPa, 750 * MPa,
       R"({"n_max_normal":15.0,"n_coulomb_mohr":15.0,"n_modified_mohr":15.0})"},
      {"zero state", 0.0, -0.0, 210 * MPa, 750 * MPa, refusal("the stress state is zero")},
      {"negative Suc", 90 * MPa, -50 * MPa, 210 * MPa, -750 * MPa, strengths},
      {"NaN Sut before the stresses", nan, nan, nan, 750 * MPa, strengths},
      {"infinite stress", inf, -50 * MPa, 210 * MPa, 750 * MPa, stresses},
      {"NaN stress", 90 * MPa, nan, 210 * MPa, 750 * MPa, stresses},
      // A Coulomb-Mohr denominator that underflows to zero: a runtime error.
      {"vanishing stresses against huge strengths", 1e-300, -1e-300, 1e300, 1e300, "ZeroDivision"},
  };
  for (const BrittleCase& c : cases) {
    EXPECT_EQ(outcome(me::brittle_failure_mohr(c.sA, c.sB, c.Sut, c.Suc)), c.expected) << c.name;
  }
}

// Every factor is a ratio of stresses: scaling all four inputs changes nothing.
TEST(BrittleFailureMohr, ScaledStressesGiveTheSameFactors) {
  const BrittleCase states[] = {
      {"worked example", 90, -50, 210, 750, ""},
      {"fourth modified-Mohr case", 90, -150, 210, 750, ""},
  };
  for (const BrittleCase& c : states) {
    const std::string unscaled = outcome(me::brittle_failure_mohr(c.sA * MPa, c.sB * MPa, c.Sut * MPa, c.Suc * MPa));
    for (const double s : {1e-100, 1e100}) {
      EXPECT_EQ(outcome(me::brittle_failure_mohr(c.sA * MPa * s, c.sB * MPa * s, c.Sut * MPa * s, c.Suc * MPa * s)),
                unscaled)
          << c.name << " scaled by " << s;
    }
  }
}

std::string solved(const char* request) {
  const auto answer = ov::json::parse(ov::core::solve_json(me::model(), request));
  if (!answer) return "unreadable answer";
  std::string out = answer->find("outcome")->as_string() + " ";
  if (const ov::json::Value* values = answer->find("values")) return out + ov::json::write(*values);
  return out + answer->find("message")->as_string();
}

TEST(FailureWorkedExamples, InputsInOtherUnits) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"key": "brittle_failure_mohr", "inputs": {"sA": "0.09 GPa", "sB": "-50000 kPa", "Sut": "210 N/mm^2",
          "Suc": "7.5e8 Pa"}})",
       R"(SOLVED [["n_max_normal",2.33333333333,""],["n_coulomb_mohr",2.01923076923,""],)"
       R"(["n_modified_mohr",2.33333333333,""]])"},
      {R"({"key": "brittle_failure_mohr", "inputs": {"sA": "90 MPa", "sB": "-50 MPa", "Sut": "210 MPa",
          "Suc": "-750 MPa"}})",
       "INVALID_INPUT Safety factors of a brittle material (maximum normal stress, Coulomb-Mohr, modified Mohr): Sut "
       "and Suc must be a positive number."},
  };
  for (const auto& [request, expected] : cases) EXPECT_EQ(solved(request), expected) << request;
}

}  // namespace
