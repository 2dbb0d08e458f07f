#include "engine/core/solve.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/chars.hpp"
#include "engine/base/short_decimal.hpp"
#include "engine/core/coerce.hpp"
#include "engine/core/expr_bounds.hpp"
#include "engine/core/num_expr.hpp"
#include "engine/core/relation.hpp"
#include "engine/base/number_text.hpp"
#include "engine/core/units.hpp"
#include "engine/runtime/work.hpp"

namespace ov::core {

using namespace std::string_view_literals;

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();


// A decimal float text as the engine reads it: optional sign, digits,
// optional fraction and exponent, or inf, infinity and nan in any case.
// Digit separators are not part of it.
std::optional<double> read_decimal(std::string_view text) {
  if (const std::optional<double> exact = base::read_short_decimal(text)) return exact;
  if (text.empty() || text.find('_') != std::string_view::npos) return std::nullopt;
  return base::parse_float_text(text);
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A decimal float text without letters other than the exponent's e, so
// "inf" and "nan" are refused here. Other alphabetic characters are never
// ASCII digits and fail the float reader.
std::optional<double> read_letterless_decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (is_ascii_letter(c) && c != 'e' && c != 'E') return std::nullopt;
  }
  return read_decimal(text);
}

// A plain number as written: its value, and whether it was written as a
// percentage, which only an input marked for one takes.
struct PlainNumber {
  double value = 0.0;
  bool percent = false;
};

std::optional<PlainNumber> read_plain_text(std::string_view text) {
  std::string packed;
  packed.reserve(text.size());
  for (char32_t c : base::collect_chars(text)) {
    if (!base::is_white_space(c)) base::append_utf8(packed, c);
  }
  std::size_t slash = packed.find('/');
  if (slash != std::string::npos) {
    std::optional<double> numerator = read_decimal(std::string_view(packed).substr(0, slash));
    std::optional<double> denominator = read_decimal(std::string_view(packed).substr(slash + 1));
    if (!numerator || !denominator || *denominator == 0.0) return std::nullopt;
    return PlainNumber{*numerator / *denominator};
  }
  // A percentage: a finite number with one "%" after it ("95%", "95 %") is
  // its hundredth, divided as the question reader divides a percentage, so
  // "95%" is the same double as "0.95".
  if (packed.ends_with('%')) {
    const std::optional<double> percent = read_letterless_decimal(std::string_view(packed).substr(0, packed.size() - 1));
    if (!percent || !std::isfinite(*percent)) return std::nullopt;
    return PlainNumber{*percent / 100.0, true};
  }
  const std::optional<double> number = read_letterless_decimal(packed);
  if (!number) return std::nullopt;
  return PlainNumber{*number};
}

std::optional<PlainNumber> read_plain_value(const InputValue& value) {
  switch (input_value_kind(value)) {
    case InputValueKind::Int:
      return PlainNumber{static_cast<double>(std::get<std::int64_t>(value))};
    case InputValueKind::Float:
      return PlainNumber{std::get<double>(value)};
    case InputValueKind::Str:
      return read_plain_text(std::get<std::string>(value));
    case InputValueKind::Json: {
      const json::Value& json_value = std::get<json::Value>(value);
      if (json_value.is_bool()) return PlainNumber{json_value.as_bool() ? 1.0 : 0.0};
      return std::nullopt;
    }
  }
  return std::nullopt;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The text without white space at either end. A text that begins and ends
// with a visible ASCII character, which is no white space and always stands
// for itself, is already that.
std::string_view trimmed(std::string_view text) {
  const auto visible = [](char c) { return c > ' ' && c < '\x7f'; };
  if (!text.empty() && visible(text.front()) && visible(text.back())) return text;
  return base::trim_white_space(text);
}

// The length of the leading number of a quantity text, or 0 when it does not
// start with one.
std::size_t number_length(std::string_view text) {
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t whole = digits();
  if (whole > 0) {
    if (i < text.size() && text[i] == '.') {
      ++i;
      digits();
    }
  } else {
    if (i >= text.size() || text[i] != '.') return 0;
    ++i;
    if (digits() == 0) return 0;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t mark = i;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) i = mark;
  }
  return i;
}

