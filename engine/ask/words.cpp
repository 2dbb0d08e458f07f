/*
 * Cuts question text into Word, Number, List and Symbol tokens and holds the word and text helpers
 * shared by the search and the readers. Tokenizing decodes and maps at most 2000 code points, then
 * one left-to-right pass tries, at each non-space character, a parenthesised number tuple, a
 * bracket group, a number, a word and finally a one-character symbol. Each token records whether
 * white space came before it. A second pass can turn "percent" words after a number into "%"
 * tokens. Word helpers normalise plural endings and Greek letters, drop stop words and split
 * hyphenated words. ICU supplies the case mapping and the Unicode letter, number and uppercase
 * properties.
 */
#include "engine/ask/words.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <climits>
#include <span>
#include <utility>

#include "engine/base/chars.hpp"
#include "engine/base/number_text.hpp"

namespace ov::ask {

namespace {

using base::is_white_space;

// Mapped text is at most 4000 characters (2000, each at most doubled by the <= and >= mapping), so
// this look-ahead bound never cuts a scan short.
constexpr std::size_t max_look_ahead = 4000;
// A tuple may hold up to this many numbers; one more rejects it as a tuple.
constexpr std::size_t max_tuple_pieces = 2000;

// Matched by exact bytes, so callers pass lower-cased words.
constexpr std::array<std::string_view, 110> stop_words = {
    "a",     "an",     "the",     "of",        "in",        "on",      "at",       "to",     "for",      "and",
    "or",    "is",     "are",     "was",       "were",      "be",      "been",     "by",     "with",     "from",
    "as",    "that",   "this",    "these",     "those",     "it",      "its",      "what",   "which",    "who",
    "whom",  "find",   "compute", "calculate", "determine", "given",   "give",     "using",  "use",      "how",
    "does",  "do",     "if",      "when",      "where",     "there",   "then",     "than",   "into",     "per",
    "has",   "have",   "had",     "will",      "would",     "can",     "could",    "should", "must",     "we",
    "you",   "your",   "our",     "i",         "me",        "my",      "they",     "their",  "he",       "she",
    "his",   "her",    "them",    "so",        "such",      "each",    "any",      "all",    "some",     "about",
    "after", "before", "over",    "under",     "between",   "through", "during",   "out",    "up",       "down",
    "off",   "not",    "no",      "only",      "also",      "very",    "just",     "please", "evaluate", "obtain",
    "get",   "whats",  "what's",  "let",       "suppose",   "assume",  "consider", "value",  "result",   "answer"};

struct GreekName {
  std::string_view letter;
  std::string_view name;
};

// normalize_word maps a word that is one of these letters to its name. The micro sign and mu both
// give "mu", and lower and upper delta both give "delta".
constexpr std::array<GreekName, 12> greek_names = {{{"\u03C3", "sigma"},
                                                    {"\u03BC", "mu"},
                                                    {"\u00B5", "mu"},
                                                    {"\u03BB", "lambda"},
                                                    {"\u03B1", "alpha"},
                                                    {"\u03B2", "beta"},
                                                    {"\u03C1", "rho"},
                                                    {"\u03B8", "theta"},
                                                    {"\u03C9", "omega"},
                                                    {"\u03B4", "delta"},
                                                    {"\u0394", "delta"},
                                                    {"\u03C0", "pi"}}};

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The first n code points of a text. They lie within its first 4n bytes, and
// the decoder reads no byte past the characters it returns, so decoding that
// prefix gives the same characters as decoding the whole text.
std::vector<char32_t> leading_chars(std::string_view text, std::size_t n) {
  std::vector<char32_t> chars = base::collect_chars(text.substr(0, std::min(text.size(), n * 4)));
  // The 4n-byte prefix can hold more than n characters (ASCII text gives up to 4n), hence the cut:
  // n = 2 on "abcdef" decodes 6 and keeps "ab".
  if (chars.size() > n) chars.resize(n);
  return chars;
}

// Step 1 of the tokenizer: the first 2000 characters with the mapped ones
// replaced.
std::vector<char32_t> mapped_chars(std::string_view text) {
  std::vector<char32_t> out;
  // The cap applies before mapping, so <= and >= can make the output longer than 2000.
  for (char32_t c : leading_chars(text, max_question_chars)) {
    switch (c) {
      case U'\u00A0':
        out.push_back(' ');
        break;
      case U'\u00B7':
      case U'\u00D7':
      case U'\u22C5':
        out.push_back('*');
        break;
      case U'\u2013':
      case U'\u2014':
      case U'\u2212':
        out.push_back('-');
        break;
      case U'\u2018':
      case U'\u2019':
        out.push_back('\'');
        break;
      case U'\u201C':
      case U'\u201D':
        out.push_back('"');
        break;
      case U'\u2264':
        out.push_back('<');
        out.push_back('=');
        break;
      case U'\u2265':
        out.push_back('>');
        out.push_back('=');
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Scans chars_ once with the cursor i_. Each branch of run must advance i_ or return false without
// moving it, so the loop always progresses.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : chars_(mapped_chars(text)) {}

  Tokens run() {
    // Text past the 400th token is dropped.
    while (i_ < chars_.size() && tokens_.size() < max_tokens) {
      const char32_t c = chars_[i_];
      if (is_white_space(c)) {
        ++i_;
        continue;
      }
      spaced_ = i_ == 0 || is_white_space(chars_[i_ - 1]);
      // A "(" or "[" that does not form a tuple or group falls through and becomes a one-character
      // Symbol.
      if (c == '(' && read_number_tuple()) continue;
      if (c == '[' && read_bracket_group()) continue;
      if (starts_number()) {
        read_number();
      } else if (is_letter(c) || c == '_') {
        read_word();
      } else {
        push(TokenKind::Symbol, i_, i_ + 1);
        ++i_;
      }
    }
    return std::move(tokens_);
  }

 private:
  // Returns 0 past the end, which is no digit, letter, sign or point, so look-ahead needs no
  // bounds checks.
  char32_t at(std::size_t k) const { return k < chars_.size() ? chars_[k] : 0; }

  std::string text_of(std::size_t first, std::size_t last) const {
    return base::string_from_chars(std::span(chars_).subspan(first, last - first));
  }

  void push(TokenKind kind, std::size_t first, std::size_t last) {
    QuestionToken token;
    token.raw = text_of(first, last);
    // text is the lower-cased raw text.
    token.text = lower_case(token.raw);
    token.spaced = spaced_;
    token.kind = kind;
    tokens_.push_back(std::move(token));
  }

  // "(" followed, before any other "(", by ")" with 2 to 2000 numbers
  // between them, separated by commas.
  bool read_number_tuple() {
    // The tuple must close before any other "(" appears; a nested "(" rejects it.
    std::size_t j = i_ + 1;
    const std::size_t stop = std::min(chars_.size(), i_ + 1 + max_look_ahead);
    while (j < stop && chars_[j] != '(' && chars_[j] != ')') ++j;
    if (j >= stop || chars_[j] != ')') return false;
    std::vector<std::string> pieces;
    std::size_t start = i_ + 1;
    // Splits at each comma and at the closing ")": "(1, 2.5)" gives "1" and "2.5" and the token
    // "(1, 2.5)", spacing rewritten as ", ".
    for (std::size_t k = i_ + 1; k <= j; ++k) {
      if (k < j && chars_[k] != ',') continue;
      if (pieces.size() == max_tuple_pieces) return false;
      const std::string piece(base::trim_white_space(text_of(start, k)));
      if (!is_tuple_number(piece)) return false;
      pieces.push_back(piece);
      start = k + 1;
    }
    // "(3)" has one piece and is not a tuple.
    if (pieces.size() < 2) return false;
    QuestionToken token;
    token.raw = "(" + join_texts(pieces, ", ") + ")";
    // Not lower-cased, so an exponent "E" stays as typed.
    token.text = token.raw;
    token.spaced = spaced_;
    token.kind = TokenKind::List;
    tokens_.push_back(std::move(token));
    i_ = j + 1;
    return true;
  }

  static bool is_tuple_number(std::string_view piece) {
    // Needs a digit and only digits, signs, points and e/E; read_decimal then checks the order, so
    // "1e" and "+-1" are refused.
    if (piece.empty() || !std::ranges::any_of(piece, [](char c) { return c >= '0' && c <= '9'; })) return false;
    if (!std::ranges::all_of(piece,
                             [](char c) { return (c >= '0' && c <= '9') || std::string_view("+-.eE").contains(c); }))
      return false;
    return read_decimal(piece).has_value();
  }

  // "[" up to the "]" that closes it, nesting and spacing kept.
  bool read_bracket_group() {
    const std::size_t stop = std::min(chars_.size(), i_ + 1 + max_look_ahead);
    // The opener itself raises depth to 1 at j = i_. The contents are not checked, and an unclosed
    // "[" gives false.
    long depth = 0;
    for (std::size_t j = i_; j < stop; ++j) {
      if (chars_[j] == '[') ++depth;
      if (chars_[j] != ']') continue;
      if (--depth == 0) {
        push(TokenKind::List, i_, j + 1);
        i_ = j + 1;
        return true;
      }
    }
    return false;
  }

  bool digit_follows(std::size_t k) const {
    // ".5" counts as the start of a number.
    return is_ascii_digit(at(k)) || (at(k) == '.' && is_ascii_digit(at(k + 1)));
  }

  bool is_sign() const {
    const char32_t c = chars_[i_];
    if ((c != '+' && c != '-') || !digit_follows(i_ + 1)) return false;
    // A sign belongs to the number only at the start, after white space or after one of these
    // characters: in "a=-3" the "-" is a sign, in "x-3" it is a Symbol.
    if (i_ == 0 || is_white_space(chars_[i_ - 1])) return true;
    const char32_t before = chars_[i_ - 1];
    return before < 0x80 && std::string_view("(,:;<=>[{").contains(static_cast<char>(before));
  }

  bool starts_number() const { return digit_follows(i_) || is_sign(); }

  void read_number() {
    std::size_t k = is_sign() ? i_ + 1 : i_;
    while (is_ascii_digit(at(k))) ++k;
    // A point needs a digit after it: "3." gives the number 3 and then a "." Symbol.
    if (at(k) == '.' && is_ascii_digit(at(k + 1))) {
      ++k;
      while (is_ascii_digit(at(k))) ++k;
    }
    if (at(k) == 'e' || at(k) == 'E') {
      std::size_t m = k + 1;
      if (at(m) == '+' || at(m) == '-') ++m;
      if (is_ascii_digit(at(m))) {
        while (is_ascii_digit(at(m))) ++m;
        // The exponent is taken only if no letter follows it: "2e5" is one number, "2e5x" is 2 and
        // then the word "e5x".
        if (m >= chars_.size() || !is_letter(chars_[m])) k = m;
      }
    }
    push(TokenKind::Number, i_, k);
    // An overflowing value is an infinity, per read_decimal.
    tokens_.back().value = read_decimal(tokens_.back().raw).value_or(std::numeric_limits<double>::quiet_NaN());
    i_ = k;
  }

  void read_word() {
    std::size_t k = i_ + 1;
    while (k < chars_.size()) {
      const char32_t c = chars_[k];
      // Any Unicode number character continues a word, as do ASCII digits and "_".
      if (is_letter(c) || is_ascii_digit(c) || is_number_char(c) || c == '_') {
        ++k;
      } else if ((c == '-' || c == '\'') && k + 1 < chars_.size() && is_letter(chars_[k + 1])) {
        k += 2;
      } else {
        break;
      }
    }
    push(TokenKind::Word, i_, k);
    i_ = k;
  }

  std::vector<char32_t> chars_;
  Tokens tokens_;
  std::size_t i_ = 0;
  bool spaced_ = false;
};

}  // namespace

Tokens tokenize_question(std::string_view text) { return Tokenizer(text).run(); }

// Trace for 95, per, cent: at "per" the previous output token is the number, so "per" is rewritten
// as "%" and "cent" is skipped, giving 95, %. The rewritten token keeps the word's spaced flag.
Tokens with_percent_signs(const Tokens& tokens) {
  const auto word_at = [&](std::size_t k, std::string_view text) {
    return k < tokens.size() && tokens[k].kind == TokenKind::Word && tokens[k].text == text;
  };
  Tokens out;
  out.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const bool after_number = !out.empty() && out.back().kind == TokenKind::Number;
    out.push_back(tokens[i]);
    if (!after_number) continue;
    const std::size_t words = word_at(i, "percent") ? 1 : word_at(i, "per") && word_at(i + 1, "cent") ? 2 : 0;
    if (words == 0) continue;
    QuestionToken& sign = out.back();
    sign.raw = sign.text = "%";
    sign.kind = TokenKind::Symbol;
    i += words - 1;
  }
  return out;
}

std::string normalize_word(std::string_view word) {
  for (const GreekName& greek : greek_names)
    if (word == greek.letter) return std::string(greek.name);
  // "times" would otherwise lose its final s.
  if (word == "times") return std::string(word);
  const std::size_t n = char_count(word);
  // Words of under four code points stay as they are, e.g. "gas".
  if (n < 4) return std::string(word);
  // "ies" is cut only after more than four characters: "series" gives "sery", but the four-letter
  // "ties" falls to the s rule and gives "tie".
  if (n > 4 && word.ends_with("ies")) return std::string(word.substr(0, word.size() - 3)) + "y";
  // Endings ss, us and is keep their s, as in "mass", "radius" and "axis"; "loads" gives "load".
  if (word.ends_with("s") && !word.ends_with("ss") && !word.ends_with("us") && !word.ends_with("is"))
    return std::string(word.substr(0, word.size() - 1));
  return std::string(word);
}

bool is_stop_word(std::string_view word) {
  // Every stop word is 1 to 9 bytes of ASCII letters and one apostrophe.
  if (word.empty() || word.size() > 9) return false;
  return std::ranges::find(stop_words, word) != stop_words.end();
}

std::vector<std::string> content_words(std::string_view text) {
  std::vector<std::string> out;
  for (const QuestionToken& token : tokenize_question(text)) {
    if (token.kind != TokenKind::Word) continue;
    const std::string w = without_char(token.text, '\'');
    std::string normal = normalize_word(w);
    // Both the apostrophe-free word and its normal form are checked, so "what's" becomes "whats"
    // and is dropped.
    if (!is_stop_word(w) && !is_stop_word(normal)) out.push_back(std::move(normal));
    // A hyphenated word is kept whole and its pieces are added as well: "load-bearing" gives
    // "load-bearing", "load" and "bearing".
    if (w.find('-') == std::string::npos) continue;
    for (std::string_view piece : split_text(w, '-'))
      if (!piece.empty() && !is_stop_word(piece)) out.push_back(normalize_word(piece));
  }
  return out;
}

std::vector<std::string> word_pieces(const Tokens& tokens) {
  std::vector<std::string> out;
  for (const QuestionToken& token : tokens) {
    if (token.kind != TokenKind::Word) continue;
    for (std::string_view piece : split_text(token.text, '-'))
      if (!piece.empty()) out.push_back(without_char(piece, '\''));
  }
  return out;
}

bool insert_text(TextSet& set, std::string text) { return set.insert(std::move(text)).second; }

std::string take_chars(std::string_view text, std::size_t n) { return base::string_from_chars(leading_chars(text, n)); }

std::vector<char32_t> first_code_points(std::string_view text, std::size_t n) { return leading_chars(text, n); }

std::vector<std::uint64_t> range_to_vec(std::uint64_t first, std::uint64_t last) {
  std::vector<std::uint64_t> out;
  if (first > last) return out;
  // Tests k == last after pushing, so last equal to the largest uint64 ends the loop without k
  // wrapping around.
  for (std::uint64_t k = first;; ++k) {
    out.push_back(k);
    if (k == last) return out;
  }
}

std::string lower_case(std::string_view text) {
  // ASCII text maps letter by letter; the full mapping is needed only for
  // the rest.
  if (std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  // ICU counts in 32 bits; a text past that size is left as it is.
  if (text.size() > static_cast<std::size_t>(INT32_MAX) / 4) return std::string(text);
  std::string out;
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  // Root locale (empty name), no options and no edit record.
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), sink, nullptr,
                            status);
  // On an ICU failure the text comes back unchanged.
  if (U_FAILURE(status)) return std::string(text);
  return out;
}

bool is_letter(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c);
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0;
}

