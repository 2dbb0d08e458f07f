// The formula reader on the relation tests' knowledge base, given labels and
// a small "terms" object: the asked label, the target, placing stated
// quantities by their dimensions and words, implied values, defaults,
// situations and the notes on wording it does not read; and a question
// answered end to end through a formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ask/placing.hpp"
#include "engine/ask/read_question.hpp"
#include "engine/json/json.hpp"
#include "relation_fixture.hpp"

namespace {

using namespace ov::ask;
namespace json = ov::json;
using Texts = std::vector<std::string>;

const ov::core::Engine& terms_engine() {
  static const ov::core::Engine engine = [] {
    ov::core::Engine e = ov::core::test_kb::relation_engine();
    for (const char* phrase : {"how high", "how far"}) e.labels[phrase] = {"length", "plain"};
    e.labels["speed"] = {"velocity", "plain"};
    e.labels["launch speed"] = {"velocity", "plain"};
    e.labels["temperature"] = {"temperature", "plain"};
    e.terms = *json::parse(R"({
      "sign": ["decelerat", 7],
      "refine": ["rise", "climb"],
      "context": [{"phrase": "dropped", "tag": "accelerated"}, {"phrase": "moon", "tag": "non_earth"},
                  {"phrase": "at rest", "tag": "static_load"}, {"phrase": "moving", "tag": "moving"}, 3],
      "kind_tags": {"force": "force_stated", "factor": "dimensionless", "no_such_kind": "force_stated"},
      "role_default_tags": ["accelerated", "force_stated"],
      "implied": [{"kind": "velocity", "phrase": "dropped", "role": "plain", "unit": "m/s", "value": 0},
                  {"kind": "velocity", "phrase": "dropped", "unit": "m/s", "value": 5}]
    })");
    for (ov::core::Relation& relation : e.relations) {
      if (relation.key == "throw_height") relation.symbols[3].default_value->unless = {"non_earth"};
      if (relation.key == "plate_force") relation.excludes = {"moving"};
    }
    return e;
  }();
  return engine;
}

// Every document of the index, scored 10, 9, 8, ... in index order.
std::vector<DocumentScore> all_documents(const SearchIndex& index) {
  std::vector<DocumentScore> scored;
  for (std::size_t n = 0; n < index.documents.size(); ++n) scored.push_back({n, 10.0f - static_cast<float>(n)});
  return scored;
}

std::string inputs_text(const Reading& reading) {
  std::string out;
  for (const auto& [name, value] : reading.inputs)
    out += (out.empty() ? "" : ", ") + name + "=" + json::write(input_value_to_json(value));
  return out;
}

TermsReading read_terms(std::string_view question) {
  const auto index = get_search_index(terms_engine());
  return assign_by_terms(terms_engine(), *index, tokenize_question(question), all_documents(*index));
}

struct FormulaCase {
  const char* question;
  const char* key;  // of the one reading; empty when there is none
  const char* target;
  const char* inputs;
  Texts needs;
  Texts doubts;
  Texts notes;
};