// A quantity value as a number and its unit text, which is the value's own
// (a view into it) or the default unit.
struct QuantityText {
  double number = 0.0;
  std::string_view unit;
  bool unit_given = false;
};

std::optional<QuantityText> read_quantity_text(const InputValue& value, std::string_view default_unit) {
  switch (input_value_kind(value)) {
    case InputValueKind::Int:
      return QuantityText{static_cast<double>(std::get<std::int64_t>(value)), default_unit};
    case InputValueKind::Float:
      return QuantityText{std::get<double>(value), default_unit};
    case InputValueKind::Str: {
      std::string_view text = std::get<std::string>(value);
      std::string_view without_space = trimmed(text);
      if (without_space.empty()) return std::nullopt;
      // Leading white space only: the number starts where the trimmed text does.
      std::string_view rest = text.substr(static_cast<std::size_t>(without_space.data() - text.data()));
      std::size_t length = number_length(rest);
      if (length == 0) return std::nullopt;
      std::optional<double> number = read_decimal(rest.substr(0, length));
      if (!number) return std::nullopt;
      std::string_view unit = trimmed(rest.substr(length));
      return QuantityText{*number, unit.empty() ? default_unit : unit, !unit.empty()};
    }
    case InputValueKind::Json:
      return std::nullopt;
  }
  return std::nullopt;
}

// The working state of one call: the SI value of every quantity given in
// first-given order, the accepted texts of text inputs, every converted
// input for the native procedure, and the refusal of each quantity whose
// value is no finite double, by name.
struct Working {
  SiList quantities;
  TextInputs text_inputs;
  InputMap input_map;
  std::vector<std::pair<std::string, std::string>> non_finite;
};

// The quantity of this name; only declared inputs are quantities, so the
// list is never longer than the declaration.
SiList::iterator find_quantity(SiList& quantities, std::string_view name) {
  return std::find_if(quantities.begin(), quantities.end(), [&](const auto& quantity) { return quantity.first == name; });
}

void record_quantity(Working& work, std::string_view name, double si_value) {
  // A repeated name takes the later value but keeps its first place. A
  // quantity enters the list and the input map together, and a name is a
  // quantity or a text input for good, so a name new to the map is new to
  // the list.
  if (const auto given = work.input_map.find(name); given != work.input_map.end()) {
    given->second = si_value;
    const auto earlier = find_quantity(work.quantities, name);
    if (earlier != work.quantities.end()) {
      earlier->second = si_value;
      return;
    }
  } else {
    work.input_map.append(name, si_value);
  }
  work.quantities.emplace_back(name, si_value);
}

// The quantities by name, for the formulas and conditions.
Bindings bindings_of(const SiList& quantities) {
  Bindings bindings;
  bindings.reserve(quantities.size());
  for (const auto& [name, value] : quantities) bindings.emplace(name, value);
  return bindings;
}

// Takes a quantity or plain number as typed and in SI units. One that is no
// finite double is refused at once by a procedure without native code, whose
// formulas have nothing to say of it; a native body sees it first and may
// refuse it in its own words (run_native).
std::optional<Answer> take_quantity(const Procedure& procedure, const std::string& name, const InputValue& value,
                                    double typed, double in_si, Working& work) {
  std::erase_if(work.non_finite, [&name](const auto& refusal) { return refusal.first == name; });
  if (!std::isfinite(in_si)) {
    std::string message = non_finite_input_message(name, value, typed, in_si);
    if (!procedure.native) return failed_answer("INVALID_INPUT", message);
    work.non_finite.emplace_back(name, std::move(message));
  }
  record_quantity(work, name, in_si);
  return std::nullopt;
}

