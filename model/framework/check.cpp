#include "model/framework/check.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <variant>

#include "engine/runtime/builtins.hpp"
#include "engine/runtime/containers.hpp"
#include "engine/runtime/equality.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/ordering.hpp"
#include "engine/runtime/procedure_io.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/runtime/work.hpp"

namespace me {

namespace rt = ov::rt;
using ScriptError = rt::ScriptError;

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// OV_DEBUG counts as set whenever it is defined; it is read on every use.
bool debug_enabled() { return std::getenv("OV_DEBUG") != nullptr; }

// One diagnostic line, written whole.
void diagnose(const std::string& line) {
  const std::string whole = line + "\n";
  std::fwrite(whole.data(), 1, whole.size(), stderr);
}

ScriptValue infinite_residual() { return ScriptValue::from_float(infinity); }

// The runtime's max of two values: the second only when it compares greater.
ScriptResult larger(const ScriptValue& current, const ScriptValue& candidate) {
  return rt::is_truthy(OV_TRY(rt::op_lt(current, candidate))) ? candidate : current;
}

// float() of one side of a distance; nothing for the values that have no
// float (None, tuples, dicts, complex numbers), other errors passed on.
rt::Fallible<std::optional<double>> distance_operand(const ScriptValue& v) {
  if (v.is_float()) return v.as_float();  // float(x) is x
  rt::ScriptResult x = rt::builtin_float(v);
  if (x) return x->as_float();
  const ScriptError& error = x.error();
  if (error.variant == ScriptError::Variant::Type || error.variant == ScriptError::Variant::Value ||
      (error.variant == ScriptError::Variant::Other && error.message == "TypeError")) {
    return std::optional<double>();
  }
  return rt::fail(error);
}

// Reads the inputs again from a dict of all given inputs and reruns the body.
// The dict is not built: its subscript and its get(symbol, default) give the
// entry of the input map converted afresh, or for get the default, which is
// what the dispatcher's reading of the map gives, and building its other
// entries has no effect anyone sees. A required input the map lacks fails as
// the subscript does, with a Key error (whose text the residual drops).
ScriptResult rerun(const DispatchEntry& entry, const InputMap& inputs) {
  std::optional<Arguments> arguments = dispatch_arguments(entry, inputs);
  if (!arguments) return rt::fail(ScriptError::key("a required input is missing"));
  return entry.body(*arguments);
}

// The residual of the two runs as a runtime value, or the error that ended
// the measurement. For a dict rerun result the loop walks its pairs in place
// of the items() list of (key, value) tuples: every item is such a pair, in
// the same order, and nothing in the loop changes either dict. Looking a key
// up once in the first result stands for the membership test and the
// subscript that follows it, which find the same first equal key.
ScriptResult residual_value(const DispatchEntry& entry, const ScriptValue& first, const InputMap& inputs) {
  ScriptResult second = rerun(entry, inputs);
  if (!second) {
    if (second.error().variant == ScriptError::Variant::Unsupported) return second;
    return infinite_residual();
  }
  // Anything else than a dict fails at items().
  if (!second->is_dict()) return rt::call_method(*second, "items", {});
  ScriptValue residual = ScriptValue::from_float(0.0);
  rt::DictCell& later = second->dict();
  rt::DictCell& earlier = first.dict();
  rt::SharedBorrow later_borrow(later.borrow);
  rt::SharedBorrow earlier_borrow(earlier.borrow);
  for (const auto& [key, value] : later.pairs) {
    // Two strs are equal exactly when their texts are.
    const auto same_key = [&](const auto& pair) {
      if (pair.first.is_str() && key.is_str()) return pair.first.as_str() == key.as_str();
      return rt::values_equal(pair.first, key);
    };
    const auto found = std::find_if(earlier.pairs.begin(), earlier.pairs.end(), same_key);
    if (found == earlier.pairs.end()) return infinite_residual();
    residual = OV_TRY(larger(residual, OV_TRY(residual_between(found->second, value))));
  }
  return residual;
}

// Whether an output holds a float (or a complex part) that is not finite,
// also inside lists.
bool holds_non_finite(const ScriptValue& value) {
  if (value.is_float()) return !std::isfinite(value.as_float());
  if (value.is_complex()) return !std::isfinite(value.real()) || !std::isfinite(value.imag());
  if (value.is_list()) {
    rt::Fallible<rt::Items> items = rt::collect_items(value);
    if (!items) return false;
    for (const ScriptValue& item : *items) {
      if (holds_non_finite(item)) return true;
    }
  }
  return false;
}

// An output as the answer takes it: a finite float as its double, which is
// the number value_to_json gives it (-0.0 as 0.0); anything else through
// value_to_json.
ov::core::OutputValue output_value(const ScriptValue& value) {
  if (value.is_float() && std::isfinite(value.as_float())) return value.as_float() + 0.0;
  return rt::value_to_json(value);
}

// Whether one output of a run with stand-ins for underflowed results agrees
// with the first run's: numbers within a relative 1e-11 (one step of the 12
// digits the bodies round their outputs to, which a change far below them
// can still tip; a subnormal output agrees only while its digits hold);
// lists of one length item by item; any other value equal.
bool outputs_agree(const ScriptValue& first, const ScriptValue& other) {
  if (first.is_float() && other.is_float()) {
    const double x = first.as_float();
    const double y = other.as_float();
    return std::fabs(x - y) <= 1e-11 * std::max(std::fabs(x), std::fabs(y));
  }
  if (first.is_list() || other.is_list()) {
    if (!first.is_list() || !other.is_list()) return false;
    // The items are read in place: comparing them changes neither list.
    rt::SharedBorrow first_borrow(first.list().borrow);
    rt::SharedBorrow other_borrow(other.list().borrow);
    const rt::Items& xs = first.list().items;
    const rt::Items& ys = other.list().items;
    if (ys.size() != xs.size()) return false;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      if (!outputs_agree(xs[i], ys[i])) return false;
    }
    return true;
  }
  return rt::values_equal(first, other);
}

