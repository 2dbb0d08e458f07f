#include "engine/runtime/builtins.hpp"

#include <gmpxx.h>
#include <mpfr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"
#include "engine/runtime/containers.hpp"
#include "engine/runtime/mpf.hpp"
#include "engine/runtime/operators.hpp"
#include "engine/runtime/text_forms.hpp"
#include "engine/symbolic/expr.hpp"

namespace ov::rt {

namespace {

// The most digits int() reads from a text, as CPython's default limit.
constexpr std::size_t max_int_text_digits = 4300;

ScriptError unsupported_for(std::string_view name) {
  return ScriptError::type("unsupported operand for " + std::string(name));
}

bool is_exact_integer(const ScriptValue& v) { return v.is_bool() || v.is_int() || v.is_big_int(); }

// The kinds that the float phase of sum() turns into doubles.
bool is_real_number(const ScriptValue& v) { return is_exact_integer(v) || v.is_float() || v.is_mpf(); }

// The absolute value of an Mpf as a runtime value: a Float while the working
// precision is below 54 bits, else an Mpf rounded to the working precision.
ScriptValue mpf_magnitude(const MpfCell& x) {
  MpfCell magnitude(mpfr_get_prec(x.value));
  mpfr_abs(magnitude.value, x.value, MPFR_RNDN);
  return mpf_value(magnitude);
}

// int() of a double: toward zero; a NaN and the infinities are refused.
ScriptResult int_of_float(double x) {
  if (std::isnan(x)) return fail(value_error("cannot convert float NaN to integer"));
  if (std::isinf(x)) return fail(ScriptError::overflow());
  const double whole = std::trunc(x);
  if (std::fabs(whole) < 9.2e18) return ScriptValue::from_int(static_cast<std::int64_t>(whole));
  // An integral double is exactly representable as an unbounded integer.
  return int_value(mpz_class(whole));
}

// The quotient of an exact rational rounded toward zero.
ScriptValue truncated_quotient(const mpq_class& q) {
  mpz_class n;
  mpz_tdiv_q(n.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  return int_value(n);
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// int() of a text: a decimal integer with an optional sign, surrounded by
// any white space, whose "_" separators each stand between two digits.
ScriptResult int_of_text(std::string_view whole) {
  const std::string_view text = base::trim_white_space(whole);
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  const bool valid = !digits.empty() && digits.front() != '_' && digits.back() != '_' &&
                     digits.find("__") == std::string_view::npos &&
                     std::ranges::all_of(digits, [](char c) { return is_ascii_digit(c) || c == '_'; });
  if (!valid) return fail(value_error("invalid literal for int() with base 10: " + str_repr(whole)));

  std::string clean;
  clean.reserve(digits.size());
  std::ranges::copy_if(digits, std::back_inserter(clean), is_ascii_digit);
  if (clean.size() > max_int_text_digits) {
    return fail(value_error("Exceeds the limit (" + std::to_string(max_int_text_digits) +
                            " digits) for integer string conversion: value has " + std::to_string(clean.size()) +
                            " digits; use sys.set_int_max_str_digits() to increase the limit"));
  }
  mpz_class n;
  mpz_set_str(n.get_mpz_t(), clean.c_str(), 10);
  if (negative) n = -n;
  return int_value(n);
}

// The number of code points of a UTF-8 text: every byte that does not
// continue a sequence starts one.
std::int64_t code_point_count(std::string_view text) {
  return std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

}  // namespace

ScriptResult builtin_abs(const ScriptValue& x) {
  switch (x.kind()) {
    case Kind::Bool: return ScriptValue::from_int(x.as_bool() ? 1 : 0);
    case Kind::Int: {
      const std::int64_t n = x.as_int();
      if (n == std::numeric_limits<std::int64_t>::min()) return int_value(-mpz_class(n));
      return ScriptValue::from_int(n < 0 ? -n : n);
    }
    case Kind::BigInt: return int_value(abs(x.as_big_int()));
    case Kind::Float: return ScriptValue::from_float(std::fabs(x.as_float()));
    case Kind::Complex: {
      const double re = std::fabs(x.real());
      const double im = std::fabs(x.imag());
      // An infinite part wins over a NaN in the other.
      if (std::isinf(re) || std::isinf(im)) return ScriptValue::from_float(HUGE_VAL);
      if (std::isnan(re) || std::isnan(im)) return ScriptValue::from_float(std::nan(""));
      const std::array<double, 2> parts = {re, im};
      const double norm = euclidean_norm(parts, std::max(re, im), false);
      if (std::isinf(norm)) return fail(ScriptError::overflow());
      return ScriptValue::from_float(norm);
    }
    case Kind::Fraction: return ScriptValue::from_fraction(abs(x.as_fraction()));
    case Kind::Mpf: return mpf_magnitude(x.mpf());
    default: return fail(unsupported_for("abs"));
  }
}

ScriptResult builtin_int(const ScriptValue& x) {
  switch (x.kind()) {
    case Kind::Bool: return ScriptValue::from_int(x.as_bool() ? 1 : 0);
    case Kind::Int:
    case Kind::BigInt: return x;
    case Kind::Float: return int_of_float(x.as_float());
    case Kind::Fraction: return truncated_quotient(x.as_fraction());
    case Kind::Str: return int_of_text(x.as_str());
    case Kind::Expr: {
      const sym::Expr e = x.as_expr();
      if (e.is_rational()) return truncated_quotient(e.as_rational());
      return int_of_float(OV_TRY(value_to_f64(x)));
    }
    case Kind::Mpf: return int_of_float(OV_TRY(value_to_f64(x)));
    default: return fail(unsupported_for("int"));
  }
}

ScriptResult builtin_float(const ScriptValue& x) {
  if (x.is_str()) {
    const std::optional<double> number = base::parse_float_text(x.as_str());
    if (!number) return fail(value_error("could not convert string to float: " + str_repr(x.as_str())));
    return ScriptValue::from_float(*number);
  }
  return ScriptValue::from_float(OV_TRY(value_to_f64(x)));
}

ScriptResult builtin_len(const ScriptValue& x) {
  switch (x.kind()) {
    case Kind::Str: return ScriptValue::from_int(code_point_count(x.as_str()));
    case Kind::List: {
      ListCell& list = x.list();
      SharedBorrow reading(list.borrow);
      return ScriptValue::from_int(static_cast<std::int64_t>(list.items.size()));
    }
    case Kind::Tuple: return ScriptValue::from_int(static_cast<std::int64_t>(x.tuple().items.size()));
    case Kind::Dict: {
      DictCell& dict = x.dict();
      SharedBorrow reading(dict.borrow);
      return ScriptValue::from_int(static_cast<std::int64_t>(dict.pairs.size()));
    }
    case Kind::Set: {
      SetCell& set = x.set();
      SharedBorrow reading(set.borrow);
      return ScriptValue::from_int(static_cast<std::int64_t>(set.items.size()));
    }
    default: return fail(ScriptError::type("object has no len()"));
  }
}

namespace {

ScriptResult sum_of(std::span<const ScriptValue> items, const std::optional<ScriptValue>& start) {
  ScriptValue total = start ? *start : ScriptValue::from_int(0);
  auto item = items.begin();

  // Exact phase: integers stay exact, each addition counted by op_add.
  while (item != items.end() && (total.is_int() || total.is_big_int()) && is_exact_integer(*item)) {
    total = OV_TRY(op_add(total, *item));
    ++item;
  }
  if (item == items.end()) return total;

  // Float phase: the rest is finished in doubles with Neumaier's
  // compensation, without runtime additions.
  if (is_real_number(total) && std::all_of(item, items.end(), is_real_number)) {
    CompensatedSum sum(OV_TRY(value_to_f64(total)));
    for (; item != items.end(); ++item) sum.add(item->is_float() ? item->as_float() : OV_TRY(value_to_f64(*item)));
    return ScriptValue::from_float(sum.total());
  }

  // General phase: everything else goes through the + operator.
  for (; item != items.end(); ++item) total = OV_TRY(op_add(total, *item));
  return total;
}

}  // namespace

ScriptResult builtin_sum(const ScriptValue& iterable, const std::optional<ScriptValue>& start) {
  // A list or tuple is read in place: no addition changes a container.
  if (iterable.is_tuple()) return sum_of(iterable.tuple().items, start);
  if (iterable.is_list()) {
    SharedBorrow borrow(iterable.list().borrow);
    return sum_of(iterable.list().items, start);
  }
  return sum_of(OV_TRY(collect_items(iterable)), start);
}

ScriptResult builtin_zip(std::span<const ScriptValue> iterables) {
  std::vector<Items> columns;
  columns.reserve(iterables.size());
  for (const ScriptValue& iterable : iterables) columns.push_back(OV_TRY(collect_items(iterable)));

  std::size_t rows = 0;
  if (!columns.empty()) {
    rows = std::ranges::min(columns, {}, [](const Items& column) { return column.size(); }).size();
  }
  Items tuples;
  tuples.reserve(rows);
  for (std::size_t i = 0; i < rows; ++i) {
    Items row;
    row.reserve(columns.size());
    for (const Items& column : columns) row.push_back(column[i]);
    tuples.push_back(new_tuple(std::move(row)));
  }
  return new_list(std::move(tuples));
}

ScriptResult builtin_enumerate(const ScriptValue& iterable) {
  Items items = OV_TRY(collect_items(iterable));
  Items pairs;
  pairs.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    pairs.push_back(new_tuple({ScriptValue::from_int(static_cast<std::int64_t>(i)), std::move(items[i])}));
  }
  return new_list(std::move(pairs));
}

ScriptResult builtin_dict(const ScriptValue& source, std::span<const std::pair<ScriptValue, ScriptValue>> keywords) {
  const ScriptValue result = new_dict({});
  if (source.is_dict()) {
    // The pairs are copied under the shared borrow, so storing them cannot
    // meet a borrow of the source.
    Pairs pairs;
    {
      DictCell& dict = source.dict();
      SharedBorrow reading(dict.borrow);
      pairs = dict.pairs;
    }
    for (auto& [key, value] : pairs) OV_TRY_VOID(set_item(result, key, std::move(value)));
  } else {
    const Items elements = OV_TRY(collect_items(source));
    for (const ScriptValue& element : elements) {
      Items pair = OV_TRY(collect_items(element));
      if (pair.size() != 2) return fail(value_error("dictionary update sequence element has the wrong length"));
      OV_TRY_VOID(set_item(result, pair[0], std::move(pair[1])));
    }
  }
  for (const auto& [key, value] : keywords) OV_TRY_VOID(set_item(result, key, value));
  return result;
}

ScriptResult op_iadd(const ScriptValue& target, const ScriptValue& operand) {
  if (target.is_list() && (operand.is_list() || operand.is_tuple())) {
    // Collected first, so l += l reads the list before it grows.
    Items items = OV_TRY(collect_items(operand));
    ListCell& list = target.list();
    ExclusiveBorrow writing(list.borrow);
    list.items.insert(list.items.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    return target;
  }
  return op_add(target, operand);
}

}  // namespace ov::rt
