/*
 * Turns the JSON texts of the capability search and of a question reading into records a page
 * shows, using only the services handed to QuestionBridge. search sends the query to the search
 * service, parses the reply with hits_of, orders it with hit_before, cuts it to the limit and
 * keeps one cached query. ask_question sends the question to the reader and returns either a
 * QuestionReading, whose score comes from a second search call, or the closest capabilities.
 * make_search_hit builds every hit, so the catalog's names win over the reader's, and
 * split_read_value splits each read input into value and unit. The cache is the one shared state,
 * guarded by its mutex.
 */
#include "engine/ask/search_bridge.hpp"

#include <algorithm>
#include <cmath>

#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"

namespace ov::ask {

namespace {

// Caps both the closest capabilities of an unread question and the alternatives of a reading.
constexpr std::size_t max_alternatives = 6;
// How many search hits ask_question scans for the read capability's score; a capability ranked
// lower gets score 0.
constexpr std::size_t question_score_limit = 20;
constexpr std::string_view empty_question_message = "Type a question, e.g. one of the worked examples.";
constexpr std::string_view unread_question_message =
    "No model reads this question. Try other words, use a worked example's wording, or search on the left.";

// A text without the white space at its start.
std::string_view trim_leading_white_space(std::string_view text) {
  // Decodes at most four bytes, enough for one UTF-8 character, and drops that character's byte
  // length while it is white space; e.g. a leading U+00A0 (below 0x800) removes 2 bytes. When
  // collect_chars yields nothing the text returns as it is.
  for (;;) {
    const std::vector<char32_t> first = base::collect_chars(text.substr(0, 4));
    if (first.empty() || !base::is_white_space(first[0])) return text;
    const char32_t c = first[0];
    text.remove_prefix(c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4);
  }
}

// A hit's score: a JSON number read as a double and narrowed; 0 for anything
// else, a text that does not read, or a value that is not finite.
float score_of(const json::Value* score) {
  if (score == nullptr || !score->is_number()) return 0.0f;
  // Parses the number's own text, so any JSON number form is read; a reading that is infinite or
  // NaN counts as 0.
  const std::optional<double> x = base::parse_float_text(score->number_text());
  if (!x || !std::isfinite(*x)) return 0.0f;
  return static_cast<float>(*x);
}

std::string string_or_empty(const json::Value* value) {
  return value != nullptr && value->is_string() ? value->as_string() : std::string();
}

const json::Value* string_member(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  return member != nullptr && member->is_string() ? member : nullptr;
}

// The number part of a read value: sign, digits and points, an exponent
// only when digits follow its letter. Its length in bytes, 0 when none.
std::size_t number_part(std::string_view text) {
  // Examples: "-1.5e3 kN" gives 6, "2e Pa" gives 1 because no digit follows the e, ".5" gives 2,
  // and "." or "mm" give 0.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t run = i;
  bool digit = false;
  while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) digit |= text[i++] != '.';
  if (!digit) return 0;
  // The exponent is taken only when at least one digit follows its optional sign; otherwise i
  // stays before the letter.
  if (i > run && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    if (k < text.size() && text[k] >= '0' && text[k] <= '9') {
      while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
      i = k;
    }
  }
  return i;
}

// Splits only when white space follows the number part and text follows that: "50 mm" gives ("50",
// "mm"), while "50mm", "mm 50" and "50 " (trimmed to "50") keep the whole trimmed text with an
// empty unit.
std::pair<std::string, std::string> split_text_value(std::string_view text) {
  const std::string_view trimmed = base::trim_white_space(text);
  const std::size_t n = number_part(trimmed);
  if (n == 0 || n == trimmed.size()) return {std::string(trimmed), ""};
  // Only the first character after the number is decoded, so that non-ASCII blanks also count as
  // separators.
  const std::vector<char32_t> next = base::collect_chars(trimmed.substr(n, 4));
  if (next.empty() || !base::is_white_space(next[0])) return {std::string(trimmed), ""};
  const std::string_view unit = base::trim_white_space(trimmed.substr(n));
  if (unit.empty()) return {std::string(trimmed), ""};
  return {std::string(trimmed.substr(0, n)), std::string(unit)};
}

}  // namespace