TEST(AssignByTerms, ReadsFormulasByTheAskedLabel) {
  const std::string sets_state = "the wording sets which state a stated quantity belongs to";
  const std::string not_named = "the asked quantity is not named";
  const FormulaCase cases[] = {
      // "how high" names a length: h; each stated quantity has one symbol of
      // its dimensions; g keeps its default; "rise" is refused wording.
      {"How high does a ball thrown at 20 m/s rise in 2 s?", "throw_height", "h", R"(v="20 m/s", t="2 s")", {},
       {"the wording 'rise' is not read by this reader"}, {"the wording 'rise' is not read by this reader"}},
      // "dropped" implies a speed of 0 (the first implied entry takes the
      // only free velocity symbol) and a situation whose state the reader
      // does not tell; on the moon g's default no longer holds.
      {"A ball is dropped on the moon; how far does it fall in 3 s?", "throw_height", "h", R"(v="0.0 m/s", t="3 s")",
       {"g"}, {sets_state}, {sets_state}},
      {"What is the applied force at rest with 50 MPa on 200 mm^2?", "plate_force", "F",
       R"(sigma="50 MPa", A="200 mm^2")", {}, {}, {}},
      // A required situation not stated is a doubt; an excluded one stated
      // leaves no reading.
      {"What is the applied force with 50 MPa on 200 mm^2?", "plate_force", "F", R"(sigma="50 MPa", A="200 mm^2")",
       {}, {"the situation 'static load' is not stated"}, {}},
      {"What is the applied force on the moving part with 50 MPa on 200 mm^2?", "", "", "", {}, {}, {}},
      // A length finds no symbol of plate_force: no reading.
      {"What is the applied force at rest with 50 MPa on 200 mm^2 and 3 mm?", "", "", "", {}, {}, {}},
      // A force stated gives the tag of its kind; a plain number gives none.
      {"What is the applied force at rest with 12 kN?", "", "", "", {}, {}, {sets_state}},
      {"What is the applied force at rest with 12?", "", "", "", {}, {}, {}},
      // The asked words beyond the label must belong to the target.
      {"What is the initial launch speed of a throw reaching 20 m in 2 s?", "throw_height", "v", R"(h="20 m", t="2 s")",
       {}, {"the asked 'initial' is not part of launch speed"}, {}},
      // Two temperatures: the description with more asked words is the target.
      {"What is the final temperature?", "warming", "T2", "", {"T1"}, {"the situation 'steady state' is not stated"},
       {}},
      {"What temperature?", "", "", "", {}, {}, {}},
      // Two one-word labels of different kinds: nothing is named.
      {"What gap speed follows from 2 s?", "", "", "", {}, {}, {not_named}},
      {"Ball thrown at 20 m/s for 2 s.", "", "", "", {}, {}, {not_named}},
      // "decelerat" is read as the start of a word, the five-letter "climb"
      // only whole; a list is a note of its own.
      {"How far does the car go as it decelerates, climbing [1, 2]?", "throw_height", "h", "", {"v", "t"},
       {"the wording 'decelerat' is not read by this reader", "a list of values"},
       {"the wording 'decelerat' is not read by this reader", "a list of values"}},
  };
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.question);
    const TermsReading read = read_terms(c.question);
    EXPECT_EQ(read.notes, c.notes);
    if (*c.key == '\0') {
      EXPECT_TRUE(read.readings.empty()) << read.readings.front().key;
      continue;
    }
    ASSERT_EQ(read.readings.size(), 1u);
    const Reading& reading = read.readings.front();
    EXPECT_EQ(reading.key, c.key);
    EXPECT_EQ(reading.target, c.target);
    EXPECT_EQ(inputs_text(reading), c.inputs);
    EXPECT_EQ(reading.needs, c.needs);
    EXPECT_EQ(reading.doubts, c.doubts);
    EXPECT_EQ(reading.unread, 0u);
  }
}

TEST(AssignByTerms, ScoresAreTheSearchScores) {
  const auto index = get_search_index(terms_engine());
  std::vector<DocumentScore> scored = all_documents(*index);
  const TermsReading read = assign_by_terms(terms_engine(), *index, tokenize_question("How far, in 2 s?"), scored);
  ASSERT_EQ(read.readings.size(), 1u);
  const auto entry = std::ranges::find_if(
      scored, [&](const DocumentScore& d) { return index->documents[d.document].key == "throw_height"; });
  ASSERT_NE(entry, scored.end());
  EXPECT_EQ(read.readings[0].score, entry->score);
  EXPECT_EQ(read.readings[0].reading_score, 0.0f);
}

TEST(ReadQuestion, AnswersThroughAFormula) {
  const json::Value result =
      read_question(terms_engine(), "What is the applied force on a plate at rest with 50 MPa on 200 mm^2?");
  EXPECT_EQ(result.find("capability")->as_string(), "plate_force");
  EXPECT_EQ(result.find("kind")->as_string(), "formula");
  EXPECT_EQ(result.find("outcome")->as_string(), "SOLVED");
  EXPECT_EQ(result.find("message")->as_string(), "Force on a plate.");
  EXPECT_EQ(json::write(*result.find("request")),
            R"({"key":"plate_force","inputs":{"sigma":"50 MPa","A":"200 mm^2"},"target":"F"})");
  EXPECT_NEAR(std::stod(result.find("answer")->find("value")->number_text()), 10000.0, 1e-9);

  // The formula document is a candidate, but without a named quantity no
  // formula reads the question, and the note says why.
  const json::Value out = read_question(terms_engine(), "Plate force with 50 MPa on 200 mm^2.");
  EXPECT_EQ(json::write(out),
            R"({"outcome":"OUT_OF_SCOPE","capability":null,"inputs":{},"target":null,"message":"No capability of )"
            R"(this model reads this question (the asked quantity is not named). Search the capabilities, or use a )"
            R"(documented example.","alternatives":[{"capability":"plate_force","name":"Force on a plate"}]})");
}

}  // namespace
