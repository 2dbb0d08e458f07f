#include "engine/ask/read_question.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/ask/phrases.hpp"
#include "engine/ask/placing.hpp"
#include "engine/ask/question_result.hpp"
#include "engine/ask/search.hpp"

namespace ov::ask {
namespace {

constexpr std::size_t max_query_words = 60;
constexpr std::size_t max_candidates = 12;
constexpr std::size_t max_trace_lines = 8;
constexpr std::size_t closest_count = 4;
constexpr std::size_t max_incomplete_alternatives = 4;
// A candidate is read while its score is at least this share of the best.
constexpr float candidate_share = 0.3f;
// A complete reading competes with the best complete one within this factor,
// or within same_output_factor when both ask for the same output.
constexpr float rival_factor = 1.2f;
constexpr float same_output_factor = 2.0f;
// An incomplete reading this much better than the best complete one makes
// the question ambiguous.
constexpr float incomplete_factor = 1.5f;

// Words whose meaning the reader does not follow: a question holding one is
// never answered outright.
constexpr std::array<std::string_view, 27> refusal_words = {
    "no", "not", "without", "excluding", "except", "ignoring", "ignore", "neither", "nor", "instead", "rather",
    "never", "cannot", "cant", "dont", "doesnt", "isnt", "arent", "wont", "shouldnt", "neglect", "neglecting", "omit",
    "omitting", "clockwise", "counterclockwise", "anticlockwise"};

// The distinct normalised words of the frame range that are no stop words,
// at most 60, each a query word that matches only itself.
std::vector<MatchList> question_words(const QuestionTokens& question) {
  std::vector<MatchList> words;
  TextSet seen;
  for (std::size_t i = question.start; i < question.end && words.size() < max_query_words; ++i) {
    const QuestionToken& token = question.tokens[i];
    if (token.kind != TokenKind::Word) continue;
    std::string word = normalize_word(without_char(token.text, '\''));
    if (is_stop_word(word) || !insert_text(seen, word)) continue;
    words.push_back({WordMatch{std::move(word), 1.0f}});
  }
  return words;
}

// One reading per procedure among the candidates that score at least 0.3 of
// the best, at most 12 candidates looked at.
void read_candidates(const core::Engine& engine, const QuestionTokens& question,
                     const std::vector<DocumentScore>& candidates, const std::vector<std::string>& notes,
                     std::vector<Reading>& readings) {
  const float threshold = candidates.front().score * candidate_share;
  for (std::size_t n = 0; n < candidates.size() && n < max_candidates; ++n) {
    if (candidates[n].score < threshold) break;
    const std::string& key = question.index->documents[candidates[n].document].key;
    const core::Procedure* procedure = engine.find_procedure_by_key(key);
    if (procedure == nullptr) continue;
    Reading reading = read_procedure_question(engine, *question.index, *procedure, question.tokens);
    reading.score = candidates[n].score + reading.reading_score;
    for (const std::string& note : notes)
      if (note.starts_with("the wording")) reading.doubts.push_back(note);
    readings.push_back(std::move(reading));
  }
}

// The first piece of the question's words that is a refusal word.
std::optional<std::string> find_refusal_word(const Tokens& tokens) {
  for (std::string& piece : word_pieces(tokens))
    if (std::ranges::find(refusal_words, piece) != refusal_words.end()) return std::move(piece);
  return std::nullopt;
}

bool is_relation_key(const core::Engine& engine, const std::string& key) {
  return engine.find_relation(key) != nullptr;
}

// When a formula reads the question completely, only formula readings stay.
void keep_formula_readings(const core::Engine& engine, std::vector<Reading>& readings) {
  const bool complete_formula = std::ranges::any_of(
      readings, [&](const Reading& reading) { return reading.complete() && is_relation_key(engine, reading.key); });
  if (complete_formula)
    std::erase_if(readings, [&](const Reading& reading) { return !is_relation_key(engine, reading.key); });
}

std::string hex_digits(unsigned value) {
  char digits[8];
  const int length = std::snprintf(digits, sizeof digits, "%x", value);
  return std::string(digits, static_cast<std::size_t>(length));
}

// The text in double quotes, with quotes and backslashes escaped and control
// characters written as escapes.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
          out += "\\u{" + hex_digits(static_cast<unsigned char>(c)) + "}";
        else
          out += c;
    }
  }
  return out + "\"";
}

