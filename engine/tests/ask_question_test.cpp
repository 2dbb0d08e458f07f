// The question result, the documented-form road of a question and the choice
// among readings, on the solve tests' small knowledge base with a few
// documented forms added; and the reader's entries under hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ask/question_result.hpp"
#include "engine/ask/read_question.hpp"
#include "engine/ask/search.hpp"
#include "engine/json/json.hpp"
#include "solve_fixture.hpp"

namespace {

using namespace ov::ask;
namespace json = ov::json;

// Dereferences the parse result unchecked, so only valid JSON texts are passed here.
json::Value parse(const std::string& text) { return *json::parse(text); }

// Built once on first use. It adds an answered plate_stress form with three checks that each
// change one input, two refusals, one text documented under two keys, a form whose outcome is a
// number, and a key that names no capability.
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

// Joins member keys in their stored order, so the tests below also pin the order of the members.
std::string member_names(const json::Value& result) {
  std::string out;
  for (const json::Member& member : result.as_object().members()) out += (out.empty() ? "" : " ") + member.key;
  return out;
}

// Runs the whole reader on engine_with_forms and returns the result as JSON text.
std::string read(std::string_view question) { return json::write(read_question(engine_with_forms(), question)); }

const std::string no_match =
    "No capability of this model matches these words. Search the capabilities or use one of the documented "
    "examples.";

// An unknown key in alternatives_json still gets an entry, with an empty name.
TEST(QuestionResult, PlainResults) {
  EXPECT_EQ(json::write(plain_result("INVALID_INPUT", "m")),
            R"({"outcome":"INVALID_INPUT","capability":null,"inputs":{},"target":null,"message":"m"})");
  EXPECT_EQ(json::write(json::Value::array(alternatives_json(engine_with_forms(), {"heating", "nothing"}))),
            R"([{"capability":"heating","name":"Heating"},{"capability":"nothing","name":""}])");
  EXPECT_EQ(capability_name_and_kind(engine_with_forms(), "plate_stress"),
            (std::pair<std::string, std::string>{"Plate stress", "procedure"}));
}

// F is stated twice and only the later 2.0 is shown. The message lists the needs joined by ", "
// and counts the stated values that could not be placed.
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

  // With no needs but doubts, the outcome is still NEEDS_INPUT, the doubts appear joined by "; "
  // in parentheses, and an empty alternatives list adds no member.
  Reading doubtful{"plate_stress", {}, {}, {"doubt one", "doubt two"}, std::nullopt, 0};
  result = answer_reading(engine_with_forms(), doubtful, "form", {});
  EXPECT_EQ(member_names(result), "capability name kind inputs target request reading outcome needs message");
  EXPECT_EQ(json::write(*result.find("needs")), "[]");
  EXPECT_EQ(result.find("outcome")->as_string(), "NEEDS_INPUT");
  EXPECT_NE(result.find("message")->as_string().find("(doubt one; doubt two)"), std::string::npos);
}

// The answer value equals F/(b·t) in SI units: 10000 N / (0.05 m × 0.005 m) = 4e7.
TEST(QuestionResult, CompleteReadingsAreSolvedOnce) {
  Reading reading{"plate_stress",
                  {{"F", std::string("10 kN")}, {"b", std::string("50 mm")}, {"t", std::string("5 mm")}}};
  json::Value result = answer_reading(engine_with_forms(), reading, "reader", {});
  EXPECT_EQ(member_names(result), "capability name kind inputs target request reading outcome message answer");
  EXPECT_EQ(result.find("outcome")->as_string(), "SOLVED");
  EXPECT_EQ(result.find("message")->as_string(), "Plate stress.");
  EXPECT_EQ(result.find("answer")->find("value")->number_text(), "40000000.0");

  // A key with no capability gives empty name and kind, an outcome other than SOLVED, and the
  // answer's own message lifted to the top.
  Reading unknown{"nothing", {}};
  result = answer_reading(engine_with_forms(), unknown, "reader", {});
  EXPECT_EQ(result.find("name")->as_string(), "");
  EXPECT_EQ(result.find("kind")->as_string(), "");
  EXPECT_NE(result.find("outcome")->as_string(), "SOLVED");
  EXPECT_EQ(result.find("message")->as_string(), result.find("answer")->find("message")->as_string());
}

