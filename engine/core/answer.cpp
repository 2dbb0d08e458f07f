#include "engine/core/answer.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// The headline number of an entry: a float, or a JSON number whose text
// reads as a finite double.
std::optional<double> headline_number(const OutputValue& output) {
  if (const double* x = std::get_if<double>(&output)) return *x;
  const json::Value& value = std::get<json::Value>(output);
  if (!value.is_number()) return std::nullopt;
  std::optional<double> x = base::parse_float_text(value.number_text());
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

}  // namespace

json::Value output_json(const OutputValue& value) {
  if (const double* x = std::get_if<double>(&value)) return json::Value::number(*x);
  return std::get<json::Value>(value);
}

Answer solved_answer(const Procedure& procedure, std::vector<ValueEntry> entries, double residual, SiList si,
                     const TextInputs& text_inputs, const Engine& engine) {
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
  if (!procedure.outputs.empty()) answer.phrase = procedure.outputs.front().meaning;
  answer.name = procedure.name;
  answer.equation = procedure.method;
  answer.assumptions = procedure.assumptions;

  // Each given input is made in its place. Inputs side by side often share
  // their kind, whose unit is then taken from the one before.
  answer.given.reserve(si.size() + text_inputs.size());
  const InputSpec* spec_before = nullptr;
  for (const auto& [name, value] : si) {
    GivenInput& given = answer.given.emplace_back();
    given.name = name;
    given.value = value;
    const InputSpec* spec = procedure.find_input(name);
    if (spec && spec_before && spec->kind == spec_before->kind) {
      given.unit = answer.given[answer.given.size() - 2].unit;
    } else if (spec) {
      given.unit = display_unit(engine, spec->kind);
    }
    spec_before = spec;
  }
  answer.si = std::move(si);
  for (const auto& [name, text] : text_inputs) {
    GivenInput& given = answer.given.emplace_back();
    given.name = name;
    given.value = std::nan("");
    given.text = text;
  }
  return answer;
}

namespace {

// The answer's text is laid out by one function over two sinks: the first
// adds up the most room each piece can take, the second writes the pieces
// into text of that size. Values other than numbers, texts, booleans and
// null are written once, while measuring, and copied when writing.
struct Prewritten {
  std::vector<std::string> texts;
  std::size_t next = 0;
};

class Measure {
 public:
  explicit Measure(Prewritten& prewritten) : prewritten_(prewritten) {}
  void literal(std::string_view text) { size_ += text.size(); }
  void string(std::string_view text) { size_ += json::string_room(text.size()); }
  void number(double) { size_ += base::float_repr_room; }
  void output(const OutputValue& output) {
    if (const double* x = std::get_if<double>(&output)) return number(*x);
    value(std::get<json::Value>(output));
  }
  void value(const json::Value& value) {
    switch (value.type()) {
      case json::Value::Type::Null:
      case json::Value::Type::Bool:
        size_ += 5;
        return;
      case json::Value::Type::Number:
        literal(value.number_text());
        return;
      case json::Value::Type::String:
        string(value.as_string());
        return;
      case json::Value::Type::Array:
      case json::Value::Type::Object:
        prewritten_.texts.push_back(json::write(value));
        literal(prewritten_.texts.back());
        return;
    }
  }
  std::size_t size() const { return size_; }

 private:
  Prewritten& prewritten_;
  std::size_t size_ = 0;
};

class Write {
 public:
  Write(char* at, Prewritten& prewritten) : at_(at), prewritten_(prewritten) {}
  void literal(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  void string(std::string_view text) { at_ = json::write_string(at_, text); }
  // A finite double, or null. The headline, the first number written, is
  // most often written again among the values: its text is kept and copied
  // for the same double.
  void number(double x) {
    if (!std::isfinite(x)) return literal("null");
    if (headline_text_.empty() || std::bit_cast<std::uint64_t>(x) != std::bit_cast<std::uint64_t>(headline_)) {
      char* const start = at_;
      at_ = base::write_float_repr(at_, x);
      if (headline_text_.empty()) {
        headline_ = x;
        headline_text_ = std::string_view(start, static_cast<std::size_t>(at_ - start));
      }
      return;
    }
    literal(headline_text_);
  }
  void output(const OutputValue& output) {
    if (const double* x = std::get_if<double>(&output)) return number(*x);
    value(std::get<json::Value>(output));
  }
  void value(const json::Value& value) {
    switch (value.type()) {
      case json::Value::Type::Null:
        literal("null");
        return;
      case json::Value::Type::Bool:
        literal(value.as_bool() ? "true" : "false");
        return;
      case json::Value::Type::Number:
        literal(value.number_text());
        return;
      case json::Value::Type::String:
        string(value.as_string());
        return;
      case json::Value::Type::Array:
      case json::Value::Type::Object:
        literal(prewritten_.texts[prewritten_.next++]);
        return;
    }
  }
  char* end() const { return at_; }

 private:
  char* at_;
  Prewritten& prewritten_;
  double headline_ = 0.0;
  std::string_view headline_text_;
};

template <class Sink>
void lay_out(Sink& out, const Answer& answer) {
  out.literal("{\"outcome\":");
  out.string(answer.outcome);
  out.literal(",\"message\":");
  out.string(answer.message);
  out.literal(",\"value\":");
  out.number(answer.value ? *answer.value : std::nan(""));
  out.literal(",\"unit\":");
  if (answer.unit) {
    out.string(*answer.unit);
  } else {
    out.literal("null");
  }
  if (answer.solved_for) {
    out.literal(",\"solved_for\":");
    out.string(*answer.solved_for);
  }
  if (!answer.si.empty()) {
    out.literal(",\"si\":[");
    for (std::size_t i = 0; i < answer.si.size(); ++i) {
      out.literal(i ? ",[" : "[");
      out.string(answer.si[i].first);
      out.literal(",");
      out.number(answer.si[i].second);
      out.literal("]");
    }
    out.literal("]");
  }
  if (!answer.values.empty()) {
    out.literal(",\"values\":[");
    for (std::size_t i = 0; i < answer.values.size(); ++i) {
      const ValueEntry& entry = answer.values[i];
      out.literal(i ? ",[" : "[");
      out.string(entry.name);
      out.literal(",");
      out.output(entry.value);
      out.literal(",");
      out.string(entry.unit);
      out.literal("]");
    }
    out.literal("]");
  }
  if (answer.target) {
    out.literal(",\"target\":");
    out.string(*answer.target);
  }
  if (!answer.phrase.empty()) {
    out.literal(",\"phrase\":");
    out.string(answer.phrase);
  }
  if (!answer.assumptions.empty()) {
    out.literal(",\"assumptions\":[");
    for (std::size_t i = 0; i < answer.assumptions.size(); ++i) {
      if (i) out.literal(",");
      out.string(answer.assumptions[i]);
    }
    out.literal("]");
  }
  if (!answer.name.empty()) {
    out.literal(",\"name\":");
    out.string(answer.name);
  }
  if (!answer.equation.empty()) {
    out.literal(",\"equation\":");
    out.string(answer.equation);
  }
  out.literal("}");
}

}  // namespace

void answer_to_json_into(std::string& out, const Answer& answer) {
  Prewritten prewritten;
  Measure measure(prewritten);
  lay_out(measure, answer);
  const std::size_t at = out.size();
  out.resize_and_overwrite(at + measure.size(), [&](char* text, std::size_t) {
    Write write(text + at, prewritten);
    lay_out(write, answer);
    return static_cast<std::size_t>(write.end() - text);
  });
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
