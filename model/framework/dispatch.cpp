/*
 * Builds the capability table once from the topic files' rows and serves the engine's native hook
 * through it. Each row's input text is split into symbols, with an optional default after "=", and
 * checked against the body's parameter count. A call finds the entry by key, orders the given
 * inputs into arguments, clears the range note, runs the body and hands the outcome to the check
 * wrapper. Inputs below the normal doubles then turn any answer that is not an error into the
 * range message.
 */
#include "model/framework/dispatch.hpp"

#include <charconv>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "engine/runtime/procedure_io.hpp"
#include "engine/runtime/work.hpp"
#include "model/framework/check.hpp"
#include "model/procedures/beams.hpp"
#include "model/procedures/columns.hpp"
#include "model/procedures/failure.hpp"
#include "model/procedures/fatigue.hpp"
#include "model/procedures/machine_elements.hpp"
#include "model/procedures/sections.hpp"
#include "model/procedures/statics.hpp"
#include "model/procedures/stress.hpp"
#include "model/procedures/structures.hpp"
#include "model/procedures/torsion.hpp"
#include "model/procedures/vessels.hpp"
#include "model/procedures/vibrations.hpp"

namespace me {

namespace rt = ov::rt;

namespace {

DispatchInput read_input(std::string_view text) {
  DispatchInput input;
  // Text without "=" is a required input: the whole text is the symbol, and absent stays Required.
  const std::size_t equals = text.find('=');
  input.symbol = std::string(text.substr(0, equals));
  if (equals == std::string_view::npos) return input;
  const std::string_view value = text.substr(equals + 1);
  const auto read = [&](auto& number) {
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole value must parse, so a default such as "1.5x" or an empty one stops the table from
    // being built.
    if (error != std::errc() || end != value.data() + value.size()) {
      throw std::logic_error("dispatch table: bad default " + std::string(text));
    }
  };
  if (value == "None") {
    input.absent = DispatchInput::Absent::None;
  } else if (value.find_first_of(".e") != std::string_view::npos) {
    input.absent = DispatchInput::Absent::Float;
    read(input.float_default);
  } else {
    input.absent = DispatchInput::Absent::Int;
    read(input.int_default);
  }
  return input;
}

DispatchEntry read_row(const DispatchRow& row) {
  DispatchEntry entry{row.key, {}, row.body};
  std::string_view rest = row.inputs;
  // Symbols are separated by single spaces: "pi po a b r=None" gives five inputs, and only the
  // last, r, is optional with None.
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    entry.inputs.push_back(read_input(rest.substr(0, space)));
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  // Only rows that have a body are checked, so a row without one may list any inputs.
  if (row.body && row.arity != entry.inputs.size()) {
    throw std::logic_error("dispatch table: the body of " + std::string(row.key) + " takes " +
                           std::to_string(row.arity) + " inputs");
  }
  return entry;
}

// Entries follow the order of this list of topics and then each topic's row order.
std::vector<DispatchEntry> build_table() {
  const std::span<const DispatchRow> topics[] = {
      beams_procedures(),
      columns_procedures(),
      failure_procedures(),
      fatigue_procedures(),
      machine_elements_procedures(),
      sections_procedures(),
      statics_procedures(),
      stress_procedures(),
      structures_procedures(),
      torsion_procedures(),
      vessels_procedures(),
      vibrations_procedures(),
  };
  std::vector<DispatchEntry> table;
  for (const std::span<const DispatchRow> rows : topics) {
    for (const DispatchRow& row : rows) table.push_back(read_row(row));
  }
  return table;
}

}  // namespace

rt::ScriptValue DispatchInput::default_value() const {
  switch (absent) {
    case Absent::Float:
      return ScriptValue::from_float(float_default);
    case Absent::Int:
      return ScriptValue::from_int(int_default);
    case Absent::Required:
    case Absent::None:
      break;
  }
  return ScriptValue::none();
}

const std::vector<DispatchEntry>& dispatch_table() {
  // Built on the first call only; a bad row throws there, from the first lookup onward.
  static const std::vector<DispatchEntry> table = build_table();
  return table;
}

const DispatchEntry* find_dispatch_entry(std::string_view key) {
  // A figure asks for one capability many times over: the entry found last
  // on this thread is tried first.
  thread_local const DispatchEntry* last = nullptr;
  if (last != nullptr && last->key == key) return last;
  // The keys view the entries' own key texts, so the map stays valid only because the table is a
  // static that never changes; for a repeated key, emplace keeps the first entry.
  static const auto by_key = [] {
    std::unordered_map<std::string_view, const DispatchEntry*> map;
    for (const DispatchEntry& entry : dispatch_table()) map.emplace(entry.key, &entry);
    return map;
  }();
  const auto found = by_key.find(key);
  if (found == by_key.end()) return nullptr;
  last = found->second;
  return last;
}

std::optional<Arguments> dispatch_arguments(const DispatchEntry& entry, const InputMap& inputs) {
  Arguments arguments;
  arguments.reserve(entry.inputs.size());
  // The inputs are usually given in the entry's order: each is looked for
  // first just after the one found before it.
  auto expected = inputs.begin();
  for (const DispatchInput& input : entry.inputs) {
    const auto given = inputs.find(input.symbol, expected);
    if (given != inputs.end()) {
      arguments.push_back(rt::value_from_input(given->second));
      expected = std::next(given);
    } else if (input.required()) {
      return std::nullopt;
    } else {
      // For an absent optional input, None, float or int, by its default kind.
      arguments.push_back(input.default_value());
    }
  }
  return arguments;
}

NativeResult native_dispatch(std::string_view key, const InputMap& inputs) {
  const DispatchEntry* entry = find_dispatch_entry(key);
  if (!entry) return {NativeResult::NotHandled{}};
  std::optional<Arguments> arguments = dispatch_arguments(*entry, inputs);
  if (!arguments) return {NativeResult::NotHandled{}};
  // Cleared so the range note that check_procedure reads comes from this body run alone.
  ov::rt::take_range_left();
  ScriptResult outcome = entry->body(*arguments);
  NativeResult result = check_procedure(*entry, std::move(outcome), inputs);
  // An input below the normal doubles has lost digits before any step: the
  // body may refuse it in its own words, but nothing else it makes of it is
  // an answer.
  if (input_below_normal(inputs) && !std::holds_alternative<NativeResult::Error>(result.result)) {
    return {NativeResult::Error{std::string(range_message)}};
  }
  return result;
}

}  // namespace me