// The 2000-character cap counts characters, not bytes: 2000 alphas take 4000 bytes and are still
// read. A separate token cap refuses 1000 tokens and also 400 (397 words plus "5 per cent"), while
// 399 tokens are read.
TEST(QuestionByForms, LimitsAndEmptyQuestions) {
  EXPECT_EQ(read(std::string(2001, 'a')), R"({"outcome":"INVALID_INPUT","capability":null,"inputs":{},"target":null,)"
                                          R"("message":"The question is longer than 2000 characters."})");
  std::string greek;
  for (int k = 0; k < 2000; ++k) greek += "\u03B1";
  EXPECT_NE(read(greek).find(no_match), std::string::npos);
  std::string words;
  for (int k = 0; k < 1000; ++k) words += "a ";
  EXPECT_NE(read(words).find("The question is too long to read."), std::string::npos);
  std::string just_under;
  for (int k = 0; k < 399; ++k) just_under += "a ";
  EXPECT_NE(read(just_under).find(no_match), std::string::npos);
  // The limit counts the tokens as typed: "per cent" is two of them even
  // where it reads as one "%".
  std::string typed;
  for (int k = 0; k < 397; ++k) typed += "a ";
  EXPECT_NE(read(typed + "5 per cent").find("The question is too long to read."), std::string::npos);
  EXPECT_NE(read(typed + "5 %").find(no_match), std::string::npos);
  // Whitespace alone gives UNRECOGNIZED_FORMAT rather than the no-match message.
  EXPECT_EQ(read(" \n\t"), R"({"outcome":"UNRECOGNIZED_FORMAT","capability":null,"inputs":{},"target":null,)"
                            R"("message":"Type a question, e.g. one of the documented examples."})");
  // Only stop words or punctuation: no query word.
  for (const char* question : {"?", "what is the", "  ...  "})
    EXPECT_NE(read(question).find(no_match), std::string::npos) << question;
}

// Extra words, a question mark and a changed F still match the answered form. Its values are read
// from the question, so F = 12 kN gives 12000 / 0.00025 = 4.8e7.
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
  // The mystery form's key is passed on, and the engine then finds no capability for it.
  EXPECT_EQ(mystery.find("name")->as_string(), "");
  EXPECT_NE(mystery.find("outcome")->as_string(), "SOLVED");
}

// The fixture with one more capability whose output "s" has the meaning of
// plate_stress's "sigma" ("nominal stress") under another symbol.
const ov::core::Engine& choice_engine() {
  // Copies plate_stress under a new key and renames only its first output to "s", so the two
  // capabilities differ by symbol and not by meaning.
  static const ov::core::Engine engine = [] {
    ov::core::Engine e = ov::core::test_kb::fixture_engine();
    ov::core::Procedure tension = *e.find_procedure_by_key("plate_stress");
    tension.key = "plate_tension";
    tension.name = "Plate tension";
    tension.outputs[0].symbol = "s";
    e.procedures.push_back(std::move(tension));
    return e;
  }();
  return engine;
}

// A reading with the inputs that make it complete, or a need that does not.
Reading reading_of(std::string key, float score, bool complete = true, std::optional<std::string> target = {}) {
  // plate_stress, plate_tension, heating and gap_check are given every input they need; any other
  // key stays without inputs, and a need of "x" marks a reading incomplete.
  Reading reading{key};
  if (key == "plate_stress" || key == "plate_tension")
    reading.inputs = {{"F", std::string("10 kN")}, {"b", std::string("50 mm")}, {"t", std::string("5 mm")}};
  if (key == "heating") reading.inputs = {{"T1", std::string("20 degC")}, {"dT", std::string("5 K")}};
  if (key == "gap_check") reading.inputs = {{"a", std::string("5 mm")}, {"b", std::string("1 mm")}};
  if (!complete) reading.needs = {"x"};
  reading.target = std::move(target);
  reading.score = score;
  return reading;
}

