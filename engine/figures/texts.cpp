#include "engine/figures/texts.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <cstdint>

#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"
#include "engine/core/units.hpp"
#include "engine/figures/document.hpp"

namespace ov::fig {

namespace {

// The full upper- or lower-case mapping of one code point.
std::string map_case(char32_t c, bool upper) {
  std::string one;
  base::append_utf8(one, c);
  std::string out;
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  const icu::StringPiece source(one.data(), static_cast<std::int32_t>(one.size()));
  if (upper)
    icu::CaseMap::utf8ToUpper("", 0, source, sink, nullptr, status);
  else
    icu::CaseMap::utf8ToLower("", 0, source, sink, nullptr, status);
  return U_SUCCESS(status) ? out : one;
}

std::string rest_after_first(const std::vector<char32_t>& chars) {
  return base::string_from_chars(std::span(chars).subspan(1));
}

// The text without trailing white space.
std::string trim_end(std::vector<char32_t> chars) {
  while (!chars.empty() && base::is_white_space(chars.back())) chars.pop_back();
  return base::string_from_chars(chars);
}

std::string unit_suffix(std::string_view unit) { return shows_unit(unit) ? format_text(" {}", unit) : ""; }

}  // namespace

std::size_t char_count(std::string_view text) { return base::collect_chars(text).size(); }

bool shows_unit(std::string_view unit) { return !unit.empty() && unit != "1"; }

std::optional<double> finite_number(const json::Value& value) {
  if (!value.is_number()) return std::nullopt;
  const std::optional<double> x = base::parse_float_text(value.number_text());
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

std::string clip_text(std::string_view text, std::size_t n) {
  std::vector<char32_t> chars = base::collect_chars(text);
  if (chars.size() <= n) return std::string(text);
  chars.resize(n - 3);
  return trim_end(std::move(chars)) + "...";
}

namespace {

// Whether a text is "{prefix}N" or "{prefix}N{middle}M" with decimal N and M.
bool numbered(std::string_view text, std::string_view prefix, std::string_view middle) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  const std::size_t end = std::min(text.find_first_not_of("0123456789"), text.size());
  if (end == 0) return false;
  text.remove_prefix(end);
  if (middle.empty()) return text.empty();
  return text.starts_with(middle) && numbered(text.substr(middle.size()), "", "");
}

// Where a ", entry N" or ", row N column M" ending of a text starts, or npos.
std::size_t entry_ending(std::string_view text) {
  const std::size_t entry = text.rfind(", entry ");
  if (entry != std::string_view::npos && numbered(text.substr(entry), ", entry ", "")) return entry;
  const std::size_t row = text.rfind(", row ");
  if (row != std::string_view::npos && numbered(text.substr(row), ", row ", " column ")) return row;
  return std::string_view::npos;
}

// Where the bracket that closes a text starts, or npos when the text does not
// end in a closed bracket.
std::size_t closing_bracket(std::string_view text) {
  if (!text.ends_with(')')) return std::string_view::npos;
  std::size_t depth = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == ')') ++depth;
    if (text[i] == '(' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string clip_keeping_entry(std::string_view text, std::size_t n) {
  const std::size_t comma = entry_ending(text);
  if (comma == std::string_view::npos || comma == 0) return clip_text(text, n);
  const std::string_view entry = text.substr(comma);
  const std::size_t room = n > entry.size() + 3 ? n - entry.size() : 0;
  if (char_count(text) <= n || room <= 3) return clip_text(text, n);
  return clip_text(text.substr(0, comma), room) + std::string(entry);
}

std::size_t distinguishing_ending(std::string_view text) {
  std::size_t start = text.size();
  const std::size_t open = closing_bracket(text);
  if (open != std::string_view::npos && open >= 2 && text[open - 1] == ' ' &&
      core::parse_unit(text.substr(open + 1, text.size() - open - 2)))
    start = open - 1;
  const std::size_t entry = entry_ending(text.substr(0, start));
  return entry != std::string_view::npos && entry > 0 ? entry : start;
}

namespace {

// The symbol of a unit a label spells out in words ("design life (hours)"),
// else the text as it stands.
std::string_view unit_symbol(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> words[] = {
      {"seconds", "s"}, {"minutes", "min"}, {"hours", "h"}, {"degrees", "deg"}, {"radians", "rad"}};
  for (const auto& [word, symbol] : words)
    if (text == word) return symbol;
  return text;
}

}  // namespace

std::string without_unit_note(std::string_view label, std::string_view unit) {
  const std::size_t open = closing_bracket(label);
  if (!shows_unit(unit) || open == std::string_view::npos || open < 2 || label[open - 1] != ' ')
    return std::string(label);
  const auto shown = core::parse_unit(unit);
  if (!shown) return std::string(label);
  // The bracket's parts, each after its separator; the parts that are units
  // of the shown unit's quantity go, with the separator before them.
  static constexpr std::string_view separators[] = {"; ", ", ", " or "};
  const std::string_view inner = label.substr(open + 1, label.size() - open - 2);
  std::string kept;
  std::string_view separator;
  bool dropped = false;
  for (std::size_t from = 0;;) {
    std::size_t at = std::string_view::npos;
    std::string_view next;
    for (const std::string_view s : separators)
      if (const std::size_t p = inner.find(s, from); p < at) at = p, next = s;
    const std::string_view part = inner.substr(from, at == std::string_view::npos ? at : at - from);
    const auto reading = core::parse_unit(unit_symbol(base::trim_white_space(part)));
    if (reading && core::same_dimensions(reading->dims, shown->dims))
      dropped = true;
    else
      kept += format_text("{}{}", kept.empty() ? "" : separator, part);
    if (at == std::string_view::npos) break;
    separator = next;
    from = at + next.size();
  }
  if (!dropped) return std::string(label);
  const std::string_view head = label.substr(0, open - 1);
  return kept.empty() ? std::string(head) : format_text("{} ({})", head, kept);
}

std::string clip_start(std::string_view text, std::size_t n) {
  const std::vector<char32_t> chars = base::collect_chars(text);
  if (chars.size() <= n) return std::string(text);
  return ".." + base::string_from_chars(std::span(chars).subspan(chars.size() - (n - 2)));
}

std::string capitalize_first(std::string_view text) {
  const std::vector<char32_t> chars = base::collect_chars(text);
  if (chars.empty()) return {};
  return map_case(chars[0], true) + rest_after_first(chars);
}

std::string lowercase_first(std::string_view text) {
  const std::vector<char32_t> chars = base::collect_chars(text);
  std::size_t start = 0;
  while (start < chars.size() && base::is_white_space(chars[start])) ++start;
  std::size_t end = start;
  while (end < chars.size() && !base::is_white_space(chars[end])) ++end;
  if (end - start < 2) return std::string(text);
  if (!u_hasBinaryProperty(static_cast<UChar32>(chars[start]), UCHAR_UPPERCASE)) return std::string(text);
  for (std::size_t i = start + 1; i < end; ++i)
    if (!u_hasBinaryProperty(static_cast<UChar32>(chars[i]), UCHAR_LOWERCASE)) return std::string(text);
  return map_case(chars[0], false) + rest_after_first(chars);
}

std::string strip_paren_suffix(std::string_view text) {
  if (!text.ends_with(")")) return std::string(text);
  const std::size_t at = text.rfind(" (");
  if (at == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, at));
}

std::optional<std::string> short_value_text(const json::Value& value) {
  if (value.is_bool()) return std::string(value.as_bool() ? "yes" : "no");
  if (value.is_string()) {
    const std::size_t n = char_count(value.as_string());
    if (n >= 1 && n <= 48) return value.as_string();
  }
  return std::nullopt;
}

std::optional<std::string> input_value_text(const core::InputValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
  if (const auto* x = std::get_if<double>(&value)) return base::float_repr(*x);
  const json::Value& kept = std::get<json::Value>(value);
  if (kept.is_bool()) return std::string(kept.as_bool() ? "true" : "false");
  if (kept.is_string()) return kept.as_string();
  return std::nullopt;
}

std::optional<std::vector<double>> finite_numbers(const json::Value& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<double> out;
  out.reserve(value.as_array().size());
  for (const json::Value& item : value.as_array()) {
    const std::optional<double> x = finite_number(item);
    if (!x) return std::nullopt;
    out.push_back(*x);
  }
  return out;
}

std::optional<std::string> value_label(const OutputRecord& record) {
  const std::string unit = unit_suffix(record.unit);
  if (const auto x = finite_number(record.value))
    return format_text("{} = {}{}", record.name, base::format_number(*x, 4), unit);
  if (const auto z = complex_value(record.value))
    return format_text("{} = {}", record.name, complex_text(z->re, z->im));
  if (record.value.is_array() && !record.value.as_array().empty() && record.value.as_array().size() <= 400) {
    if (const auto list = finite_numbers(record.value)) {
      std::vector<std::string> items;
      for (std::size_t i = 0; i < std::min<std::size_t>(list->size(), 4); ++i)
        items.push_back(base::format_number((*list)[i], 4));
      return format_text("{} = [{}{}]{}", record.name, join_texts(items, ", "), list->size() >= 5 ? ", ..." : "", unit);
    }
  }
  if (const auto text = short_value_text(record.value)) return format_text("{} = {}", record.name, *text);
  return std::nullopt;
}

std::string value_ref_name(const ValueRef& ref) {
  if (!ref.index) return ref.name;
  return format_text("{}[{}]", ref.name, *ref.index + 1);
}

std::string value_ref_label(std::span<const OutputRecord> records, const ValueRef& ref) {
  const std::string entry = ref.index ? format_text(", entry {}", *ref.index + 1) : "";
  const OutputRecord* record = find_record(records, ref.name);
  const std::string& label = record && !record->meaning.empty() ? record->meaning : ref.name;
  const std::string unit = record && shows_unit(record->unit) ? format_text(" ({})", record->unit) : "";
  return clip_text(capitalize_first(record ? without_unit_note(label, record->unit) : label), 48) + entry + unit;
}

std::optional<double> value_ref_number(std::span<const OutputRecord> records, const ValueRef& ref) {
  const OutputRecord* record = find_record(records, ref.name);
  if (!record) return std::nullopt;
  if (!ref.index) return finite_number(record->value);
  if (!record->value.is_array() || record->value.as_array().size() <= *ref.index) return std::nullopt;
  return finite_number(record->value.as_array()[*ref.index]);
}

std::vector<std::string> choice_value_texts(std::span<const std::string> choices,
                                            std::span<const std::optional<double>> results) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < choices.size() && i < results.size(); ++i)
    out.push_back(format_text("{}: {}", choices[i], results[i] ? base::format_number(*results[i], 4) : "no answer"));
  return out;
}

core::RequestInputs with_text_value(const core::RequestInputs& inputs, std::string_view name, std::string_view text) {
  core::RequestInputs out = inputs;
  for (auto& [input_name, value] : out)
    if (input_name == name) value = core::InputValue(std::string(text));
  return out;
}

std::optional<Complex> complex_value(const json::Value& value) {
  if (const auto x = finite_number(value)) return Complex{*x, 0.0};
  if (!value.is_object()) return std::nullopt;
  const json::Value* re = value.find("re");
  const json::Value* im = value.find("im");
  if (!re || !im) return std::nullopt;
  const auto r = finite_number(*re);
  const auto i = finite_number(*im);
  if (!r || !i) return std::nullopt;
  return Complex{*r, *i};
}

std::string complex_text(double re, double im) {
  if (im == 0.0) return base::format_number(re, 4);
  return format_text("{} {} {}i", base::format_number(re, 4), im > 0 ? "+" : "-", base::format_number(std::fabs(im), 4));
}

const OutputRecord* find_record(std::span<const OutputRecord> records, std::string_view name) {
  for (const OutputRecord& record : records)
    if (record.name == name) return &record;
  return nullptr;
}


}  // namespace ov::fig