// Whether some number among the inputs (a quantity, an item of a list or a
// matrix, the weight of an edge) passes the test.
template <class Test>
bool any_input_number(const InputMap& inputs, Test test) {
  const auto any_item = [&test](const std::vector<double>& xs) { return std::ranges::any_of(xs, test); };
  for (const auto& [symbol, input] : inputs) {
    if (const double* x = std::get_if<double>(&input)) {
      if (test(*x)) return true;
    } else if (const auto* xs = std::get_if<std::vector<double>>(&input)) {
      if (any_item(*xs)) return true;
    } else if (const auto* rows = std::get_if<std::vector<std::vector<double>>>(&input)) {
      if (std::ranges::any_of(*rows, any_item)) return true;
    } else if (const auto* edges = std::get_if<std::vector<rt::Edge>>(&input)) {
      if (std::ranges::any_of(*edges, [&test](const rt::Edge& edge) { return edge.weight && test(*edge.weight); })) {
        return true;
      }
    }
  }
  return false;
}

// Whether the body's error says that a value left the range of doubles: an
// Overflow or ZeroDivision of its arithmetic, fsum's infinities of opposite
// signs, or a math domain error after the range note was raised (its
// argument had overflowed or vanished). A Value error with any other text is
// the body's own message and stays.
bool range_error(const ScriptError& error, bool range_left) {
  switch (error.variant) {
    case ScriptError::Variant::Overflow:
    case ScriptError::Variant::ZeroDivision: return true;
    case ScriptError::Variant::Value:
      return error.message == "-inf + inf in fsum" || (range_left && error.message == "math domain error");
    default: return false;
  }
}

}  // namespace

bool underflow_bracketed(const ScriptValue& outputs, const std::function<ScriptResult()>& run) {
  for (const rt::UnderflowAs as : {rt::UnderflowAs::lower, rt::UnderflowAs::upper, rt::UnderflowAs::lower_first,
                                   rt::UnderflowAs::upper_first}) {
    const rt::UnderflowStandsAs standing(as);
    const ScriptResult end = run();
    const bool overflowed = (rt::take_range_left() & rt::range_overflow) != 0;
    if (overflowed || !end || !end->is_dict()) return false;
    rt::DictCell& first = outputs.dict();
    rt::DictCell& other = end->dict();
    rt::SharedBorrow first_borrow(first.borrow);
    rt::SharedBorrow other_borrow(other.borrow);
    if (other.pairs.size() != first.pairs.size()) return false;
    for (std::size_t i = 0; i < first.pairs.size(); ++i) {
      const auto& [key, value] = first.pairs[i];
      if (!rt::values_equal(key, other.pairs[i].first) || !outputs_agree(value, other.pairs[i].second)) return false;
    }
  }
  return true;
}