// Gives "-" when the result has no alternatives member, so a missing member can be told apart from
// an empty list.
std::string keys_of(const json::Value* alternatives) {
  if (alternatives == nullptr) return "-";
  std::string out;
  for (const json::Value& alternative : alternatives->as_array())
    out += (out.empty() ? "" : " ") + alternative.find("capability")->as_string();
  return out;
}

// An exception thrown from the native hook becomes INTERNAL_ERROR, both at the top and in the
// answer, with a fixed message that does not echo the exception text.
TEST(QuestionResult, ABrokenComputationIsAFault) {
  ov::core::Engine broken = ov::core::test_kb::fixture_engine();
  broken.native_hook = [](std::string_view, const ov::core::InputMap&) -> ov::core::NativeResult {
    throw std::logic_error("broken invariant");
  };
  const json::Value result = answer_reading(broken, reading_of("plate_stress", 1.0f), "reader", {});
  EXPECT_EQ(result.find("outcome")->as_string(), "INTERNAL_ERROR");
  EXPECT_EQ(result.find("message")->as_string(), "This computation stopped unexpectedly. Try other inputs.");
  EXPECT_EQ(result.find("answer")->find("outcome")->as_string(), "INTERNAL_ERROR");
}

TEST(QuestionByForms, OnlySeventeenMatchesAreCompared) {
  // Seventeen forms of one capability match, then one of another: the 18th
  // match is not seen and the forms agree.
  ov::core::Engine engine = ov::core::test_kb::fixture_engine();
  const char* plate = R"({"q": "Load case: F = 10 kN, b = 50 mm, t = 5 mm", "key": "plate_stress", "outcome": "SOLVED",
                          "inputs": {"F": "10 kN", "b": "50 mm", "t": "5 mm"}})";
  for (int k = 0; k < 17; ++k) engine.forms.push_back(parse(plate));
  engine.forms.push_back(parse(R"({"q": "Load case: F = 10 kN, b = 50 mm, t = 5 mm", "key": "gap_check",
                                   "outcome": "SOLVED", "inputs": {"a": "1 mm", "b": "2 mm"}})"));
  json::Value result = read_question(engine, "Load case: F = 10 kN, b = 50 mm, t = 5 mm");
  EXPECT_EQ(result.find("capability")->as_string(), "plate_stress");
  EXPECT_EQ(result.find("reading")->as_string(), "form");
  // With one of those forms fewer, the disagreeing match is the 17th.
  engine.forms.erase(engine.forms.end() - 2);
  result = read_question(engine, "Load case: F = 10 kN, b = 50 mm, t = 5 mm");
  EXPECT_EQ(result.find("outcome")->as_string(), "AMBIGUOUS");
  EXPECT_EQ(keys_of(result.find("alternatives")), "gap_check plate_stress");
}

// Two refusals of the same text with different outcomes are ambiguous, and since neither form has
// a key, the alternatives list is empty.
TEST(QuestionByForms, DocumentedRefusalsThatDisagree) {
  static ov::core::Engine engine = [] {
    ov::core::Engine e = ov::core::test_kb::fixture_engine();
    e.forms.push_back(parse(R"({"q": "Plate stress of a cracked plate", "outcome": "INVALID_INPUT"})"));
    e.forms.push_back(parse(R"({"q": "Plate stress of a cracked plate", "outcome": "NEEDS_INPUT"})"));
    return e;
  }();
  EXPECT_EQ(json::write(read_question(engine, "Plate stress of a cracked plate")),
            R"({"outcome":"AMBIGUOUS","capability":null,"inputs":{},"target":null,"message":"This question matches )"
            R"(documented questions of different capabilities, or reads its values differently: choose one.",)"
            R"("alternatives":[],"reading":"form"})");
}

