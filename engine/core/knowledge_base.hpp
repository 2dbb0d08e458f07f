// The knowledge base and the Engine record: the capabilities with their
// inputs, outputs, conditions and equations, the quantity kinds, the labels,
// the worked questions and the native hook, loaded once from the embedded
// JSON document and then read by every thread without locks.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/base/chars.hpp"
#include "engine/core/answer.hpp"
#include "engine/core/num_expr.hpp"
#include "engine/core/units.hpp"
#include "engine/json/json.hpp"
#include "engine/runtime/procedure_io.hpp"

namespace ov::core {

// A quantity kind: its display unit, its eight dimension exponents (mass,
// length, time, electric current, temperature, amount of substance, luminous
// intensity, angle) and whether it is a difference (no offset on conversion).
struct Kind {
  std::string name;
  std::string unit;
  Dims dims{};
  bool difference = false;
};

// A numeric bound of an input: its value and its display text ("1", "0.5").
struct Bound {
  double value = 0.0;
  std::string text;
};

// One declared input of a procedure.
struct InputSpec {
  std::optional<std::uint64_t> min_length;
  std::optional<std::uint64_t> max_length;
  std::string symbol;
  std::string kind;
  std::string meaning;
  std::string type;
  std::vector<std::string> choices;
  std::optional<Bound> min;
  std::optional<Bound> max;
  bool required = true;
  // A plain number that is a fraction of one (a reliability, a damping
  // ratio): only such an input takes a percentage, "95%" as 0.95.
  bool percent = false;
  // The kind `kind` names, found once when the knowledge base is loaded, so a
  // solve need not look it up; empty for "number", for a kind the engine does
  // not know and for a declaration made elsewhere.
  std::shared_ptr<const Kind> found_kind;
};

// One declared output; expr is the formula of a procedure that is not native.
struct OutputSpec {
  std::string symbol;
  std::string kind;
  std::string meaning;
  std::optional<NumExpr> expr;
};

// A condition on the inputs: diff compared with zero by op.
struct Condition {
  std::string text;
  NumExpr diff;
  std::string op;
};

struct Equation {
  NumExpr lhs;
  NumExpr rhs;
};

struct Procedure {
  std::string key;
  std::string name;
  std::string method;
  std::string primary;
  std::vector<InputSpec> inputs;
  std::vector<OutputSpec> outputs;
  std::vector<Condition> conditions;
  std::vector<Equation> equations;
  std::vector<std::string> assumptions;
  std::string structured_example;
  std::string topic;
  std::vector<std::string> keywords;
  std::vector<std::string> templates;
  std::vector<std::string> questions;
  bool native = false;

  // The first declared input with this symbol, or nullptr.
  const InputSpec* find_input(std::string_view symbol) const;
  // The first declared output with this symbol, or nullptr.
  const OutputSpec* find_output(std::string_view symbol) const;
};

// The documented value a relation symbol takes when it is not given.
struct SymbolDefault {
  std::string unit;
  std::vector<std::string> unless;
  std::optional<std::string> assumption;
  double value = 0.0;
};

// One symbol of a relation; sign is "any", "nonnegative" or "positive".
struct RelationSymbol {
  std::string name;
  std::string kind;
  std::string role;
  std::string sign;
  std::string desc;
  std::optional<SymbolDefault> default_value;  // "default" in the document
};

// One ready-solved form of a symbol, with the variants that may compute it
// more accurately and an alternative for when the form overflows.
struct RelationForm {
  std::vector<NumExpr> variants;
  std::vector<NumExpr> terms;
  std::vector<NumExpr> bounded_terms;
  NumExpr form;
  std::optional<NumExpr> alt;
};

// An equation between named symbols, solved for whichever one is asked for;
// forms maps a symbol name to the forms that compute it.
struct Relation {
  std::string key;
  std::string name;
  std::string equation;
  std::string lhs;
  std::vector<RelationSymbol> symbols;
  std::vector<std::string> assumptions;
  std::vector<std::string> requires_;  // "requires" in the document
  std::vector<std::string> excludes;
  std::vector<NumExpr> residual_terms;
  std::vector<NumExpr> residual_bounded;
  std::string family;
  std::vector<std::string> examples;
  std::unordered_map<std::string, std::vector<RelationForm>> forms;
  bool dimensions_consistent = false;