// A NaN score fails both score comparisons and so falls through to the id and key comparisons, as
// an equal score does.
bool hit_before(const SearchHit& a, const SearchHit& b) {
  if (a.score > b.score) return true;
  if (b.score > a.score) return false;
  if (a.model_id != b.model_id) return a.model_id < b.model_id;
  return a.key < b.key;
}

std::pair<std::string, std::string> split_read_value(const json::Value& value) {
  switch (value.type()) {
    case json::Value::Type::Null:
      return {"", ""};
    case json::Value::Type::Bool:
      return {value.as_bool() ? "true" : "false", ""};
    case json::Value::Type::Number:
      return {value.number_text(), ""};
    case json::Value::Type::String:
      return split_text_value(value.as_string());
    case json::Value::Type::Array: {
      const json::Array& items = value.as_array();
      // Only an array of scalars is joined: [1, "a", true] gives "1, a, true", with strings
      // unquoted and other items as compact JSON. An array holding an array or object breaks out
      // to the compact JSON of the whole value.
      const bool flat =
          std::ranges::none_of(items, [](const json::Value& item) { return item.is_array() || item.is_object(); });
      if (!flat) break;
      std::string out;
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        out += items[i].is_string() ? items[i].as_string() : json::write(items[i]);
      }
      return {out, ""};
    }
    case json::Value::Type::Object:
      break;
  }
  // Objects and nested arrays end here as compact JSON text, always with an empty unit.
  return {json::write(value), ""};
}

SearchHit QuestionBridge::make_search_hit(std::string_view model_id, std::string key, std::string name,
                                          std::string topic, float score) const {
  SearchHit hit;
  // Without a catalog entry the given name is used, or the key when that name is empty, together
  // with the given topic.
  if (std::optional<CatalogPlace> place = services_.catalog_place(model_id, key)) {
    hit.name = std::move(place->name);
    hit.topic = std::move(place->topic);
  } else {
    hit.name = name.empty() ? key : std::move(name);
    hit.topic = std::move(topic);
  }
  // The display name falls back to the model id itself when the catalog has none.
  hit.model_display = services_.model_display(model_id).value_or(std::string(model_id));
  hit.model_id = model_id;
  hit.key = std::move(key);
  hit.score = score;
  return hit;
}

std::vector<SearchHit> QuestionBridge::hits_of(std::string_view text) const {
  std::vector<SearchHit> hits;
  const auto parsed = json::parse(text);
  // Text that does not parse, or is not an array, gives no hits. Elements without a string key are
  // skipped; a missing name, topic or score becomes empty or 0.
  if (!parsed || !parsed->is_array()) return hits;
  for (const json::Value& element : parsed->as_array()) {
    const json::Value* key = string_member(element, "key");
    if (key == nullptr) continue;
    hits.push_back(make_search_hit(bridge_model_id, key->as_string(), string_or_empty(element.find("name")),
                                   string_or_empty(element.find("topic")), score_of(element.find("score"))));
  }
  return hits;
}

std::vector<SearchHit> QuestionBridge::search(std::string_view query, std::size_t limit) {
  // Trailing white space stays in the text sent to the service and in the cache key, so "gear "
  // and "gear" are cached apart.
  const std::string_view text = trim_leading_white_space(query);
  if (base::trim_white_space(text).empty()) return {};
  {
    const std::lock_guard lock(search_cache_mutex_);
    // The cached hits are returned as a copy; only the last query and limit are kept.
    if (search_cache_.filled && search_cache_.query == text && search_cache_.limit == limit) return search_cache_.hits;
  }
  std::vector<SearchHit> hits = hits_of(services_.search_capabilities(text, limit));
  // The service's order is not relied on: hits are re-sorted by hit_before and only then cut to
  // limit.
  std::ranges::stable_sort(hits, hit_before);
  if (hits.size() > limit) hits.resize(limit);
  // Locked again only to store; the service call above runs without holding the lock.
  const std::lock_guard lock(search_cache_mutex_);
  search_cache_ = SearchCache{true, std::string(text), limit, hits};
  return hits;
}

