// The bridge between a front end's pages and the question reader: it turns
// the JSON texts of the capability search and of a question reading into
// records a page can show (hits in a fixed order, the inputs read with their
// values split from their units, the closest capabilities of a question that
// was not read), and keeps the last search so that a page that searches on
// every frame pays for one search only.
//
// It holds no engine and no catalog of its own: the program hands both in as
// services, so the bridge runs (and is tested) without a window.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/json/json.hpp"

namespace ov::ask {

// The one model of this program.
inline constexpr std::string_view bridge_model_id = "mechanical_engineering";

struct SearchHit {
  std::string key;
  std::string name;   // as the catalog lists it
  std::string topic;  // as the catalog lists it; may be empty
  std::string model_display;
  std::string_view model_id;  // refers to a constant
  float score = 0.0f;
};

// One input read from a question: its value text as a form shows it and the
// unit split from it.
struct ReadInput {
  std::string name;
  std::string value;
  std::string unit;
};

struct QuestionReading {
  SearchHit hit;  // its score is the capability's search score for the question
  std::vector<ReadInput> inputs;
  std::vector<SearchHit> alternatives;  // at most 6, never hit itself, score 0
  std::string outcome;
  std::string message;
  std::vector<std::string> needs;
  std::optional<std::string> target;
  bool answered = false;
};

struct ClosestCapabilities {
  std::string message;
  std::vector<SearchHit> hits;  // at most 6
};

using AskResult = std::variant<QuestionReading, ClosestCapabilities>;

// Where the catalog places a capability: its name and its topic's name.
struct CatalogPlace {
  std::string name;
  std::string topic;
};

// What the bridge calls. search_capabilities and read_question are the
// reader's two entries for the program's engine (the caller makes sure the
// model record exists before the first call); catalog_place and
// model_display read the program's catalog.
struct BridgeServices {
  std::function<std::string(std::string_view query, std::size_t limit)> search_capabilities;
  std::function<json::Value(std::string_view question)> read_question;
  std::function<std::optional<CatalogPlace>(std::string_view model_id, std::string_view key)> catalog_place;
  std::function<std::optional<std::string>(std::string_view model_id)> model_display;
};

class QuestionBridge {
 public:
  explicit QuestionBridge(BridgeServices services) : services_(std::move(services)) {}

  // The hits of a query, best first, at most limit. Leading white space is
  // removed, trailing white space kept (it tells that the last word is
  // complete); a blank query gives no hits and leaves the cache alone. The
  // last query and limit are answered from the cache.
  std::vector<SearchHit> search(std::string_view query, std::size_t limit);

  // Reads a question: the capability it was read into with its inputs, or a
  // message and the closest capabilities.
  AskResult ask_question(std::string_view question);

  // A hit with the catalog's name and topic when the catalog lists the key.
  SearchHit make_search_hit(std::string_view model_id, std::string key, std::string name, std::string topic,
                            float score) const;

 private:
  struct SearchCache {
    bool filled = false;
    std::string query;
    std::size_t limit = 0;
    std::vector<SearchHit> hits;
  };

  std::vector<SearchHit> hits_of(std::string_view text) const;

  BridgeServices services_;
  std::mutex search_cache_mutex_;
  SearchCache search_cache_;
};

// The hit order: higher score first; equal scores (or scores that do not
// compare) by model id, then by key, in byte order.
bool hit_before(const SearchHit& a, const SearchHit& b);

// A read value as a form shows it: "50 mm" gives 50 and mm; a list of
// numbers gives "1, 2, 3"; anything else its text or compact JSON.
std::pair<std::string, std::string> split_read_value(const json::Value& value);

}  // namespace ov::ask
