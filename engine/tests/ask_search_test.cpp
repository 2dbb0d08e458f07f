// The search index (documents, term factors, name words, signatures, the
// fingerprint and the cache) and the capability search (word matching,
// scoring, bonuses, hits).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ask/search.hpp"
#include "engine/ask/search_index.hpp"
#include "engine/base/chars.hpp"
#include "engine/json/json.hpp"

namespace {

using namespace ov::ask;
namespace json = ov::json;
using ov::core::Engine;
using ov::core::InputSpec;
using ov::core::Procedure;

// Sets only key, name, topic and method; every other member keeps its default, so tests fill in
// inputs, outputs, templates or questions afterwards when they need them.
Procedure procedure(std::string key, std::string name, std::string topic = "", std::string method = "") {
  Procedure p;
  p.key = std::move(key);
  p.name = std::move(name);
  p.topic = std::move(topic);
  p.method = std::move(method);
  return p;
}

// Sets symbol, kind, type and the required flag; meaning keeps its default and is assigned later
// by the one test that reads it.
InputSpec input(std::string symbol, std::string kind, std::string type = "", bool required = true) {
  InputSpec spec;
  spec.symbol = std::move(symbol);
  spec.kind = std::move(kind);
  spec.type = std::move(type);
  spec.required = required;
  return spec;
}

// Three documents whose scores are worked out by hand below.
const Engine& beam_and_shaft() {
  // The lambda runs once on first use and the same object is returned by reference on every call.
  // The cache test depends on this, because it hands this very record to get_search_index again
  // and again.
  static const Engine engine = [] {
    Engine e;
    e.procedures = {procedure("beam", "Beam"), procedure("shaft", "Shaft"), procedure("beam_shaft", "Beam shaft")};
    return e;
  }();
  return engine;
}

// Copies and sorts the terms, so the comparisons below do not depend on the order in which the
// field's container yields them.
std::vector<std::string> terms_of(const WeightedField& field) {
  std::vector<std::string> out(field.terms.begin(), field.terms.end());
  std::ranges::sort(out);
  return out;
}

using Words = std::vector<std::string>;

TEST(SearchIndex, ProcedureDocumentsAndTheirFields) {
  Engine engine;
  Procedure angle = procedure("angle_section_properties", "Angle section", "section_properties / unsymmetric sections",
                              "A = t (b + h - t)");
  angle.inputs = {input("b", "length", "", true), input("Sy", "stress", "", false)};
  angle.inputs[0].meaning = "leg length and leg width";
  angle.outputs = {ov::core::OutputSpec{"A", "area", "cross-sectional area", std::nullopt}};
  angle.templates = {"Angle section: b = 100 mm"};
  angle.questions = {"What is the area of an angle?"};
  engine.procedures = {angle, procedure("nameless", "Of the", "")};
  // The index is built directly rather than through get_search_index, so it reflects exactly these
  // two procedures.
  const SearchIndex index = build_search_index(engine);

  ASSERT_EQ(index.documents.size(), 2u);
  const SearchDocument& document = index.documents[0];
  EXPECT_EQ(document.kind, "procedure");
  // The underscore in the stored topic comes back as a space.
  EXPECT_EQ(document.topic, "section properties / unsymmetric sections");
  ASSERT_EQ(document.fields.size(), 7u);
  // The expected weights, field by field; the hand-worked scores further down use the first one,
  // 4, as the name field's weight.
  const float weights[] = {4.0f, 3.5f, 3.0f, 2.0f, 1.5f, 1.0f, 0.7f};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(document.fields[i].weight, weights[i]);
  EXPECT_EQ(terms_of(document.fields[0]), (Words{"angle", "section"}));
  // The key's "properties" appears as the term "property", so terms are stored in a reduced form,
  // not as written.
  EXPECT_EQ(terms_of(document.fields[1]), (Words{"angle", "property", "section"}));
  EXPECT_TRUE(document.fields[2].terms.empty());
  EXPECT_EQ(terms_of(document.fields[3]), (Words{"property", "section", "unsymmetric"}));
  // A hyphenated word is kept whole and also split into its parts.
  EXPECT_EQ(terms_of(document.fields[4]),
            (Words{"area", "cross", "cross-sectional", "leg", "length", "sectional", "width"}));
  // Question words such as "what", "is" and "of" and the number 100 leave no term, while "angle?"
  // gives "angle".
  EXPECT_EQ(terms_of(document.fields[5]), (Words{"angle", "area", "b", "mm", "section"}));
  // The method's "A" yields no term here; only b, h and t remain.
  EXPECT_EQ(terms_of(document.fields[6]), (Words{"b", "h", "t"}));
  // Snippets come from the templates, then the questions, then the method, and the method text
  // also serves as the default.
  EXPECT_EQ(document.snippets,
            (Words{"Angle section: b = 100 mm", "What is the area of an angle?", "A = t (b + h - t)"}));
  EXPECT_EQ(document.default_snippet, "A = t (b + h - t)");

  // An empty topic: "other" as the document's topic, an empty field.
  EXPECT_EQ(index.documents[1].topic, "other");
  EXPECT_TRUE(index.documents[1].fields[3].terms.empty());
  EXPECT_FALSE(index.term_factors.contains("other"));
  // A name without content words.
  EXPECT_TRUE(index.name_words[1].words.empty());
  EXPECT_EQ(index.name_words[1].total_factor, 0.0f);
  EXPECT_EQ(index.name_words[0].words, (Words{"angle", "section"}));

  // Symbols are stored lowercased, and optional inputs such as Sy are included.
  EXPECT_TRUE(index.input_symbols.contains("sy"));
  EXPECT_TRUE(index.input_symbols.contains("b"));
  EXPECT_TRUE(std::ranges::is_sorted(index.vocabulary));
  // Each term with a factor appears once in the sorted vocabulary.
  EXPECT_EQ(index.vocabulary.size(), index.term_factors.size());
}

TEST(SearchIndex, TermFactorsOfNinetyDocuments) {
  Engine engine;
  for (int k = 0; k < 90; ++k) {
    std::string name = "common";
    if (k == 0) name += " rare";
    if (k < 2) name += " pair pair";
    engine.procedures.push_back(procedure("p" + std::to_string(k), name, "", "common"));
  }
  const SearchIndex index = build_search_index(engine);
  // With N = 90 the factor is ln(1 + N/df), where df is the number of documents that hold the
  // term. "common" is in all 90: ln 2. "rare" is in one: ln 91. "pair" is in two: ln 46, even
  // though each of those names says it twice.
  EXPECT_EQ(index.factor("common"), 0.6931472f);
  EXPECT_EQ(index.factor("rare"), 4.5108595f);
  EXPECT_EQ(index.factor("pair"), 3.8286414f);
  // A term found in no document has factor 0.
  EXPECT_EQ(index.factor("absent"), 0.0f);
  // Each distinct name word is added once, so the repeated "pair" contributes a single ln 46.
  EXPECT_EQ(index.name_words[0].total_factor, 0.6931472f + 3.8286414f + 4.5108595f);
}

TEST(SearchIndex, InputSignatures) {
  Engine engine;
  Procedure first = procedure("first", "First");
  first.inputs = {input("t", "length"), input("b", "length", "number"), input("h", "length")};
  Procedure second = procedure("second", "Second");
  second.inputs = {input("x", "length"), input("y", "length"), input("z", "length"),
                   input("n", "number", "integer", false)};
  engine.procedures = {first, second};
  const SearchIndex index = build_search_index(engine);
  // Each entry pairs a type with a kind, and an empty type reads as "number". So first's three
  // lengths and second's three required lengths share this signature, and second's optional input
  // is left out.
  const InputSignature three(3, {"number", "length"});
  InputSignature full = three;
  // The ("*", "all") entry marks a signature that covers every input; only first has no optional
  // input, so only first is listed under it.
  full.emplace_back("*", "all");
  EXPECT_EQ(index.input_signatures.at(three), (Words{"first", "second"}));
  EXPECT_EQ(index.input_signatures.at(full), (Words{"first"}));
  // With false the optional integer input is kept, and the entries come out sorted, which puts
  // ("integer", "number") ahead of the lengths.
  EXPECT_EQ(input_signature(second.inputs, false),
            (InputSignature{{"integer", "number"}, {"number", "length"}, {"number", "length"}, {"number", "length"}}));
}

TEST(SearchIndex, FingerprintStream) {
  Engine engine;
  engine.model = "m";
  engine.version = "1";
  Procedure k = procedure("k", "n");
  k.templates = {"t"};
  k.inputs = {input("a", "length"), input("b", "length")};
  engine.procedures = {k};
  const std::string expected("\x6D\xFF\x31\xFF\0\0\0\0\0\0\0\0\x6B\xFF\x6E\xFF\x01\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0",
                             32);
  // The exact stream is pinned, so any change in what fingerprint_bytes writes, or in its order,
  // breaks this expectation.
  EXPECT_EQ(fingerprint_bytes(engine), expected);
  // The fingerprint is siphash13 over exactly those bytes.
  EXPECT_EQ(engine_fingerprint(engine), siphash13(expected));
}

TEST(SearchIndex, SipHashAgainstCPython) {
  // OV_SOURCE_DIR is a macro naming the source root; each line of the table holds a hex byte
  // string followed by its decimal hash.
  std::ifstream golden(OV_SOURCE_DIR "/tests/oracles/golden/siphash/siphash13.txt");
  ASSERT_TRUE(golden) << "golden table missing";
  std::string line;
  int rows = 0;
  while (std::getline(golden, line)) {
    std::istringstream fields(line);
    std::string hex;
    std::uint64_t hash = 0;
    fields >> hex >> hash;
    std::string bytes;
    // Reads two hex digits per byte; a lone trailing digit is dropped by the i + 1 bound.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    EXPECT_EQ(siphash13(bytes), hash) << hex;
    ++rows;
  }
  // Requiring more than 40 rows keeps an empty or truncated table from passing quietly.
  EXPECT_GT(rows, 40);
}

TEST(SearchIndex, CacheSharesOneIndexAndDropsTheOldest) {
  // Distinct model names give each engine its own fingerprint and therefore its own cache entry.
  std::vector<Engine> others(128);
  for (std::size_t k = 0; k < others.size(); ++k) others[k].model = "model " + std::to_string(k);
  // 64 engines fill the cache, whatever it held before.
  for (std::size_t k = 0; k < 64; ++k) get_search_index(others[k]);
  const auto first = get_search_index(beam_and_shaft());
  // A second lookup of an unchanged record returns the same shared index, not a rebuilt one.
  EXPECT_EQ(get_search_index(beam_and_shaft()), first);
  // 63 more engines push out everything older than it; it stays.
  for (std::size_t k = 64; k < 127; ++k) get_search_index(others[k]);
  // Only the 64 older entries have been pushed out, so this entry is still among the 64 kept.
  EXPECT_EQ(get_search_index(beam_and_shaft()), first);
  // One more pushes out the oldest entry, even though it was just looked up.
  get_search_index(others[127]);
  // Eviction follows insertion order, so the earlier lookups did not protect the entry and a fresh
  // index is built.
  EXPECT_NE(get_search_index(beam_and_shaft()), first);
}

TEST(SearchIndex, ChangedEngineRecordIsBuiltAgain) {
  Engine engine;
  engine.procedures = {procedure("beam", "Beam")};
  const auto before = get_search_index(engine);
  engine.procedures.push_back(procedure("shaft", "Shaft"));
  // The same Engine object with changed contents gets a new index, so the cache tells records
  // apart by their contents and not by their address.
  const auto after = get_search_index(engine);
  EXPECT_NE(before, after);
  EXPECT_EQ(after->documents.size(), 2u);
}

// ---- word matching ----

std::string matches_text(const MatchList& matches) {
  std::string out;
  for (const WordMatch& match : matches) {
    if (!out.empty()) out += ' ';
    // Weights are floats widened to double before printing, which is why 0.85 appears as
    // 0.8500000238418579.
    out += match.term + ":" + json::write(json::Value::number(match.weight));
  }
  return out;
}

TEST(CapabilitySearch, MatchingOneWord) {
  const std::vector<std::string> vocabulary = {"b",     "beam",        "beams", "bem",   "deflection", "shaft",
                                               "shear", "shear-force", "sheet", "theta", "the",        "thermal"};
  std::vector<std::string> sorted = vocabulary;
  std::ranges::sort(sorted);
  const struct {
    const char* word;
    bool typing;
    const char* matches;
  } cases[] = {
      {"defl", true, "deflection:0.8500000238418579"},
      {"defl", false, "deflection:0.699999988079071"},
      {"deflction", false, "deflection:0.6499999761581421"},
      {"deflxctin", false, "deflection:0.5"},
      {"deflxcxin", false, ""},
      {"bem", false, "bem:1.0"},
      {"beem", false, "beam:0.6499999761581421 bem:0.6499999761581421"},
      {"sh", true,
       "shaft:0.8500000238418579 shear:0.8500000238418579 shear-force:0.8500000238418579 "
       "sheet:0.8500000238418579"},
      {"sh", false, ""},
      {"b", true, "b:1.0"},
      {"the", false, "the:1.0 thermal:0.699999988079071 theta:0.699999988079071"},
      {"beam", false, "beam:1.0 beams:0.699999988079071 bem:0.6499999761581421"},
  };
  // Read from the cases: an exact match weighs 1.0, a prefix while typing 0.85, a prefix otherwise
  // 0.7, one edit 0.65 and two edits 0.5. A two-letter word takes a prefix only while typing, a
  // one-letter word matches only exactly, and "bem" takes no edit match although "beam" is one
  // insertion away. Ties keep vocabulary order.
  for (const auto& c : cases) EXPECT_EQ(matches_text(match_word(sorted, c.word, c.typing)), c.matches) << c.word;

  std::vector<std::string> many;
  for (int k = 0; k < 60; ++k) many.push_back("load" + std::to_string(100 + k));
  // With 60 prefix matches of equal weight, only the first 40 in vocabulary order are kept.
  const MatchList capped = match_word(many, "load", false);
  ASSERT_EQ(capped.size(), 40u);
  EXPECT_EQ(capped.front().term, "load100");
  EXPECT_EQ(capped.back().term, "load139");
}

TEST(CapabilitySearch, EditDistanceIsComputedOnFortyCharacters) {
  const std::string stem(40, 'x');
  const std::vector<std::string> vocabulary = {stem + "abc"};
  // The full words differ by three edits, but only the first forty characters enter the distance,
  // and there the two are equal; the pair therefore gets the one-edit weight 0.65.
  EXPECT_EQ(matches_text(match_word(vocabulary, stem + "zz", false)), stem + "abc:0.6499999761581421");
}

// The matcher against the table of the definition: insertion, deletion and
// substitution of one code point, over random words of a small alphabet with
// Greek letters, so that most pairs lie near the allowed distance.
TEST(CapabilitySearch, EditDistanceAgainstTheTable) {
  // Levenshtein distance over code points, keeping one row of the table at a time.
  const auto distance = [](const std::vector<char32_t>& a, const std::vector<char32_t>& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      std::vector<std::size_t> next(b.size() + 1);
      next[0] = i;
      for (std::size_t j = 1; j <= b.size(); ++j)
        next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      row = next;
    }
    return row[b.size()];
  };
  // The Greek letters take more than one byte in UTF-8, so a matcher that counted bytes would
  // disagree with this table.
  const std::vector<char32_t> alphabet = {U'a', U'b', U'c', U'\u03C3', U'\u03C4'};
  // The fixed seed makes every run draw the same words.
  std::mt19937 random(11);
  const auto random_word = [&](std::size_t length) {
    std::vector<char32_t> chars;
    for (std::size_t k = 0; k < length; ++k) chars.push_back(alphabet[random() % alphabet.size()]);
    return chars;
  };
  for (int round = 0; round < 200; ++round) {
    const std::vector<char32_t> word = random_word(4 + random() % 6);
    std::vector<std::string> vocabulary;
    for (int k = 0; k < 30; ++k) vocabulary.push_back(ov::base::string_from_chars(random_word(2 + random() % 10)));
    std::ranges::sort(vocabulary);
    // Sorting and removing duplicates gives match_word the sorted vocabulary of distinct terms it
    // is given elsewhere.
    vocabulary.erase(std::ranges::unique(vocabulary).begin(), vocabulary.end());
    const std::string text = ov::base::string_from_chars(word);
    // Words of seven or more code points allow two edits, shorter ones one; the words drawn here
    // are 4 to 9 long.
    const std::size_t max_edits = word.size() >= 7 ? 2 : 1;
    MatchList expected;
    for (const std::string& term : vocabulary) {
      const std::size_t d = distance(word, ov::base::collect_chars(term));
      // Each term takes the first rule that applies: exact, then prefix, then edit distance.
      if (term == text)
        expected.push_back({term, 1.0f});
      else if (term.starts_with(text))
        expected.push_back({term, 0.7f});
      else if (d <= max_edits)
        expected.push_back({term, d <= 1 ? 0.65f : 0.5f});
    }
    // A stable sort by descending weight keeps vocabulary order among equal weights, as the
    // matcher does.
    std::ranges::stable_sort(expected, [](const WordMatch& x, const WordMatch& y) { return x.weight > y.weight; });
    EXPECT_EQ(matches_text(match_word(vocabulary, text, false)), matches_text(expected)) << text;
  }
}

