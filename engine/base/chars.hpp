// Code-point views of UTF-8 text.
#pragma once

#include <cstdint>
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

}  // namespace ov::base
