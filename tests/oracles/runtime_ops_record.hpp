// Rows of the operator oracle (written by runtime_ops.py): an operation, its
// operands and CPython's result, in a typed text form without spaces:
//
//   n  b:0  b:1  i:<decimal>  f:<16 hex bits>  c:<16 hex>,<16 hex>  s:<UTF-8 hex>
//   l[...]  t[...]  S[...] (a set, items in the order added)  d[k,v,k,v ...]
//
// and a result that is a value or an error: E:ZeroDivision, E:Overflow,
// E:Type (variant only) or E:Value:<message>. Shared by the golden-table test
// and the checker of the random sample.
#pragma once

#include <gmpxx.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/runtime/builtins.hpp"
#include "engine/runtime/equality.hpp"
#include "engine/runtime/operators.hpp"
#include "engine/runtime/ordering.hpp"
#include "engine/runtime/value.hpp"
#include "tests/support/numbers.hpp"

namespace ov::rt::oracle {

struct Expected {
  bool is_error = false;
  ScriptError::Variant variant = ScriptError::Variant::Other;
  std::optional<std::string> message;  // compared when present
  ScriptValue value;                   // when not an error
};

struct Row {
  std::string op;
  std::vector<ScriptValue> args;
  Expected expected;
};

namespace detail {

inline int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

inline std::optional<double> read_bits(std::string_view& text) {
  if (text.size() < 16) return std::nullopt;
  std::uint64_t bits = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + 16, bits, 16);
  if (ec != std::errc() || end != text.data() + 16) return std::nullopt;
  text.remove_prefix(16);
  return std::bit_cast<double>(bits);
}

inline bool take(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

inline std::optional<ScriptValue> read_value(std::string_view& text);

// The items of l[...], t[...], S[...] or d[...], after the opening bracket.
inline std::optional<Items> read_items(std::string_view& text) {
  Items items;
  if (take(text, "]")) return items;
  while (true) {
    auto item = read_value(text);
    if (!item) return std::nullopt;
    items.push_back(std::move(*item));
    if (take(text, "]")) return items;
    if (!take(text, ",")) return std::nullopt;
  }
}

// Reads one value from the front of text and removes it.
inline std::optional<ScriptValue> read_value(std::string_view& text) {
  if (take(text, "n")) return ScriptValue::none();
  if (take(text, "b:0")) return ScriptValue::from_bool(false);
  if (take(text, "b:1")) return ScriptValue::from_bool(true);
  if (take(text, "i:")) {
    std::size_t n = text.starts_with('-') ? 1 : 0;
    const std::size_t first_digit = n;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    if (n == first_digit) return std::nullopt;
    const mpz_class value(std::string(text.substr(0, n)), 10);
    text.remove_prefix(n);
    return ScriptValue::from_integer(value);
  }
  if (take(text, "f:")) {
    const auto x = read_bits(text);
    if (!x) return std::nullopt;
    return ScriptValue::from_float(*x);
  }
  if (take(text, "c:")) {
    const auto re = read_bits(text);
    if (!re || !take(text, ",")) return std::nullopt;
    const auto im = read_bits(text);
    if (!im) return std::nullopt;
    return ScriptValue::from_complex(*re, *im);
  }
  if (take(text, "s:")) {
    std::string bytes;
    while (text.size() >= 2 && hex_digit(text[0]) >= 0 && hex_digit(text[1]) >= 0) {
      bytes += static_cast<char>(hex_digit(text[0]) * 16 + hex_digit(text[1]));
      text.remove_prefix(2);
    }
    return new_str(bytes);
  }
  for (const char kind : {'l', 't', 'S', 'd'}) {
    if (!take(text, std::string{kind, '['})) continue;
    auto items = read_items(text);
    if (!items) return std::nullopt;
    if (kind == 'l') return new_list(std::move(*items));
    if (kind == 't') return new_tuple(std::move(*items));
    if (kind == 'S') return new_set(std::move(*items));
    if (items->size() % 2 != 0) return std::nullopt;
    Pairs pairs;
    for (std::size_t i = 0; i < items->size(); i += 2) pairs.emplace_back((*items)[i], (*items)[i + 1]);
    return new_dict(std::move(pairs));
  }
  return std::nullopt;
}

inline std::optional<Expected> read_expected(std::string_view text) {
  Expected expected;
  if (take(text, "E:")) {
    const std::size_t colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    bool known = false;
    for (int v = 0; v <= static_cast<int>(ScriptError::Variant::Other); ++v) {
      const auto variant = static_cast<ScriptError::Variant>(v);
      if (variant_name(variant) == name) {
        expected.variant = variant;
        known = true;
      }
    }
    if (!known) return std::nullopt;
    expected.is_error = true;
    if (colon != std::string_view::npos) expected.message = std::string(text.substr(colon + 1));
    return expected;
  }
  auto value = read_value(text);
  if (!value || !text.empty()) return std::nullopt;
  expected.value = std::move(*value);
  return expected;
}

// The operand counts each operation accepts.
inline bool arity_fits(std::string_view op, std::size_t n) {
  static constexpr std::string_view unary[] = {"neg", "abs", "int", "float"};
  static constexpr std::string_view binary[] = {"add", "sub", "mul", "div", "floordiv",
                                                "mod", "pow", "lt",  "le",  "eq"};
  for (auto name : unary)
    if (op == name) return n == 1;
  for (auto name : binary)
    if (op == name) return n == 2;
  if (op == "min" || op == "max") return n >= 1;
  if (op == "sum") return n == 1 || n == 2;
  return false;
}

using ov::test::hex_of;

}  // namespace detail

// A value in the row form (kinds the form lacks show as "?<type name>").
inline std::string encode_value(const ScriptValue& v) {
  static constexpr char hex[] = "0123456789abcdef";
  auto join = [](std::string_view open, const Items& items) {
    std::string out(open);
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + encode_value(items[i]);
    return out + "]";
  };
  switch (v.kind()) {
    case Kind::None:
      return "n";
    case Kind::Bool:
      return v.as_bool() ? "b:1" : "b:0";
    case Kind::Int:
      return "i:" + std::to_string(v.as_int());
    case Kind::BigInt:
      return "i:" + v.as_big_int().get_str(10);
    case Kind::Float:
      return "f:" + detail::hex_of(v.as_float());
    case Kind::Complex:
      return "c:" + detail::hex_of(v.real()) + "," + detail::hex_of(v.imag());
    case Kind::Str: {
      std::string out = "s:";
      for (const char ch : v.as_str()) {
        const auto c = static_cast<unsigned char>(ch);
        out += hex[c >> 4];
        out += hex[c & 0xF];
      }
      return out;
    }
    case Kind::List:
      return join("l[", v.list().items);
    case Kind::Tuple:
      return join("t[", v.tuple().items);
    case Kind::Set:
      return join("S[", v.set().items);
    case Kind::Dict: {
      Items flat;
      for (const auto& [key, value] : v.dict().pairs) {
        flat.push_back(key);
        flat.push_back(value);
      }
      return join("d[", flat);
    }
    default:
      return "?" + std::string(v.type_name());
  }
}

inline std::string encode_result(const ScriptResult& result) {
  if (result) return encode_value(*result);
  std::string out = "E:" + std::string(variant_name(result.error().variant));
  if (result.error().has_message()) out += ":" + result.error().message;
  return out;
}

// Whether two values are the same: the same kind (an Int is not a Bool, a
// BigInt not an Int), integers exactly, doubles by their bits with every NaN
// matching every NaN, containers item by item (a set in any order).
inline bool same_value(const ScriptValue& got, const ScriptValue& want) {
  auto same_double = [](double a, double b) { return ov::test::same_double(a, b, ov::test::NanSign::Ignored); };
  auto same_items = [](const Items& a, const Items& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!same_value(a[i], b[i])) return false;
    return true;
  };
  if (got.kind() != want.kind()) return false;
  switch (got.kind()) {
    case Kind::None:
      return true;
    case Kind::Bool:
      return got.as_bool() == want.as_bool();
    case Kind::Int:
      return got.as_int() == want.as_int();
    case Kind::BigInt:
      return got.as_big_int() == want.as_big_int();
    case Kind::Float:
      return same_double(got.as_float(), want.as_float());
    case Kind::Complex:
      return same_double(got.real(), want.real()) && same_double(got.imag(), want.imag());
    case Kind::Str:
      return got.as_str() == want.as_str();
    case Kind::List:
      return same_items(got.list().items, want.list().items);
    case Kind::Tuple:
      return same_items(got.tuple().items, want.tuple().items);
    case Kind::Set: {
      const Items& a = got.set().items;
      const Items& b = want.set().items;
      if (a.size() != b.size()) return false;
      std::vector<bool> used(a.size(), false);
      for (const ScriptValue& item : b) {
        bool found = false;
        for (std::size_t i = 0; i < a.size() && !found; ++i) {
          if (!used[i] && same_value(a[i], item)) used[i] = found = true;
        }
        if (!found) return false;
      }
      return true;
    }
    case Kind::Dict: {
      const Pairs& a = got.dict().pairs;
      const Pairs& b = want.dict().pairs;
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_value(a[i].first, b[i].first) || !same_value(a[i].second, b[i].second)) return false;
      return true;
    }
    default:
      return false;
  }
}

