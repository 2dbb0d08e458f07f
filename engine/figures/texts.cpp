/*
 * Builds the short texts that figure titles, captions and axis labels show, and reads numbers out
 * of output values. Text is handled as Unicode code points, so lengths and cuts never split a code
 * point; ICU does the case mapping and core::parse_unit tells unit notes from ordinary words.
 * Shortening goes through without_words, which tries ever shorter starts cut at word ends against
 * a fits test. When asked, it keeps a unit and an ", entry N" or bracketed unit ending, and
 * clip_text is the character-level fallback when no cut fits. The value helpers read finite
 * numbers, lists and complex values from JSON and turn output records and value references into
 * names, labels and numbers.
 */
#include "engine/figures/texts.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>

#include <algorithm>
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
  // Works through UTF-8 because the ICU call takes a byte string; a full mapping can turn one code
  // point into several, and on any ICU error the code point comes back unchanged.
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
  // Callers must pass at least one character; both callers check that first.
  return base::string_from_chars(std::span(chars).subspan(1));
}

// The text without trailing white space.
std::string trim_end(std::vector<char32_t> chars) {
  while (!chars.empty() && base::is_white_space(chars.back())) chars.pop_back();
  return base::string_from_chars(chars);
}

std::string unit_suffix(std::string_view unit) { return shows_unit(unit) ? format_text(" {}", unit) : ""; }

}  // namespace

// Counts code points, not bytes: "°C" counts 2.
std::size_t char_count(std::string_view text) { return base::collect_chars(text).size(); }

// An empty unit or the unit "1" is never shown.
bool shows_unit(std::string_view unit) { return !unit.empty() && unit != "1"; }

// Reads the number's own text rather than a converted value, and turns away NaN and infinities as
// well as non-numbers.
std::optional<double> finite_number(const json::Value& value) {
  if (!value.is_number()) return std::nullopt;
  const std::optional<double> x = base::parse_float_text(value.number_text());
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return x;
}

std::string clip_text(std::string_view text, std::size_t n) {
  std::vector<char32_t> chars = base::collect_chars(text);
  if (chars.size() <= n) return std::string(text);
  // Keeps n - 3 code points, trims trailing white space and adds "...", so the result has at most
  // n; "ab cdef" with n = 6 becomes "ab...". n must be at least 3.
  chars.resize(n - 3);
  return trim_end(std::move(chars)) + "...";
}

namespace {

// Whether a text is "{prefix}N" or "{prefix}N{middle}M" with decimal N and M.
bool numbered(std::string_view text, std::string_view prefix, std::string_view middle) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  // find_first_not_of gives npos when digits run to the end, so the min turns that into the text's
  // length.
  const std::size_t end = std::min(text.find_first_not_of("0123456789"), text.size());
  if (end == 0) return false;
  text.remove_prefix(end);
  if (middle.empty()) return text.empty();
  // The number after the middle must also run to the end of the text: ", row 2 column 5" matches,
  // ", row 2 column 5x" does not.
  return text.starts_with(middle) && numbered(text.substr(middle.size()), "", "");
}

// Where a ", entry N" or ", row N column M" ending of a text starts, or npos.
std::size_t entry_ending(std::string_view text) {
  // rfind takes the last occurrence, and numbered demands that nothing follows the number, so only
  // a true ending matches.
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
  // Walks back from the final ')' counting depth; in "a (b (c))" it returns the first '('. If the
  // brackets never balance, npos.
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == ')') ++depth;
    if (text[i] == '(' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

}  // namespace

// Where the ending that tells one label from another starts: a " (unit)" bracket that parse_unit
// reads, together with an ", entry N" or ", row N column M" just before it. For "Stress, entry 2
// (MPa)" it returns 6, the comma; with neither ending it returns the length.
std::size_t distinguishing_ending(std::string_view text) {
  std::size_t start = text.size();
  const std::size_t open = closing_bracket(text);
  if (open != std::string_view::npos && open >= 2 && text[open - 1] == ' ' &&
      core::parse_unit(text.substr(open + 1, text.size() - open - 2)))
    start = open - 1;
  const std::size_t entry = entry_ending(text.substr(0, start));
  // entry > 0 keeps at least one character before the ending.
  return entry != std::string_view::npos && entry > 0 ? entry : start;
}

namespace {

// The symbol of a unit a label spells out in words ("design life (hours)"),
// else the text as it stands.
std::string_view unit_symbol(std::string_view text) {
  // Only these exact lower-case words are mapped; anything else goes to parse_unit as written.
  static constexpr std::pair<std::string_view, std::string_view> words[] = {
      {"seconds", "s"}, {"minutes", "min"}, {"hours", "h"}, {"degrees", "deg"}, {"radians", "rad"}};
  for (const auto& [word, symbol] : words)
    if (text == word) return symbol;
  return text;
}

}  // namespace