// True for any Unicode number category (decimal, letter-like and other numbers), not only ASCII
// digits.
bool is_number_char(char32_t c) { return (U_MASK(u_charType(static_cast<UChar32>(c))) & U_GC_N_MASK) != 0; }

bool is_uppercase(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE) != 0; }

std::optional<double> read_decimal(std::string_view text) {
  std::size_t i = 0;
  // Moves i past a run of ASCII digits and returns how many it read.
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // The mantissa needs a digit before or after the point: ".5" and "5." pass, "." and "+" do not.
  if (mantissa == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return std::nullopt;
  }
  // Any trailing text, as in "1.5x" or "1.2.3", refuses the whole text; only a fully checked text
  // reaches parse_float_text.
  if (i != text.size()) return std::nullopt;
  return base::parse_float_text(text);
}

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

std::string without_char(std::string_view text, char removed) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != removed) out += c;
  return out;
}

std::vector<std::string_view> split_text(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // k runs one past the end so the last piece is pushed: "a--b" gives "a", "" and "b", and an
  // empty text gives one empty piece.
  for (std::size_t k = 0; k <= text.size(); ++k) {
    if (k < text.size() && text[k] != separator) continue;
    out.push_back(text.substr(start, k - start));
    start = k + 1;
  }
  return out;
}

std::string join_texts(const std::vector<std::string>& texts, std::string_view separator) {
  std::string out;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    // The separator goes only between texts, never before the first.
    if (k > 0) out += separator;
    out += texts[k];
  }
  return out;
}

}  // namespace ov::ask