// Checks and converts one given input; an Answer when it cannot be used.
std::optional<Answer> take_input(const Engine& engine, const Procedure& procedure, std::string_view key,
                                 const std::string& name, const InputValue& value, Working& work) {
  const InputSpec* spec = procedure.find_input(name);
  if (!spec) {
    std::vector<std::string> takes;
    takes.reserve(procedure.inputs.size());
    for (const InputSpec& input : procedure.inputs) takes.push_back(input.symbol + " (" + input.meaning + ")");
    return failed_answer("INVALID_INPUT", "'" + name + "' is not an input of " + std::string(key) +
                                              ". It takes: " + base::join_texts(takes, ", ") + ".");
  }

  const bool quantity = spec->type.empty() || spec->type == "number"sv;
  if (!quantity) {
    if (spec->type != "choice"sv && !procedure.native) {
      return failed_answer("INVALID_INPUT", name + ": a " + spec->type + " input is not supported by this build.");
    }
    auto coerced = coerce_input(*spec, value);
    if (!coerced) {
      if (!coerced.error().is_wrong_kind()) return failed_answer("INVALID_INPUT", coerced.error().message + ".");
      return failed_answer("INVALID_INPUT",
                           name + ": expected a " + spec->type + ", got " + input_value_repr(value) + ".");
    }
    if (const auto* text = std::get_if<std::string>(&*coerced)) work.text_inputs.insert_or_assign(name, *text);
    work.input_map.insert_or_assign(name, std::move(*coerced));
    return std::nullopt;
  }

  const Kind* kind = spec->kind == "number"sv ? nullptr : engine.input_kind(*spec);
  if (!kind) {
    std::optional<PlainNumber> x = read_plain_value(value);
    if (!x) return failed_answer("INVALID_INPUT", name + "=" + input_value_repr(value) + " is not a number.");
    // A percentage of a count, a stress or a strain would be read a hundred
    // times too small; only a fraction of one takes it.
    if (x->percent && !spec->percent) {
      return failed_answer("INVALID_INPUT", name + "=" + input_value_repr(value) + " is a percentage, but " + name +
                                                " (" + spec->meaning + ") takes a plain number in its own unit.");
    }
    return take_quantity(procedure, name, value, x->value, x->value, work);
  }

  auto cannot_read = [&] {
    return failed_answer("INVALID_INPUT", "cannot read " + name + "=" + input_value_repr(value) +
                                              ": give a number and a unit of " + base::underscores_as_spaces(kind->name) +
                                              " (e.g. '3 " + kind->unit + "').");
  };
  std::optional<QuantityText> given = read_quantity_text(value, kind->unit);
  if (!given) return cannot_read();
  const std::expected<Unit, std::string>& unit = kept_unit_reading(given->unit);
  if (!unit) return cannot_read();
  if (!same_dimensions(unit->dims, kind->dims)) {
    return failed_answer("INVALID_INPUT", name + " is a " + base::underscores_as_spaces(kind->name) +
                                              ": its unit must be like " + kind->unit + ", not '" +
                                              std::string(given->unit) + "'.");
  }
  return take_quantity(procedure, name, value, given->number, to_si(given->number, *unit, kind->difference), work);
}

// Whether a condition's value compared with zero holds; NaN never does.
bool condition_holds(std::string_view op, double x) {
  if (op == ">") return x > 0;
  if (op == "<") return x < 0;
  if (op == ">=") return x >= 0;
  if (op == "<=") return x <= 0;
  if (op == "!=") return std::fabs(x) > 1e-12;
  return false;
}

double condition_value(const NumExpr& diff, const Bindings& bindings) {
  auto value = eval_complex(diff, bindings);
  if (!value) return not_a_number;
  if (std::fabs(value->im) <= 1e-12 * std::max(std::fabs(value->re), 1.0)) return value->re;
  return not_a_number;
}