// ---- scores worked out by hand ----
//
// beam_and_shaft: three documents; "beam" and "shaft" are each in two of
// them, so both factors are f = ln(1 + 3/2) = 0.91629073.
//   'beam ': the word matches beam exactly. beam scores 4 f (its name field)
//   plus 4 (all of its name exactly) plus 3 (name words) plus 10 (its key):
//   20.665; beam_shaft scores 4 f + 2 (half its name) + 1.5 + 3 (its name
//   contains 'beam'): 10.165.
//   'bea' (typing): a prefix, weight 0.85. beam: 4 x 0.85 x f = 3.1153886,
//   + 3 x 0.85 + 3 = 8.665; beam_shaft: 3.1153886 + 1.275 + 3 = 7.39.
TEST(CapabilitySearch, ScoresByHand) {
  // The trailing space ends the word, so it is not read as typed. Without templates or a method
  // the snippet is empty, and without a topic the document reports "other".
  EXPECT_EQ(
      search_capabilities(beam_and_shaft(), "beam ", 60),
      R"([{"key":"beam","name":"Beam","kind":"procedure","topic":"other","score":20.665,"snippet":""},)"
      R"({"key":"beam_shaft","name":"Beam shaft","kind":"procedure","topic":"other","score":10.165,"snippet":""}])");
  const auto scores_of = [](std::string_view query, std::size_t limit) {
    std::string out;
    const auto hits = *json::parse(search_capabilities(beam_and_shaft(), query, limit));
    for (const json::Value& hit : hits.as_array())
      out += hit.find("key")->as_string() + "=" + hit.find("score")->number_text() + " ";
    return out;
  };
  EXPECT_EQ(scores_of("bea", 60), "beam=8.665 beam_shaft=7.39 ");
  // The limit keeps only the highest-scoring hit.
  EXPECT_EQ(scores_of("bea", 1), "beam=8.665 ");
  // A word typed twice counts twice: 8 f + 4 + 3 for beam.
  EXPECT_EQ(scores_of("beam beam", 60), "beam=14.33 beam_shaft=10.83 ");
  // Both name words of beam_shaft: 8 f + 4 + 3; equal scores go by key.
  EXPECT_EQ(scores_of("shaft beam ", 60), "beam_shaft=14.33 beam=10.665 shaft=10.665 ");
}

