// The question reader's tokenizer and word functions: token boundaries,
// kinds, texts and values, the normal form of words and the content words.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ask/words.hpp"

namespace {

using namespace ov::ask;

// One line per text: each token as kind letter and raw text, "~" before a
// token written right after the previous one.
std::string layout(const Tokens& tokens) {
  std::string out;
  for (const QuestionToken& token : tokens) {
    if (!out.empty()) out += ' ';
    if (!token.spaced) out += '~';
    out += "WNLS"[static_cast<int>(token.kind)];
    out += ':';
    // raw is the token as it appears in the question, not its lower-cased text: "MPa" prints as
    // MPa here while its text is "mpa". A number tuple's raw is respaced, so "(1,2 , 3)" prints as
    // "(1, 2, 3)".
    out += token.raw;
  }
  return out;
}

// One row of a token table: the question text and the layout string expected for it.
struct TokenCase {
  const char* text;
  const char* layout;
};

// A minus is a sign only when a digit follows it directly and it stands after a space or an
// operator ("x=-5", "load -4"). After a number, or with a space before the digit, it is an
// operator ("3-5", "x - 5"). A Unicode minus is read as "-".
TEST(QuestionWords, TokenBoundariesAndKinds) {
  // A parenthesised group becomes one List token only when it holds two or more plain numbers with
  // nothing else: a unit, a single number, nesting or an inner minus leaves separate symbols and
  // numbers. Square brackets may nest and keep their spacing, and an unclosed bracket falls back
  // to symbols.
  const TokenCase cases[] = {
      {"", ""},
      {" \t\n\u3000 ", ""},
      {"\u03C3 = 120 MPa", "W:\u03C3 S:= N:120 W:MPa"},
      {"T=1.2kN*m", "W:T ~S:= ~N:1.2 ~W:kN ~S:* ~W:m"},
      {"x = \u22125", "W:x S:= N:-5"},
      {"x - 5", "W:x S:- N:5"},
      {"3-5", "N:3 ~S:- ~N:5"},
      {"x=-5", "W:x ~S:= ~N:-5"},
      {"load -4 kN", "W:load N:-4 W:kN"},
      {"(1, 2.5, -3e2)", "L:(1, 2.5, -3e2)"},
      {"(1,2 , 3)", "L:(1, 2, 3)"},
      {"(2 mm, 3 mm)", "S:( ~N:2 W:mm ~S:, N:3 W:mm ~S:)"},
      {"(5)", "S:( ~N:5 ~S:)"},
      {"(1, (2))", "S:( ~N:1 ~S:, S:( ~N:2 ~S:) ~S:)"},
      {"(-2, 3)", "L:(-2, 3)"},
      {"(1e3, -.5)", "L:(1e3, -.5)"},
      {"(1-2, 3)", "S:( ~N:1 ~S:- ~N:2 ~S:, N:3 ~S:)"},
      {"[1, 2, 3]", "L:[1, 2, 3]"},
      {"[[1,2],[3, 4]] mm", "L:[[1,2],[3, 4]] W:mm"},
      {"[1, 2", "S:[ ~N:1 ~S:, N:2"},
      {"1.5.2", "N:1.5 ~N:.2"},
      {"5.", "N:5 ~S:."},
      {".5", "N:.5"},
      {"1e3m", "N:1 ~W:e3m"},
      {"2e3 m", "N:2e3 W:m"},
      {"2E+3", "N:2E+3"},
      {"cross-section m\u00B2 von_mises", "W:cross-section W:m\u00B2 W:von_mises"},
      {"kN-m kN- x", "W:kN-m W:kN ~S:- W:x"},
      {"M-12", "W:M ~S:- ~N:12"},
      {"2nd", "N:2 ~W:nd"},
      {"what's \u00B5m \u03C31", "W:what's W:\u00B5m W:\u03C31"},
      {"a\u00A0b\u00B7c\u00D7d\u22C5e", "W:a W:b ~S:* ~W:c ~S:* ~W:d ~S:* ~W:e"},
      {"x \u2264 3 \u2265 \u2013 \u2014", "W:x S:< ~S:= N:3 S:> ~S:= S:- S:-"},
      {"\u201Cdon\u2019t\u201D", "S:\" ~W:don't ~S:\""},
      {"20 \u00B0C 50 %", "N:20 S:\u00B0 ~W:C N:50 S:%"},
  };
  // The input text is streamed with each failure so the failing row can be found in the table.
  for (const TokenCase& c : cases) EXPECT_EQ(layout(tokenize_question(c.text)), c.layout) << c.text;
}

// The word "percent" or the words "per cent" right after a number are one
// "%" token, spaced as the word was; anywhere else they stay words.
TEST(QuestionWords, PercentSignsWrittenInWords) {
  const TokenCase cases[] = {
      {"R = 95 percent, n = 3", "W:R S:= N:95 S:% ~S:, W:n S:= N:3"},
      {"95 per cent reliability", "N:95 S:% W:reliability"},
      {"95percent", "N:95 ~S:%"},
      {"95 PERCENT", "N:95 S:%"},
      {"95 Per Cent", "N:95 S:%"},
      {"1e2 percent", "N:1e2 S:%"},
      {"isolation percent", "W:isolation W:percent"},
      {"per cent 95", "W:per W:cent N:95"},
      {"95 per", "N:95 W:per"},
      {"95 cent", "N:95 W:cent"},
      {"95 per-cent", "N:95 W:per-cent"},
      {"95 percentage", "N:95 W:percentage"},
      {"95 kN percent", "N:95 W:kN W:percent"},
      {"[1, 2] percent", "L:[1, 2] W:percent"},
      {"95 % percent", "N:95 S:% W:percent"},
      {"95 per cent cent", "N:95 S:% W:cent"},
  };
  // with_percent_signs works on the token list. It merges "per" and "cent" only when they are two
  // separate words right after a Number token, matching any letter case. A List token, a unit word
  // or an existing "%" in between blocks the merge. The second "cent" in "95 per cent cent" stays
  // a word.
  for (const TokenCase& c : cases) EXPECT_EQ(layout(with_percent_signs(tokenize_question(c.text))), c.layout) << c.text;
}

// A token's text is the lower-cased form, and its value is NaN for anything that is not a number.
TEST(QuestionWords, TextsAndValuesOfTokens) {
  const Tokens sigma = tokenize_question("\u03C3 = 120 MPa");
  EXPECT_EQ(sigma[0].text, "\u03C3");
  EXPECT_EQ(sigma[2].value, 120.0);
  EXPECT_EQ(sigma[3].text, "mpa");
  EXPECT_TRUE(std::isnan(sigma[3].value));

  const Tokens torque = tokenize_question("T=1.2kN*m");
  EXPECT_EQ(torque[2].value, 1.2);
  EXPECT_FALSE(torque[2].spaced);
  EXPECT_EQ(torque[3].text, "kn");

  EXPECT_EQ(tokenize_question("x = \u22125")[2].value, -5.0);
  // "1.5.2" splits after "1.5", so the second token is ".2" and its value is 0.2.
  EXPECT_EQ(tokenize_question("1.5.2")[1].value, 0.2);
  EXPECT_EQ(tokenize_question("2e3 m")[0].value, 2000.0);
  // A decimal beyond the double range gives infinity instead of being refused.
  EXPECT_TRUE(std::isinf(tokenize_question("1e400")[0].value));

  // Upper case, with the final-sigma rule; a number tuple keeps its text.
  EXPECT_EQ(tokenize_question("\u03A3\u039F\u03A3 \u03A9")[0].text, "\u03C3\u03BF\u03C2");
  EXPECT_EQ(tokenize_question("\u03A3\u039F\u03A3 \u03A9")[1].text, "\u03C9");
  // A parenthesised tuple keeps "1E3" in its text, while a bracket list is lower-cased like a
  // word, as the next check shows.
  EXPECT_EQ(tokenize_question("(1E3, 2)")[0].text, "(1E3, 2)");
  EXPECT_EQ(tokenize_question("[1E3]")[0].text, "[1e3]");
}

TEST(QuestionWords, CapsOnCharactersTokensAndTuples) {
  // Characters after the 2000th are never read.
  std::string text(1999, ' ');
  text += "ab";
  const Tokens cut = tokenize_question(text);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].raw, "a");

  // 2000 Greek letters are 4000 bytes and all of them are read.
  std::string greek;
  for (int k = 0; k < 2000; ++k) greek += "\u03B1";
  EXPECT_EQ(tokenize_question(greek)[0].raw.size(), 4000u);

  std::string many;
  // The text is exactly 2000 characters with 1000 words, but only 400 tokens come back, so the
  // token count has its own cap.
  for (int k = 0; k < 1000; ++k) many += "a ";
  EXPECT_EQ(tokenize_question(many).size(), 400u);

  // A tuple as long as the character cap allows is one token.
  const auto tuple = [](int n) {
    std::string t = "(1";
    for (int k = 1; k < n; ++k) t += ",1";
    return t + ")";
  };
  EXPECT_EQ(tokenize_question(tuple(999)).size(), 1u);
  EXPECT_EQ(tokenize_question(tuple(999))[0].kind, TokenKind::List);
}