  // The symbol of this name, or nullptr.
  const RelationSymbol* find_symbol(std::string_view name) const;
};

// A phrase's quantity kind and role.
struct Label {
  std::string kind;
  std::string role;
};

// The coerced inputs of a native call by input symbol, each symbol once, in
// the order the symbols were first given. A call has a few inputs, so they
// are kept as one flat list and a symbol is found by comparing texts, with
// neither a hash nor an allocation per input.
class InputMap {
 public:
  using value_type = std::pair<std::string, rt::NativeInput>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  InputMap() = default;
  // The entries in order; a symbol listed again keeps its first input.
  InputMap(std::initializer_list<value_type> entries);

  iterator find(std::string_view symbol);
  const_iterator find(std::string_view symbol) const;
  // The same, looking first at the entry where the symbol is expected.
  const_iterator find(std::string_view symbol, const_iterator expected) const;
  bool contains(std::string_view symbol) const { return find(symbol) != end(); }
  // The input of this symbol; std::out_of_range when there is none.
  const rt::NativeInput& at(std::string_view symbol) const;

  // Adds the input unless the symbol has one; the symbol's entry and whether
  // it was added.
  std::pair<iterator, bool> emplace(std::string symbol, rt::NativeInput input);
  // Adds the input, or replaces the input of a symbol that has one in place.
  void insert_or_assign(std::string_view symbol, rt::NativeInput input);
  // Adds the input of a symbol that has none.
  void append(std::string_view symbol, rt::NativeInput input) {
    entries_.emplace_back(std::string(symbol), std::move(input));
  }

  void reserve(std::size_t count) { entries_.reserve(count); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  std::vector<value_type> entries_;
};

// What a native procedure gives back: the outputs with the residual of the
// check run, a validation message, or a sign that the call was not handled.
struct NativeResult {
  struct Ok {
    std::vector<std::pair<std::string, OutputValue>> outputs;
    double residual = 0.0;
  };
  struct Error {
    std::string message;
  };
  struct NotHandled {};

  std::variant<Ok, Error, NotHandled> result;
};

// The native hook: the capability key and the coerced inputs.
using NativeHook = NativeResult (*)(std::string_view key, const InputMap& inputs);

using base::TextHash;

// The loaded knowledge base. Read-only once loaded, apart from the one-time
// setting of the native hook by the model record.
struct Engine {
  std::string model;
  std::string distribution;
  std::string version;
  std::vector<Relation> relations;
  std::vector<Procedure> procedures;
  std::vector<json::Value> forms;
  json::Value terms;
  std::unordered_map<std::string, Kind, TextHash, std::equal_to<>> kinds;
  std::unordered_map<std::string, Label> labels;
  NativeHook native_hook = nullptr;
  // The place of the first procedure of each key, made when the knowledge
  // base is loaded; a key it lacks or places wrongly (procedures added or
  // moved since) is looked for along the list.
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> procedure_places;

  // The first procedure or relation with this key, or nullptr.
  const Procedure* find_procedure_by_key(std::string_view key) const;
  const Relation* find_relation(std::string_view key) const;
  // The kind of this name, or nullptr.
  const Kind* find_kind(std::string_view name) const;
  // The kind of an input: the one found at loading, else the one of its
  // kind's name.
  const Kind* input_kind(const InputSpec& spec) const {
    return spec.found_kind ? spec.found_kind.get() : find_kind(spec.kind);
  }
};

// Builds the Engine from the knowledge-base text, or gives the one message
// that says why the document cannot be used. The hook is left empty.
std::expected<Engine, std::string> load_model_pack(std::string_view text);

}  // namespace ov::core