TEST(CapabilitySearch, QueriesThatFindNothing) {
  // Empty or blank queries, common words only, punctuation, numbers and unknown words all yield an
  // empty array.
  for (const char* query : {"", "   ", "the of and ", "the ", "?", "12 34 ", "zzzz "})
    EXPECT_EQ(search_capabilities(beam_and_shaft(), query, 60), "[]") << query;
}

std::string keys_of(const Engine& engine, std::string_view query) {
  std::string out;
  // Hits are listed in the order returned, with the limit fixed at 60.
  const json::Value hits = *json::parse(search_capabilities(engine, query, 60));
  for (const json::Value& hit : hits.as_array()) {
    if (!out.empty()) out += ' ';
    out += hit.find("key")->as_string();
  }
  return out;
}

TEST(CapabilitySearch, TwelveWordsAndTwoHundredCharacters) {
  // The 13th word is not read; with no white space at the end, the 12th is
  // still being typed and matches as a prefix.
  std::string eleven;
  for (int k = 0; k < 11; ++k) eleven += "zzz ";
  // "shaft" is the 13th word and is never read; the text ends without white space, so "be" still
  // counts as typed.
  EXPECT_EQ(keys_of(beam_and_shaft(), eleven + "be shaft"), "beam beam_shaft");
  EXPECT_EQ(keys_of(beam_and_shaft(), eleven + "be"), "beam beam_shaft");
  // With the trailing space, the two-letter "be" is finished, matches nothing, and no hit remains.
  EXPECT_EQ(keys_of(beam_and_shaft(), eleven + "be "), "");
  // The 200th character decides whether the last word is being typed.
  EXPECT_EQ(keys_of(beam_and_shaft(), std::string(198, ' ') + "be more"), "beam beam_shaft");
  // Here the 200th character is the space after "be", so the word counts as finished and, being
  // two letters, finds nothing.
  EXPECT_EQ(keys_of(beam_and_shaft(), std::string(197, ' ') + "be more"), "");
}

