#include "engine/core/knowledge_base.hpp"

#include <charconv>
#include <cmath>

#include "engine/base/number_text.hpp"

namespace ov::core {

const InputSpec* Procedure::find_input(std::string_view symbol) const {
  for (const InputSpec& spec : inputs) {
    if (spec.symbol == symbol) return &spec;
  }
  return nullptr;
}

const OutputSpec* Procedure::find_output(std::string_view symbol) const {
  for (const OutputSpec& spec : outputs) {
    if (spec.symbol == symbol) return &spec;
  }
  return nullptr;
}

const Procedure* Engine::find_procedure(std::string_view key) const {
  for (const Procedure& procedure : procedures) {
    if (procedure.key == key) return &procedure;
  }
  return nullptr;
}

const Relation* Engine::find_relation(std::string_view key) const {
  for (const Relation& relation : relations) {
    if (relation.key == key) return &relation;
  }
  return nullptr;
}

const Kind* Engine::find_kind(std::string_view name) const {
  auto found = kinds.find(std::string(name));
  return found == kinds.end() ? nullptr : &found->second;
}

namespace {

// The member's text when it is a JSON string, else the empty text.
std::string text_field(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  return member && member->is_string() ? member->as_string() : std::string();
}

// The member's string elements in order when it is an array, else nothing.
std::vector<std::string> text_list_field(const json::Value& object, std::string_view key) {
  std::vector<std::string> texts;
  const json::Value* member = object.find(key);
  if (!member || !member->is_array()) return texts;
  for (const json::Value& item : member->as_array()) {
    if (item.is_string()) texts.push_back(item.as_string());
  }
  return texts;
}

bool flag_field(const json::Value& object, std::string_view key, bool fallback) {
  const json::Value* member = object.find(key);
  return member && member->is_bool() ? member->as_bool() : fallback;
}

// The member as an expression tree; an absent member is built as null, which
// the builder refuses.
std::expected<NumExpr, std::string> expr_field(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  return build_num_expr(member ? *member : json::Value::null());
}

// A bound from a number literal: a decimal integer that fits 64 bits keeps
// its digits; any other literal that reads as a finite double is shown as
// its shortest round-trip text.
std::optional<Bound> bound_field(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  if (!member || !member->is_number()) return std::nullopt;
  const std::string& text = member->number_text();
  std::int64_t whole = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, whole);
  if (ec == std::errc() && ptr == end) return Bound{static_cast<double>(whole), std::to_string(whole)};
  std::optional<double> x = base::parse_float_text(text);
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return Bound{*x, base::float_repr(*x)};
}

// A count from a number literal: an unsigned decimal integer with an optional
// "+"; a sign "-", a fraction, an exponent or an overflow gives none.
std::optional<std::uint64_t> count_field(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  if (!member || !member->is_number()) return std::nullopt;
  std::string_view text = member->number_text();
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint64_t count = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, count);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return count;
}

InputSpec read_input(const json::Value& object) {
  InputSpec spec;
  spec.symbol = text_field(object, "symbol");
  spec.kind = text_field(object, "kind");
  spec.meaning = text_field(object, "meaning");
  spec.required = flag_field(object, "required", true);
  spec.type = text_field(object, "type");
  spec.choices = text_list_field(object, "choices");
  spec.min = bound_field(object, "min");
  spec.max = bound_field(object, "max");
  spec.min_length = count_field(object, "min_length");
  spec.max_length = count_field(object, "max_length");
  return spec;
}

std::expected<OutputSpec, std::string> read_output(const json::Value& object) {
  OutputSpec spec;
  const json::Value* expr = object.find("expr");
  if (expr && !expr->is_null()) {
    auto built = build_num_expr(*expr);
    if (!built) return std::unexpected(std::move(built.error()));
    spec.expr = std::move(*built);
  }
  spec.symbol = text_field(object, "symbol");
  spec.kind = text_field(object, "kind");
  spec.meaning = text_field(object, "meaning");
  return spec;
}

std::expected<Condition, std::string> read_condition(const json::Value& object) {
  Condition condition;
  condition.text = text_field(object, "text");
  auto diff = expr_field(object, "diff");
  if (!diff) return std::unexpected(std::move(diff.error()));
  condition.diff = std::move(*diff);
  condition.op = text_field(object, "op");
  return condition;
}

std::expected<Equation, std::string> read_equation(const json::Value& object) {
  auto lhs = expr_field(object, "lhs");
  if (!lhs) return std::unexpected(std::move(lhs.error()));
  auto rhs = expr_field(object, "rhs");
  if (!rhs) return std::unexpected(std::move(rhs.error()));
  return Equation{std::move(*lhs), std::move(*rhs)};
}

