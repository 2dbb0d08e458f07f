/*
 * Checks how answers are built and written as JSON. Failed, internal-error, procedure-error and
 * solved answers are serialized and compared as whole strings. Solved answers are run against the
 * residual limit that turns them into internal errors. The given inputs are checked for their
 * order and their display units. Every procedure answer comes from the plate_stress procedure of
 * the shared fixture engine, where b and t show m, F shows N, k is a plain number and the target
 * sigma_max shows Pa.
 */
#include "engine/core/answer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/knowledge_base.hpp"
#include "engine/tests/solve_fixture.hpp"
#include "tests/support/numbers.hpp"

namespace {

using namespace ov::core;
namespace json = ov::json;

using ov::test::inf;
using ov::test::not_a_number;

// The lookup is dereferenced without a check, so the fixture engine must hold a procedure under
// the key plate_stress.
const Procedure& plate() { return *test_kb::fixture_engine().find_procedure_by_key("plate_stress"); }

// Builds a solved answer with two values, sigma_max last, the given residual and one given input F
// = 10. The rows below show that the answer's value and unit are taken from sigma_max.
Answer solved_with(json::Value primary, double residual) {
  std::vector<ValueEntry> entries = {{"sigma", json::Value::number(2.5), "Pa"},
                                     {"sigma_max", std::move(primary), "Pa"}};
  return solved_answer(plate(), std::move(entries), residual, {{"F", 10.0}}, {}, test_kb::fixture_engine());
}

TEST(AnswerTest, JsonForms) {
  struct Row {
    const char* what;
    Answer answer;
    std::string json;
  };
  // These are the closing members of every solved answer. The check-failed row keeps them too, so
  // a failing residual drops only the values list.
  const std::string tail =
      R"("target":"sigma_max","phrase":"nominal stress","assumptions":["linear elastic","uniform section"],)"
      R"("name":"Plate stress","equation":"sigma = F/(b*t), sigma_max = k*sigma"})";
  Answer escaped = failed_answer("INVALID_INPUT", "a \"b\"\n\\");
  // The infinite F is written as null inside si, while 0.25 stays a number. The message becomes
  // the procedure name, a colon, the text and a full stop.
  Answer with_inf_si = procedure_error_answer(plate(), {{"F", inf}, {"b", 0.25}}, "too big");
  // Failed answers write a null value and unit and nothing more. A primary written as the literal
  // 5.000 keeps that text in values while value reads 5.0. A list primary, or the literal 1e400,
  // gives a null value but still appears unchanged in values.
  const Row rows[] = {
      {"failed", failed_answer("NEEDS_INPUT", "x needs y."),
       R"({"outcome":"NEEDS_INPUT","message":"x needs y.","value":null,"unit":null})"},
      {"escaped", escaped, R"({"outcome":"INVALID_INPUT","message":"a \"b\"\n\\","value":null,"unit":null})"},
      {"internal", internal_error_answer(),
       R"({"outcome":"INTERNAL_ERROR","message":"Internal error: this is a defect in the engine, not a )"
       R"(property of your question. Please report it with the question.","value":null,"unit":null})"},
      {"procedure error", with_inf_si,
       R"({"outcome":"INVALID_INPUT","message":"Plate stress: too big.","value":null,"unit":null,)"
       R"("solved_for":"sigma_max","si":[["F",null],["b",0.25]]})"},
      {"procedure error without si", procedure_error_answer(plate(), {}, "bad"),
       R"({"outcome":"INVALID_INPUT","message":"Plate stress: bad.","value":null,"unit":null,)"
       R"("solved_for":"sigma_max"})"},
      {"solved", solved_with(json::Value::number_literal("5.000"), 0.0),
       R"({"outcome":"SOLVED","message":"","value":5.0,"unit":"Pa","solved_for":"sigma_max","si":[["F",10.0]],)"
       R"("values":[["sigma",2.5,"Pa"],["sigma_max",5.000,"Pa"]],)" +
           tail},
      {"list primary", solved_with(json::Value::array({json::Value::integer(1)}), 0.0),
       R"({"outcome":"SOLVED","message":"","value":null,"unit":"Pa","solved_for":"sigma_max","si":[["F",10.0]],)"
       R"("values":[["sigma",2.5,"Pa"],["sigma_max",[1],"Pa"]],)" +
           tail},
      {"unreadable primary", solved_with(json::Value::number_literal("1e400"), 0.0),
       R"({"outcome":"SOLVED","message":"","value":null,"unit":"Pa","solved_for":"sigma_max","si":[["F",10.0]],)"
       R"("values":[["sigma",2.5,"Pa"],["sigma_max",1e400,"Pa"]],)" +
           tail},
      {"check failed", solved_with(json::Value::number(5.0), 1.0),
       R"({"outcome":"INTERNAL_ERROR","message":"I computed a value but it did not pass the checks, so I am )"
       R"(not showing it.","value":null,"unit":"Pa","solved_for":"sigma_max","si":[["F",10.0]],)" +
           tail},
  };
  for (const Row& row : rows) EXPECT_EQ(answer_to_json(row.answer), row.json) << row.what;
}