TEST(CapabilitySearch, KeyAndNameBonuses) {
  Engine engine;
  engine.procedures = {procedure("solid_shaft_torsion", "Torsion of a solid circular shaft"),
                       procedure("hollow_shaft_torsion", "Torsion of a hollow circular shaft")};
  const auto score = [](const Engine& e, std::string_view query, std::string_view key) {
    const json::Value hits = *json::parse(search_capabilities(e, query, 60));
    for (const json::Value& hit : hits.as_array())
      if (hit.find("key")->as_string() == key) return std::stod(hit.find("score")->number_text());
    // A key absent from the hits scores 0.
    return 0.0;
  };
  // The same words in the key's order add 10, and no name bonus is tried.
  EXPECT_NEAR(score(engine, "Solid shaft torsion", "solid_shaft_torsion") -
                  score(engine, "solid torsion shaft", "solid_shaft_torsion"),
              10.0, 0.002);
  // A query in the key's word order that misses a document's key changes nothing for that
  // document.
  EXPECT_NEAR(score(engine, "Solid shaft torsion", "hollow_shaft_torsion"),
              score(engine, "solid torsion shaft", "hollow_shaft_torsion"), 0.002);
  // A query found inside the name adds 3.
  EXPECT_NEAR(
      score(engine, "solid circular", "solid_shaft_torsion") - score(engine, "circular solid", "solid_shaft_torsion"),
      3.0, 0.002);
  // A query of two characters gets no name bonus; with three it does:
  // 4 ln 2 + 2 (half the name's factor) + 1.5 (name words), then + 3.
  Engine short_name;
  short_name.procedures = {procedure("x_y", "ab cd")};
  // One document gives factor ln(1 + 1/1) = ln 2, so 4 ln 2 + 2 + 1.5 = 6.273.
  EXPECT_EQ(score(short_name, "ab", "x_y"), 6.273);
  // "ab c" is three characters or more and lies inside "ab cd", so the same score gains 3: 9.273.
  EXPECT_EQ(score(short_name, "ab c", "x_y"), 9.273);
  // The key bonus never makes a hit by itself.
  Engine stop_key;
  stop_key.procedures = {procedure("the_of", "ab cd")};
  // "the" and "of" match no term, so the key bonus has no hit to add to.
  EXPECT_EQ(keys_of(stop_key, "the of"), "");
}

TEST(CapabilitySearch, Snippets) {
  Engine engine;
  Procedure p = procedure("beam", "Beam", "", std::string(161, 'm'));
  p.templates = {"Shaft only here", std::string(150, 'x') + " beam " + std::string(4, 'y')};
  engine.procedures = {p};
  const auto snippet = [&](std::string_view query) {
    return (*json::parse(search_capabilities(engine, query, 1))).as_array()[0].find("snippet")->as_string();
  };
  // The template holding the query word is preferred over the default method snippet, and at
  // exactly 160 characters it is not cut.
  EXPECT_EQ(snippet("beam "), std::string(150, 'x') + " beam " + std::string(4, 'y'));  // exactly 160
  // No template holds "mmmm", so the default method snippet is used, cut from 161 to 160
  // characters with an ellipsis added.
  EXPECT_EQ(snippet("mmmm"), std::string(160, 'm') + "\u2026");
}

}  // namespace