// A body's refusal in its own words, not the range message of its wrapper.
bool refused_in_own_words(const NativeResult& result) {
  const auto* error = std::get_if<NativeResult::Error>(&result.result);
  return error && error->message != range_message;
}

Answer run_native(const Engine& engine, const Procedure& procedure, std::string_view key, SiList si,
                  Working& work) {
  if (!engine.native_hook) return internal_error_answer();
  NativeResult result = engine.native_hook(key, work.input_map);
  // Whatever else a body makes of a quantity that is no finite double
  // (outputs, a value beyond the doubles, a failure), it is no answer: the
  // first such quantity is refused by name.
  if (!work.non_finite.empty() && !refused_in_own_words(result)) {
    const auto first = std::ranges::find_if(si, [](const auto& quantity) { return !std::isfinite(quantity.second); });
    const auto refusal = std::ranges::find(work.non_finite, first->first, &std::pair<std::string, std::string>::first);
    return failed_answer("INVALID_INPUT", refusal->second);
  }
  if (auto* error = std::get_if<NativeResult::Error>(&result.result)) {
    return procedure_error_answer(procedure, si, error->message);
  }
  auto* ok = std::get_if<NativeResult::Ok>(&result.result);
  if (!ok) return internal_error_answer();
  std::vector<ValueEntry> entries(ok->outputs.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto& [name, value] = ok->outputs[i];
    ValueEntry& entry = entries[i];
    if (const OutputSpec* output = procedure.find_output(name)) entry.unit = display_unit(engine, output->kind);
    entry.name = std::move(name);
    entry.value = std::move(value);
  }
  return solved_answer(procedure, std::move(entries), ok->residual, std::move(si), work.text_inputs, engine);
}

// A procedure without native code: every output from its formula, then the
// equations as the check. The range rule is that of the native procedures:
// an input below the normal doubles has lost digits before any step, and a
// formula that gives no finite value from its inputs, all finite since
// take_input, overflowed on the way; both get the range message. A formula
// that fails is the knowledge base's concern.
Answer run_formulas(const Engine& engine, const Procedure& procedure, SiList si, const Working& work) {
  const auto any_quantity = [&si](auto test) {
    return std::ranges::any_of(si, [&test](const auto& quantity) { return test(quantity.second); });
  };
  if (any_quantity(rt::subnormal_double)) {
    return procedure_error_answer(procedure, si, range_message);
  }
  const Bindings quantity_values = bindings_of(si);
  std::vector<ValueEntry> entries;
  entries.reserve(procedure.outputs.size());
  for (const OutputSpec& output : procedure.outputs) {
    if (!output.expr) return internal_error_answer();
    auto value = eval_complex(*output.expr, quantity_values);
    if (!value) return internal_error_answer();
    if (!std::isfinite(value->re) || !std::isfinite(value->im)) {
      return procedure_error_answer(procedure, si, range_message);
    }
    if (std::fabs(value->im) > 1e-12 * std::max(std::fabs(value->re), 1.0)) {
      return procedure_error_answer(procedure, si, output.symbol + " has no real value for these inputs");
    }
    if (std::fabs(value->re) < std::numeric_limits<double>::min()) {
      std::optional<double> estimate = log10_estimate(*output.expr, quantity_values);
      if (estimate && std::isfinite(*estimate) && *estimate < -307) {
        return procedure_error_answer(procedure, si,
                                      "with these inputs, " + output.symbol + " comes out at about 1e" +
                                          base::whole_floor_text(*estimate) +
                                          ", smaller than the smallest number this program can represent (about "
                                          "1e-308): it is effectively zero");
      }
    }
    entries.push_back(ValueEntry{output.symbol, value->re + 0.0, display_unit(engine, output.kind)});
  }

  Bindings check_values = quantity_values;
  for (const ValueEntry& entry : entries) check_values.insert_or_assign(entry.name, std::get<double>(entry.value));
  double residual = 0.0;
  for (const Equation& equation : procedure.equations) {
    auto lhs = eval_complex(equation.lhs, check_values);
    auto rhs = eval_complex(equation.rhs, check_values);
    double error = std::numeric_limits<double>::infinity();
    if (lhs && rhs) {
      const double difference = std::hypot(lhs->re - rhs->re, lhs->im - rhs->im);
      const double scale = std::hypot(lhs->re, lhs->im) + std::hypot(rhs->re, rhs->im);
      error = difference / std::max(scale, 1.0);
    }
    if (error > residual) residual = error;
  }
  return solved_answer(procedure, std::move(entries), residual, std::move(si), work.text_inputs, engine);
}

}  // namespace