AskResult QuestionBridge::ask_question(std::string_view question) {
  const std::string_view trimmed = base::trim_white_space(question);
  // A blank question reaches no service and gets the prompt message with no hits.
  if (trimmed.empty()) return ClosestCapabilities{std::string(empty_question_message), {}};
  const json::Value result = services_.read_question(trimmed);

  std::vector<SearchHit> listed;  // the reader's alternatives, in order
  if (const json::Value* alternatives = result.find("alternatives"); alternatives && alternatives->is_array()) {
    for (const json::Value& element : alternatives->as_array())
      if (const json::Value* key = string_member(element, "capability"))
        listed.push_back(
            make_search_hit(bridge_model_id, key->as_string(), string_or_empty(element.find("name")), "", 0.0f));
  }
  const std::string outcome = string_or_empty(result.find("outcome"));
  const std::string message = string_or_empty(result.find("message"));

  const json::Value* capability = string_member(result, "capability");
  // Without a read capability, the reader's alternatives are preferred; only when it listed none
  // does a search of the trimmed question supply up to six hits. The reader's message is shown
  // only for an AMBIGUOUS outcome that has one; every other case gets the fixed message.
  if (capability == nullptr) {
    ClosestCapabilities closest;
    closest.hits = listed.empty() ? search(trimmed, max_alternatives) : std::move(listed);
    if (closest.hits.size() > max_alternatives) closest.hits.resize(max_alternatives);
    closest.message = outcome == "AMBIGUOUS" && !message.empty() ? message : std::string(unread_question_message);
    return closest;
  }

  QuestionReading reading;
  const std::string& key = capability->as_string();
  float score = 0.0f;
  // The score comes from a second call to the search service over the trimmed question. It stays 0
  // when the key is not among the first 20 hits or the reply does not parse.
  if (const auto hits = json::parse(services_.search_capabilities(trimmed, question_score_limit));
      hits && hits->is_array()) {
    for (const json::Value& element : hits->as_array()) {
      if (string_or_empty(string_member(element, "key")) != key) continue;
      score = score_of(element.find("score"));
      break;
    }
  }
  reading.hit = make_search_hit(bridge_model_id, key, string_or_empty(result.find("name")), "", score);

  const json::Value* request = result.find("request");
  const json::Value* inputs = request != nullptr ? request->find("inputs") : nullptr;
  // Inputs under request are preferred; when request.inputs is missing or not an object, the
  // top-level inputs are used instead.
  if (inputs == nullptr || !inputs->is_object()) inputs = result.find("inputs");
  if (inputs != nullptr && inputs->is_object()) {
    for (const json::Member& member : inputs->as_object().members()) {
      auto [value, unit] = split_read_value(member.value);
      reading.inputs.push_back({member.key, std::move(value), std::move(unit)});
    }
  }
  if (const json::Value* target = request != nullptr ? string_member(*request, "target") : nullptr)
    reading.target = target->as_string();

  // Alternatives keep the reader's order, skip the read capability and repeats, stop at six, and
  // all carry score 0.
  for (SearchHit& hit : listed) {
    if (reading.alternatives.size() == max_alternatives) break;
    const auto same = [&](const SearchHit& other) { return other.model_id == hit.model_id && other.key == hit.key; };
    if (same(reading.hit) || std::ranges::any_of(reading.alternatives, same)) continue;
    reading.alternatives.push_back(std::move(hit));
  }
  reading.outcome = outcome;
  const json::Value* answer = result.find("answer");
  // An AMBIGUOUS outcome is never answered, even when an answer is present; a null answer also
  // counts as unanswered.
  reading.answered = outcome != "AMBIGUOUS" && answer != nullptr && !answer->is_null();
  reading.message = message;
  if (const json::Value* needs = result.find("needs"); needs != nullptr && needs->is_array())
    for (const json::Value& need : needs->as_array())
      if (need.is_string()) reading.needs.push_back(need.as_string());
  return reading;
}

}  // namespace ov::ask
