// The search and question bridge with stand-in services: hit order, the
// one-query cache, the catalog's names, reading results into records, and the
// split of read values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ask/search_bridge.hpp"
#include "engine/json/json.hpp"

namespace {

using namespace ov::ask;
namespace json = ov::json;

// Stand-ins that record what the bridge asks.
struct Stage {
  // Returned raw by every search, so a test can feed text that is not JSON.
  std::string hits = "[]";            // what the search returns
  std::string result = "{}";          // what a question reads into
  std::vector<std::string> searches;  // "query|limit" of every search
  // Every question text the reader receives, in order.
  std::vector<std::string> questions;

  // The four services are, in order: search, question reading, catalog lookup and model display
  // name. Each lambda captures this, so the Stage must outlive any bridge built from them.
  BridgeServices services() {
    return {[this](std::string_view query, std::size_t limit) {
              searches.push_back(std::string(query) + "|" + std::to_string(limit));
              return hits;
            },
            [this](std::string_view question) {
              questions.emplace_back(question);
              // The parse is dereferenced without a check, so result must always hold valid JSON.
              return *json::parse(result);
            },
            [](std::string_view model, std::string_view key) -> std::optional<CatalogPlace> {
              if (model == bridge_model_id && key == "listed") return CatalogPlace{"Listed by the catalog", "Topic A"};
              return std::nullopt;
            },
            [](std::string_view model) -> std::optional<std::string> {
              if (model == bridge_model_id) return "Mechanical Engineering";
              return std::nullopt;
            }};
  }
};

// Renders hits as key=score, writing each score through JSON so 4 reads 4.0 and 0 reads 0.0.
std::string keys(const std::vector<SearchHit>& hits) {
  std::string out;
  for (const SearchHit& hit : hits) {
    if (!out.empty()) out += ' ';
    out += hit.key + "=" + json::write(json::Value::number(hit.score));
  }
  return out;
}

TEST(SearchBridge, HitsInScoreThenKeyOrder) {
  Stage stage;
  // The entry without a key is dropped. A score given as text, the score 1e999 and a missing score
  // all end up as 0.0. Equal scores are ordered by key, so a comes before b.
  stage.hits = R"([{"key": "b", "score": 2.5}, {"key": "c", "score": 4.0}, {"key": "a", "score": 2.5},
                   {"name": "no key", "score": 9.0}, {"key": "d", "score": "9"}, {"key": "e", "score": 1e999},
                   {"key": "f"}, {"key": "listed", "name": "Engine name", "topic": "t", "score": 0.5}])";
  QuestionBridge bridge(stage.services());
  const std::vector<SearchHit> hits = bridge.search("  shaft ", 60);
  EXPECT_EQ(keys(hits), "c=4.0 a=2.5 b=2.5 listed=0.5 d=0.0 e=0.0 f=0.0");
  EXPECT_EQ(hits[3].name, "Listed by the catalog");
  EXPECT_EQ(hits[3].topic, "Topic A");
  EXPECT_EQ(hits[3].model_display, "Mechanical Engineering");
  EXPECT_EQ(hits[3].model_id, "mechanical_engineering");
  EXPECT_EQ(hits[0].name, "c");  // no name: the key
  // A new query searches again, and the limit of 2 keeps only the two best hits.
  EXPECT_EQ(keys(bridge.search("other", 2)), "c=4.0 a=2.5");

  // A reply that is not JSON, or JSON that is not an array, yields no hits rather than an error.
  stage.hits = "not json";
  EXPECT_TRUE(bridge.search("x", 5).empty());
  stage.hits = R"({"key": "a"})";
  EXPECT_TRUE(bridge.search("y", 5).empty());
}

TEST(SearchBridge, OneQueryCache) {
  Stage stage;
  stage.hits = R"([{"key": "a", "score": 1.0}])";
  QuestionBridge bridge(stage.services());
  // Spaces, a tab and an ideographic space make a blank query: no hits and no search call.
  EXPECT_TRUE(bridge.search(" \t\u3000", 60).empty());
  EXPECT_TRUE(stage.searches.empty());

  bridge.search("beam", 60);
  bridge.search("  beam", 60);  // leading blanks: the same entry
  EXPECT_EQ(stage.searches, (std::vector<std::string>{"beam|60"}));
  // Only leading blanks are trimmed, so a trailing blank forms a different query and searches
  // again.
  bridge.search("beam ", 60);  // a trailing blank reaches the engine
  // The limit is part of the cached query, so 60 and 6 search separately, and the repeated call
  // with 6 is served from the cache.
  bridge.search("beam ", 6);
  bridge.search("beam ", 6);
  EXPECT_EQ(stage.searches, (std::vector<std::string>{"beam|60", "beam |60", "beam |6"}));
  // A blank query leaves the cache as it was.
  bridge.search("   ", 6);
  bridge.search("beam ", 6);
  // Still three searches: the blank query neither searched nor replaced the cached entry for "beam
  // " with limit 6.
  EXPECT_EQ(stage.searches.size(), 3u);
}

