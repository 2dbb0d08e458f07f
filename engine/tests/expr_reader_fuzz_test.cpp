// 100,000 random and mutated formula texts through the reader: each must give
// an expression or one of the reader's messages, without a crash or a hang
// (the suite also runs under the address and undefined-behaviour sanitizers).
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/chars.hpp"
#include "engine/runtime/expr_reader.hpp"

namespace ov::sym {
namespace {

// Pieces that reach every rewrite and every rule of the tokenizer.
constexpr std::array<std::string_view, 64> pieces = {
    "x", "y", "z", "t", "e", "pi", "xy", "tex", "theta", "a", "E", "f", "_", "1", "2", "9", "0", "007", "64", "65",
    "1e400", "2e3", "1.5e-3", ".5", "5.", "1_0", "j", "+", "-", "*", "/", "**", "^", "//", "%", "(", ")", "[", "]",
    "{", "}", ",", " ", "\t", "\n", "\\\n", "#", "'", "\"", "<", "=", "!", ".", "sin", "sqrt", "log", "arcsin", "ln",
    "lambda", "if", "not", "\u00b2", "\u03c0", "\u2212"};

// Whole formulas that mutated_text starts from, so that many mutated texts stay close to readable
// input.
constexpr std::array<std::string_view, 12> seeds = {
    "sin^2(x) + cos^2(x)", "2x^2 - 3xy + y²", "(x+1)(x-1)/(x-2)", "sqrt(x**2 + y**2)", "e**(-t/2)*cos(2π t)",
    "[x+1]*{2}", "arctan(y/x) + ln(z)", "1/(1 + exp(-x))", "x**64 + 2**3**2", "tanh(x)·sec(y)×3",
    "((((2**64)**64)**64)**64)**64", "x # note"};

// True when m is a message the reader may give. There are six exact texts, two forms that begin
// with a fixed prefix and quote the text, and the unknown-name form.
bool is_reader_message(const std::string& m) {
  for (std::string_view exact : {"the expression is missing or too long", "the expression is too complex",
                                 "division by zero in the expression", "exponents are limited to 64 in size",
                                 "a power in the expression has too many digits to compute exactly (more than "
                                 "4194304 bits)",
                                 "the expression is undefined"})
    if (m == exact) return true;
  for (std::string_view prefix : {"cannot read the expression ", "unsupported syntax in "})
    if (m.starts_with(prefix)) return true;
  // An unknown-name message must both start and end with fixed text, with the name between them.
  return m.starts_with("unknown name ") && m.ends_with(" (this capability uses x, y, z, t)");
}

std::string random_text(std::mt19937_64& rng) {
  std::string text;
  // From 0 to 39 pieces, so the empty text is among the inputs.
  const std::size_t n = rng() % 40;
  for (std::size_t i = 0; i < n; ++i) text += pieces[rng() % pieces.size()];
  return text;
}

// A seed with code points inserted, deleted, replaced or runs duplicated.
std::string mutated_text(std::mt19937_64& rng) {
  // The edits work on code points, so an insert, delete or replace never cuts a multi-byte UTF-8
  // character in half.
  std::vector<char32_t> chars = base::collect_chars(seeds[rng() % seeds.size()]);
  const int edits = 1 + static_cast<int>(rng() % 6);
  for (int k = 0; k < edits; ++k) {
    // A position from 0 to the size, where the size itself means the end of the text.
    const std::size_t at = chars.empty() ? 0 : rng() % (chars.size() + 1);
    switch (rng() % 4) {
      case 0: {
        const std::vector<char32_t> piece = base::collect_chars(pieces[rng() % pieces.size()]);
        chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
        break;
      }
      case 1:
        // A position at the end deletes nothing.
        if (at < chars.size()) chars.erase(chars.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      case 2:
        // The replacement is either printable ASCII (0x20 to 0x7e) or a code point from 0xa0 up to
        // 0x309f.
        if (at < chars.size()) chars[at] = static_cast<char32_t>(rng() % 2 ? 0x20 + rng() % 0x5f : 0xa0 + rng() % 0x3000);
        break;
      default: {
        // The run is capped both by the characters after the position and by 11, so at the end it
        // is empty.
        const std::size_t length = std::min<std::size_t>(chars.size() - std::min(at, chars.size()), rng() % 12);
        // The run is copied first, because inserting a range of the same vector into itself would
        // read moved elements.
        const std::vector<char32_t> run(chars.begin() + static_cast<std::ptrdiff_t>(at),
                                        chars.begin() + static_cast<std::ptrdiff_t>(at + length));
        chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
      }
    }
  }
  // Code points from 0xd800 to 0xdfff are UTF-16 surrogates, which UTF-8 cannot encode, so they
  // are replaced before the text is built.
  for (char32_t& c : chars)
    if (c >= 0xd800 && c < 0xe000) c = '?';
  return base::string_from_chars(chars);
}

TEST(ReadExpressionFuzz, EveryTextGivesAnExpressionOrAMessage) {
  // A fixed seed keeps the 100,000 texts the same in every run, so a failure can be repeated.
  std::mt19937_64 rng(20261213);
  int read = 0;
  for (int i = 0; i < 100000; ++i) {
    // Odd rounds use random pieces and even rounds use mutated seeds.
    const std::string text = i % 2 ? random_text(rng) : mutated_text(rng);
    const auto result = read_expression(text);
    if (result) {
      ++read;
    } else {
      // ASSERT stops at the first unknown message and shows the text that gave it.
      ASSERT_TRUE(is_reader_message(result.error())) << "text " << text << " gave " << result.error();
    }
  }
  // The mutated seeds keep many texts readable; the check above is the point.
  EXPECT_GT(read, 1000);
}

}  // namespace
}  // namespace ov::sym