// Values of every JSON kind, containers among them, keep their places; the
// text is appended to what the buffer already holds.
TEST(AnswerTest, ValuesOfEveryKindInOrder) {
  json::Object point;
  point.push_back("x\n", json::Value::number(0.5));
  // The JSON below shows unit null and no solved_for, so values is the only member added to this
  // bare answer.
  Answer answer = failed_answer("SOLVED", "");
  answer.values = {{"list", json::Value::array({json::Value::integer(1), json::Value::string("a\"")}), ""},
                   {"text", json::Value::string("tab\there"), "m"},
                   {"object", json::Value::object(point), ""},
                   {"flag", json::Value::boolean(false), ""},
                   {"none", json::Value::null(), ""},
                   {"empty", json::Value::array(), "Pa"}};
  // answer_to_json_into appends, so the prefix must stay at the front of out.
  std::string out = "prefix:";
  answer_to_json_into(out, answer);
  EXPECT_EQ(out,
            R"(prefix:{"outcome":"SOLVED","message":"","value":null,"unit":null,"values":[["list",[1,"a\""],""],)"
            R"(["text","tab\there","m"],["object",{"x\n":0.5},""],["flag",false,""],["none",null,""],)"
            R"(["empty",[],"Pa"]]})");
}

TEST(AnswerTest, ResidualThreshold) {
  struct Row {
    double residual;
    bool passes;
  };
  // The limit 1e-9 itself passes, and the next double above it fails. Infinity and NaN fail. -1.0
  // passes, so a negative residual is not judged by its magnitude.
  const Row rows[] = {{0.0, true},   {1e-9, true},          {std::nextafter(1e-9, 1.0), false},
                      {inf, false},  {not_a_number, false}, {-1.0, true}};
  for (const Row& row : rows) {
    Answer answer = solved_with(json::Value::number(5.0), row.residual);
    // A failing residual gives INTERNAL_ERROR with no values and no value, but the target's unit
    // Pa is kept either way.
    EXPECT_EQ(answer.outcome, row.passes ? "SOLVED" : "INTERNAL_ERROR") << row.residual;
    EXPECT_EQ(answer.values.size(), row.passes ? 2u : 0u) << row.residual;
    EXPECT_EQ(answer.value.has_value(), row.passes) << row.residual;
    EXPECT_EQ(answer.unit, "Pa");
  }
}

TEST(AnswerTest, GivenInputsAndUnits) {
  const Engine& engine = test_kb::fixture_engine();
  // Numeric inputs come in the order passed and the text input mode comes last. zz has no matching
  // input but is still listed.
  Answer answer =
      solved_answer(plate(), {}, 0.0, {{"b", 0.05}, {"k", 2.0}, {"zz", 1.0}}, {{"mode", "fast"}}, engine);
  ASSERT_EQ(answer.given.size(), 4u);
  EXPECT_EQ(answer.given[0].name, "b");
  EXPECT_EQ(answer.given[0].unit, "m");
  EXPECT_EQ(answer.given[0].value, 0.05);
  EXPECT_EQ(answer.given[1].unit, "");  // kind "number"
  EXPECT_EQ(answer.given[2].unit, "");  // no such input
  EXPECT_EQ(answer.given[3].text, "fast");
  EXPECT_TRUE(std::isnan(answer.given[3].value));
  EXPECT_FALSE(answer_to_json(answer).contains("fast"));  // given is never written

  // Inputs of one kind side by side, and apart with an unknown input or
  // another kind between them.
  const Answer mixed = solved_answer(plate(), {}, 0.0,
                                     {{"b", 1.0}, {"t", 2.0}, {"zz", 3.0}, {"b", 4.0}, {"F", 5.0}, {"t", 6.0},
                                      {"k", 7.0}, {"F", 8.0}},
                                     {}, engine);
  // Units follow each entry's name, and repeated names are neither merged nor reordered: b and t
  // show m, F shows N, and zz and k show nothing. The loop also checks that each entry keeps its
  // passed value.
  const std::vector<std::string> units = {"m", "m", "", "m", "N", "m", "", "N"};
  ASSERT_EQ(mixed.given.size(), units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    EXPECT_EQ(mixed.given[i].unit, units[i]) << i;
    EXPECT_EQ(mixed.given[i].value, static_cast<double>(i + 1)) << i;
  }

  // An empty unit is expected for the kinds number and text and for an empty kind, and Pa for
  // stress.
  EXPECT_EQ(display_unit(engine, "number"), "");
  EXPECT_EQ(display_unit(engine, ""), "");
  EXPECT_EQ(display_unit(engine, "text"), "");
  EXPECT_EQ(display_unit(engine, "stress"), "Pa");
}

}  // namespace
