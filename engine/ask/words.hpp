// The words of a query or question: one tokenizer for every text the reader
// looks at, the normal form of a word, the stop words, and the few text and
// list helpers that the search, the forms and the readers share.
//
// Everything here is a pure function of its arguments and bounded by the
// tokenizer's caps (2000 input characters, 400 tokens).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ov::ask {

enum class TokenKind : std::uint8_t { Word = 0, Number = 1, List = 2, Symbol = 3 };

struct QuestionToken {
  std::string text;                                         // raw, lower-cased (a number tuple keeps raw as it is)
  std::string raw;                                          // as typed, after the character mapping
  double value = std::numeric_limits<double>::quiet_NaN();  // a Number's value
  bool spaced = false;                                      // first token, or white space right before it
  TokenKind kind = TokenKind::Symbol;
};

using Tokens = std::vector<QuestionToken>;
using TextSet = std::unordered_set<std::string>;

// The caps of the tokenizer.
inline constexpr std::size_t max_question_chars = 2000;
inline constexpr std::size_t max_tokens = 400;

// Cuts a text into tokens: its first 2000 characters, mapped (no-break space,
// the multiplication dots, dashes and minus sign, curly quotes, <= and >=),
// into at most 400 tokens. Never fails.
Tokens tokenize_question(std::string_view text);

// A question's tokens with each percent sign written in words, the word
// "percent" or the two words "per cent" right after a number, made one "%"
// token: "95 percent" reads as "95 %". Only a question's own tokens are
// rewritten; every other text keeps the word.
Tokens with_percent_signs(const Tokens& tokens);

// The normal form of one lower-cased word: a lone Greek letter becomes its
// name, plural endings are reduced ('loads' -> 'load', 'series' -> 'sery').
std::string normalize_word(std::string_view word);

// Whether the word equals one of the 110 stop words (exact bytes).
bool is_stop_word(std::string_view word);

// The normalised words that the search compares: word tokens only,
// apostrophes removed, stop words left out, hyphenated words also split.
std::vector<std::string> content_words(std::string_view text);

// For each Word token, its text split at "-" with the apostrophes removed;
// nothing normalised, stop words kept.
std::vector<std::string> word_pieces(const Tokens& tokens);

// Adds a text to a set; true when it was not there yet.
bool insert_text(TextSet& set, std::string text);

// The first n code points of a text (the whole text when it is shorter).
std::string take_chars(std::string_view text, std::size_t n);

// The first n code points of a text, as code points.
std::vector<char32_t> first_code_points(std::string_view text, std::size_t n);

// first, first + 1, ..., last; empty when first > last.
std::vector<std::uint64_t> range_to_vec(std::uint64_t first, std::uint64_t last);

// ---- shared helpers of the reader ----

// The full Unicode lower-case mapping of the root locale (final sigma
// included), as the runtime's str.lower() does it.
std::string lower_case(std::string_view text);

// Unicode character properties the reader asks about.
bool is_letter(char32_t c);       // ASCII letter or Alphabetic
bool is_number_char(char32_t c);  // general category N
bool is_uppercase(char32_t c);    // Uppercase property

// Reads a plain decimal text: an optional sign, digits with at most one
// point (at least one digit), an optional exponent with digits. The nearest
// double, an infinity when it overflows; nothing for any other text.
std::optional<double> read_decimal(std::string_view text);

// The number of code points of a UTF-8 text.
std::size_t char_count(std::string_view text);

// The text with every occurrence of one byte removed.
std::string without_char(std::string_view text, char removed);

// The pieces of a text cut at a separator byte, empty pieces included.
std::vector<std::string_view> split_text(std::string_view text, char separator);

// Joins texts with a separator.
std::string join_texts(const std::vector<std::string>& texts, std::string_view separator);

}  // namespace ov::ask
