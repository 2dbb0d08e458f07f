// The reader's phrase tools and the asked output: noun phrases, the asked
// clause, the words around a value, the pairing of values with inputs, and
// which output a question asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ask/asked_output.hpp"
#include "engine/ask/phrases.hpp"
#include "reading_fixture.hpp"

namespace {

using namespace ov::ask;
using namespace ov::ask::test_reading;
using Words = std::vector<std::string>;

struct PhraseCase {
  const char* text;
  std::size_t start;  // where the phrase is read from
  Words head;
  Words of_words;
};

TEST(Phrases, NounPhrases) {
  const PhraseCase cases[] = {
      // "of" ends the head and opens the of-words; "a" is passed over, ":" ends them.
      {"Moment of a force: Fx = 100 N", 0, {"moment"}, {"force"}},
      // Filler words before the head are passed over; "of" then heads the phrase.
      {"what is the value of the stress", 1, {"of", "the", "stress"}, {}},
      {"the total resulting stress in the shaft", 0, {"stress"}, {"shaft"}},
      {"find 3 bolts", 1, {"bolts"}, {}},
      {"find % ' load", 1, {"load"}, {}},
      {"find = load", 1, {}, {}},
      {"one two three four five six seven eight of nine",
       0,
       {"one", "two", "three", "four", "five", "six", "seven", "eight"},
       {"nine"}},
      {"one two three four five six seven eight nine of ten",
       0,
       {"one", "two", "three", "four", "five", "six", "seven", "eight"},
       {}},
      {"load's peak for a shaft with keys", 0, {"loads", "peak"}, {"shaft"}},
      {"stress of a b c d e f g h", 0, {"stress"}, {"b", "c", "d", "e", "f", "g"}},
  };
  for (const PhraseCase& c : cases) {
    const Tokens tokens = tokenize_question(c.text);
    const NounPhrase phrase = read_noun_phrase(tokens, c.start, tokens.size());
    EXPECT_EQ(phrase.head, c.head) << c.text;
    EXPECT_EQ(phrase.of_words, c.of_words) << c.text;
  }
  const Tokens tokens = tokenize_question("peak stress of the shaft");
  EXPECT_EQ(read_noun_phrase(tokens, 0, 1).head, Words{"peak"});
  EXPECT_TRUE(read_noun_phrase(tokens, 0, 1).of_words.empty());
  EXPECT_TRUE(read_noun_phrase(tokens, 7, 99).head.empty());
}

TEST(Phrases, AskedClauseAndPhrase) {
  const Tokens two = tokenize_question("What is the load? Find the stress. Then stop");
  EXPECT_EQ(find_asked_clause(two), (std::pair<std::size_t, std::size_t>{5, 8}));
  EXPECT_EQ(asked_phrase_words(two), Words{"stress"});
  EXPECT_EQ(find_asked_clause({}), (std::pair<std::size_t, std::size_t>{0, 0}));

  const struct {
    const char* text;
    Words asked;
  } cases[] = {
      {"Moment of a force: Fx = 100 N, Fy = 200 N, x = 2 m, y = 1 m", {"moment"}},
      {"verify the stress in the shaft", {}},
      {"Is the stress high?", {}},
      {"5 mm shaft", {}},
      {"Shaft stress, d = 5 mm", {"shaft", "stress"}},
      {"How much torque can it carry?", {"torque"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(asked_phrase_words(tokenize_question(c.text)), c.asked) << c.text;
}

std::string context_text(const std::vector<ContextWord>& words) {
  std::string out;
  for (const ContextWord& word : words) out += word.word + ":" + std::to_string(word.weight).substr(0, 3) + " ";
  return out;
}

TEST(Phrases, WordsAroundAValue) {
  // "=" is passed over; the unit is part of the value.
  EXPECT_EQ(context_text(context_words(tokenize_question("d = 50 mm"), 2, 1)), "d:1.0 ");
  // Six words back (the farther ones weigh 0.8), three forward (1.5, then 0.5).
  EXPECT_EQ(
      context_text(context_words(tokenize_question("red green blue pink gold grey teal 5 cyan lime navy plum"), 7, 0)),
      "teal:1.0 grey:1.0 gold:0.8 pink:0.8 blue:0.8 green:0.8 cyan:1.5 lime:0.5 navy:0.5 ");
  // Stop words count toward the six but are left out; hyphenated words split;
  // "and", a comma and another number end the walk.
  EXPECT_EQ(context_text(context_words(tokenize_question("x 2, the cross-section and 5 mm of the shaft, 7"), 6, 1)),
            "shaft:0.5 ");
  EXPECT_EQ(context_text(context_words(tokenize_question("the cross-section of 5"), 3, 0)), "cross:1.0 section:1.0 ");
  EXPECT_TRUE(context_words(tokenize_question("5"), 0, 0).empty());
}

TEST(Phrases, ContextScore) {
  const std::vector<ContextWord> context = {{"stress", 1.0f}, {"load", 1.0f}, {"stress", 1.5f}};
  const TextSet set = {"stress"};
  EXPECT_EQ(context_score(context, set, {}), 1.0f);  // counted once, with its first weight
  EXPECT_EQ(context_score(context, set, {{"stress", 0.2f}}), 0.5f);
  EXPECT_EQ(context_score(context, set, {{"stress", 2.0f}}), 2.0f);
  EXPECT_EQ(context_score(context, {}, {}), 0.0f);
  EXPECT_EQ(context_score({}, set, {}), 0.0f);
}

TEST(Phrases, AssignPairs) {
  using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;
  using Indices = std::vector<std::size_t>;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    std::vector<std::vector<float>> rows;
    Pairs pairs;
    Indices open_rows, open_columns;
  } cases[] = {
      {{{0.9f, 0.8f}}, {}, {0}, {0, 1}},  // 0.8 x 1.25 = 1.0 > 0.9 blocks the row
      {{{0.9f, 0.1f}, {0.2f, 0.7f}}, {{0, 0}, {1, 1}}, {}, {}},
      {{{0.5f, 0.5f}}, {}, {0}, {0, 1}},
      {{{0.0f, -1.0f}}, {}, {0}, {0, 1}},
      {{{nan, 0.4f}}, {{0, 1}}, {}, {0}},
      {{{0.9f}, {0.8f}}, {}, {0, 1}, {0}},    // the column rival blocks the column
      {{{1.0f}, {0.7f}}, {{0, 0}}, {1}, {}},  // 0.7 x 1.25 < 1.0
      {{}, {}, {}, {}},
      {{{}, {}}, {}, {0, 1}, {}},
  };
  for (const auto& c : cases) {
    const PairAssignment result = assign_pairs(c.rows, 1.25f);
    EXPECT_EQ(result.pairs, c.pairs);
    EXPECT_EQ(result.open_rows, c.open_rows);
    EXPECT_EQ(result.open_columns, c.open_columns);
  }
}

TEST(Phrases, WordLists) {
  EXPECT_EQ(phrase_words("simply-supported"), (Words{"simply", "supported"}));
  EXPECT_EQ(phrase_words("Uniform_Wear"), (Words{"uniform", "wear"}));
  EXPECT_EQ(hyphen_pieces("cross-sections-"), (Words{"cross", "section", ""}));
  EXPECT_EQ(next_name_word({"of", "ab", "data", "maximum", "bending"}, {}), "maximum");
  EXPECT_EQ(next_name_word({"maximum", "bending"}, {"maximum"}), "bending");
  EXPECT_EQ(next_name_word({"maximum"}, {"maximum"}), std::nullopt);
  EXPECT_EQ(distinctive_word_set("Fixed-fixed (built-in) beam with a point load of set size"),
            (TextSet{"fixed", "built", "beam", "load", "size"}));
  TextSet set;
  for (const char* word : {"loads", "the", "data", "bolts"}) add_distinctive_word(set, word);
  EXPECT_EQ(set, (TextSet{"load", "bolt"}));
  EXPECT_EQ(count_shared_words({"a", "b", "c"}, {"b", "c", "d"}), 2u);
  EXPECT_EQ(count_shared_words({"a"}, {}), 0u);
  EXPECT_EQ(input_word_set(input("tau_allow", "stress", "allowable shear stress")),
            (TextSet{"allowable", "shear", "stress", "tau", "allow"}));
}

TEST(Phrases, UnreadInputsOfAClass) {
  const ov::core::Procedure& bar = capability("stepped_bar");
  ValueMap values;
  std::size_t position = 0;
  EXPECT_EQ(next_list_input(bar.inputs, position, values)->symbol, "areas");
  values.emplace("lengths", 1.0);
  EXPECT_EQ(next_list_input(bar.inputs, position, values)->symbol, "grid");
  EXPECT_EQ(next_list_input(bar.inputs, position, values), nullptr);
  position = 0;
  EXPECT_EQ(next_number_input(bar.inputs, position, values)->symbol, "E");
  position = 0;
  EXPECT_EQ(next_choice_input(capability("shaft_torsion").inputs, position, values)->symbol, "method");
}

// ---- the asked output ----

const ov::core::Procedure& moment_of_a_force() {
  static const ov::core::Procedure p =
      procedure("moment_of_a_force", "Moment of a force", "M",
                {input("Fx", "force", "force component x"), input("Fy", "force", "force component y")},
                {output("M", "moment about the point (counterclockwise positive)"),
                 output("d", "perpendicular distance from the point to the line of action")});
  return p;
}

const ov::core::Procedure& cantilever_point_load() {
  static const ov::core::Procedure p = procedure(
      "cantilever_point_load", "Cantilever with a point load", "tip_deflection_mm", {input("P", "force", "end load")},
      {output("delta", "tip deflection"), output("theta", "tip slope"),
       output("tip_deflection_mm", "tip deflection in mm"), output("M_max", "maximum bending moment (at the wall)")});
  return p;
}

const ov::core::Procedure& plate_stress() {
  static const ov::core::Procedure p =
      procedure("plate_stress", "Plate stress", "sigma_max", {input("F", "force", "axial force")},
                {output("sigma", "nominal stress"), output("sigma_max", "peak stress")});
  return p;
}

TEST(AskedOutput, FoundByTheAskedWordsTheNameOrTheClause) {
  const struct {
    const ov::core::Procedure& capability;
    const char* question;
    std::optional<std::string> expected;
  } cases[] = {
      // The asked key "moment" is the last head word of M's meaning only.
      {moment_of_a_force(), "Moment of a force: Fx = 100 N, Fy = 200 N, x = 2 m, y = 1 m", "M"},
      // No output holds "cantilever": the name does, and names the primary output.
      {cantilever_point_load(), "Cantilever with end load: L = 2 m, P = 5 kN, E = 200 GPa, I = 8e-6 m^4",
       "tip_deflection_mm"},
      {cantilever_point_load(), "What is the tip slope?", "theta"},
      {cantilever_point_load(), "What is the maximum bending moment?", "M_max"},
      // "bolt" and "preload" name both F and F_kN equally.
      {capability("bolt_preload_torque"), "What bolt preload, K = 0.2?", std::nullopt},
      {capability("bolt_preload_torque"), "Find the tightening torque", "T"},
      // Only data-set words are asked: the clause's words decide.
      {plate_stress(), "What sample, for the peak stress?", "sigma_max"},
      // Several one-letter keys leave no key; the clause has no output word.
      {plate_stress(), "Find x y", std::nullopt},
      // A single one-letter key is used: no output holds "f" and it is not
      // the name's last word.
      {plate_stress(), "Find F", std::nullopt},
      {capability("bolt_preload_torque"), "Find F", std::nullopt},  // F and F_kN both hold "f"
      // A key no output holds and the name does not end in gives none, though
      // the clause would have named sigma_max.
      {plate_stress(), "What torque, with peak stress?", std::nullopt},
      // No asking phrase ("is" opens the question): the first sentence's words.
      {plate_stress(), "Is the stress high?", std::nullopt},  // a tie of nominal and peak
      {plate_stress(), "Is the peak stress high?", "sigma_max"},
      {plate_stress(), "Is it high?", std::nullopt},
      {capability("constant"), "What is the constant?", "c"},
      {procedure("none", "Nothing", "x", {}, {}), "What is the nothing?", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(find_asked_output(c.capability, tokenize_question(c.question)), c.expected) << c.question;
}

TEST(AskedOutput, NameNamesTheOnlyOutputWhenThePrimaryIsMissing) {
  const ov::core::Procedure odd = procedure("odd", "Odd gauge", "missing", {}, {output("x", "reading")});
  EXPECT_EQ(find_asked_output(odd, tokenize_question("Odd gauge: a = 1")), "x");
  const ov::core::Procedure two =
      procedure("two", "Odd gauge", "missing", {}, {output("x", "reading"), output("y", "other")});
  EXPECT_EQ(find_asked_output(two, tokenize_question("Odd gauge: a = 1")), std::nullopt);
}

}  // namespace
