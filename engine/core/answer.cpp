#include "engine/core/answer.hpp"

#include <cmath>
#include <utility>

#include "engine/core/knowledge_base.hpp"
#include "engine/base/number_text.hpp"

namespace ov::core {

Answer failed_answer(std::string_view outcome, std::string_view message) {
  Answer answer;
  answer.outcome = outcome;
  answer.message = message;
  return answer;
}

Answer internal_error_answer() { return failed_answer("INTERNAL_ERROR", internal_error_message); }

Answer procedure_error_answer(const Procedure& procedure, const SiList& si, std::string_view message) {
  Answer answer = failed_answer("INVALID_INPUT", procedure.name + ": " + std::string(message) + ".");
  answer.si = si;
  answer.solved_for = procedure.primary;
  return answer;
}

std::string display_unit(const Engine& engine, std::string_view kind) {
  if (kind == "number") return {};
  const Kind* found = engine.find_kind(kind);
  return found ? found->unit : std::string();
}

namespace {

// The headline number of an entry: a JSON number whose text reads as a
// finite double.
std::optional<double> headline_number(const json::Value& value) {
  if (!value.is_number()) return std::nullopt;
  std::optional<double> x = base::parse_float_text(value.number_text());
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

}  // namespace

Answer solved_answer(const Procedure& procedure, std::vector<ValueEntry> entries, double residual, SiList si, const std::vector<std::string>& quantity_names,
                     const std::unordered_map<std::string, double>& quantity_values,
                     const std::unordered_map<std::string, std::string>& text_inputs, const Engine& engine) {
  const OutputSpec* primary_output = procedure.find_output(procedure.primary);
  std::string primary_kind = primary_output ? primary_output->kind : std::string();

  std::optional<double> primary_value;
  for (const ValueEntry& entry : entries) {
    if (entry.name == procedure.primary) {
      primary_value = headline_number(entry.value);
      break;
    }
  }

  // NaN and +inf compare false here, so they do not pass.
  const bool passing = 1e-9 >= residual;

  Answer answer;
  if (passing) {
    answer.outcome = "SOLVED";
    answer.value = primary_value;
    answer.values = std::move(entries);
  } else {
    answer.outcome = "INTERNAL_ERROR";
    answer.message = check_failed_message;
  }
  answer.unit = display_unit(engine, primary_kind);
  answer.solved_for = procedure.primary;
  answer.target = procedure.primary;
  answer.si = std::move(si);
  if (!procedure.outputs.empty()) answer.phrase = procedure.outputs.front().meaning;
  answer.name = procedure.name;
  answer.equation = procedure.method;
  answer.assumptions = procedure.assumptions;

  answer.given.reserve(quantity_names.size() + text_inputs.size());
  for (const std::string& name : quantity_names) {
    const InputSpec* spec = procedure.find_input(name);
    auto found = quantity_values.find(name);
    answer.given.push_back(GivenInput{name, spec ? display_unit(engine, spec->kind) : std::string(),
                                      found != quantity_values.end() ? found->second : std::nan(""), {}});
  }
  for (const auto& [name, text] : text_inputs) {
    answer.given.push_back(GivenInput{name, {}, std::nan(""), text});
  }
  return answer;
}

namespace {

void write_number_or_null(std::string& out, double x) {
  if (std::isfinite(x)) {
    base::append_float_repr(out, x);
  } else {
    out += "null";
  }
}

void write_key(std::string& out, std::string_view key) {
  out += ',';
  json::write_string(out, key);
  out += ':';
}

}  // namespace

void answer_to_json_into(std::string& out, const Answer& answer) {
  out += "{\"outcome\":";
  json::write_string(out, answer.outcome);
  write_key(out, "message");
  json::write_string(out, answer.message);
  write_key(out, "value");
  write_number_or_null(out, answer.value ? *answer.value : std::nan(""));
  write_key(out, "unit");
  if (answer.unit) {
    json::write_string(out, *answer.unit);
  } else {
    out += "null";
  }
  if (answer.solved_for) {
    write_key(out, "solved_for");
    json::write_string(out, *answer.solved_for);
  }
  if (!answer.si.empty()) {
    write_key(out, "si");
    out += '[';
    for (std::size_t i = 0; i < answer.si.size(); ++i) {
      if (i) out += ',';
      out += '[';
      json::write_string(out, answer.si[i].first);
      out += ',';
      write_number_or_null(out, answer.si[i].second);
      out += ']';
    }
    out += ']';
  }
  if (!answer.values.empty()) {
    write_key(out, "values");
    out += '[';
    for (std::size_t i = 0; i < answer.values.size(); ++i) {
      const ValueEntry& entry = answer.values[i];
      if (i) out += ',';
      out += '[';
      json::write_string(out, entry.name);
      out += ',';
      json::write_to(out, entry.value);
      out += ',';
      json::write_string(out, entry.unit);
      out += ']';
    }
    out += ']';
  }
  if (answer.target) {
    write_key(out, "target");
    json::write_string(out, *answer.target);
  }
  if (!answer.phrase.empty()) {
    write_key(out, "phrase");
    json::write_string(out, answer.phrase);
  }
  if (!answer.assumptions.empty()) {
    write_key(out, "assumptions");
    out += '[';
    for (std::size_t i = 0; i < answer.assumptions.size(); ++i) {
      if (i) out += ',';
      json::write_string(out, answer.assumptions[i]);
    }
    out += ']';
  }
  if (!answer.name.empty()) {
    write_key(out, "name");
    json::write_string(out, answer.name);
  }
  if (!answer.equation.empty()) {
    write_key(out, "equation");
    json::write_string(out, answer.equation);
  }
  out += '}';
}

std::string answer_to_json(const Answer& answer) {
  // The text is written into this thread's buffer, which keeps its room from
  // one answer to the next, and handed out at its exact size: one allocation
  // of the size the text needs, and for most answers one too small for the C
  // library to merge its free lists first, as a block of 1 KiB or more makes
  // it do.
  // A rare long answer does not keep its room.
  constexpr std::size_t room_kept = 64 * 1024;
  thread_local std::string written;
  written.clear();
  answer_to_json_into(written, answer);
  if (written.capacity() > room_kept) return std::exchange(written, std::string());
  return written;
}

}  // namespace ov::core