struct ChoiceCase {
  const char* what;
  std::vector<Reading> readings;  // in reading order
  const char* capability;
  const char* outcome;
  const char* message;
  const char* alternatives;  // keys, "-" for no member
};

TEST(ChooseReading, CompetingAndIncompleteReadings) {
  const char* several = "This question can be read by several capabilities (";
  const ChoiceCase cases[] = {
      {"8.4 x 1.2 reaches 10", {reading_of("plate_stress", 10.0f), reading_of("heating", 8.4f)}, "plate_stress",
       "AMBIGUOUS", "(plate_stress, heating): choose one.", "heating"},
      {"8.3 x 1.2 falls short", {reading_of("plate_stress", 10.0f), reading_of("heating", 8.3f)}, "plate_stress",
       "SOLVED", "Plate stress.", "-"},
      {"the same target, 8.3 x 2 reaches 10",
       {reading_of("plate_stress", 10.0f, true, "sigma"), reading_of("heating", 8.3f, true, "sigma")},
       "plate_stress", "AMBIGUOUS", "(plate_stress, heating): choose one.", "heating"},
      {"outputs of the same meaning",
       {reading_of("plate_stress", 10.0f, true, "sigma"), reading_of("plate_tension", 8.3f, true, "s")},
       "plate_stress", "AMBIGUOUS", "(plate_stress, plate_tension): choose one.", "plate_tension"},
      {"outputs of other meanings",
       {reading_of("plate_stress", 10.0f, true, "sigma_max"), reading_of("plate_tension", 8.3f, true, "s")},
       "plate_stress", "SOLVED", "Plate stress.", "-"},
      {"the same target, 4.9 x 2 falls short",
       {reading_of("plate_stress", 10.0f, true, "sigma"), reading_of("heating", 4.9f, true, "sigma")},
       "plate_stress", "SOLVED", "Plate stress.", "-"},
      {"an incomplete reading 1.5 times better",
       {reading_of("gap_check", 15.0f, false), reading_of("plate_stress", 10.0f)}, "gap_check", "AMBIGUOUS",
       "This could be Gap check or Plate stress: choose one.", "plate_stress"},
      {"an incomplete reading not quite 1.5 times better",
       {reading_of("gap_check", 14.9f, false), reading_of("plate_stress", 10.0f)}, "plate_stress", "SOLVED",
       "Plate stress.", "-"},
      {"the best incomplete reading of the same capability",
       {reading_of("plate_stress", 15.0f, false), reading_of("plate_stress", 10.0f)}, "plate_stress", "SOLVED",
       "Plate stress.", "-"},
      {"every competitor, after an incomplete best",
       {reading_of("gap_check", 20.0f, false), reading_of("plate_stress", 10.0f), reading_of("heating", 9.0f),
        reading_of("formula_only", 9.5f, false), reading_of("plate_tension", 8.5f, true, "s")},
       "plate_stress", "AMBIGUOUS", "(plate_stress, heating, plate_tension): choose one.", "heating plate_tension"},
      {"no complete reading: the other keys, at most 4",
       {reading_of("gap_check", 10.0f, false), reading_of("gap_check", 9.0f, false), reading_of("heating", 8.0f, false),
        reading_of("plate_stress", 7.0f, false), reading_of("formula_only", 6.0f, false),
        reading_of("plate_tension", 5.0f, false), reading_of("nothing", 4.0f, false)},
       "gap_check", "NEEDS_INPUT", "This looks like Gap check, but the question could not be read completely",
       "heating plate_stress formula_only plate_tension"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const json::Value result = choose_reading(choice_engine(), c.readings, {}, {});
    EXPECT_EQ(result.find("capability")->as_string(), c.capability);
    EXPECT_EQ(result.find("outcome")->as_string(), c.outcome);
    const std::string& message = result.find("message")->as_string();
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // The ambiguity among complete readings opens with the "several capabilities" text; the one
    // with an incomplete best opens with "This could be" instead.
    if (std::string(c.outcome) == "AMBIGUOUS" && message.starts_with("This question")) {
      EXPECT_TRUE(message.starts_with(several)) << message;
    }
    EXPECT_EQ(keys_of(result.find("alternatives")), c.alternatives);
  }
}

// The ambiguous result still carries the request and target of the best reading that was solved.
TEST(ChooseReading, MembersKeepTheirOrder) {
  const std::vector<Reading> competing = {reading_of("plate_stress", 10.0f, true, "sigma"),
                                          reading_of("heating", 9.0f)};
  const json::Value ambiguous = choose_reading(choice_engine(), competing, {}, {});
  EXPECT_EQ(member_names(ambiguous),
            "capability name kind inputs target request reading alternatives outcome message");
  // The request that was solved is still shown.
  EXPECT_EQ(json::write(*ambiguous.find("request")),
            R"({"key":"plate_stress","inputs":{"F":"10 kN","b":"50 mm","t":"5 mm"},"target":null})");
  EXPECT_EQ(json::write(*ambiguous.find("target")), R"("sigma")");

  const json::Value better_incomplete = choose_reading(
      choice_engine(), {reading_of("gap_check", 15.0f, false), reading_of("plate_stress", 10.0f)}, {}, {});
  EXPECT_EQ(member_names(better_incomplete),
            "capability name kind inputs target request reading alternatives outcome needs message");

  // With no readings the outcome is OUT_OF_SCOPE. Notes go in parentheses joined by "; ", the
  // given keys become alternatives, and without notes the parentheses are dropped.
  EXPECT_EQ(json::write(choose_reading(choice_engine(), {}, {"first note", "second note"}, {"heating", "nothing"})),
            R"({"outcome":"OUT_OF_SCOPE","capability":null,"inputs":{},"target":null,"message":"No capability of )"
            R"(this model reads this question (first note; second note). Search the capabilities, or use a )"
            R"(documented example.","alternatives":[{"capability":"heating","name":"Heating"},)"
            R"({"capability":"nothing","name":""}]})");
  EXPECT_EQ(choose_reading(choice_engine(), {}, {}, {}).find("message")->as_string(),
            "No capability of this model reads this question. Search the capabilities, or use a documented example.");
}