// A final "ies" becomes "y" ("properties", "series"). "es" loses only its "s" ("stresses" gives
// "stresse"). Words ending in "ss", "us" or "is", and the rows "gas" and "times", are left as they
// are. µ, Δ, σ and π become their names, but γ and σ1 stay unchanged.
TEST(QuestionWords, NormalForms) {
  const std::pair<const char*, const char*> cases[] = {
      {"loads", "load"},
      {"stresses", "stresse"},
      {"properties", "property"},
      {"series", "sery"},
      {"bases", "base"},
      {"bus", "bus"},
      {"gas", "gas"},
      {"gears", "gear"},
      {"times", "times"},
      {"ties", "tie"},
      {"stress", "stress"},
      {"radius", "radius"},
      {"analysis", "analysis"},
      {"\u00B5", "mu"},
      {"\u0394", "delta"},
      {"\u03C3", "sigma"},
      {"\u03C0", "pi"},
      {"\u03C31", "\u03C31"},
      {"\u03B3", "\u03B3"},
      {"", ""},
  };
  for (const auto& [word, normal] : cases) EXPECT_EQ(normalize_word(word), normal) << word;
}

TEST(QuestionWords, StopWordsAndContentWords) {
  // is_stop_word looks at its input as given: "The" in capitals is not a stop word, whereas
  // content_words lower-cases first and drops "the".
  EXPECT_TRUE(is_stop_word("what's"));
  EXPECT_TRUE(is_stop_word("answer"));
  EXPECT_FALSE(is_stop_word("The"));
  EXPECT_FALSE(is_stop_word("beam"));

  using Words = std::vector<std::string>;
  EXPECT_EQ(content_words(""), Words{});
  // A hyphenated word yields its normalized whole, here with the plural removed, followed by its
  // parts. Punctuation and numbers are dropped, repeats are kept, and units such as "kN" come back
  // lower-cased.
  EXPECT_EQ(content_words("Cross-sections of the beams"), (Words{"cross-section", "cross", "section", "beam"}));
  EXPECT_EQ(content_words("What's the bending-moment?"), (Words{"bending-moment", "bending", "moment"}));
  EXPECT_EQ(content_words("beam beam 5 kN"), (Words{"beam", "beam", "kn"}));
  // A stop word inside a hyphenated word leaves the whole word and its
  // other parts.
  EXPECT_EQ(content_words("out-of-plane"), (Words{"out-of-plane", "plane"}));
}

