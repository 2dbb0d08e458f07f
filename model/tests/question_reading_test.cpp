// Questions read with the model's knowledge base: each capability's example
// question is read into that capability and answered, questions written as
// engineers write them give the capability, values, target and outcome that
// the reading rules give, and the trace stays within its bound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "engine/ask/read_question.hpp"
#include "engine/json/json.hpp"
#include "model/data/embedded.hpp"
#include "model/framework/model.hpp"

namespace {

namespace json = ov::json;
using ov::ask::read_question;

std::string text_of(const json::Value* value) {
  return value != nullptr && value->is_string() ? value->as_string() : "";
}

// Each capability's example question is read into that capability. It is
// answered unless, like the five below, it repeats no documented form (a list
// of another length, another unit, a choice the form writes otherwise) and,
// written as "Name: assignments", names no single output: their names ask for
// two outputs alike ("critical speeds" in rad/s and in rpm, "natural
// frequency" circular and in Hz) or for a result with a qualifier they do not
// write.
TEST(QuestionReading, EveryExampleQuestionIsReadIntoItsCapability) {
  const std::set<std::string> not_answered = {"beam_natural_frequency", "dunkerley_critical_speed",
                                              "rayleigh_critical_speed", "rotating_unbalance_response",
                                              "shaft_whirling_speeds"};
  const auto manifest = json::parse(me::data::manifest_text());
  ASSERT_TRUE(manifest);
  int questions = 0;
  int own = 0;
  int answered = 0;
  for (const auto& [key, cap] : manifest->find("caps")->as_object().members()) {
    const std::string question = text_of(cap.find("question"));
    if (question.empty()) continue;
    ++questions;
    const json::Value result = read_question(me::model(), question);
    const std::string outcome = text_of(result.find("outcome"));
    own += text_of(result.find("capability")) == key;
    answered += text_of(result.find("capability")) == key && outcome == "SOLVED";
    EXPECT_EQ(text_of(result.find("capability")), key) << question << "\n" << json::write(result);
    EXPECT_EQ(outcome, not_answered.contains(key) ? "NEEDS_INPUT" : "SOLVED") << question << "\n" << json::write(result);
  }
  std::cout << "example questions: " << questions << ", read into their own capability: " << own
            << ", answered: " << answered << '\n';
  EXPECT_EQ(questions, 90);
}

struct EngineerQuestion {
  const char* what;
  const char* question;
  const char* capability;
  const char* inputs;  // the result's "inputs" as written
  const char* target;  // the result's "target" as written
  const char* outcome;
  const char* message;  // the result's message, or a part of it
};

// Each row worked out by hand from the reading rules: the capabilities the
// words select, the values placed by assignment, unit kind and the words
// around them, the output the asked phrase names, the checks, and the choice.
TEST(QuestionReading, QuestionsAsEngineersWriteThem) {
  const EngineerQuestion rows[] = {
      {"values before their words; the name's words pick the factor among three",
       "What is the Wahl factor of a spring with 5 mm wire and a mean coil diameter of 40 mm?", "wahl_factor",
       R"({"d":"5 mm","D":"40 mm"})", R"("K_wahl")", "SOLVED", "Wahl curvature factor of a helical spring."},
      {"the values first, the asked quantity last, a stiffness in kN/m",
       "For a 20 kg mass on a spring of 8 kN/m, what is the period?", "sdof_natural_frequency",
       R"({"m":"20 kg","k":"8 kN/m"})", R"("period")", "SOLVED", "Natural frequency of a spring-mass system."},
      {"a list, and an asked phrase that only the clause's words decide",
       "What is the total number of cycles of the history [0, 5, -3, 4, -2, 6, -4, 1, 0] by rainflow counting?",
       "rainflow_counting", R"({"history":[0,5,-3,4,-2,6,-4,1,0]})", R"("total_cycles")", "SOLVED",
       "Rainflow cycle counting of a load history (ASTM E1049)."},
      {"a choice named by its word, values in m, mm and MPa placed by the words around them",
       "What is the maximum in-plane shear stress in a thin-walled sphere of 1 m inner radius and 8 mm wall "
       "thickness under an internal pressure of 2 MPa?",
       "thin_walled_pressure_vessel", R"({"p":"2 MPa","r":"1 m","t":"8 mm","shape":"sphere"})",
       R"("tau_inplane_MPa")", "SOLVED", "Thin-walled pressure vessel stresses (cylinder or sphere)."},
      {"a missing value", "Solid shaft in torsion: T = 1.2 kN*m, d = 50 mm, G = 80 GPa. What is the largest shear stress?",
       "solid_shaft_torsion", R"({"T":"1.2 kN*m","d":"50 mm","G":"80 GPa"})", R"("tau_max_MPa")", "NEEDS_INPUT",
       "This looks like Torsion of a solid circular shaft, but the question could not be read completely (it "
       "needs: L). Check the inputs and solve it from the form."},
      {"a hollow and a solid shaft compete; D and d are told apart by their case",
       "Hollow shaft with T = 2 kN*m, D = 60 mm, d = 40 mm, L = 1 m and G = 80 GPa: what is the largest shear "
       "stress?",
       "hollow_shaft_torsion", R"({"T":"2 kN*m","D":"60 mm","d":"40 mm","L":"1 m","G":"80 GPa"})",
       R"("tau_max_MPa")", "SOLVED", "Torsion of a hollow circular shaft."},
      {"words this capability does not read: the load in N and in kN tie, 'critical' belongs to the optional area",
       "What is the critical buckling load of a pinned-pinned column with E = 70 GPa, I = 2e-7 m^4 and L = 1.5 m?",
       "euler_buckling", R"({"E":"70 GPa","I":"2e-7 m^4","L":"1.5 m","ends":"pinned-pinned"})", "null",
       "NEEDS_INPUT",
       "This looks like Euler buckling load of a column with given end conditions, but the question could not be "
       "read completely (the question mentions 'critical' of the optional input A, which is not read; the "
       "question does not name a result this capability gives; the asked 'critical' is not a word of this "
       "capability; the question asks about a result of 'pinned', which this capability does not name). Check "
       "the inputs and solve it from the form."},
  };
  for (const EngineerQuestion& row : rows) {
    SCOPED_TRACE(std::string(row.what) + ": " + row.question);
    const json::Value result = read_question(me::model(), row.question);
    EXPECT_EQ(text_of(result.find("capability")), row.capability) << json::write(result);
    EXPECT_EQ(text_of(result.find("reading")), "reader");
    ASSERT_NE(result.find("inputs"), nullptr);
    EXPECT_EQ(json::write(*result.find("inputs")), row.inputs);
    EXPECT_EQ(json::write(*result.find("target")), row.target);
    EXPECT_EQ(text_of(result.find("outcome")), row.outcome);
    EXPECT_EQ(text_of(result.find("message")), row.message);
  }
}

TEST(QuestionReading, TraceWritesAtMostEightLines) {
  setenv("OV_ASK_DEBUG", "1", 1);
  testing::internal::CaptureStderr();
  // Many capabilities know these words.
  read_question(me::model(), "stress in a shaft of 5 mm");
  const std::string trace = testing::internal::GetCapturedStderr();
  unsetenv("OV_ASK_DEBUG");
  std::size_t lines = 0;
  for (const char c : trace) lines += c == '\n';
  EXPECT_EQ(lines, 8u) << trace;
}

}  // namespace