bool dropped_before_mark(char32_t c) {
  // The stops and blanks trimmed before a mark is added, so a cut never reads "load,..." or "span
  // ...".
  return base::is_white_space(c) || c == U'.' || c == U'\u2026' || c == U',' || c == U';' || c == U':';
}

namespace {

// Whether a word of a label names a unit: a symbol, or a unit spelled out.
bool names_unit(std::string_view word) {
  static constexpr std::string_view spelled[] = {"microstrain", "percent", "revolutions"};
  // Signs, digits and '[' are turned away before parse_unit, so numbers and bracketed notes are
  // not taken as units.
  if (word.empty() || word[0] == '-' || word[0] == '+' || (word[0] >= '0' && word[0] <= '9') || word[0] == '[')
    return false;
  return std::find(std::begin(spelled), std::end(spelled), word) != std::end(spelled) ||
         core::parse_unit(unit_symbol(word)).has_value();
}

// The unit a label names in words, outside brackets: from the blank of " in
// kN" or the comma of ", MPa" to the end of the unit.
struct UnitWords {
  // at is the comma or blank before the unit; end is just past its last character.
  std::size_t at, end;
};
std::optional<UnitWords> unit_in_words(std::span<const char32_t> label) {
  std::size_t depth = 0;
  // i + 2 < size keeps room for the separator and at least one character after it.
  for (std::size_t i = 0; i + 2 < label.size(); ++i) {
    if (label[i] == U'(' || label[i] == U'[') ++depth;
    if ((label[i] == U')' || label[i] == U']') && depth > 0) --depth;
    // Parentheses and square brackets share one depth, and only text outside them is searched.
    if (depth > 0) continue;
    std::size_t word = 0;
    if (label[i] == U',' && label[i + 1] == U' ')
      word = i + 2;
    else if (label[i] == U' ' && i + 4 < label.size() && label[i + 1] == U'i' && label[i + 2] == U'n' &&
             label[i + 3] == U' ')
      word = i + 4;
    else
      continue;
    std::size_t end = word;
    // The word runs to a blank, comma, semicolon or bracket, then loses trailing dots and colons;
    // in "Load, kN." the result is at = 4, end = 8.
    while (end < label.size() && !base::is_white_space(label[end]) && label[end] != U',' && label[end] != U';' &&
           label[end] != U'(' && label[end] != U')')
      ++end;
    while (end > word && (label[end - 1] == U'.' || label[end - 1] == U':')) --end;
    if (end > word && names_unit(base::string_from_chars(label.subspan(word, end - word)))) return UnitWords{i, end};
  }
  return std::nullopt;
}

// Words that do not end a shortened start.
bool connecting_word(std::span<const char32_t> word) {
  // Matching is exact and case-sensitive, so "The" at a label's start is not treated as
  // connecting.
  static constexpr std::u32string_view words[] = {U"a",  U"an", U"and", U"as", U"at", U"by",  U"for", U"from",
                                                  U"in", U"of", U"on",  U"or", U"the", U"to", U"with"};
  return std::find(std::begin(words), std::end(words), std::u32string_view(word.data(), word.size())) !=
         std::end(words);
}

// The length of a start of `chars` cut at `end`, tidied: a bracket it opens
// after `floor` and leaves open goes whole, then the stops at its end, then
// a connecting word while a word before it stays. Never below `floor`.
std::size_t tidied_cut(std::span<const char32_t> chars, std::size_t end, std::size_t floor) {
  // Tracing "span of the" cut at 11 with floor 0: no bracket is open; "the" is connecting so the
  // cut moves to 8, the blank goes, "of" is connecting so it moves to 5, the blank goes, and
  // "span" starts at the floor, so 4 is returned.
  std::vector<std::size_t> open;
  for (std::size_t i = floor; i < end; ++i) {
    if (chars[i] == U'(' || chars[i] == U'[') open.push_back(i);
    if ((chars[i] == U')' || chars[i] == U']') && !open.empty()) open.pop_back();
  }
  // An open bracket sends the cut back to the first unclosed one, so no half bracket remains.
  if (!open.empty()) end = open.front();
  for (;;) {
    while (end > floor && dropped_before_mark(chars[end - 1])) --end;
    std::size_t word = end;
    while (word > floor && !base::is_white_space(chars[word - 1])) --word;
    // The loop stops at a word that is not connecting or one that starts at the floor, so the
    // first word is never dropped.
    if (word == end || word == floor || !connecting_word(chars.subspan(word, end - word))) return end;
    end = word;
  }
}

}  // namespace