// Unlike content_words, word_pieces removes apostrophes ("Don't" gives "dont"), keeps only the
// parts of a hyphenated word, and skips number and symbol tokens.
TEST(QuestionWords, WordPieces) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(word_pieces(tokenize_question("Don't use counter-clockwise")),
            (Words{"dont", "use", "counter", "clockwise"}));
  EXPECT_EQ(word_pieces(tokenize_question("5 kN, x")), (Words{"kn", "x"}));
}

TEST(QuestionWords, TextAndListHelpers) {
  TextSet set;
  // insert_text reports whether the text was new, so a repeated insert returns false and leaves
  // the size at 1.
  EXPECT_TRUE(insert_text(set, "beam"));
  EXPECT_FALSE(insert_text(set, "beam"));
  EXPECT_EQ(set.size(), 1u);

  std::string long_text;
  for (int k = 0; k < 161; ++k) long_text += "\u00E9";
  // take_chars counts code points: 160 two-byte é characters are 320 bytes.
  EXPECT_EQ(take_chars(long_text, 160).size(), 320u);
  EXPECT_EQ(take_chars("abc", 160), "abc");
  EXPECT_EQ(first_code_points("\u03C3ab", 2), (std::vector<char32_t>{U'\u03C3', U'a'}));

  // range_to_vec includes both ends and gives an empty vector when the start is above the end.
  EXPECT_EQ(range_to_vec(0, 3), (std::vector<std::uint64_t>{0, 1, 2, 3}));
  EXPECT_TRUE(range_to_vec(4, 3).empty());
}

TEST(QuestionWords, DecimalTexts) {
  const std::pair<const char*, double> reads[] = {{"1e3", 1000.0}, {"-.5", -0.5}, {"1.", 1.0}, {"+2", 2.0}};
  for (const auto& [text, value] : reads) EXPECT_EQ(read_decimal(text), value) << text;
  // read_decimal refuses a lone sign or dot, an exponent without digits, an inner minus, a leading
  // exponent letter, the words inf and nan, underscores and leading whitespace.
  for (const char* text : {"", "-", "1e", "1-2", "e5", ".", "1e+", "inf", "nan", "1_0", " 1"})
    EXPECT_FALSE(read_decimal(text)) << text;
  // An overflowing decimal is still read and comes back as infinity.
  EXPECT_TRUE(std::isinf(*read_decimal("1e400")));
}

}  // namespace
