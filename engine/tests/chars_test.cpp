#include "engine/base/chars.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ov::base::append_utf8;
using ov::base::collect_chars;
using ov::base::is_white_space;
using ov::base::string_from_chars;
using ov::base::trim_white_space;

TEST(CollectChars, DecodesEveryLength) {
  struct Case {
    std::string text;
    std::vector<char32_t> chars;
  };
  const Case cases[] = {
      {"", {}},
      {"abc", {U'a', U'b', U'c'}},
      {std::string("a\0b", 3), {U'a', 0, U'b'}},
      {"\u00e9\u00df", {0xE9, 0xDF}},
      {"\u20ac\u4e00\uffff", {0x20AC, 0x4E00, 0xFFFF}},
      {"\U0001F600\U0010FFFF", {0x1F600, 0x10FFFF}},
      {"x\u0080\u07ff\u0800\U00010000", {U'x', 0x80, 0x7FF, 0x800, 0x10000}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(collect_chars(c.text), c.chars) << c.text;
    EXPECT_EQ(string_from_chars(c.chars), c.text);
  }
}

TEST(CollectChars, IllFormedBytesBecomeReplacementCharacters) {
  // One U+FFFD for each maximal ill-formed part, and never a read past the
  // end of the text.
  constexpr char32_t r = 0xFFFD;
  struct Case {
    std::string text;
    std::vector<char32_t> chars;
  };
  const Case cases[] = {
      {"\x80", {r}},                              // stray continuation byte
      {"a\xbf\x80z", {U'a', r, r, U'z'}},         // two of them
      {"\xc3", {r}},                              // cut short at the end
      {"\xe2\x82", {r}},                          // cut short after two bytes
      {"\xf0\x9f\x98", {r}},                      // cut short after three bytes
      {"\xe2\x82z", {r, U'z'}},                   // interrupted
      {"\xc0\x80", {r, r}},                       // overlong forms
      {"\xe0\x80\x80", {r, r, r}},
      {"\xed\xa0\x80", {r, r, r}},                // a surrogate
      {"\xf4\x90\x80\x80", {r, r, r, r}},         // past U+10FFFF
      {"\xf5\xff\xfe", {r, r, r}},                // bytes that never occur
  };
  for (const Case& c : cases) EXPECT_EQ(collect_chars(c.text), c.chars);
}

TEST(AppendUtf8, CodePointsWithoutAnEncodingBecomeReplacementCharacters) {
  std::string out;
  append_utf8(out, 0xD800);
  append_utf8(out, 0x110000);
  append_utf8(out, U'a');
  EXPECT_EQ(out, "\uFFFD\uFFFDa");
}

TEST(WhiteSpace, TheUnicodeWhiteSpaceSet) {
  const char32_t white[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
                            0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F,
                            0x3000};
  for (char32_t c : white) EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
  // Characters that other tables count as blank but White_Space does not.
  const char32_t other[] = {0x00, 0x08, 0x0E, 0x1C, 0x1D, 0x1E, 0x1F, 0x7F, 0x180E, 0x200B, 0x2060, 0xFEFF, U'a'};
  for (char32_t c : other) EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(WhiteSpace, Trim) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\n ", ""},
      {"\u3000\u00a0", ""},
      {"a", "a"},
      {"  a b  ", "a b"},
      {"\u2028x\u00a0y\u205f", "x\u00a0y"},
      {"\u200bx\u200b", "\u200bx\u200b"},
      {"\xff x \xc3", "\xff x \xc3"},  // ill-formed ends are not white space
  };
  for (const Case& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
}
