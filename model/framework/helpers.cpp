#include "model/framework/helpers.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/base/number_text.hpp"
#include "engine/core/knowledge_base.hpp"
#include "engine/runtime/builtins.hpp"
#include "engine/runtime/containers.hpp"
#include "engine/runtime/format.hpp"
#include "engine/runtime/math_module.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/ordering.hpp"

namespace me {

namespace rt = ov::rt;

namespace {

enum class Requirement { Positive, Nonnegative, Finite };

// Whether one value passes: a bool, int or float, finite, and (unless only
// finiteness is asked) above zero or at least zero. The tests run in this
// order and stop at the first that fails; their own errors end the check.
Fallible<bool> passes(const ScriptValue& value, Requirement requirement) {
  if (!(value.is_bool() || value.is_int() || value.is_big_int() || value.is_float())) return false;
  // math.isfinite(value): an integer too large for a double overflows.
  if (!std::isfinite(OV_TRY(rt::value_to_f64(value)))) return false;
  const ScriptValue zero = ScriptValue::from_int(0);
  switch (requirement) {
    case Requirement::Positive:
      return rt::is_truthy(OV_TRY(rt::op_lt(zero, value)));
    case Requirement::Nonnegative:
      return rt::is_truthy(OV_TRY(rt::op_le(zero, value)));
    case Requirement::Finite:
      return true;
  }
  return false;
}

std::string_view suffix(Requirement requirement) {
  switch (requirement) {
    case Requirement::Positive:
      return " must be a positive number";
    case Requirement::Nonnegative:
      return " must be zero or positive";
    case Requirement::Finite:
      return " must be a finite number";
  }
  return {};
}

// Nothing, or the Value error "{subject}{suffix}" when the value does not pass.
Fallible<void> require_one(std::string_view subject, const ScriptValue& value, Requirement requirement) {
  if (OV_TRY(passes(value, requirement))) return {};
  return rt::fail(rt::value_error(std::string(subject) + std::string(suffix(requirement))));
}

Fallible<void> require_all(std::string_view subject, std::initializer_list<Val> values, Requirement requirement) {
  for (const Val& value : values) {
    if (!value.ok()) return rt::fail(value.error());
    OV_TRY_VOID(require_one(subject, value.value(), requirement));
  }
  return {};
}

Fallible<void> require_all(std::string_view subject, const ScriptValue& values, Requirement requirement) {
  for (const ScriptValue& value : OV_TRY(rt::collect_items(values))) {
    OV_TRY_VOID(require_one(subject, value, requirement));
  }
  return {};
}

}  // namespace

Fallible<void> require_positive(std::string_view subject, std::initializer_list<Val> values) {
  return require_all(subject, values, Requirement::Positive);
}
Fallible<void> require_positive(std::string_view subject, const ScriptValue& values) {
  return require_all(subject, values, Requirement::Positive);
}
Fallible<void> require_nonnegative(std::string_view subject, std::initializer_list<Val> values) {
  return require_all(subject, values, Requirement::Nonnegative);
}
Fallible<void> require_nonnegative(std::string_view subject, const ScriptValue& values) {
  return require_all(subject, values, Requirement::Nonnegative);
}
Fallible<void> require_finite(std::string_view subject, std::initializer_list<Val> values) {
  return require_all(subject, values, Requirement::Finite);
}
Fallible<void> require_finite(std::string_view subject, const ScriptValue& values) {
  return require_all(subject, values, Requirement::Finite);
}

Val snap_to_zero(const Val& x, const Val& reference) {
  const Val size = abs(x);
  const Val bound = Val(1e-12) * abs(reference);
  // An infinite bound (a reference that overflowed) would turn every value,
  // however large, into zero; nothing is snapped then.
  if (bound.ok() && bound.value().is_float() && std::isinf(bound.value().as_float())) {
    if (!size.ok()) return size;
    return x;
  }
  const Val small = size <= bound;
  if (!small.ok()) return small;
  return rt::is_truthy(small.value()) ? Val(0.0) : x;
}

ScriptResult round_output(const ScriptValue& value) {
  if (value.is_float()) {
    // The steps below for a float, without the text: 0.0 for a zero, a
    // non-finite float as it is, else float(format(x, ".12g")) + 0.0, whose
    // addition counts one unit of work.
    const double x = value.as_float();
    if (x == 0.0) return ScriptValue::from_float(0.0);
    if (!std::isfinite(x)) return value;
    OV_TRY_VOID(rt::count_work());
    return ScriptValue::from_float(ov::base::round_to_significant(x, 12) + 0.0);
  }
  if (value.is_bool() || value.is_int() || value.is_big_int() || value.is_str()) return value;
  if (value.is_list()) {
    // The items are read in place: rounding them changes nothing.
    rt::ListCell& list = value.list();
    rt::SharedBorrow borrow(list.borrow);
    rt::Items rounded;
    rounded.reserve(list.items.size());
    for (const ScriptValue& item : list.items) rounded.push_back(OV_TRY(round_output(item)));
    return rt::new_list(std::move(rounded));
  }
  if (rt::values_equal(value, ScriptValue::from_int(0))) return ScriptValue::from_float(0.0);
  if (!rt::is_truthy(OV_TRY(rt::math_apply(rt::MathFunction::Isfinite, value)))) return value;
  const ScriptValue text = OV_TRY(rt::format_value(value, ".12g"));
  return rt::op_add(OV_TRY(rt::builtin_float(text)), ScriptValue::from_float(0.0));
}

ScriptResult finish_outputs(const ScriptValue& outputs) {
  const ScriptValue items = OV_TRY(rt::call_method(outputs, "items", {}));
  rt::Pairs finished;
  for (const ScriptValue& pair : OV_TRY(rt::collect_items(items))) {
    const rt::Items parts = OV_TRY(rt::collect_items(pair));
    finished.emplace_back(parts.at(0), OV_TRY(round_output(parts.at(1))));
  }
  return rt::new_dict(std::move(finished));
}

namespace {

// The str value of an output name. Strs never change, so this thread keeps
// the ones it made for the names bodies return and hands them out again: a
// body's outputs are the same few names on every run.
ScriptValue output_name(std::string_view name) {
  constexpr std::size_t most_kept = 1024;
  thread_local std::unordered_map<std::string, ScriptValue, ov::core::TextHash, std::equal_to<>> kept;
  if (const auto found = kept.find(name); found != kept.end()) return found->second;
  if (kept.size() >= most_kept) kept.clear();
  return kept.emplace(std::string(name), rt::new_str(name)).first->second;
}

}  // namespace

ScriptResult finish_outputs(std::initializer_list<std::pair<std::string_view, Val>> outputs) {
  rt::Pairs finished;
  finished.reserve(outputs.size());
  for (const auto& [name, value] : outputs) {
    finished.emplace_back(output_name(name), OV_TRY(value.result()));
  }
  for (auto& [name, value] : finished) value = OV_TRY(round_output(value));
  return rt::new_dict(std::move(finished));
}

Fallible<std::string> plain_text(const Val& v) {
  const ScriptValue value = OV_TRY(v.result());
  const ScriptValue text = OV_TRY(rt::format_value(value, ""));
  return std::string(text.as_str());
}

ScriptValue range_list(std::int64_t start, std::int64_t stop, std::int64_t step) {
  return rt::Range(start, stop, step).list().value();
}

ScriptValue rpm_per_rad_s() { return ScriptValue::from_float(60.0 / (2.0 * pi)); }

Val to_radians(const Val& degrees) { return degrees * Val(pi) / Val(180.0); }

}  // namespace me