bool input_below_normal(const InputMap& inputs) {
  return any_input_number(inputs, rt::subnormal_double);
}

NativeResult check_procedure(const DispatchEntry& entry, ScriptResult outcome, const InputMap& inputs) {
  const std::uint8_t range_left = rt::take_range_left();
  const auto out_of_range = [](const std::string& why) {
    if (debug_enabled()) diagnose(why);
    return NativeResult{NativeResult::Error{std::string(range_message)}};
  };
  if (outcome ? (range_left & rt::range_overflow) != 0 : range_error(outcome.error(), range_left != 0)) {
    return out_of_range(outcome ? "range left" : "range error: " + outcome.error().debug_text());
  }
  if (!outcome) {
    if (outcome.error().variant == ScriptError::Variant::Value) {
      return {NativeResult::Error{std::move(outcome.error().message)}};
    }
    if (debug_enabled()) diagnose("internal error: " + outcome.error().debug_text());
    return {NativeResult::NotHandled{}};
  }
  const ScriptValue& first = *outcome;
  if (!first.is_dict()) return {NativeResult::NotHandled{}};
  if (range_left != 0 && !underflow_bracketed(first, [&] { return rerun(entry, inputs); })) {
    return out_of_range("range left: an output depends on an underflow");
  }

  NativeResult::Ok ok;
  bool non_finite = false;
  {
    rt::DictCell& dict = first.dict();
    rt::SharedBorrow borrow(dict.borrow);
    ok.outputs.reserve(dict.pairs.size());
    for (const auto& [key, value] : dict.pairs) {
      ok.outputs.emplace_back(rt::value_str(key), output_value(value));
      non_finite = non_finite || holds_non_finite(value);
    }
  }
  // Finite inputs give finite outputs unless a value overflowed on the way,
  // in a sum or a conversion that the range note does not watch.
  if (non_finite && !any_input_number(inputs, [](double x) { return !std::isfinite(x); })) {
    return out_of_range("range left: an output is not finite");
  }

  ScriptResult residual = residual_value(entry, first, inputs);
  if (residual) {
    rt::Fallible<double> number = rt::value_to_f64(*residual);
    if (number) {
      ok.residual = *number;
    } else {
      residual = rt::fail(std::move(number.error()));
    }
  }
  if (!residual) {
    if (debug_enabled()) diagnose("check error: " + residual.error().debug_text());
    ok.residual = std::numeric_limits<double>::quiet_NaN();
  }
  rt::take_range_left();  // the rerun's own note
  if (non_finite) ok.residual = infinity;
  if (!(ok.residual <= 1e-9) && debug_enabled()) diagnose("check failed: residual " + plain_decimal(ok.residual));
  return {std::move(ok)};
}

ScriptResult residual_between(const ScriptValue& a, const ScriptValue& b) {
  if (a.is_str() || b.is_str() || a.is_bool() || b.is_bool()) {
    return rt::values_equal(a, b) ? ScriptValue::from_float(0.0) : infinite_residual();
  }
  if (a.is_list() || b.is_list()) {
    if (!a.is_list() || !b.is_list()) return infinite_residual();
    // The items are read in place: comparing them changes neither list.
    rt::ListCell& first = a.list();
    rt::ListCell& second = b.list();
    rt::SharedBorrow first_borrow(first.borrow);
    rt::SharedBorrow second_borrow(second.borrow);
    const rt::Items& xs = first.items;
    const rt::Items& ys = second.items;
    if (xs.size() != ys.size()) return infinite_residual();
    if (xs.empty()) return ScriptValue::from_float(0.0);
    ScriptValue largest;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      ScriptValue distance = OV_TRY(residual_between(xs[i], ys[i]));
      largest = i == 0 ? std::move(distance) : OV_TRY(larger(largest, distance));
    }
    return largest;
  }
  const std::optional<double> x = OV_TRY(distance_operand(a));
  if (!x) return infinite_residual();
  const std::optional<double> y = OV_TRY(distance_operand(b));
  if (!y) return infinite_residual();
  const double d = std::fabs(*x - *y);
  if (d == 0) return ScriptValue::from_float(0.0);
  const double s = std::fabs(*y) > std::fabs(*x) ? std::fabs(*y) : std::fabs(*x);
  if (0 < s) return ScriptValue::from_float(d / s);
  return infinite_residual();
}

std::string plain_decimal(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
  return std::string(buffer, error == std::errc() ? end : buffer);
}

}  // namespace me