// Higher scores come first and ties go by key in byte order ("b" before "pl" before "plate"); NaN
// scores sort after every number, again by key ("0" before "a").
TEST(ChooseReading, ReadingOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Reading> readings = {reading_of("b", 5.0f), reading_of("a", nan), reading_of("plate", 5.0f),
                                   reading_of("z", 7.0f), reading_of("0", nan),  reading_of("pl", 5.0f)};
  std::ranges::stable_sort(readings, reading_order);
  std::string keys;
  for (const Reading& reading : readings) keys += reading.key + " ";
  EXPECT_EQ(keys, "z b pl plate 0 a ");
}

// The key is padded to a fixed width, and a longer key is followed by one space. The score is
// written with three decimals in a seven-wide field, so 12.3456 becomes " 12.346". Needs and
// doubts are JSON-escaped string lists, and the target is written as Some("...") or None.
TEST(ReadQuestion, TraceLines) {
  Reading reading = reading_of("plate_stress", 12.3456f, false, "sigma");
  reading.doubts = {"the word 'no' \"x\" \\ \n"};
  reading.unread = 2;
  EXPECT_EQ(reading_trace_line(reading),
            "plate_stress                             score  12.346 complete false needs [\"x\"] unread 2 doubt "
            "[\"the word 'no' \\\"x\\\" \\\\ \\n\"] target Some(\"sigma\")\n");
  const Reading long_key = reading_of(std::string(45, 'k'), 0.0f);
  EXPECT_EQ(reading_trace_line(long_key),
            std::string(45, 'k') + " score   0.000 complete true needs [] unread 0 doubt [] target None\n");

  // Only the value "1" turns the trace on.
  for (const char* value : {"1", "true", "yes"}) {
    // The trace goes to stderr, one line per reading, so with "1" it opens with the plate_stress
    // key; "true" and "yes" print nothing.
    setenv("OV_ASK_DEBUG", value, 1);
    testing::internal::CaptureStderr();
    read_question(engine_with_forms(), "Plate stress: F = 12 kN");
    const std::string trace = testing::internal::GetCapturedStderr();
    if (std::string(value) == "1")
      EXPECT_TRUE(trace.starts_with("plate_stress ")) << trace;
    else
      EXPECT_EQ(trace, "");
  }
  // Cleared so that later tests in the same process write no trace.
  unsetenv("OV_ASK_DEBUG");
}

