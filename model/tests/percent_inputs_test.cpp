// A percentage is taken only by an input marked as a fraction of one (a
// reliability, a transmissibility, a damping ratio, a strength fraction):
// there it gives the whole answer the fraction gets, in a request as well as
// in a question. Every other plain number input (a strain in microstrain, a
// stress in MPa, a count of coils or cycles, an exponent, a factor) refuses
// a typed percentage by name, and the question reader leaves one unread.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "engine/ask/quantities.hpp"
#include "engine/ask/read_question.hpp"
#include "engine/ask/reading.hpp"
#include "engine/core/request.hpp"
#include "engine/json/json.hpp"
#include "model/framework/model.hpp"
#include "tests/support/worked_examples.hpp"

namespace {

namespace json = ov::json;
using ov::core::InputSpec;
using ov::core::Procedure;

struct PercentCase {
  const char* request;  // with {} where the value goes
  const char* fraction;
  const char* percents[3];
};

std::string with_value(std::string request, const std::string& value) {
  return request.replace(request.find("{}"), 2, value);
}

TEST(PercentInputs, AnswerAsTheirFractions) {
  const PercentCase cases[] = {
      {R"({"key":"marin_endurance_limit","inputs":{"Sut":"600 MPa","surface":"machined","load":"bending",)"
       R"("d":"40 mm","R":{}}})",
       "0.95",
       {R"("95%")", R"("95 %")", R"(" 95\u00a0% ")"}},
      {R"({"key":"bearing_life_reliability","inputs":{"C":"30 kN","F":"4 kN","n":"1500 rpm","R":{},"kind":"ball"}})",
       "0.95",
       {R"("95%")", R"("95 %")", R"("95.0%")"}},
      {R"({"key":"vibration_isolator_design","inputs":{"m":"200 kg","omega":"1500 rpm","TR":{}}})",
       "0.1",
       {R"("10%")", R"("10 %")", R"("1e1%")"}},
      {R"({"key":"bearing_catalog_rating","inputs":{"FD":"1800 N","LD":"108000000","n":"500 rpm","R":{},)"
       R"("kind":"ball","af":"1.2"}})",
       "0.99",
       {R"("99%")", R"("99 %")", R"("99.0%")"}},
      {R"({"key":"sn_fatigue_life","inputs":{"Sut":"700 MPa","Se":"300 MPa","f":{},"sa":"400 MPa"}})",
       "0.85",
       {R"("85%")", R"("85 %")", R"("8.5e1%")"}},
      {R"({"key":"sn_fatigue_strength","inputs":{"Sut":"700 MPa","Se":"300 MPa","f":{},"N":"1000"}})",
       "0.85",
       {R"("85%")", R"("85 %")", R"("85.00%")"}},
      {R"({"key":"vibration_transmissibility","inputs":{"zeta":{},"r":"2"}})",
       "0.05",
       {R"("5%")", R"("5 %")", R"("5.0%")"}},
  };
  for (const PercentCase& c : cases) {
    const std::string expected = ov::core::solve_json(me::model(), with_value(c.request, c.fraction));
    ASSERT_TRUE(expected.starts_with(R"({"outcome":"SOLVED")")) << expected;
    for (const char* percent : c.percents) {
      EXPECT_EQ(ov::core::solve_json(me::model(), with_value(c.request, percent)), expected) << percent;
    }
  }
}

// The plain number inputs: kind and type "number".
std::vector<const InputSpec*> plain_inputs(const Procedure& procedure) {
  std::vector<const InputSpec*> out;
  for (const InputSpec& input : procedure.inputs)
    if (input.kind == "number" && input.type == "number") out.push_back(&input);
  return out;
}

// The worked example's request with one input given as the text.
std::string example_with(const me::test::WorkedExample& example, const std::string& symbol, const std::string& text) {
  json::Object inputs;
  for (const auto& [name, value] : example.inputs.members())
    if (name != symbol) inputs.push_back(name, value);
  inputs.push_back(symbol, json::Value::string(text));
  return me::test::request_text(example.key, std::move(inputs));
}

std::string answer_message(const std::string& answer) {
  const auto parsed = json::parse(answer);
  const json::Value* message = parsed ? parsed->find("message") : nullptr;
  return message != nullptr && message->is_string() ? message->as_string() : "";
}

// The marks themselves: exactly the fractions of one, each in its place.
TEST(PercentInputs, MarkedOnTheFractionsOfOne) {
  std::vector<std::string> marked;
  for (const Procedure& procedure : me::model().procedures)
    for (const InputSpec& input : procedure.inputs)
      if (input.percent) marked.push_back(procedure.key + " " + input.symbol);
  const std::vector<std::string> expected = {
      "bearing_catalog_rating R", "bearing_life_reliability R", "marin_endurance_limit R", "sn_fatigue_life f",
      "sn_fatigue_strength f",    "vibration_isolator_design TR", "vibration_transmissibility zeta",
  };
  std::ranges::sort(marked);
  EXPECT_EQ(marked, expected);
}

// Every plain number input of every worked example, typed as "50%": a marked
// input answers exactly as with "0.5" (solved or not: 0.5 is too small a
// strength fraction for the S-N example), every other one is refused by
// name.
TEST(PercentInputs, TypedInEveryPlainNumberInput) {
  const ov::core::Engine& engine = me::model();
  int marked = 0, refused = 0;
  for (const me::test::WorkedExample& example : me::test::worked_examples()) {
    const Procedure* procedure = engine.find_procedure_by_key(example.key);
    ASSERT_NE(procedure, nullptr) << example.key;
    for (const InputSpec* input : plain_inputs(*procedure)) {
      SCOPED_TRACE(example.key + " " + input->symbol);
      const std::string percent = ov::core::solve_json(engine, example_with(example, input->symbol, "50%"));
      if (input->percent) {
        ++marked;
        const std::string fraction = ov::core::solve_json(engine, example_with(example, input->symbol, "0.5"));
        EXPECT_EQ(percent, fraction);
      } else {
        ++refused;
        EXPECT_TRUE(percent.starts_with(R"({"outcome":"INVALID_INPUT")")) << percent;
        EXPECT_EQ(answer_message(percent), input->symbol + "='50%' is a percentage, but " + input->symbol + " (" +
                                               input->meaning + ") takes a plain number in its own unit.");
      }
    }
  }
  EXPECT_EQ(marked, 7);
  EXPECT_EQ(refused, 42);
}

// The whole numbers and the entries of lists and rows take no percentage
// either: "50%" is not a number there.
TEST(PercentInputs, TypedInCountsListsAndRows) {
  const ov::core::Engine& engine = me::model();
  int inputs = 0;
  for (const me::test::WorkedExample& example : me::test::worked_examples()) {
    for (const InputSpec& input : engine.find_procedure_by_key(example.key)->inputs) {
      if (input.type != "integer" && input.type != "vector" && input.type != "matrix") continue;
      ++inputs;
      const std::string answer = ov::core::solve_json(engine, example_with(example, input.symbol, "50%"));
      EXPECT_EQ(answer_message(answer), input.symbol + ": '50%' is not a number.") << example.key;
    }
  }
  EXPECT_GT(inputs, 0);
}

// The example question with the input assigned the value text: the text
// replaces the input's own assignment, or is assigned after the others.
std::string assigning(std::string question, const std::string& symbol, const std::string& value) {
  for (const char* before : {": ", ", "}) {
    const std::string assignment = before + symbol + " = ";
    const std::size_t at = question.find(assignment);
    if (at == std::string::npos) continue;
    const std::size_t start = at + assignment.size();
    const std::size_t end = question.find(", ", start);
    return question.replace(start, (end == std::string::npos ? question.size() : end) - start, value);
  }
  return question + ", " + symbol + " = " + value;
}

// The example question without the input's own assignment.
std::string without(std::string question, const std::string& symbol) {
  if (const std::size_t at = question.find(", " + symbol + " = "); at != std::string::npos) {
    const std::size_t end = question.find(", ", at + 2);
    return question.erase(at, (end == std::string::npos ? question.size() : end) - at);
  }
  if (const std::size_t at = question.find(": " + symbol + " = "); at != std::string::npos) {
    const std::size_t end = question.find(", ", at + 2);
    return question.erase(at + 2, end == std::string::npos ? std::string::npos : end + 2 - (at + 2));
  }
  return question;
}

// The words of an input's meaning before any number, bracket or comma:
// "strain of gauge a" for "strain of gauge a (at 0 degrees), microstrain".
std::string meaning_words(const InputSpec& input) {
  return input.meaning.substr(0, input.meaning.find_first_of("(,;0123456789"));
}

const ov::core::InputValue* value_of(const ov::ask::Reading& reading, const std::string& symbol) {
  for (const auto& [name, value] : reading.inputs)
    if (name == symbol) return &value;
  return nullptr;
}

// The reading's inputs other than the one, as JSON.
std::string others(const ov::ask::Reading& reading, const std::string& symbol) {
  json::Object object;
  for (const auto& [name, value] : reading.inputs)
    if (name != symbol) object.push_back(name, ov::ask::input_value_to_json(value));
  return json::write(json::Value::object(std::move(object)));
}

// Every plain number input of every capability given 50 % in its example
// question, assigned ("f = 50%") and stated after the words of its meaning
// ("fatigue strength fraction at 50%"), the sign typed or written in words
// ("50 percent", "50 per cent"): a marked input reads the fraction 0.5,
// every other input is left without the value, and the percentage is
// counted unread. The rest of the reading stays as it was.
TEST(PercentInputs, InQuestionsForEveryPlainNumberInput) {
  const ov::core::Engine& engine = me::model();
  const auto index = ov::ask::get_search_index(engine);
  const auto read = [&](const Procedure& procedure, const std::string& question) {
    return ov::ask::read_procedure_question(engine, *index, procedure,
                                            ov::ask::with_percent_signs(ov::ask::tokenize_question(question)));
  };
  for (const Procedure& procedure : engine.procedures) {
    const std::string& question = procedure.questions.front();
    for (const InputSpec* input : plain_inputs(procedure)) {
      const std::string& symbol = input->symbol;
      const std::string base = without(question, symbol);
      const ov::ask::Reading before = read(procedure, base);
      std::vector<std::string> asked_questions;
      for (const char* percent : {"50%", "50 percent", "50 per cent"}) {
        asked_questions.push_back(assigning(question, symbol, percent));
        asked_questions.push_back(base + ", " + meaning_words(*input) + " " + percent);
      }
      for (const std::string& asked : asked_questions) {
        SCOPED_TRACE(procedure.key + ": " + asked);
        const ov::ask::Reading reading = read(procedure, asked);
        EXPECT_EQ(others(reading, symbol), others(before, symbol));
        const ov::core::InputValue* value = value_of(reading, symbol);
        if (input->percent) {
          ASSERT_NE(value, nullptr);
          ASSERT_TRUE(std::holds_alternative<double>(*value));
          EXPECT_EQ(std::get<double>(*value), 0.5);
          EXPECT_EQ(reading.unread, before.unread);
        } else {
          EXPECT_EQ(value, nullptr);
          EXPECT_EQ(reading.unread, before.unread + 1);
        }
      }
    }
  }
}

// Questions with a percentage, the sign typed or written in words. A marked
// input takes the fraction, and the answer is the fraction's (the
// transmissibility at 5 % damping and the Marin endurance limit at 99 %
// reliability as CPython computes them from the textbook formulas). A strain
// or a friction coefficient written in percent is left unread, and no
// answer is made from the plain number or a hundredth of it.
TEST(PercentInputs, AskedQuestions) {
  struct AskedCase {
    const char* question;  // with {} where each sign goes
    const char* capability;
    const char* inputs;
    const char* value;  // the answer's value; "" for no answer; nullptr when the outcome is not checked
  };
  const AskedCase cases[] = {
      {"Vibration transmissibility: zeta = 5{}, r = 2.5", "vibration_transmissibility", R"({"zeta":0.05,"r":2.5})",
       "0.196116135138"},
      {"Force transmissibility with a damping ratio of 5{} and a frequency ratio of 2.5", "vibration_transmissibility",
       R"({"zeta":0.05,"r":2.5})", "0.196116135138"},
      {"Marin factors: Sut = 690 MPa, surface = machined, load = bending, d = 32 mm, R = 99{}", "marin_endurance_limit",
       R"({"R":0.99,"Sut":"690 MPa","d":"32 mm","load":"bending","surface":"machined"})", "191.707072749"},
      {"Bearing life: C = 30 kN, F = 4 kN, n = 1500 rpm, R = 95{}, kind = ball", "bearing_life_reliability",
       R"({"C":"30 kN","F":"4 kN","n":"1500 rpm","R":0.95,"kind":"ball"})", nullptr},
      {"Bearing catalogue rating: FD = 1.8 kN, LD = 30000 h, n = 500 rpm, R = 99{}, kind = ball, af = 1.2",
       "bearing_catalog_rating", R"({"FD":"1.8 kN","LD":"30000 h","n":"500 rpm","R":0.99,"kind":"ball","af":1.2})",
       nullptr},
      {"Find the principal strains of a strain rosette with ea = 0.04{}, eb = 0.03{}, ec = -0.01{}, E = 200 GPa, "
       "nu = 0.3",
       "strain_rosette", R"({"E":"200 GPa","nu":0.3})", ""},
      {"Power screw: F = 6.4 kN, dm = 30 mm, l = 12 mm, f = 8{}, fc = 0.08, dc = 40 mm", "power_screw_torque",
       R"({"F":"6.4 kN","dm":"30 mm","l":"12 mm","fc":0.08,"dc":"40 mm"})", ""},
  };
  for (const AskedCase& c : cases) {
    for (const char* sign : {"%", " percent", " per cent", " Per Cent"}) {
      std::string question = c.question;
      for (std::size_t at; (at = question.find("{}")) != std::string::npos;) question.replace(at, 2, sign);
      const json::Value result = ov::ask::read_question(me::model(), question);
      SCOPED_TRACE(question + "\n" + json::write(result));
      EXPECT_EQ(result.find("capability")->as_string(), c.capability);
      EXPECT_EQ(json::write(*result.find("inputs")), c.inputs);
      if (c.value == nullptr) continue;
      const std::string outcome = result.find("outcome")->as_string();
      if (*c.value == '\0') {
        EXPECT_NE(outcome, "SOLVED");
      } else {
        ASSERT_EQ(outcome, "SOLVED");
        EXPECT_EQ(result.find("answer")->find("value")->number_text(), c.value);
      }
    }
  }
}

}  // namespace
