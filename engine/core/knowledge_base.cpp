/*
 * Reads a model pack from JSON text into an Engine and provides the lookups used on it.
 * load_model_pack parses the text, then reads kinds, relations and procedures in that order
 * through the read_* helpers. Each helper returns either its record or an error message, and the
 * first error ends the whole load with no partial engine. Once the procedures are read, it indexes
 * them by key and gives each input a shared copy of its kind. Missing text fields read as empty
 * and missing flags take per-field defaults, but several members (symbols, forms, the term lists,
 * the kinds object and the relations array) are required. InputMap is a small insertion-ordered
 * vector of symbol/input pairs, searched linearly with base::same_short_text.
 */
#include "engine/core/knowledge_base.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"

namespace ov::core {

// Symbols are matched with base::same_short_text, unlike find_output's exact comparison. Returns
// the first matching input, or null. The pointer points into inputs and stays valid only while
// that vector is not resized.
const InputSpec* Procedure::find_input(std::string_view symbol) const {
  for (const InputSpec& spec : inputs) {
    if (base::same_short_text(spec.symbol, symbol)) return &spec;
  }
  return nullptr;
}

// Compares the symbol byte for byte; the first match wins, and an absent symbol gives null.
const OutputSpec* Procedure::find_output(std::string_view symbol) const {
  for (const OutputSpec& spec : outputs) {
    if (spec.symbol == symbol) return &spec;
  }
  return nullptr;
}

// The stored index is used only when it is in range and the procedure there still has this key. A
// stale or missing entry therefore falls through to the scan below instead of returning the wrong
// procedure.
const Procedure* Engine::find_procedure_by_key(std::string_view key) const {
  if (const auto place = procedure_places.find(key); place != procedure_places.end()) {
    if (place->second < procedures.size() && procedures[place->second].key == key) return &procedures[place->second];
  }
  // The fallback scan returns the first procedure with the key, or null when no procedure has it.
  for (const Procedure& procedure : procedures) {
    if (procedure.key == key) return &procedure;
  }
  return nullptr;
}

// Linear search in load order; with repeated keys, the first relation wins.
const Relation* Engine::find_relation(std::string_view key) const {
  for (const Relation& relation : relations) {
    if (relation.key == key) return &relation;
  }
  return nullptr;
}

// Exact match on name among the symbols read from the relation's order list.
const RelationSymbol* Relation::find_symbol(std::string_view name) const {
  for (const RelationSymbol& symbol : symbols) {
    if (symbol.name == name) return &symbol;
  }
  return nullptr;
}

// Null when the name was not among the pack's kinds.
const Kind* Engine::find_kind(std::string_view name) const {
  auto found = kinds.find(name);
  return found == kinds.end() ? nullptr : &found->second;
}

// Entries go through emplace, so a symbol repeated in the list (as same_short_text judges it)
// keeps its first input and drops the later one.
InputMap::InputMap(std::initializer_list<value_type> entries) {
  entries_.reserve(entries.size());
  for (const value_type& entry : entries) emplace(entry.first, entry.second);
}

// Linear search over entries kept in insertion order, so lookup cost grows with the number of
// entries.
InputMap::iterator InputMap::find(std::string_view symbol) {
  return std::find_if(begin(), end(), [&](const value_type& entry) { return base::same_short_text(entry.first, symbol); });
}

InputMap::const_iterator InputMap::find(std::string_view symbol) const {
  return std::find_if(begin(), end(), [&](const value_type& entry) { return base::same_short_text(entry.first, symbol); });
}

// The hinted position is checked first and returned when it already holds the symbol; otherwise a
// full search runs. A caller that walks symbols in the map's own order can pass the next expected
// iterator and skip the scan.
InputMap::const_iterator InputMap::find(std::string_view symbol, const_iterator expected) const {
  if (expected != end() && base::same_short_text(expected->first, symbol)) return expected;
  return find(symbol);
}

// Throws std::out_of_range naming the symbol when it is absent; it never inserts, unlike a
// std::map's operator[].
const rt::NativeInput& InputMap::at(std::string_view symbol) const {
  const auto found = find(symbol);
  if (found == end()) throw std::out_of_range("no input " + std::string(symbol));
  return found->second;
}

// Never overwrites: an existing symbol returns its position and false, leaving its input
// unchanged. A new entry goes at the back, so std::prev(end()) is that entry; emplace_back may
// reallocate and invalidate earlier iterators.
std::pair<InputMap::iterator, bool> InputMap::emplace(std::string symbol, rt::NativeInput input) {
  if (const auto found = find(symbol); found != end()) return {found, false};
  entries_.emplace_back(std::move(symbol), std::move(input));
  return {std::prev(end()), true};
}

// An existing symbol keeps its position and stored spelling and only has its input replaced;
// otherwise the pair is appended.
void InputMap::insert_or_assign(std::string_view symbol, rt::NativeInput input) {
  if (const auto found = find(symbol); found != end()) {
    found->second = std::move(input);
  } else {
    entries_.emplace_back(std::string(symbol), std::move(input));
  }
}

namespace {

// The member's text when it is a JSON string, else the empty text.
std::string text_field(const json::Value& object, std::string_view key) {
  // A member of another JSON type, such as a number or bool, also reads as empty, so callers
  // cannot tell it from an absent one.
  const json::Value* member = object.find(key);
  return member && member->is_string() ? member->as_string() : std::string();
}

// The member's string elements in order when it is an array, else nothing.
std::vector<std::string> text_list_field(const json::Value& object, std::string_view key) {
  // Non-string elements are skipped, so the result can be shorter than the array.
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
  // A missing or non-bool member yields fallback; for example "required": "yes" reads as the
  // fallback.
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
  // Example: "42" parses wholly and gives Bound{42, "42"}. For "1e3", from_chars stops at 'e', so
  // ptr != end and the literal goes to the float path below.
  std::int64_t whole = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, whole);
  if (ec == std::errc() && ptr == end) return Bound{static_cast<double>(whole), std::to_string(whole)};
  std::optional<double> x = base::parse_float_text(text);
  // A literal that fails to parse, or reads as infinite or NaN, gives no bound rather than an
  // error, so the field is treated as absent.
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return Bound{*x, base::float_repr(*x)};
}

// A count from a number literal: an unsigned decimal integer with an optional
// "+"; a sign "-", a fraction, an exponent or an overflow gives none.
std::optional<std::uint64_t> count_field(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  if (!member || !member->is_number()) return std::nullopt;
  std::string_view text = member->number_text();
  // from_chars does not accept a leading '+', so it is stripped first; "+12" becomes "12" and
  // gives 12.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // After stripping, the text must start with a digit, so "-3" and "++3" give none before
  // from_chars is reached.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint64_t count = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, count);
  // "1.5" and "2e3" stop early and leave ptr != end; a value above 2^64-1 sets ec to
  // result_out_of_range.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return count;
}

InputSpec read_input(const json::Value& object) {
  // Never fails. An absent member leaves its text empty, and min, max, min_length and max_length
  // unset; required defaults to true and percent to false.
  InputSpec spec;
  spec.symbol = text_field(object, "symbol");
  spec.kind = text_field(object, "kind");
  spec.meaning = text_field(object, "meaning");
  spec.required = flag_field(object, "required", true);
  spec.percent = flag_field(object, "percent", false);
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
  // expr is optional: absent or null leaves spec.expr default-constructed. A present expression
  // that fails to build fails this output and with it the whole pack.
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
  // diff is required; an absent member fails through expr_field.
  auto diff = expr_field(object, "diff");
  if (!diff) return std::unexpected(std::move(diff.error()));
  condition.diff = std::move(*diff);
  condition.op = text_field(object, "op");
  return condition;
}

std::expected<Equation, std::string> read_equation(const json::Value& object) {
  // Both sides are required. lhs is built first, so when both fail, its error is the one reported.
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
  // Each section is optional, and an absent or non-array member leaves it empty. Inputs cannot
  // fail; outputs, conditions and equations stop at the first bad element.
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
  // Scalar fields default to empty text and native to false; none of them can fail.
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
  // Reads only as many dims as kind.dims holds: extra entries are ignored and missing ones keep
  // their default. Positions count only string entries, because text_list_field drops the others.
  for (std::size_t i = 0; i < dims.size() && i < kind.dims.size(); ++i) {
    std::optional<Rational> exponent = parse_rational(dims[i]);
    if (!exponent) return std::unexpected("bad dimension of " + name);
    kind.dims[i] = *exponent;
  }
  kind.unit = text_field(object, "unit");
  kind.difference = flag_field(object, "difference", false);
  return kind;
}

// A text member that counts as absent when empty.
std::string text_or(const json::Value& object, std::string_view key, std::string_view fallback) {
  // An empty string counts the same as an absent one; for example "role": "" becomes "plain".
  std::string text = text_field(object, key);
  return text.empty() ? std::string(fallback) : text;
}

// The member as a list of expression trees; "expected a list" when it is
// absent or no array.
std::expected<std::vector<NumExpr>, std::string> expr_list_field(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  // Unlike the other list readers, absence is an error here, so every list read this way is
  // mandatory.
  if (!member || !member->is_array()) return std::unexpected("expected a list");
  return num_expr_list(*member);
}

// A default's value: a number literal (0 when it is not finite), or a text
// read as a decimal float.
std::expected<double, std::string> default_value_field(const json::Value& object, const std::string& relation_key) {
  const json::Value* member = object.find("value");
  // A number literal that is NaN, infinite or unparseable becomes 0.0 rather than an error.
  if (member && member->is_number()) {
    std::optional<double> x = base::parse_float_text(member->number_text());
    return x && std::isfinite(*x) ? *x : 0.0;
  }
  if (!member || !member->is_string()) return std::unexpected(relation_key + ": bad default");
  // The text is trimmed of surrounding white space, and empty text is an error. Any '_' skips
  // parsing, so x stays empty and gives "invalid float literal", as does any text parse_float_text
  // refuses.
  const std::string_view text = base::trim_white_space(member->as_string());
  if (text.empty()) return std::unexpected("cannot parse float from empty string");
  std::optional<double> x;
  if (text.find('_') == std::string_view::npos) x = base::parse_float_text(text);
  if (!x) return std::unexpected("invalid float literal");
  return *x;
}

std::expected<RelationForm, std::string> read_relation_form(const json::Value& object) {
  RelationForm form;
  const json::Value* alt = object.find("alt");
  // alt and variants are optional and read only when they have the right JSON type. A wrongly
  // typed member is ignored, but a correctly typed one that fails to build fails the form.
  if (alt && alt->is_object()) {
    auto built = build_num_expr(*alt);
    if (!built) return std::unexpected(std::move(built.error()));
    form.alt = std::move(*built);
  }
  const json::Value* variants = object.find("variants");
  if (variants && variants->is_array()) {
    auto built = num_expr_list(*variants);
    if (!built) return std::unexpected(std::move(built.error()));
    form.variants = std::move(*built);
  }
  // form, terms and bounded_terms are all required, in that order of checking.
  auto main_form = expr_field(object, "form");
  if (!main_form) return std::unexpected(std::move(main_form.error()));
  form.form = std::move(*main_form);
  auto terms = expr_list_field(object, "terms");
  if (!terms) return std::unexpected(std::move(terms.error()));
  form.terms = std::move(*terms);
  auto bounded_terms = expr_list_field(object, "bounded_terms");
  if (!bounded_terms) return std::unexpected(std::move(bounded_terms.error()));
  form.bounded_terms = std::move(*bounded_terms);
  return form;
}

std::expected<Relation, std::string> read_relation(const json::Value& object) {
  Relation relation;
  const json::Value* symbols = object.find("symbols");
  // symbols must be an object; this is checked before anything else is read.
  if (!symbols || !symbols->is_object()) return std::unexpected("no symbols");
  // The key is read early because default_value_field puts it into its error message.
  const std::string relation_key = text_field(object, "key");
  // The order list decides which symbols are read and in what order. Symbols described but not
  // listed are ignored, and a name listed twice is read twice.
  for (const std::string& name : text_list_field(object, "order")) {
    const json::Value* record = symbols->find(name);
    // A name the symbols do not describe is broken data: the load fails.
    if (!record) return std::unexpected("no symbol " + name);
    RelationSymbol symbol;
    symbol.name = name;
    // A default is read only when both the record and its default member are objects; otherwise
    // default_value stays unset.
    const json::Value* default_record = record->is_object() ? record->find("default") : nullptr;
    if (default_record && default_record->is_object()) {
      SymbolDefault fallback;
      auto value = default_value_field(*default_record, relation_key);
      if (!value) return std::unexpected(std::move(value.error()));
      fallback.value = *value;
      fallback.unit = text_field(*default_record, "unit");
      const json::Value* assumption = default_record->find("assumption");
      // assumption stays unset unless the member is a string.
      if (assumption && assumption->is_string()) fallback.assumption = assumption->as_string();
      fallback.unless = text_list_field(*default_record, "unless");
      symbol.default_value = std::move(fallback);
    }
    symbol.role = text_or(*record, "role", "plain");
    symbol.sign = text_or(*record, "sign", "any");
    symbol.kind = text_field(*record, "kind");
    symbol.desc = text_field(*record, "desc");
    relation.symbols.push_back(std::move(symbol));
  }

  const json::Value* forms = object.find("forms");
  if (!forms || !forms->is_object()) return std::unexpected("no forms");
  for (const json::Member& member : forms->as_object().members()) {
    // Every member must be an array of forms; one non-array member fails the whole relation.
    if (!member.value.is_array()) return std::unexpected("bad forms");
    std::vector<RelationForm> list;
    for (const json::Value& item : member.value.as_array()) {
      auto form = read_relation_form(item);
      if (!form) return std::unexpected(std::move(form.error()));
      list.push_back(std::move(*form));
    }
    // If the object yields a key twice, the later list replaces the earlier one.
    relation.forms.insert_or_assign(member.key, std::move(list));
  }

  relation.key = relation_key;
  relation.name = text_field(object, "name");
  relation.equation = text_field(object, "equation");
  relation.lhs = text_field(object, "lhs");
  relation.assumptions = text_list_field(object, "assumptions");
  relation.requires_ = text_list_field(object, "requires");
  relation.excludes = text_list_field(object, "excludes");
  relation.dimensions_consistent = flag_field(object, "dimensions_consistent", false);
  // Both residual lists are required; a relation without them fails the load.
  auto residual_terms = expr_list_field(object, "residual_terms");
  if (!residual_terms) return std::unexpected(std::move(residual_terms.error()));
  relation.residual_terms = std::move(*residual_terms);
  auto residual_bounded = expr_list_field(object, "residual_bounded");
  if (!residual_bounded) return std::unexpected(std::move(residual_bounded.error()));
  relation.residual_bounded = std::move(*residual_bounded);
  relation.family = text_field(object, "family");
  relation.examples = text_list_field(object, "examples");
  return relation;
}

}  // namespace

