#include "engine/core/request.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/answer.hpp"
#include "engine/base/number_text.hpp"
#include "engine/core/solve.hpp"

namespace ov::core {

namespace {

// An optional sign followed by decimal digits only.
bool is_integer_literal(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

InputValue number_input(const std::string& text) {
  if (is_integer_literal(text)) {
    std::string_view digits = text;
    if (digits.front() == '+') digits.remove_prefix(1);
    std::int64_t whole = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, whole);
    if (ec == std::errc() && ptr == end) return whole;
  }
  std::optional<double> x = base::parse_float_text(text);
  if (!x || !std::isfinite(*x)) return std::numeric_limits<double>::quiet_NaN();
  return *x;
}

}  // namespace

// The request's inputs: an object's members in document order, or an array
// of [name, value] pairs; anything else gives none.
RequestInputs request_inputs(const json::Value& request) {
  RequestInputs inputs;
  const json::Value* given = request.find("inputs");
  if (!given) return inputs;
  if (given->is_object()) {
    const auto& members = given->as_object().members();
    inputs.reserve(members.size());
    for (const json::Member& member : members) inputs.emplace_back(member.key, input_from_json(member.value));
  } else if (given->is_array()) {
    const json::Array& items = given->as_array();
    inputs.reserve(items.size());
    for (const json::Value& item : items) {
      std::string name;
      InputValue value = json::Value::null();
      if (item.is_array()) {
        const json::Array& pair = item.as_array();
        if (!pair.empty() && pair[0].is_string()) name = pair[0].as_string();
        if (pair.size() >= 2) value = input_from_json(pair[1]);
      }
      inputs.emplace_back(std::move(name), std::move(value));
    }
  }
  return inputs;
}

InputValue input_from_json(const json::Value& value) {
  switch (value.type()) {
    case json::Value::Type::String:
      return value.as_string();
    case json::Value::Type::Number:
      return number_input(value.number_text());
    default:
      return value;
  }
}

std::string solve_json(const Engine& engine, std::string_view request) {
  auto parsed = json::parse(request);
  if (!parsed) {
    std::string out = "{\"outcome\":\"UNRECOGNIZED_FORMAT\",\"message\":";
    json::write_string(out, "not a JSON request: " + parsed.error().text());
    out += '}';
    return out;
  }
  const json::Value& root = *parsed;
  RequestInputs inputs = request_inputs(root);
  const json::Value* key = root.find("key");
  const json::Value* target = root.find("target");
  std::optional<std::string> target_text;
  if (target && target->is_string()) target_text = target->as_string();
  Answer answer =
      solve(engine, key && key->is_string() ? std::string_view(key->as_string()) : std::string_view(), inputs,
            target_text);
  return answer_to_json(answer);
}

}  // namespace ov::core
