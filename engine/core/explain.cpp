#include "engine/core/explain.hpp"

#include <cmath>
#include <limits>

#include "engine/base/number_text.hpp"

namespace ov::core {

namespace {

using ov::json::Object;
using ov::json::Value;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_identifier_start(char c) { return is_ascii_letter(c) || c == '_'; }
bool is_identifier_char(char c) { return is_identifier_start(c) || is_ascii_digit(c); }

// A decimal float literal: optional sign, digits with at most one ".", at
// least one digit, and an optional exponent with at least one digit. Number
// literals from the JSON reader always pass; this keeps a literal given by
// hand from being read by the looser rules of a script float text.
bool is_decimal_literal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && is_ascii_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_ascii_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_ascii_digit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == text.size();
}

std::optional<double> read_number_text(std::string_view text) {
  if (!is_decimal_literal(text)) return std::nullopt;
  return base::parse_float_text(text);
}

// The text of a number literal: integer literals exactly as written (any
// length), anything with a point or an exponent through format_number.
std::string number_value_text(const std::string& literal) {
  if (literal.find_first_of(".eE") == std::string::npos) return literal == "-0" ? std::string("0") : literal;
  const double x = read_number_text(literal).value_or(std::numeric_limits<double>::quiet_NaN());
  return base::format_number(x, 6);
}

bool is_complex_object(const Object& object) {
  return object.size() == 2 && object.find("re") != nullptr && object.find("im") != nullptr;
}

std::optional<std::string> complex_text(const Object& complex) {
  const std::optional<double> re = json_number_as_f64(*complex.find("re"));
  if (!re) return std::nullopt;
  const std::optional<double> im = json_number_as_f64(complex_im_entry(complex));
  if (!im) return std::nullopt;
  // A negative zero imaginary part keeps its sign; NaN counts as positive.
  const bool negative = *im < 0.0 || (*im == 0.0 && std::signbit(*im));
  return base::format_number(*re, 6) + (negative ? " - " : " + ") + base::format_number(std::fabs(*im), 6) + "i";
}

// The side objects of a context; an absent member or one that is not an
// object reads as an empty object.
const Object& side_of(const Value& context, std::string_view name, const Object& empty) {
  const Value* side = context.find(name);
  return side != nullptr && side->is_object() ? side->as_object() : empty;
}

// An entry's unit text: the "unit" member's text, the JSON text of any other
// non-null value, else empty; "1" (dimensionless) also counts as empty.
std::string unit_text_of(const Value& entry) {
  const Value* unit = entry.find("unit");
  std::string text;
  if (unit == nullptr || unit->is_null()) return text;
  text = unit->is_string() ? unit->as_string() : ov::json::write(*unit);
  if (text == "1") text.clear();
  return text;
}

}  // namespace

std::optional<Placeholder> parse_placeholder(std::string_view rest) {
  // The kinds hold no ":", so "the text before the first colon is a kind"
  // is the same as "the text starts with a kind and a colon".
  static constexpr struct {
    std::string_view prefix;
    PlaceholderKind kind;
  } kinds[] = {
      {"in:", PlaceholderKind::In},
      {"out:", PlaceholderKind::Out},
      {"val:", PlaceholderKind::Val},
      {"unit:", PlaceholderKind::Unit},
  };
  for (const auto& [prefix, kind] : kinds) {
    if (!rest.starts_with(prefix)) continue;
    // The name runs to the first "}"; any character on the way that is not
    // an identifier character makes it invalid, so scanning stops there.
    const std::size_t start = prefix.size();
    std::size_t end = start;
    while (end < rest.size() && is_identifier_char(rest[end])) ++end;
    if (end == start || end == rest.size() || rest[end] != '}' || !is_identifier_start(rest[start])) {
      return std::nullopt;
    }
    return Placeholder{kind, rest.substr(start, end - start), end + 1};
  }
  return std::nullopt;
}

std::optional<std::string> render_explanation(std::string_view template_text, const Value& context) {
  const Object empty;
  const Object& inputs = side_of(context, "inputs", empty);
  const Object& outputs = side_of(context, "outputs", empty);

  std::string out;
  out.reserve(template_text.size());
  bool complete = true;
  std::size_t pos = 0;
  while (pos < template_text.size()) {
    const std::size_t brace = template_text.find('{', pos);
    if (brace == std::string_view::npos) {
      out.append(template_text.substr(pos));
      break;
    }
    out.append(template_text.substr(pos, brace - pos));
    const std::optional<Placeholder> placeholder = parse_placeholder(template_text.substr(brace + 1));
    if (!placeholder) {
      out += '{';
      pos = brace + 1;
      continue;
    }
    pos = brace + 1 + placeholder->consumed;

    const Value* entry = nullptr;
    switch (placeholder->kind) {
      case PlaceholderKind::In:
        entry = inputs.find(placeholder->name);
        break;
      case PlaceholderKind::Out:
        entry = outputs.find(placeholder->name);
        break;
      case PlaceholderKind::Val:
      case PlaceholderKind::Unit:
        entry = outputs.find(placeholder->name);
        if (entry == nullptr) entry = inputs.find(placeholder->name);
        break;
    }
    if (entry == nullptr || !entry->is_object()) {
      complete = false;
      continue;
    }

    const std::string unit = unit_text_of(*entry);
    if (placeholder->kind == PlaceholderKind::Unit) {
      if (unit.empty()) complete = false;
      out += unit;
      continue;
    }
    const Value* value = entry->find("value");
    const std::optional<std::string> value_text = value != nullptr ? format_value_text(*value) : std::nullopt;
    if (!value_text) {
      complete = false;
      continue;
    }
    out += *value_text;
    if (!unit.empty()) {
      out += ' ';
      out += unit;
    }
  }
  if (!complete) return std::nullopt;
  return out;
}

std::optional<std::string> format_value_text(const Value& value) {
  switch (value.type()) {
    case Value::Type::Null:
      return std::nullopt;
    case Value::Type::Bool:
      return std::string(value.as_bool() ? "yes" : "no");
    case Value::Type::Number:
      return number_value_text(value.number_text());
    case Value::Type::String:
      return value.as_string();
    case Value::Type::Array: {
      std::string text = "[";
      bool first = true;
      for (const Value& item : value.as_array()) {
        const std::optional<std::string> item_text = format_value_text(item);
        if (!item_text) return std::nullopt;
        if (!first) text += ", ";
        first = false;
        text += *item_text;
      }
      text += ']';
      return text;
    }
    case Value::Type::Object: {
      const Object& object = value.as_object();
      if (is_complex_object(object)) return complex_text(object);
      std::string text = "{";
      bool first = true;
      for (const ov::json::Member& member : object.members()) {
        const std::optional<std::string> member_text = format_value_text(member.value);
        if (!member_text) return std::nullopt;
        if (!first) text += ", ";
        first = false;
        text += member.key;
        text += ": ";
        text += *member_text;
      }
      text += '}';
      return text;
    }
  }
  return std::nullopt;
}

std::optional<double> json_number_as_f64(const Value& value) {
  if (!value.is_number()) return std::nullopt;
  return read_number_text(value.number_text());
}

const Value& complex_im_entry(const Object& complex) { return *complex.find("im"); }

}  // namespace ov::core