TEST(SearchBridge, ReadValues) {
  // A string splits only when a complete number is followed by whitespace and a unit, so 50mm, 1e
  // N, e5 m and . m stay whole text. The ideographic space also separates. null gives nothing,
  // numbers and booleans keep their JSON text, a flat list is joined with commas, and nested lists
  // and objects become compact JSON.
  const std::pair<const char*, const char*> cases[] = {
      {"null", "|"},
      {"true", "true|"},
      {"2.50", "2.50|"},
      {R"(" 50 mm ")", "50|mm"},
      {R"("2.5 kN")", "2.5|kN"},
      {R"("-1.5e3 N*m")", "-1.5e3|N*m"},
      {R"("1e N")", "1e N|"},
      {R"("50mm")", "50mm|"},
      {R"("e5 m")", "e5 m|"},
      {R"(". m")", ". m|"},
      {R"("50 ")", "50|"},
      {R"("50\u3000mm")", "50|mm"},
      {R"("ball")", "ball|"},
      {"[1, 2, 3]", "1, 2, 3|"},
      {R"([1.5, "a b", null, true])", "1.5, a b, null, true|"},
      {"[[1, 2], [3]]", "[[1,2],[3]]|"},
      {R"({"a": 1})", R"({"a":1}|)"},
  };
  for (const auto& [value, expected] : cases) {
    const auto [text, unit] = split_read_value(*json::parse(value));
    EXPECT_EQ(text + "|" + unit, expected) << value;
  }
}

TEST(SearchBridge, QuestionReadIntoACapability) {
  Stage stage;
  stage.hits = R"([{"key": "other", "score": 9.5}, {"key": "listed", "score": 7.25}])";
  // The reader picks listed. Its inputs come from request.inputs, so the top-level input named
  // ignored never appears.
  stage.result = R"({"capability": "listed", "name": "Reader name", "kind": "procedure",
      "inputs": {"ignored": "1 m"}, "target": null,
      "request": {"key": "listed", "inputs": {"T": "2.5 kN*m", "n": [1, 2], "kind": "ball"}, "target": "tau"},
      "reading": "reader",
      "alternatives": [{"capability": "listed", "name": ""}, {"capability": "b", "name": "B"},
                       {"capability": "b", "name": "B"}, {"name": "no key"}, {"capability": "c", "name": ""},
                       {"capability": "d"}, {"capability": "e"}, {"capability": "f"}, {"capability": "g"},
                       {"capability": "h"}],
      "outcome": "SOLVED", "message": "Listed.", "answer": {"outcome": "SOLVED"}})";
  QuestionBridge bridge(stage.services());
  // Blanks and the newline are trimmed from both ends before the question goes to the reader and
  // to the search.
  const AskResult result = bridge.ask_question("  torque 2.5 kN*m \n");
  ASSERT_TRUE(std::holds_alternative<QuestionReading>(result));
  const QuestionReading& reading = std::get<QuestionReading>(result);
  EXPECT_EQ(stage.questions, (std::vector<std::string>{"torque 2.5 kN*m"}));
  // The question is also searched with a limit of 20, so the chosen capability can be found among
  // the hits.
  EXPECT_EQ(stage.searches, (std::vector<std::string>{"torque 2.5 kN*m|20"}));
  // The hit is the search hit for the chosen key, with its score 7.25 and the catalog name, not
  // the reader's name.
  EXPECT_EQ(reading.hit.key, "listed");
  EXPECT_EQ(reading.hit.name, "Listed by the catalog");
  EXPECT_EQ(reading.hit.score, 7.25f);
  // Inputs follow the order of the request object: T splits into value and unit, the list n is
  // joined with commas, and kind stays text.
  ASSERT_EQ(reading.inputs.size(), 3u);
  EXPECT_EQ(reading.inputs[0].name + "=" + reading.inputs[0].value + "|" + reading.inputs[0].unit, "T=2.5|kN*m");
  EXPECT_EQ(reading.inputs[1].value, "1, 2");
  EXPECT_EQ(reading.inputs[2].value, "ball");
  EXPECT_EQ(reading.target, "tau");
  // Alternatives drop the chosen key listed, the repeated b and the entry without a capability. An
  // empty name is replaced by the key, and the list stops at six, so h is left out.
  EXPECT_EQ(keys(reading.alternatives), "b=0.0 c=0.0 d=0.0 e=0.0 f=0.0 g=0.0");
  EXPECT_EQ(reading.alternatives[1].name, "c");
  EXPECT_EQ(reading.outcome, "SOLVED");
  EXPECT_EQ(reading.message, "Listed.");
  EXPECT_TRUE(reading.answered);
  EXPECT_TRUE(reading.needs.empty());
}