std::string quoted_list(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + quoted(texts[i]);
  return out + "]";
}

void write_trace(const std::vector<Reading>& readings) {
  const char* debug = std::getenv("OV_ASK_DEBUG");
  if (debug == nullptr || std::string_view(debug) != "1") return;
  for (std::size_t n = 0; n < readings.size() && n < max_trace_lines; ++n) {
    const std::string line = reading_trace_line(readings[n]);
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
}

// The words that name the reading's asked output: the normalised head of its
// meaning's noun phrase; none when the output is unknown or has no head.
std::optional<std::vector<std::string>> target_meaning_words(const core::Engine& engine, const Reading& reading) {
  const core::Procedure* procedure = engine.find_procedure_by_key(reading.key);
  if (procedure == nullptr || !reading.target) return std::nullopt;
  const core::OutputSpec* output = procedure->find_output(*reading.target);
  if (output == nullptr) return std::nullopt;
  const Tokens tokens = tokenize_question(output->meaning);
  std::vector<std::string> words = read_noun_phrase(tokens, 0, tokens.size()).head;
  if (words.empty()) return std::nullopt;
  for (std::string& word : words) word = normalize_word(word);
  return words;
}

// The complete readings after the best complete one (index best) that
// compete with it: nearly as good, or asking for the same output and at
// least half as good.
std::vector<std::string> competitor_keys(const core::Engine& engine, const std::vector<Reading>& readings,
                                         std::size_t best) {
  const Reading& chosen = readings[best];
  std::optional<std::optional<std::vector<std::string>>> chosen_words;  // computed on first need
  const auto same_output = [&](const Reading& rival) {
    if (rival.target && chosen.target && *rival.target == *chosen.target) return true;
    if (!chosen_words) chosen_words = target_meaning_words(engine, chosen);
    if (!*chosen_words) return false;
    const auto rival_words = target_meaning_words(engine, rival);
    return rival_words && *rival_words == **chosen_words;
  };
  std::vector<std::string> keys;
  for (std::size_t n = best + 1; n < readings.size(); ++n) {
    const Reading& rival = readings[n];
    if (!rival.complete()) continue;
    if (rival.score * rival_factor >= chosen.score ||
        (rival.score * same_output_factor >= chosen.score && same_output(rival)))
      keys.push_back(rival.key);
  }
  return keys;
}

// The result rewritten as AMBIGUOUS: outcome and message in their places,
// the answer removed.
void make_ambiguous(json::Value& result, std::string message) {
  json::Object& members = result.as_object();
  members.insert("outcome", json::Value::string("AMBIGUOUS"));
  std::erase_if(members.members(), [](const json::Member& member) { return member.key == "answer"; });
  members.insert("message", json::Value::string(std::move(message)));
}

std::vector<std::string> closest_keys(const SearchIndex& index, const std::vector<DocumentScore>& candidates) {
  std::vector<std::string> keys;
  for (std::size_t n = 0; n < candidates.size() && n < closest_count; ++n)
    keys.push_back(index.documents[candidates[n].document].key);
  return keys;
}

}  // namespace

bool reading_order(const Reading& a, const Reading& b) {
  const bool a_nan = std::isnan(a.score);
  const bool b_nan = std::isnan(b.score);
  if (a_nan != b_nan) return b_nan;
  if (!a_nan && a.score != b.score) return a.score > b.score;
  return a.key < b.key;
}