std::optional<double> read_plain_number(const InputValue& value) {
  const std::optional<PlainNumber> read = read_plain_value(value);
  if (!read) return std::nullopt;
  return read->value;
}

std::string non_finite_input_message(std::string_view name, const InputValue& value, double typed, double in_si) {
  const std::string given = std::string(name) + "=" + input_value_repr(value);
  if (std::isnan(in_si)) return given + " is not a number.";
  return given + " lies beyond the range of double-precision numbers (about 1.8e308)" +
         (std::isfinite(typed) ? " once converted to SI units" : "") + ".";
}

std::optional<NumberAndUnit> read_number_and_unit(const InputValue& value, std::string_view default_unit) {
  const std::optional<QuantityText> read = read_quantity_text(value, default_unit);
  if (!read) return std::nullopt;
  return NumberAndUnit{read->number, std::string(read->unit), read->unit_given};
}

// The target matters only to relations; a procedure computes all its outputs.
Answer solve(const Engine& engine, std::string_view key, const RequestInputs& inputs,
             const std::optional<std::string>& target) {
  const Procedure* procedure = engine.find_procedure_by_key(key);
  if (!procedure) {
    if (const Relation* relation = engine.find_relation(key)) return solve_relation(engine, key, *relation, inputs, target);
    return failed_answer("INVALID_INPUT", "unknown capability '" + std::string(key) + "'");
  }

  Working work;
  work.quantities.reserve(inputs.size());
  work.input_map.reserve(inputs.size());
  for (const auto& [name, value] : inputs) {
    if (std::optional<Answer> refusal = take_input(engine, *procedure, key, name, value, work)) return *refusal;
  }

  std::vector<std::string> missing_symbols;
  std::vector<std::string> missing_meanings;
  for (const InputSpec& spec : procedure->inputs) {
    if (spec.required && !work.input_map.contains(spec.symbol)) {
      missing_symbols.push_back(spec.symbol);
      missing_meanings.push_back(spec.meaning);
    }
  }
  if (!missing_symbols.empty()) {
    return failed_answer("NEEDS_INPUT", std::string(key) + " needs " + base::join_texts(missing_symbols, ", ") + " (" +
                                            base::join_texts(missing_meanings, "; ") +
                                            "). Example: " + procedure->structured_example + ".");
  }

  SiList& si = work.quantities;
  for (const InputSpec& spec : procedure->inputs) {
    if (spec.kind != "integer"sv) continue;
    const auto found = find_quantity(si, spec.symbol);
    if (found == si.end()) continue;
    const double x = found->second;
    if (!(x == std::trunc(x))) {
      return procedure_error_answer(*procedure, si, spec.symbol + " must be a whole number");
    }
  }

  if (!procedure->conditions.empty()) {
    const Bindings quantity_values = bindings_of(si);
    for (const Condition& condition : procedure->conditions) {
      if (!condition_holds(condition.op, condition_value(condition.diff, quantity_values))) {
        return procedure_error_answer(*procedure, si,
                                      "the condition " + condition.text + " does not hold for these inputs");
      }
    }
  }

  if (procedure->native) return run_native(engine, *procedure, key, std::move(si), work);
  return run_formulas(engine, *procedure, std::move(si), work);
}

}  // namespace ov::core