TEST(SearchBridge, QuestionReadIncompletelyOrAmbiguously) {
  Stage stage;
  // Capability x is not among the search hits, and request.inputs is not an object. The reading
  // therefore takes the reader's own name X and the top-level inputs.
  stage.result = R"({"capability": "x", "name": "X", "inputs": {"a": 5.0}, "target": null,
      "request": {"key": "x", "inputs": "no object", "target": null}, "reading": "reader",
      "outcome": "AMBIGUOUS", "needs": ["b", 3, "c"], "message": "choose", "answer": {"outcome": "SOLVED"}})";
  QuestionBridge bridge(stage.services());
  const QuestionReading reading = std::get<QuestionReading>(bridge.ask_question("x a 5"));
  EXPECT_FALSE(reading.answered);
  EXPECT_EQ(reading.hit.score, 0.0f);
  EXPECT_EQ(reading.hit.name, "X");
  ASSERT_EQ(reading.inputs.size(), 1u);
  EXPECT_EQ(reading.inputs[0].value, "5.0");
  EXPECT_FALSE(reading.target);
  // needs keeps only its text members, so the number 3 is dropped.
  EXPECT_EQ(reading.needs, (std::vector<std::string>{"b", "c"}));

  // answered stays false for this NEEDS_INPUT reading with a null answer, as it did above for
  // AMBIGUOUS even with an answer object.
  stage.result = R"({"capability": "x", "outcome": "NEEDS_INPUT", "answer": null})";
  EXPECT_FALSE(std::get<QuestionReading>(bridge.ask_question("x")).answered);
}

TEST(SearchBridge, QuestionNotRead) {
  Stage stage;
  QuestionBridge bridge(stage.services());
  const auto closest = [&](std::string_view question) {
    return std::get<ClosestCapabilities>(bridge.ask_question(question));
  };

  // A blank question gets a prompt and never reaches the reader.
  EXPECT_EQ(closest(" \n ").message, "Type a question, e.g. one of the worked examples.");
  EXPECT_TRUE(stage.questions.empty());

  const std::string fixed =
      "No model reads this question. Try other words, use a worked example's wording, or search on the left.";
  stage.hits = R"([{"key": "a", "score": 1.0}, {"key": "b", "score": 2.0}])";
  // No capability is read, so the reader's message is replaced by the fixed text. The hits come
  // from a search with limit 6, best score first.
  stage.result = R"({"outcome": "OUT_OF_SCOPE", "capability": null, "inputs": {}, "target": null,
      "message": "No capability of this model reads this question.", "alternatives": []})";
  ClosestCapabilities c = closest("what about it");
  EXPECT_EQ(c.message, fixed);
  EXPECT_EQ(keys(c.hits), "b=2.0 a=1.0");
  EXPECT_EQ(stage.searches.back(), "what about it|6");

  // For AMBIGUOUS with no capability, the reader's message is kept and its alternatives become the
  // hits with score 0, duplicates included.
  stage.result = R"({"outcome": "AMBIGUOUS", "capability": null, "message": "choose one.",
      "alternatives": [{"capability": "k", "name": "K"}, {"capability": "k", "name": "K"}]})";
  c = closest("documented");
  EXPECT_EQ(c.message, "choose one.");
  EXPECT_EQ(keys(c.hits), "k=0.0 k=0.0");

  // INVALID_INPUT also falls back to the fixed text.
  stage.result = R"({"outcome": "INVALID_INPUT", "capability": null, "message": "The question is too long to read."})";
  EXPECT_EQ(closest("long").message, fixed);
}

}  // namespace
