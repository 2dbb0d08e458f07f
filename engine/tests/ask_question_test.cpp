// The question result and the documented-form road of a question, on the
// solve tests' small knowledge base with a few documented forms added; and
// the reader's entries under hostile input.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/ask/question_result.hpp"
#include "engine/ask/search.hpp"
#include "engine/json/json.hpp"
#include "solve_fixture.hpp"

namespace {

using namespace ov::ask;
namespace json = ov::json;

json::Value parse(const std::string& text) { return *json::parse(text); }

const ov::core::Engine& engine_with_forms() {
  static const ov::core::Engine engine = [] {
    ov::core::Engine e = ov::core::test_kb::fixture_engine();
    const char* forms[] = {
        R"({"q": "Plate stress: F = 10 kN, b = 50 mm, t = 5 mm", "key": "plate_stress", "outcome": "SOLVED",
            "inputs": {"F": "10 kN", "b": "50 mm", "t": "5 mm"},
            "checks": [{"q": "Plate stress: F = 11 kN, b = 50 mm, t = 5 mm", "inputs": {"F": "11 kN", "b": "50 mm", "t": "5 mm"}},
                       {"q": "Plate stress: F = 10 kN, b = 51 mm, t = 5 mm", "inputs": {"F": "10 kN", "b": "51 mm", "t": "5 mm"}},
                       {"q": "Plate stress: F = 10 kN, b = 50 mm, t = 6 mm", "inputs": {"F": "10 kN", "b": "50 mm", "t": "6 mm"}}]})",
        R"({"q": "Plate stress: F = 10 kN, b = 50 mm, t = 0 mm", "outcome": "INVALID_INPUT"})",
        R"({"q": "Plate stress with a negative factor", "outcome": "INVALID_INPUT"})",
        R"({"q": "Gap: a = 5 mm", "key": "gap_check", "outcome": "SOLVED", "inputs": {"a": "5 mm", "b": "1 mm"}})",
        R"({"q": "Gap: a = 5 mm", "key": "plate_stress", "outcome": "SOLVED", "inputs": {"F": "1 N"}})",
        R"({"q": "Nothing: x = 1", "outcome": 7})",
        R"({"q": "Mystery", "key": "mystery", "outcome": "SOLVED", "inputs": {}})",
    };
    for (const char* form : forms) e.forms.push_back(parse(form));
    return e;
  }();
  return engine;
}

std::string member_names(const json::Value& result) {
  std::string out;
  for (const json::Member& member : result.as_object().members()) out += (out.empty() ? "" : " ") + member.key;
  return out;
}

std::string read(std::string_view question) {
  const std::optional<json::Value> result = read_question_by_forms(engine_with_forms(), question);
  return result ? json::write(*result) : "none";
}

TEST(QuestionResult, PlainResults) {
  EXPECT_EQ(json::write(plain_result("INVALID_INPUT", "m")),
            R"({"outcome":"INVALID_INPUT","capability":null,"inputs":{},"target":null,"message":"m"})");
  EXPECT_EQ(json::write(json::Value::array(alternatives_json(engine_with_forms(), {"heating", "nothing"}))),
            R"([{"capability":"heating","name":"Heating"},{"capability":"nothing","name":""}])");
  EXPECT_EQ(capability_name_and_kind(engine_with_forms(), "plate_stress"),
            (std::pair<std::string, std::string>{"Plate stress", "procedure"}));
}

TEST(QuestionResult, IncompleteReadings) {
  Reading reading{"plate_stress", {{"F", std::string("10 kN")}, {"F", 2.0}}, {"b", "t"}, {}, "sigma", 1};
  json::Value result =
      answer_reading(engine_with_forms(), reading, "reader", alternatives_json(engine_with_forms(), {"heating"}));
  EXPECT_EQ(member_names(result),
            "capability name kind inputs target request reading alternatives outcome needs message");
  EXPECT_EQ(json::write(*result.find("inputs")), R"({"F":2.0})");
  EXPECT_EQ(json::write(*result.find("request")), R"({"key":"plate_stress","inputs":{"F":2.0},"target":null})");
  EXPECT_EQ(json::write(*result.find("target")), R"("sigma")");
  EXPECT_EQ(result.find("message")->as_string(),
            "This looks like Plate stress, but the question could not be read completely (it needs: b, t; 1 stated "
            "value(s) could not be placed). Check the inputs and solve it from the form.");

  Reading doubtful{"plate_stress", {}, {}, {"doubt one", "doubt two"}, std::nullopt, 0};
  result = answer_reading(engine_with_forms(), doubtful, "form", {});
  EXPECT_EQ(member_names(result), "capability name kind inputs target request reading outcome needs message");
  EXPECT_EQ(json::write(*result.find("needs")), "[]");
  EXPECT_EQ(result.find("outcome")->as_string(), "NEEDS_INPUT");
  EXPECT_NE(result.find("message")->as_string().find("(doubt one; doubt two)"), std::string::npos);
}

