/*
 * Turns a capability page's form into an engine request, and the engine's JSON answer into a
 * ComputeOutcome for display. compute builds the request from the filled rows that are not the
 * target and times the solve call. It then reads outcome, message and values from the response and
 * takes each value's meaning from the form rows or the manifest's outputs. Finally it renders the
 * manifest's explanation against a context of typed inputs and outputs. One inclusion rule feeds
 * both the request and that context, so they name the same rows.
 */
#include "desktop/compute/exchange.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "desktop/data/catalog.hpp"
#include "desktop/data/desktop_model.hpp"
#include "engine/base/chars.hpp"
#include "engine/core/explain.hpp"
#include "engine/figures/entry.hpp"
#include "engine/core/request.hpp"

namespace ov::desktop {
namespace {

using json::Value;

std::string_view trimmed(std::string_view text) { return base::trim_white_space(text); }

bool included(const FormRow& row, const PageData& data) {
  // The target row is sent only as the request's target, never as an input, even when it holds
  // text.
  if (data.target && row.symbol == *data.target) return false;
  return !trimmed(row.value).empty();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }


// A string member, or empty text.
std::string text_member(const Value& document, std::string_view name) {
  const Value* member = document.find(name);
  return member != nullptr && member->is_string() ? member->as_string() : std::string();
}

struct OutputEntry {
  std::string name;
  Value value;
  std::string unit;
};

// The answer's computed values, or its one headline value.
std::vector<OutputEntry> output_entries(const Value& response, const PageData& data) {
  std::vector<OutputEntry> entries;
  const Value* values = response.find("values");
  // A non-empty "values" array wins. Each element is read as [name, value, unit], and missing
  // parts stay empty. A non-array element still yields an entry, with an empty name and a null
  // value.
  if (values != nullptr && values->is_array() && !values->as_array().empty()) {
    for (const Value& item : values->as_array()) {
      OutputEntry entry;
      if (item.is_array()) {
        const json::Array& triple = item.as_array();
        if (!triple.empty() && triple[0].is_string()) entry.name = triple[0].as_string();
        if (triple.size() > 1) entry.value = triple[1];
        if (triple.size() > 2 && triple[2].is_string()) entry.unit = triple[2].as_string();
      }
      entries.push_back(std::move(entry));
    }
    return entries;
  }
  const Value* value = response.find("value");
  // An absent or null "value" gives no entries. Otherwise the name comes from a string "target",
  // else the page's target, else "value".
  if (value == nullptr || value->is_null()) return entries;
  OutputEntry entry{.value = *value, .unit = text_member(response, "unit")};
  if (const Value* target = response.find("target"); target != nullptr && target->is_string()) {
    entry.name = target->as_string();
  } else {
    entry.name = data.target.value_or("value");
  }
  entries.push_back(std::move(entry));
  return entries;
}

std::string display_text(const Value& value) {
  if (value.is_null()) return "none";
  if (value.is_bool()) return value.as_bool() ? "true" : "false";
  if (std::optional<std::string> text = core::format_value_text(value)) return std::move(*text);
  return json::write(value);
}

std::string full_text(const Value& value) {
  if (value.is_number()) return value.number_text();
  if (value.is_string()) return value.as_string();
  return json::write(value);
}

std::string meaning_of(std::string_view name, const PageData& data, const CapData* cap) {
  for (const FormRow& row : data.rows) {
    if (row.symbol == name) return row.meaning;
  }
  if (cap != nullptr) {
    for (const Output& output : cap->outputs) {
      if (output.symbol == name) return output.meaning;
    }
  }
  return {};
}

Value entry_object(Value value, std::string unit) {
  json::Object entry;
  entry.push_back("value", std::move(value));
  entry.push_back("unit", Value::string(std::move(unit)));
  return Value::object(std::move(entry));
}

std::optional<std::string> explanation(const ModelManifest& manifest, std::string_view key, Value context) {
  const auto found = manifest.explain.find(key);
  if (found == manifest.explain.end()) return std::nullopt;
  // The standard text is tried before the short one. An empty text, or one that does not render,
  // falls through to the next; none is returned when the key has no entry or neither text renders.
  for (const std::string* candidate : {&found->second.standard, &found->second.short_text}) {
    if (candidate->empty()) continue;
    if (std::optional<std::string> text = core::render_explanation(*candidate, context)) return text;
  }
  return std::nullopt;
}

}  // namespace

std::string request_text(const PageData& data) {
  // For example, a unit-taking row "F" with value " 12 " and unit "kN" on a page without a target
  // gives {"key":…,"inputs":{"F":"12 kN"},"target":null}.
  std::string out = "{\"key\":";
  json::write_string(out, data.key);
  out += ",\"inputs\":{";
  bool first = true;
  for (const FormRow& row : data.rows) {
    if (!included(row, data)) continue;
    std::string input(trimmed(row.value));
    const std::string_view unit = trimmed(row.unit);
    if (row_takes_unit(row) && !unit.empty()) {
      input += ' ';
      input += unit;
    }
    if (!first) out += ',';
    first = false;
    json::write_string(out, row.symbol);
    out += ':';
    json::write_string(out, input);
  }
  out += "},\"target\":";
  if (data.target) {
    json::write_string(out, *data.target);
  } else {
    out += "null";
  }
  out += '}';
  return out;
}

json::Value typed_value(const FormRow& row) {
  const std::string_view text = trimmed(row.value);
  // Boolean rows accept true or false in any letter case.
  if (row.kind == "boolean" && (base::equals_ignoring_ascii_case(text, "true") || base::equals_ignoring_ascii_case(text, "false"))) {
    return Value::boolean(base::equals_ignoring_ascii_case(text, "true"));
  }
  std::string_view body = text;
  const bool negative = !body.empty() && body.front() == '-';
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
  // All-digit text stays an exact integer literal: leading zeros are dropped and the sign is put
  // back. For example, "-007" gives -7, "+000" gives 0 and "-000" gives -0.
  if (!body.empty() && std::ranges::all_of(body, is_digit)) {
    const std::size_t first_nonzero = body.find_first_not_of('0');
    std::string digits(first_nonzero == std::string_view::npos ? "0" : body.substr(first_nonzero));
    return Value::number_literal(negative ? "-" + digits : digits);
  }
  // The text must start with a digit or '.' and hold only number characters. from_chars must
  // consume all of it to a finite value: "1.5e3" gives 1500, while "1.2.3" or an out-of-range
  // "1e999" stay text. The sign is applied afterwards.
  const bool float_chars = !body.empty() && (is_digit(body.front()) || body.front() == '.') &&
                           body.find_first_not_of("0123456789+-.eE") == std::string_view::npos;
  if (float_chars) {
    double x = 0.0;
    const char* end = body.data() + body.size();
    const auto [ptr, ec] = std::from_chars(body.data(), end, x);
    if (ec == std::errc() && ptr == end && std::isfinite(x)) return Value::number(negative ? -x : x);
  }
  return Value::string(std::string(text));
}

std::string solve_request(const core::Engine& engine, std::string_view request) {
  return fig::compute_and_remember(engine, request);
}

std::pair<ComputeOutcome, std::string> compute(const DesktopModel& model, const PageData& data) {
  const core::Engine& engine = model.engine();

  json::Object context_inputs;
  for (const FormRow& row : data.rows) {
    if (!included(row, data)) continue;
    std::string unit = row_takes_unit(row) ? std::string(trimmed(row.unit)) : std::string();
    context_inputs.push_back(row.symbol, entry_object(typed_value(row), std::move(unit)));
  }
  std::string request = request_text(data);

  const auto start = std::chrono::steady_clock::now();
  const std::string response_text = solve_request(engine, request);
  const auto elapsed = std::chrono::steady_clock::now() - start;

  ComputeOutcome outcome;
  outcome.elapsed_ms = std::max(0.0, std::chrono::duration<double, std::milli>(elapsed).count());
  const Value response = json::parse(response_text).value_or(Value::null());
  const Value* code = response.find("outcome");
  // An unparsable response, or one without a string "outcome", counts as INTERNAL_ERROR; only
  // "SOLVED" counts as solved.
  outcome.outcome = code != nullptr && code->is_string() ? code->as_string() : "INTERNAL_ERROR";
  outcome.solved = outcome.outcome == "SOLVED";
  outcome.message = text_member(response, "message");

  // The manifest is loaded only for this desktop's own model id. Other models get no output
  // meanings and no explanation.
  const ModelManifest* manifest = model.id == model_id ? &load_manifest(model) : nullptr;
  const CapData* cap = nullptr;
  if (manifest != nullptr) {
    if (const auto found = manifest->caps.find(data.key); found != manifest->caps.end()) cap = &found->second;
  }
  // An unsolved answer returns only its code, message and timing; the request text is returned in
  // every case.
  if (!outcome.solved) return {std::move(outcome), std::move(request)};

  std::vector<OutputEntry> entries = output_entries(response, data);
  json::Object context_outputs;
  for (OutputEntry& entry : entries) {
    // A unit of "1" is shown as no unit, but the explanation context keeps it.
    outcome.output_rows.push_back({
        .name = entry.name,
        .meaning = meaning_of(entry.name, data, cap),
        .text = display_text(entry.value),
        .full_text = full_text(entry.value),
        .unit = entry.unit == "1" ? std::string() : entry.unit,
    });
    context_outputs.insert(std::move(entry.name), entry_object(std::move(entry.value), std::move(entry.unit)));
  }

  const std::string name = text_member(response, "name");
  const std::string equation = text_member(response, "equation");
  // For example, name "Hooke" with equation "σ = E·ε" gives "Hooke: σ = E·ε". An empty equation,
  // or one equal to the name, gives the name alone.
  outcome.equation = equation.empty() || equation == name ? name : name + ": " + equation;

  if (const Value* assumptions = response.find("assumptions"); assumptions != nullptr && assumptions->is_array()) {
    for (const Value& item : assumptions->as_array()) {
      if (item.is_string()) outcome.assumptions.push_back(item.as_string());
    }
  }

  if (manifest != nullptr) {
    json::Object context;
    context.push_back("inputs", Value::object(std::move(context_inputs)));
    context.push_back("outputs", Value::object(std::move(context_outputs)));
    outcome.explanation = explanation(*manifest, data.key, Value::object(std::move(context)));
  }
  return {std::move(outcome), std::move(request)};
}

std::string elapsed_text(double ms) {
  char buffer[64];
  // Precision falls as the time grows: 0.25 gives "0.25 ms", 12.34 gives "12.3 ms" and 250.4 gives
  // "250 ms".
  if (ms < 1.0) {
    std::snprintf(buffer, sizeof buffer, "%.2f ms", ms);
  } else if (ms < 100.0) {
    std::snprintf(buffer, sizeof buffer, "%.1f ms", ms);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.0f ms", ms);
  }
  return buffer;
}

}  // namespace ov::desktop