// One row: "<op> <operand> ... = <result>". nullopt for a malformed line;
// the caller skips blank lines and comments (#) first.
inline std::optional<Row> read_row(std::string_view line) {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  Row row;
  row.op = std::string(line.substr(0, space));
  std::string_view rest = line.substr(space + 1);
  while (!detail::take(rest, "= ")) {
    auto value = detail::read_value(rest);
    if (!value || !detail::take(rest, " ")) return std::nullopt;
    row.args.push_back(std::move(*value));
  }
  if (!detail::arity_fits(row.op, row.args.size())) return std::nullopt;
  auto expected = detail::read_expected(rest);
  if (!expected) return std::nullopt;
  row.expected = std::move(*expected);
  return row;
}

// Our result for a row's operation.
inline ScriptResult run_row(const Row& row) {
  const std::string& op = row.op;
  const std::vector<ScriptValue>& a = row.args;
  if (op == "add") return op_add(a[0], a[1]);
  if (op == "sub") return op_sub(a[0], a[1]);
  if (op == "mul") return op_mul(a[0], a[1]);
  if (op == "div") return op_div(a[0], a[1]);
  if (op == "floordiv") return op_floordiv(a[0], a[1]);
  if (op == "mod") return op_mod(a[0], a[1]);
  if (op == "pow") return op_pow(a[0], a[1]);
  if (op == "neg") return op_neg(a[0]);
  if (op == "lt") return op_lt(a[0], a[1]);
  if (op == "le") return op_le(a[0], a[1]);
  if (op == "eq") return ScriptValue::from_bool(values_equal(a[0], a[1]));
  if (op == "min" || op == "max") return builtin_min_max(a, op == "max");
  if (op == "abs") return builtin_abs(a[0]);
  if (op == "int") return builtin_int(a[0]);
  if (op == "float") return builtin_float(a[0]);
  if (op == "sum") return a.size() == 2 ? builtin_sum(a[0], a[1]) : builtin_sum(a[0]);
  return fail(ScriptError::other("unknown operation " + op));
}

// How our result differs from CPython's, or an empty text when it agrees.
inline std::string check_row(const Row& row) {
  const ScriptResult got = run_row(row);
  const Expected& want = row.expected;
  bool agrees = false;
  if (want.is_error) {
    agrees = !got && got.error().variant == want.variant && (!want.message || got.error().message == *want.message);
  } else {
    agrees = got && same_value(*got, want.value);
  }
  return agrees ? std::string() : "ours: " + encode_result(got);
}

// Whether a line of a table or sample holds a row (not a comment, a blank,
// or the sample's seed and end lines).
inline bool is_row_line(std::string_view line) {
  return !line.empty() && line.front() != '#' && !line.starts_with("seed ") && !line.starts_with("end ");
}

}  // namespace ov::rt::oracle
