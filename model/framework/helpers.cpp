#include "model/framework/helpers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/base/number_text.hpp"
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
  if (value.is_float()) {
    // The steps below for a float: isfinite, then 0 < x or 0 <= x, counted.
    const double x = value.as_float();
    if (!std::isfinite(x)) return false;
    if (requirement == Requirement::Finite) return true;
    OV_TRY_VOID(rt::count_work());
    return requirement == Requirement::Positive ? 0.0 < x : 0.0 <= x;
  }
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

// How many of the values, from the first, are finite Floats that pass the
// sign test, while the work limit admits those tests: the values pass() lets
// through, counted here as it counts them. (A Val that holds an error holds
// None.)
std::size_t passing_floats(std::initializer_list<Val> values, Requirement requirement) {
  std::size_t n = 0;
  for (const Val& value : values) {
    if (!value.value().is_float()) break;
    const double x = value.value().as_float();
    const bool pass = requirement == Requirement::Positive      ? 0.0 < x
                      : requirement == Requirement::Nonnegative ? 0.0 <= x
                                                                : true;
    if (!std::isfinite(x) || !pass) break;
    ++n;
  }
  if (requirement == Requirement::Finite) return n;
  if (!rt::work_admits(n)) return 0;
  rt::work_state.counter += n;
  return n;
}

Fallible<void> require_all(std::string_view subject, std::initializer_list<Val> values, Requirement requirement) {
  // The Floats at the front that pass are done at once; the checks go on
  // value by value from the first that is not such a Float.
  for (const Val* value = values.begin() + passing_floats(values, requirement); value != values.end(); ++value) {
    if (!value->ok()) return rt::fail(value->error());
    OV_TRY_VOID(require_one(subject, value->value(), requirement));
  }
  return {};
}

Fallible<void> require_all(std::string_view subject, const ScriptValue& values, Requirement requirement) {
  // A list is read in place: the checks only read its items.
  if (values.is_list()) {
    rt::SharedBorrow borrow(values.list().borrow);
    for (const ScriptValue& value : values.list().items) OV_TRY_VOID(require_one(subject, value, requirement));
    return {};
  }
  for (const ScriptValue& value : OV_TRY(rt::collect_items(values))) {
    OV_TRY_VOID(require_one(subject, value, requirement));
  }
  return {};
}

}  // namespace

Fallible<void> require_positive(std::string_view subject, std::initializer_list<Val> values) {
  return require_all(subject, values, Requirement::Positive);
}
template <std::same_as<ScriptValue> List>
Fallible<void> require_positive(std::string_view subject, const List& values) {
  return require_all(subject, values, Requirement::Positive);
}
template Fallible<void> require_positive(std::string_view subject, const ScriptValue& values);
Fallible<void> require_nonnegative(std::string_view subject, std::initializer_list<Val> values) {
  return require_all(subject, values, Requirement::Nonnegative);
}
template <std::same_as<ScriptValue> List>
Fallible<void> require_nonnegative(std::string_view subject, const List& values) {
  return require_all(subject, values, Requirement::Nonnegative);
}
template Fallible<void> require_nonnegative(std::string_view subject, const ScriptValue& values);
Fallible<void> require_finite(std::string_view subject, std::initializer_list<Val> values) {
  return require_all(subject, values, Requirement::Finite);
}
template <std::same_as<ScriptValue> List>
Fallible<void> require_finite(std::string_view subject, const List& values) {
  return require_all(subject, values, Requirement::Finite);
}
template Fallible<void> require_finite(std::string_view subject, const ScriptValue& values);