// Returns the text unchanged when it fits, else the longest word-cut start with the mark that
// fits, or nullopt when no cut does.
std::optional<std::string> without_words(std::string_view text, bool keep_unit, std::u32string_view mark,
                                         const TextFits& fits) {
  const std::vector<char32_t> chars = base::collect_chars(text);
  const std::span<const char32_t> all(chars);
  if (fits(all)) return std::string(text);
  const std::span<const char32_t> head =
      keep_unit ? all.first(base::collect_chars(text.substr(0, distinguishing_ending(text))).size()) : all;
  const std::span<const char32_t> ending = all.subspan(head.size());
  const std::optional<UnitWords> unit = keep_unit ? unit_in_words(head) : std::nullopt;
  // The longest start of `from` cut after a word between `floor` and `limit`
  // that fits with the mark and `kept` after it; a start of `floor`
  // characters only when `floor` is not 0.
  std::vector<char32_t> candidate;
  const auto longest = [&](std::span<const char32_t> from, std::size_t floor, std::size_t limit,
                           std::span<const char32_t> kept) -> std::optional<std::string> {
    for (std::size_t c = limit; c > floor; --c) {
      // A cut point must sit at the end of a word: the character before it is not blank and the
      // one after it is blank, unless the cut is at limit.
      if (base::is_white_space(from[c - 1]) || (c < limit && !base::is_white_space(from[c]))) continue;
      const std::size_t end = tidied_cut(from, c, floor);
      // A start tidied down to nothing is no use.
      if (end == 0) continue;
      // candidate is one buffer reused for every try, so only the returned string outlives the
      // next try.
      candidate.assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(end));
      candidate.insert(candidate.end(), mark.begin(), mark.end());
      candidate.insert(candidate.end(), kept.begin(), kept.end());
      if (fits(candidate)) return base::string_from_chars(candidate);
    }
    return std::nullopt;
  };
  std::optional<std::string> out;
  // The words after the unit go first, then those before it, then the unit;
  // the ending goes last.
  if (unit && unit->end < head.size()) out = longest(head, unit->end, head.size(), ending);
  if (!out && unit) {
    std::vector<char32_t> kept(head.begin() + static_cast<std::ptrdiff_t>(unit->at),
                               head.begin() + static_cast<std::ptrdiff_t>(unit->end));
    kept.insert(kept.end(), ending.begin(), ending.end());
    // Then the unit words, from their comma or " in", are carried after a shorter start cut before
    // them.
    out = longest(head, 0, unit->at, kept);
  }
  if (!out && !ending.empty()) out = longest(head, 0, head.size(), ending);
  // Last resort: cut the whole text, ending included, with nothing kept.
  if (!out) out = longest(all, 0, all.size(), {});
  return out;
}

std::string clip_words(std::string_view text, std::size_t n) {
  const auto fits = [n](std::span<const char32_t> chars) { return chars.size() <= n; };
  // Falls back to a character cut when no word cut fits. With n = 15, "maximum bending moment"
  // gives "maximum...", since "maximum bending..." has 18 characters.
  return without_words(text, false, U"...", fits).value_or(clip_text(text, n));
}

std::string clip_label(std::string_view text, std::size_t n) {
  const auto fits = [n](std::span<const char32_t> chars) { return chars.size() <= n; };
  // Like clip_words, but keeps a unit named in words and the distinguishing ending where it can.
  return without_words(text, true, U"...", fits).value_or(clip_text(text, n));
}

// Drops from a trailing " (...)" note the parts that name a unit of the same dimensions as the
// unit shown, so a label does not give its unit twice.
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
    // A kept part takes the separator that came before it, except the first kept part, which takes
    // none.
    if (reading && core::same_dimensions(reading->dims, shown->dims))
      dropped = true;
    else
      kept += format_text("{}{}", kept.empty() ? "" : separator, part);
    if (at == std::string_view::npos) break;
    separator = next;
    from = at + next.size();
  }
  // When nothing is dropped, the label is returned exactly as given.
  if (!dropped) return std::string(label);
  const std::string_view head = label.substr(0, open - 1);
  // With every part dropped the bracket goes too; "Load (kN; per span)" becomes "Load (per span)"
  // when only kN reads as a unit of the shown unit's dimensions.
  return kept.empty() ? std::string(head) : format_text("{} ({})", head, kept);
}

std::string clip_start(std::string_view text, std::size_t n) {
  const std::vector<char32_t> chars = base::collect_chars(text);
  if (chars.size() <= n) return std::string(text);
  // Keeps the last n - 2 code points after "..", so the result has exactly n; n must be at least
  // 2.
  return ".." + base::string_from_chars(std::span(chars).subspan(chars.size() - (n - 2)));
}