// The elements of an array member, or none when it is absent or no array.
const json::Array* array_field(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  return member && member->is_array() ? &member->as_array() : nullptr;
}

std::expected<Procedure, std::string> read_procedure(const json::Value& object) {
  Procedure procedure;
  if (const json::Array* items = array_field(object, "inputs")) {
    for (const json::Value& item : *items) procedure.inputs.push_back(read_input(item));
  }
  if (const json::Array* items = array_field(object, "outputs")) {
    for (const json::Value& item : *items) {
      auto output = read_output(item);
      if (!output) return std::unexpected(std::move(output.error()));
      procedure.outputs.push_back(std::move(*output));
    }
  }
  if (const json::Array* items = array_field(object, "conditions")) {
    for (const json::Value& item : *items) {
      auto condition = read_condition(item);
      if (!condition) return std::unexpected(std::move(condition.error()));
      procedure.conditions.push_back(std::move(*condition));
    }
  }
  if (const json::Array* items = array_field(object, "equations")) {
    for (const json::Value& item : *items) {
      auto equation = read_equation(item);
      if (!equation) return std::unexpected(std::move(equation.error()));
      procedure.equations.push_back(std::move(*equation));
    }
  }
  procedure.key = text_field(object, "key");
  procedure.name = text_field(object, "name");
  procedure.method = text_field(object, "method");
  procedure.primary = text_field(object, "primary");
  procedure.assumptions = text_list_field(object, "assumptions");
  procedure.structured_example = text_field(object, "structured_example");
  procedure.native = flag_field(object, "native", false);
  procedure.topic = text_field(object, "topic");
  procedure.keywords = text_list_field(object, "keywords");
  procedure.templates = text_list_field(object, "templates");
  procedure.questions = text_list_field(object, "questions");
  return procedure;
}

std::expected<Kind, std::string> read_kind(const std::string& name, const json::Value& object) {
  Kind kind;
  kind.name = name;
  std::vector<std::string> dims = text_list_field(object, "dim");
  for (std::size_t i = 0; i < dims.size() && i < kind.dims.size(); ++i) {
    std::optional<Rational> exponent = parse_rational(dims[i]);
    if (!exponent) return std::unexpected("bad dimension of " + name);
    kind.dims[i] = *exponent;
  }
  kind.unit = text_field(object, "unit");
  kind.difference = flag_field(object, "difference", false);
  return kind;
}

}  // namespace

std::expected<Engine, std::string> load_model_pack(std::string_view text) {
  auto document = json::parse(text);
  if (!document) return std::unexpected(document.error().text());
  const json::Value& root = *document;

  Engine engine;
  const json::Value* kinds = root.find("kinds");
  if (!kinds || !kinds->is_object()) return std::unexpected("no kinds");
  for (const json::Member& member : kinds->as_object().members()) {
    auto kind = read_kind(member.key, member.value);
    if (!kind) return std::unexpected(std::move(kind.error()));
    engine.kinds.insert_or_assign(member.key, std::move(*kind));
  }

  // The relation records are read by the relation reader; this model's
  // knowledge base has none, so only the list itself is required here.
  if (!array_field(root, "relations")) return std::unexpected("no relations");

  if (const json::Array* items = array_field(root, "procedures")) {
    engine.procedures.reserve(items->size());
    for (const json::Value& item : *items) {
      auto procedure = read_procedure(item);
      if (!procedure) return std::unexpected(std::move(procedure.error()));
      engine.procedures.push_back(std::move(*procedure));
    }
  }

  const json::Value* labels = root.find("labels");
  if (labels && labels->is_object()) {
    for (const json::Member& member : labels->as_object().members()) {
      if (!member.value.is_array() || member.value.as_array().size() != 2) continue;
      const json::Array& pair = member.value.as_array();
      auto text_of = [](const json::Value& v) { return v.is_string() ? v.as_string() : std::string(); };
      engine.labels.insert_or_assign(member.key, Label{text_of(pair[0]), text_of(pair[1])});
    }
  }

  engine.model = text_field(root, "model");
  engine.distribution = text_field(root, "distribution");
  engine.version = text_field(root, "version");

  if (const json::Value* terms = root.find("terms")) engine.terms = *terms;
  if (const json::Array* forms = array_field(root, "forms")) engine.forms = *forms;
  return engine;
}

}  // namespace ov::core
