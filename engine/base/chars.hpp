// Code-point views of UTF-8 text and small text helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov::base {

// The Unicode code points of a UTF-8 text, in order.
std::vector<char32_t> collect_chars(std::string_view text);

// The UTF-8 text of a run of code points.
std::string string_from_chars(std::span<const char32_t> chars);

// Appends the UTF-8 encoding of one code point.
void append_utf8(std::string& out, char32_t c);

// The Unicode White_Space property (the 25 code points of the Unicode
// Character Database's PropList).
bool is_white_space(char32_t c);

// The text without White_Space characters at either end.
std::string_view trim_white_space(std::string_view text);

// The texts with the separator between each two.
std::string join_texts(std::span<const std::string> texts, std::string_view separator);

// A name in words: "temperature_difference" as "temperature difference".
std::string underscores_as_spaces(std::string_view name);

// Whether an ASCII text equals a lower-case one, ignoring the case of A-Z.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower);

// Whether two short texts, such as the symbols of inputs, are equal,
// compared in place: quicker than a call to the library's compare.
inline bool same_short_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Hashes a text held as a string or seen through a view alike, so that maps
// keyed by strings are searched with a view (with std::equal_to<>).
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace ov::base