Val snap_to_zero_steps(const Val& x, const Val& reference) {
  const Val size = abs(x);
  const Val bound = tolerance(Val(1e-12), abs(reference));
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

namespace {

// difference_of_products_over on finite doubles, q not zero. With
// x = m 2^e for each factor (m in [0.5, 1), frexp, exact), the products are
// ma mb 2^(ea + eb) and mc md 2^(ec + ed); the one of the larger power keeps
// its m's, a product in [0.25, 1), and the other's first factor is moved
// down to the same power, where what it may lose below the doubles weighs
// nothing beside the first. Kahan's difference of products on those,
// w = c d, e = w - c d exactly by fma, (a b - w) rounded once by fma, then
// the sum, is within 2 units in the last place; the quotient by mq adds one
// rounding, and the power of two 2^(k - eq) none unless the result leaves
// the normal doubles.
double difference_of_products_over_f64(double a, double b, double c, double d, double q) {
  const bool first_zero = a == 0.0 || b == 0.0;
  const bool second_zero = c == 0.0 || d == 0.0;
  if (first_zero && second_zero) return ((a * b) - (c * d)) / q;
  int ea, eb, ec, ed, eq;
  double ma = std::frexp(a, &ea);
  const double mb = std::frexp(b, &eb);
  double mc = std::frexp(c, &ec);
  const double md = std::frexp(d, &ed);
  const double mq = std::frexp(q, &eq);
  const int k = first_zero ? ec + ed : second_zero ? ea + eb : std::max(ea + eb, ec + ed);
  ma = first_zero ? 0.0 : std::ldexp(ma, ea + eb - k);
  mc = second_zero ? 0.0 : std::ldexp(mc, ec + ed - k);
  const double w = mc * md;
  const double e = std::fma(-mc, md, w);
  const double f = std::fma(ma, mb, -w);
  const double r = (f + e) / mq;
  // r * 2^(k - eq) in one rounding; a result that is not a normal double is
  // noted as the product r * 2^(k - eq) would be.
  return rt::note_range(r, 1.0, std::ldexp(r, k - eq));
}

}  // namespace

Val difference_of_products_over(const Val& a, const Val& b, const Val& c, const Val& d, const Val& q) {
  for (const Val* v : {&a, &b, &c, &d, &q}) {
    if (!v->ok()) return *v;
  }
  std::array<double, 5> x;
  std::size_t i = 0;
  for (const Val* v : {&a, &b, &c, &d, &q}) {
    const ScriptValue& value = v->value();
    x[i++] = value.is_float() ? value.as_float() : OV_TRY(rt::value_to_f64(value));
  }
  const auto [xa, xb, xc, xd, xq] = x;
  if (xq == 0.0) return rt::fail(ScriptError::zero_division());
  if (!std::isfinite(xa) || !std::isfinite(xb) || !std::isfinite(xc) || !std::isfinite(xd) || !std::isfinite(xq)) {
    return ((xa * xb) - (xc * xd)) / xq;
  }
  return difference_of_products_over_f64(xa, xb, xc, xd, xq);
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

// a == b for the short texts of names, compared eight bytes at a time
// without a call.
bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t i = 0;
  for (; i + 8 <= a.size(); i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return false;
  }
  for (; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The str value of an output name. Strs never change, so this thread keeps
// the ones it made for the names bodies return and hands them out again: a
// body's outputs are the same few names on every run. Bodies name them with
// literals, so a name is looked up by where its text lies, and the kept str
// is handed out only when its text is the name's.
ScriptValue output_name(std::string_view name) {
  struct Kept {
    const char* data = nullptr;
    ScriptValue text;
  };
  constexpr std::size_t slot_bits = 8;
  thread_local std::array<Kept, std::size_t{1} << slot_bits> kept;
  const std::uint64_t where = reinterpret_cast<std::uintptr_t>(name.data()) * 0x9E3779B97F4A7C15u;
  Kept& slot = kept[static_cast<std::size_t>(where >> (64 - slot_bits))];
  if (slot.data != name.data() || !slot.text.is_str() || !same_text(slot.text.as_str(), name)) {
    slot = {name.data(), rt::new_str(name)};
  }
  return slot.text;
}

}  // namespace

[[gnu::flatten]] ScriptResult finish_outputs(std::initializer_list<std::pair<std::string_view, Val>> outputs) {
  // The first error among the outputs, before any is rounded.
  for (const auto& output : outputs) {
    if (!output.second.ok()) return rt::fail(output.second.error());
  }
  rt::Pairs finished;
  finished.reserve(outputs.size());
  for (const auto& [name, value] : outputs) {
    const ScriptValue& v = value.value();
    // round_output's steps for a Float, here: 0.0 for a zero, a non-finite
    // float as it is, else the rounded value, whose + 0.0 counts.
    if (v.is_float() && rt::work_state.counter < rt::work_state.limit) [[likely]] {
      const double x = v.as_float();
      double rounded = x;
      if (x == 0.0) {
        rounded = 0.0;
      } else if (std::isfinite(x)) {
        ++rt::work_state.counter;
        rounded = ov::base::round_to_significant(x, 12) + 0.0;
      }
      finished.emplace_back(output_name(name), ScriptValue::from_float(rounded));
    } else {
      finished.emplace_back(output_name(name), OV_TRY(round_output(v)));
    }
  }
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
