// The question result (an insertion-ordered JSON object) and the first road
// of a question: the limits, and a question that repeats documented forms.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ask/forms.hpp"
#include "engine/ask/reading.hpp"
#include "engine/ask/search_index.hpp"
#include "engine/core/knowledge_base.hpp"
#include "engine/json/json.hpp"

namespace ov::ask {

// {"outcome", "capability": null, "inputs": {}, "target": null, "message"}.
json::Value plain_result(std::string_view outcome, std::string_view message);

// The result of one reading: solved once through the engine when complete,
// NEEDS_INPUT with what is missing otherwise. origin is "reader" or "form".
json::Value answer_reading(const core::Engine& engine, const Reading& reading, std::string_view origin,
                           const json::Array& alternatives);

// One {"capability", "name"} object per key, in order.
json::Array alternatives_json(const core::Engine& engine, const std::vector<std::string>& keys);

// (name, "formula") of the first relation with the key, else (name,
// "procedure") of the first procedure, else ("", "").
std::pair<std::string, std::string> capability_name_and_kind(const core::Engine& engine, std::string_view key);

json::Value texts_to_json(const std::vector<std::string>& texts);

// A question cut into tokens, with the frame range that the documented forms
// and the query words look at and the engine's shared search index, held
// until the question is answered.
struct QuestionTokens {
  Tokens tokens;
  std::size_t start = 0;
  std::size_t end = 0;
  std::shared_ptr<const SearchIndex> index;
};

// The limits of a question (2000 characters, 399 tokens, at least one
// token) and its tokens, percent signs written in words made signs; the
// plain result that ends the question when a limit stops it.
std::expected<QuestionTokens, json::Value> start_question(const core::Engine& engine, std::string_view question);

// The question result when the question repeats documented forms (answered,
// documented as not answered, or forms that disagree); nothing when no form
// matches it.
std::optional<json::Value> answer_by_forms(const core::Engine& engine, const QuestionTokens& question);

}  // namespace ov::ask