TEST(QuestionResult, CompleteReadingsAreSolvedOnce) {
  Reading reading{"plate_stress",
                  {{"F", std::string("10 kN")}, {"b", std::string("50 mm")}, {"t", std::string("5 mm")}}};
  json::Value result = answer_reading(engine_with_forms(), reading, "reader", {});
  EXPECT_EQ(member_names(result), "capability name kind inputs target request reading outcome message answer");
  EXPECT_EQ(result.find("outcome")->as_string(), "SOLVED");
  EXPECT_EQ(result.find("message")->as_string(), "Plate stress.");
  EXPECT_EQ(result.find("answer")->find("value")->number_text(), "40000000.0");

  Reading unknown{"nothing", {}};
  result = answer_reading(engine_with_forms(), unknown, "reader", {});
  EXPECT_EQ(result.find("name")->as_string(), "");
  EXPECT_EQ(result.find("kind")->as_string(), "");
  EXPECT_NE(result.find("outcome")->as_string(), "SOLVED");
  EXPECT_EQ(result.find("message")->as_string(), result.find("answer")->find("message")->as_string());
}

TEST(QuestionByForms, LimitsAndEmptyQuestions) {
  EXPECT_EQ(read(std::string(2001, 'a')), R"({"outcome":"INVALID_INPUT","capability":null,"inputs":{},"target":null,)"
                                          R"("message":"The question is longer than 2000 characters."})");
  std::string greek;
  for (int k = 0; k < 2000; ++k) greek += "\u03B1";
  EXPECT_EQ(read(greek), "none");
  std::string words;
  for (int k = 0; k < 1000; ++k) words += "a ";
  EXPECT_NE(read(words).find("The question is too long to read."), std::string::npos);
  std::string just_under;
  for (int k = 0; k < 399; ++k) just_under += "a ";
  EXPECT_EQ(read(just_under), "none");
  EXPECT_NE(read(" \n\t").find(R"("UNRECOGNIZED_FORMAT")"), std::string::npos);
  EXPECT_EQ(read("Plate stress: F = 12 kN"), "none");
}

TEST(QuestionByForms, DocumentedForms) {
  const json::Value solved = parse(read("Please compute the plate stress: F = 12 kN, b = 50 mm, t = 5 mm?"));
  EXPECT_EQ(member_names(solved), "capability name kind inputs target request reading outcome message answer");
  EXPECT_EQ(json::write(*solved.find("inputs")), R"({"F":"12 kN","b":"50 mm","t":"5 mm"})");
  EXPECT_EQ(solved.find("reading")->as_string(), "form");
  EXPECT_EQ(solved.find("outcome")->as_string(), "SOLVED");
  EXPECT_EQ(solved.find("answer")->find("value")->number_text(), "48000000.0");

  // A documented refusal that also fills the slot of the answered form.
  EXPECT_EQ(read("Plate stress: F = 10 kN, b = 50 mm, t = 0 mm"),
            R"({"outcome":"AMBIGUOUS","capability":null,"inputs":{},"target":null,"message":"This question matches )"
            R"(documented questions of different capabilities, or reads its values differently: choose one.",)"
            R"("alternatives":[{"capability":"plate_stress","name":"Plate stress"}],"reading":"form"})");
  EXPECT_EQ(
      read("plate stress with a negative factor."),
      R"({"outcome":"INVALID_INPUT","capability":null,"inputs":{},"target":null,"message":"This documented )"
      R"(question is not answered by the package: see the capability's guide for what it computes.",)"
      R"("reading":"form"})");
  // A documented form without an outcome text.
  EXPECT_EQ(parse(read("Nothing: x = 1")).find("outcome")->as_string(), "UNRECOGNIZED_FORMAT");
  // Two capabilities document the same words: both keys, in byte order.
  EXPECT_EQ(json::write(*parse(read("Gap: a = 5 mm")).find("alternatives")),
            R"([{"capability":"gap_check","name":"Gap check"},{"capability":"plate_stress","name":"Plate stress"}])");
  // A documented key that names no capability is left to the engine.
  const json::Value mystery = parse(read("mystery"));
  EXPECT_EQ(mystery.find("name")->as_string(), "");
  EXPECT_NE(mystery.find("outcome")->as_string(), "SOLVED");
}

// Whatever the text, the reader's entries return, within the caps, with a
// result: a search gives a JSON array, a question an outcome or nothing.
TEST(QuestionReaderInput, HostileTexts) {
  std::mt19937 random(7);
  std::string junk(4096, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  std::string large(10'000'000, 'x');
  for (std::size_t i = 0; i < large.size(); i += 7) large[i] = ' ';
  std::string emoji;
  for (int k = 0; k < 3000; ++k) emoji += "\U0001F600\u200D\U0001F525 ";
  std::string rtl;
  for (int k = 0; k < 500; ++k) rtl += "\u202E\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 ";
  const std::vector<std::string> texts = {
      junk,
      large,
      std::string(10'000'000, '['),
      std::string(3000, '[') + "1" + std::string(3000, ']'),
      std::string(3000, '(') + "1, 2" + std::string(3000, ')'),
      "(" + std::string(3998, '1') + ")",
      emoji,
      rtl,
      std::string("\xF4\x90\x80\x80\xC0\xAF\xED\xA0\x80", 9),
      std::string(5000, '-') + "5",
      std::string(4000, '\xE2'),
  };
  for (const std::string& text : texts) {
    const auto hits = json::parse(search_capabilities(engine_with_forms(), text, 60));
    ASSERT_TRUE(hits && hits->is_array());
    const std::optional<json::Value> result = read_question_by_forms(engine_with_forms(), text);
    if (result) {
      EXPECT_NE(result->find("outcome"), nullptr);
    }
    EXPECT_LE(tokenize_question(text).size(), 400u);
  }
}

}  // namespace