std::string capitalize_first(std::string_view text) {
  const std::vector<char32_t> chars = base::collect_chars(text);
  if (chars.empty()) return {};
  // The first code point takes its full upper-case mapping, which may be more than one character.
  return map_case(chars[0], true) + rest_after_first(chars);
}

std::string lowercase_first(std::string_view text) {
  const std::vector<char32_t> chars = base::collect_chars(text);
  std::size_t start = 0;
  while (start < chars.size() && base::is_white_space(chars[start])) ++start;
  std::size_t end = start;
  while (end < chars.size() && !base::is_white_space(chars[end])) ++end;
  // Only a first word of two or more characters, an upper-case letter followed only by lower-case
  // ones, is lowered, so "Bending" becomes "bending" while "MPa", "EI" and "E" keep their case.
  if (end - start < 2) return std::string(text);
  if (!u_hasBinaryProperty(static_cast<UChar32>(chars[start]), UCHAR_UPPERCASE)) return std::string(text);
  for (std::size_t i = start + 1; i < end; ++i)
    if (!u_hasBinaryProperty(static_cast<UChar32>(chars[i]), UCHAR_LOWERCASE)) return std::string(text);
  return map_case(chars[0], false) + rest_after_first(chars);
}

std::string strip_paren_suffix(std::string_view text) {
  if (!text.ends_with(")")) return std::string(text);
  // Cuts at the last " (", so "Load (kN)" gives "Load".
  const std::size_t at = text.rfind(" (");
  if (at == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, at));
}

std::optional<std::string> short_value_text(const json::Value& value) {
  // Booleans read as yes or no, and strings only with 1 to 48 code points; numbers and anything
  // else give nothing.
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
  // Doubles go through float_repr; of JSON values only booleans and strings give text.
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
    // One item that is not a finite number rejects the whole list; an empty array gives an empty
    // list.
    if (!x) return std::nullopt;
    out.push_back(*x);
  }
  return out;
}

// Tries a real number, then a complex value, then a numeric list of 1 to 400 entries, then a short
// text. The unit is added to numbers and lists only.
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
      // Shows at most four entries and adds ", ..." from five on: five entries with unit mm read
      // like "w = [1, 2, 3, 4, ...] mm".
      return format_text("{} = [{}{}]{}", record.name, join_texts(items, ", "), list->size() >= 5 ? ", ..." : "", unit);
    }
  }
  if (const auto text = short_value_text(record.value)) return format_text("{} = {}", record.name, *text);
  return std::nullopt;
}

std::string value_ref_name(const ValueRef& ref) {
  // Indexes are zero-based and shown one-based: index 0 reads "F[1]".
  if (!ref.index) return ref.name;
  return format_text("{}[{}]", ref.name, *ref.index + 1);
}

std::string value_ref_label(std::span<const OutputRecord> records, const ValueRef& ref) {
  const std::string entry = ref.index ? format_text(", entry {}", *ref.index + 1) : "";
  const OutputRecord* record = find_record(records, ref.name);
  const std::string& label = record && !record->meaning.empty() ? record->meaning : ref.name;
  const std::string unit = record && shows_unit(record->unit) ? format_text(" ({})", record->unit) : "";
  // The entry and unit parts are added after clipping to 48, so they always survive; a label can
  // read "Stress, entry 3 (MPa)".
  return clip_label(capitalize_first(record ? without_unit_note(label, record->unit) : label), 48) + entry + unit;
}

// Empty for a missing record, a value that is not a finite number, or an index past the end of the
// list.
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
  // Stops at the shorter of the two lists.
  for (std::size_t i = 0; i < choices.size() && i < results.size(); ++i)
    out.push_back(format_text("{}: {}", choices[i], results[i] ? base::format_number(*results[i], 4) : "no answer"));
  return out;
}

core::RequestInputs with_text_value(const core::RequestInputs& inputs, std::string_view name, std::string_view text) {
  core::RequestInputs out = inputs;
  // Every input with that name is replaced; with no match the copy comes back unchanged, as no
  // input is added.
  for (auto& [input_name, value] : out)
    if (input_name == name) value = core::InputValue(std::string(text));
  return out;
}

std::optional<Complex> complex_value(const json::Value& value) {
  // A plain finite number reads as a complex value with imaginary part 0; an object needs both re
  // and im as finite numbers.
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
  // The sign is written apart from the magnitude, giving the form "a - bi" for a negative
  // imaginary part.
  return format_text("{} {} {}i", base::format_number(re, 4), im > 0 ? "+" : "-", base::format_number(std::fabs(im), 4));
}

// Returns the first record with that name, or nullptr; the pointer points into records and is
// valid only while they are.
const OutputRecord* find_record(std::span<const OutputRecord> records, std::string_view name) {
  for (const OutputRecord& record : records)
    if (record.name == name) return &record;
  return nullptr;
}


}  // namespace ov::fig