// The reported word is the token as read: "Don't" loses its apostrophe, "counter-clockwise" splits
// so that "clockwise" is refused, and the first refusal word wins. Refusal matches whole words
// only, so "nothing" and "knot-free" pass, and the refused reading keeps its capability with
// NEEDS_INPUT.
TEST(ReadQuestion, RefusalWords) {
  const std::string values = ", F = 10 kN, b = 50 mm, t = 5 mm";
  const struct {
    std::string question;
    const char* refused;  // empty when nothing is refused
  } cases[] = {
      {"Plate stress without k" + values, "without"},
      {"Don't round the plate stress" + values, "dont"},
      {"Plate stress turned counter-clockwise" + values, "clockwise"},
      {"Not the plate stress, no" + values, "not"},
      {"Plate stress with nothing else, knot-free" + values, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const json::Value result = read_question(engine_with_forms(), c.question);
    const std::string& message = result.find("message")->as_string();
    if (*c.refused == '\0') {
      EXPECT_EQ(message.find("changes the meaning"), std::string::npos) << message;
      continue;
    }
    EXPECT_EQ(result.find("outcome")->as_string(), "NEEDS_INPUT");
    EXPECT_EQ(result.find("capability")->as_string(), "plate_stress");
    EXPECT_NE(message.find("the word '" + std::string(c.refused) +
                           "' changes the meaning in a way this reader does not read"),
              std::string::npos)
        << message;
  }
}

// Whatever the text, the reader's entries return, within the caps, with a
// result: a search gives a JSON array, a question an outcome and a message.
TEST(QuestionReaderInput, HostileTexts) {
  // A fixed seed makes the random junk bytes the same on every run.
  std::mt19937 random(7);
  std::string junk(4096, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  // Ten million characters with a space every seventh byte, far past both caps.
  std::string large(10'000'000, 'x');
  for (std::size_t i = 0; i < large.size(); i += 7) large[i] = ' ';
  std::string emoji;
  for (int k = 0; k < 3000; ++k) emoji += "\U0001F600\u200D\U0001F525 ";
  std::string rtl;
  for (int k = 0; k < 500; ++k) rtl += "\u202E\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 ";
  // These cover deep brackets, a 3998-digit number in parentheses, emoji joined by zero-width
  // joiners, right-to-left overrides, invalid UTF-8 (a code point above U+10FFFF, an overlong form
  // and a surrogate) and 4000 lone lead bytes.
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
    const json::Value result = read_question(engine_with_forms(), text);
    ASSERT_NE(result.find("outcome"), nullptr);
    EXPECT_NE(result.find("message"), nullptr);
    // The tokenizer itself stops at 400 tokens, whatever the length of the text.
    EXPECT_LE(tokenize_question(text).size(), 400u);
  }
}

}  // namespace