std::expected<Engine, std::string> load_model_pack(std::string_view text) {
  auto document = json::parse(text);
  // A parse failure returns the JSON reader's error text.
  if (!document) return std::unexpected(document.error().text());
  const json::Value& root = *document;

  Engine engine;
  const json::Value* kinds = root.find("kinds");
  // Kinds are required and read first. insert_or_assign lets a repeated name's later record
  // replace the earlier one.
  if (!kinds || !kinds->is_object()) return std::unexpected("no kinds");
  for (const json::Member& member : kinds->as_object().members()) {
    auto kind = read_kind(member.key, member.value);
    if (!kind) return std::unexpected(std::move(kind.error()));
    engine.kinds.insert_or_assign(member.key, std::move(*kind));
  }

  const json::Array* relations = array_field(root, "relations");
  // Relations are a required array, while procedures below are optional.
  if (!relations) return std::unexpected("no relations");
  for (const json::Value& item : *relations) {
    auto relation = read_relation(item);
    if (!relation) return std::unexpected(std::move(relation.error()));
    engine.relations.push_back(std::move(*relation));
  }

  if (const json::Array* items = array_field(root, "procedures")) {
    engine.procedures.reserve(items->size());
    for (const json::Value& item : *items) {
      auto procedure = read_procedure(item);
      if (!procedure) return std::unexpected(std::move(procedure.error()));
      engine.procedures.push_back(std::move(*procedure));
    }
  }
  // The index is built only after every procedure is in place, so each place is its final
  // position; nothing in this load reorders the vector afterwards.
  for (std::size_t place = 0; place < engine.procedures.size(); ++place) {
    engine.procedure_places.emplace(engine.procedures[place].key, place);
  }
  // Every input's kind found once; the inputs of one kind share one copy.
  std::unordered_map<std::string_view, std::shared_ptr<const Kind>> found_kinds;
  for (Procedure& procedure : engine.procedures) {
    for (InputSpec& spec : procedure.inputs) {
      // Inputs of kind "number", and those whose kind is not in kinds, keep an empty found_kind.
      if (spec.kind == "number") continue;
      const Kind* kind = engine.find_kind(spec.kind);
      if (!kind) continue;
      // operator[] creates an empty slot the first time a kind is seen; it is filled once, and
      // later inputs of that kind reuse it.
      std::shared_ptr<const Kind>& shared = found_kinds[spec.kind];
      if (!shared) shared = std::make_shared<const Kind>(*kind);
      spec.found_kind = shared;
    }
  }

  const json::Value* labels = root.find("labels");
  if (labels && labels->is_object()) {
    for (const json::Member& member : labels->as_object().members()) {
      // A label must be an array of exactly two elements; anything else is skipped without error.
      if (!member.value.is_array() || member.value.as_array().size() != 2) continue;
      const json::Array& pair = member.value.as_array();
      // A non-string element becomes empty text rather than failing the label.
      auto text_of = [](const json::Value& v) { return v.is_string() ? v.as_string() : std::string(); };
      engine.labels.insert_or_assign(member.key, Label{text_of(pair[0]), text_of(pair[1])});
    }
  }

  engine.model = text_field(root, "model");
  engine.distribution = text_field(root, "distribution");
  engine.version = text_field(root, "version");

  // terms and forms are copied as raw JSON without validation. An absent member leaves the
  // engine's default, and forms is taken only when it is an array.
  if (const json::Value* terms = root.find("terms")) engine.terms = *terms;
  if (const json::Array* forms = array_field(root, "forms")) engine.forms = *forms;
  return engine;
}

}  // namespace ov::core