std::string reading_trace_line(const Reading& reading) {
  std::string line = reading.key;
  const std::size_t key_chars = char_count(reading.key);
  if (key_chars < 40) line.append(40 - key_chars, ' ');
  char score[64];
  std::snprintf(score, sizeof score, "%7.3f", static_cast<double>(reading.score));
  line += std::string(" score ") + score + " complete " + (reading.complete() ? "true" : "false");
  line += " needs " + quoted_list(reading.needs) + " unread " + std::to_string(reading.unread);
  line += " doubt " + quoted_list(reading.doubts) + " target ";
  line += reading.target ? "Some(" + quoted(*reading.target) + ")" : "None";
  return line + "\n";
}

json::Value choose_reading(const core::Engine& engine, const std::vector<Reading>& readings,
                           const std::vector<std::string>& notes, const std::vector<std::string>& closest) {
  if (readings.empty()) {
    const std::string reasons = notes.empty() ? "" : " (" + join_texts(notes, "; ") + ")";
    json::Value result = plain_result("OUT_OF_SCOPE", "No capability of this model reads this question" + reasons +
                                                          ". Search the capabilities, or use a documented example.");
    result.as_object().push_back("alternatives", json::Value::array(alternatives_json(engine, closest)));
    return result;
  }
  const Reading& best = readings.front();
  const auto complete = std::ranges::find_if(readings, &Reading::complete);
  if (complete == readings.end()) {
    std::vector<std::string> others;
    for (const Reading& reading : readings)
      if (reading.key != best.key && others.size() < max_incomplete_alternatives) others.push_back(reading.key);
    return answer_reading(engine, best, "reader", alternatives_json(engine, others));
  }
  const Reading& chosen = *complete;
  const std::vector<std::string> competitors =
      competitor_keys(engine, readings, static_cast<std::size_t>(complete - readings.begin()));
  if (!competitors.empty()) {
    json::Value result = answer_reading(engine, chosen, "reader", alternatives_json(engine, competitors));
    make_ambiguous(result, "This question can be read by several capabilities (" + chosen.key + ", " +
                               join_texts(competitors, ", ") + "): choose one.");
    return result;
  }
  if (best.key != chosen.key && chosen.score * incomplete_factor <= best.score) {
    json::Value result = answer_reading(engine, best, "reader", alternatives_json(engine, {chosen.key}));
    make_ambiguous(result, "This could be " + capability_name_and_kind(engine, best.key).first + " or " +
                               capability_name_and_kind(engine, chosen.key).first + ": choose one.");
    return result;
  }
  return answer_reading(engine, chosen, "reader", {});
}

json::Value read_question(const core::Engine& engine, std::string_view text) {
  std::expected<QuestionTokens, json::Value> question = start_question(engine, text);
  if (!question) return std::move(question.error());
  if (std::optional<json::Value> result = answer_by_forms(engine, *question)) return *std::move(result);

  const std::vector<DocumentScore> candidates = score_documents(*question->index, question_words(*question));
  if (candidates.empty())
    return plain_result("UNRECOGNIZED_FORMAT",
                        "No capability of this model matches these words. Search the capabilities or use one of "
                        "the documented examples.");

  // Formula readings come first; the engine's relations are the only source
  // of notes.
  TermsReading terms;
  if (!engine.relations.empty()) terms = assign_by_terms(engine, *question->index, question->tokens, candidates);
  std::vector<Reading> readings = std::move(terms.readings);
  read_candidates(engine, *question, candidates, terms.notes, readings);
  std::ranges::stable_sort(readings, reading_order);

  if (const std::optional<std::string> word = find_refusal_word(question->tokens))
    for (Reading& reading : readings)
      reading.doubts.push_back("the word '" + *word + "' changes the meaning in a way this reader does not read");
  if (!engine.relations.empty()) keep_formula_readings(engine, readings);
  write_trace(readings);
  return choose_reading(engine, readings, terms.notes, closest_keys(*question->index, candidates));
}

}  // namespace ov::ask
