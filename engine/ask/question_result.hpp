// The question result (an insertion-ordered JSON object) and the first road
// of a question: the limits, and a question that repeats documented forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ask/forms.hpp"
#include "engine/ask/reading.hpp"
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

// The first steps of reading a question: the length and token limits, an
// empty question, and the documented forms. Gives the question result when
// one of them decides it, nothing when the question goes on to the general
// reader (no documented form matches).
std::optional<json::Value> read_question_by_forms(const core::Engine& engine, std::string_view question);

}  // namespace ov::ask
