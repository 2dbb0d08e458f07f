// Reading a question against one capability: the stated values (assignments,
// lists, plain numbers, choices), what is missing or left over, the asked
// target, the checks on it and the reading's score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/ask/question_result.hpp"
#include "engine/ask/read_question.hpp"
#include "engine/ask/reading.hpp"
#include "engine/json/json.hpp"
#include "reading_fixture.hpp"

namespace {

using namespace ov::ask;
using namespace ov::ask::test_reading;
namespace json = ov::json;
using Texts = std::vector<std::string>;

const SearchIndex& index() {
  static const SearchIndex built = build_search_index(engine());
  return built;
}

// A question's tokens as the reader gets them, percent signs written in
// words made signs.
Tokens question_tokens(std::string_view question) { return with_percent_signs(tokenize_question(question)); }

Reading read(std::string_view key, std::string_view question) {
  return read_procedure_question(engine(), index(), capability(key), question_tokens(question));
}

std::string inputs_json(const Reading& reading) {
  json::Object object;
  for (const auto& [symbol, value] : reading.inputs) object.push_back(symbol, input_value_to_json(value));
  return json::write(json::Value::object(std::move(object)));
}

// The doubts about the stated values, leaving out those about the asked
// target, which these questions do not try to satisfy.
Texts value_doubts(const Reading& reading) {
  static const char* const target_phrases[] = {"result", "asks", "quantity", "asked", "the question does not say"};
  Texts out;
  for (const std::string& doubt : reading.doubts)
    if (std::ranges::none_of(target_phrases, [&](const char* p) { return doubt.find(p) != std::string::npos; }))
      out.push_back(doubt);
  return out;
}

bool has_doubt(const Reading& reading, const std::string& doubt) {
  return std::ranges::find(reading.doubts, doubt) != reading.doubts.end();
}

struct ValueCase {
  const char* key;
  const char* question;
  const char* inputs;
  Texts needs;
  Texts doubts;
  std::uint64_t unread;
};

void check(const ValueCase& c) {
  const Reading reading = read(c.key, c.question);
  SCOPED_TRACE(std::string(c.key) + ": " + c.question);
  EXPECT_EQ(reading.key, c.key);
  EXPECT_EQ(inputs_json(reading), c.inputs);
  EXPECT_EQ(reading.needs, c.needs);
  EXPECT_EQ(value_doubts(reading), c.doubts);
  EXPECT_EQ(reading.unread, c.unread);
}

TEST(Reading, Assignments) {
  const ValueCase cases[] = {
      {"shaft_torsion", "T = 2 kN*m, d = 50 mm", R"({"T":"2 kN*m","d":"50 mm"})", {}, {}, 0},
      {"shaft_torsion", "T: 2 kN*m, d: 50 mm", R"({"T":"2 kN*m","d":"50 mm"})", {}, {}, 0},
      // The 50 stays free for the numbers, where it cannot go to d.
      {"shaft_torsion", "T = 2 kN*m, d = 50", R"({"T":"2 kN*m"})", {"d"}, {"d needs a unit of its kind"}, 1},
      {"shaft_torsion", "T = 2 kN*m, d = 5 kN", R"({"T":"2 kN*m"})", {"d"}, {"d needs a unit of its kind"}, 1},
      {"shaft_torsion",
       "T = 2 kN*m, d = 50 mm, d = 60 mm",
       R"({"T":"2 kN*m","d":"60 mm"})",
       {},
       {"d is given twice"},
       0},
      {"shaft_torsion", "T = 2 kN*m, d = 50 mm, eta = 85 %", R"({"T":"2 kN*m","d":"50 mm","eta":0.85})", {}, {}, 0},
      {"shaft_torsion",
       "T = 2 kN*m, d = 50 mm, eta = 85 percent",
       R"({"T":"2 kN*m","d":"50 mm","eta":0.85})",
       {},
       {},
       0},
      {"shaft_torsion",
       "T = 2 kN*m, d = 50 mm, eta = 85 Per Cent",
       R"({"T":"2 kN*m","d":"50 mm","eta":0.85})",
       {},
       {},
       0},
      // A percentage for an input that is not a fraction of one is stated but
      // not read, and the number is not offered to the other inputs.
      {"bolt_preload_torque", "K = 20 %, db = 12 mm", R"({"db":"12 mm"})", {"K"}, {}, 1},
      {"bolt_preload_torque", "K = 20 per cent, db = 12 mm", R"({"db":"12 mm"})", {"K"}, {}, 1},
      {"shaft_torsion", "T = 2 kN*m, d = 50 mm, n = 3 %", R"({"T":"2 kN*m","d":"50 mm"})", {}, {}, 1},
      {"shaft_torsion", "T = 2 kN*m, d = 50 mm, n = 3 percent", R"({"T":"2 kN*m","d":"50 mm"})", {}, {}, 1},
      {"shaft_torsion",
       "T = 2 kN*m, d = 50 mm, eta = 3 mm",
       R"({"T":"2 kN*m","d":"50 mm"})",
       {},
       {"eta is a pure number, but a unit is written after it"},
       1},
      // An integer input takes the number as a Float; coercion checks it is whole.
      {"shaft_torsion", "T = 2 kN*m, d = 50 mm, n = 3", R"({"T":"2 kN*m","d":"50 mm","n":3.0})", {}, {}, 0},
      {"shaft_torsion",
       "T = 2 kN*m, d = 50 mm, method = rectangular.",
       R"({"T":"2 kN*m","d":"50 mm","method":"rectangular"})",
       {},
       {},
       0},
      {"shaft_torsion",
       "T = 2 kN*m, d = 50 mm, method = delta and so on",
       R"({"T":"2 kN*m","d":"50 mm","method":"delta"})",
       {},
       {},
       0},
      // The choice step still finds "rectangular" among the question's words.
      {"shaft_torsion",
       "T = 2 kN*m, d = 50 mm, method = rectangular rosette",
       R"({"T":"2 kN*m","d":"50 mm","method":"rectangular"})",
       {},
       {"method is written as an expression this reader does not read"},
       0},
      // A number for a choice, a word for a number: no value.
      {"shaft_torsion", "T = 2 kN*m, d = 50 mm, L = long", R"({"T":"2 kN*m","d":"50 mm"})", {}, {}, 0},
      // An input of another capability takes its value away; an unknown symbol
      // leaves it to the numbers, where it is read by its words (here the
      // unknown symbol's words, which no input has).
      {"shaft_torsion", "T = 2 kN*m, d = 50 mm, K = 0.2", R"({"T":"2 kN*m","d":"50 mm"})", {}, {}, 1},
      {"shaft_torsion",
       "T = 2 kN*m, d = 50 mm, Q = 0.2 efficiency",
       R"({"T":"2 kN*m","d":"50 mm","eta":0.2})",
       {},
       {},
       0},
      {"stepped_bar",
       "areas = [400, 200], lengths = [300, 500], grid = [[1, 2], [3, 4]]",
       R"({"areas":[400,200],"lengths":[300,500],"grid":[[1,2],[3,4]]})",
       {},
       {},
       0},
      {"constant", "c = 5", "{}", {}, {}, 1},
  };
  for (const ValueCase& c : cases) check(c);
}

TEST(Reading, SymbolsThatDifferOnlyInCase) {
  const ValueCase cases[] = {
      {"hollow_section", "D = 60 mm, d = 40 mm", R"({"D":"60 mm","d":"40 mm"})", {}, {}, 0},
      {"hollow_section", "d = 40 mm, D = 60 mm", R"({"D":"60 mm","d":"40 mm"})", {}, {}, 0},
      {"hollow_section",
       "D = 60 mm, d = 40 mm, Sy = 250 MPa, sy = 80 MPa",
       R"({"D":"60 mm","d":"40 mm","Sy":"250 MPa","sy":"80 MPa"})",
       {},
       {},
       0},
      // Neither "SY" nor "dd" is an input as written; "SY" matches two in lower
      // case, so it names neither, and its value is left unplaced.
      {"hollow_section", "D = 60 mm, d = 40 mm, SY = 250 MPa", R"({"D":"60 mm","d":"40 mm"})", {}, {}, 1},
      // The only input that matches in lower case is taken.
      {"shaft_torsion", "t = 2 kN*m, D = 50 mm", R"({"T":"2 kN*m","d":"50 mm"})", {}, {}, 0},
  };
  for (const ValueCase& c : cases) check(c);
}

TEST(Reading, StatedLists) {
  const ValueCase cases[] = {
      // Placed by the words before them, whatever the inputs' order.
      {"stepped_bar", "lengths [300, 500], areas [400, 200]", R"({"areas":[400,200],"lengths":[300,500]})", {}, {}, 0},
      // No telling words: in order, without a doubt.
      {"stepped_bar", "[1, 2] and [3, 4]", R"({"areas":[1,2],"lengths":[3,4]})", {}, {}, 0},
      // Words that fit both inputs alike: a doubt, then in order.
      {"stepped_bar",
       "segment [1, 2], segment [3, 4]",
       R"({"areas":[1,2],"lengths":[3,4]})",
       {},
       {"which list is which is not clear from the words before them"},
       0},
      // A list of lists cannot take the required vector in the way; the flat
      // list after it still goes to that vector.
      {"stepped_bar", "[[1, 2], [3, 4]] then [5, 6]", R"({"areas":[5,6]})", {"lengths"}, {}, 1},
      // A run of numbers with commas and a closing "and" is one list.
      {"stepped_bar", "readings 110, 95, 102 and 99", R"({"areas":[110.0,95.0,102.0,99.0]})", {"lengths"}, {}, 0},
      {"stepped_bar",
       "areas 1, 2, 3, lengths 4, 5, 6",
       R"({"areas":[1.0,2.0,3.0],"lengths":[4.0,5.0,6.0]})",
       {},
       {},
       0},
      // Two numbers are no list; "1 and 2 and 3" ends after the first "and".
      {"stepped_bar", "a 3 and b 4", "{}", {"areas", "lengths"}, {}, 2},
      {"stepped_bar", "1 and 2 and 3", "{}", {"areas", "lengths"}, {}, 3},
      {"stepped_bar",
       "(0, 0) and (3, 4)",
       R"({"areas":[0,0],"lengths":[3,4]})",
       {},
       {"points written as pairs are read only by a documented form",
        "points written as pairs are read only by a documented form"},
       0},
      {"stepped_bar",
       "[a, b] and [1, 2]",
       R"({"areas":[1,2]})",
       {"lengths"},
       {"a list that is not a list of numbers"},
       0},
      // Without list inputs a run is left to the numbers, a list is unplaced.
      {"shaft_torsion", "T = 2 kN*m, d = 50 mm, 1, 2, 3", R"({"T":"2 kN*m","d":"50 mm"})", {}, {}, 3},
      {"shaft_torsion", "T = 2 kN*m, d = 50 mm, [1, 2] and [3]", R"({"T":"2 kN*m","d":"50 mm"})", {}, {}, 2},
  };
  for (const ValueCase& c : cases) check(c);
}

TEST(Reading, StatedNumbers) {
  const ValueCase cases[] = {
      {"shaft_torsion", "torque 1.2 kN*m, diameter 50 mm", R"({"T":"1.2 kN*m","d":"50 mm"})", {}, {}, 0},
      {"shaft_torsion",
       "a shaft of 50 mm diameter carries 1.2 kN*m torque",
       R"({"T":"1.2 kN*m","d":"50 mm"})",
       {},
       {},
       0},
      // Two lengths told apart by their words, and two that are not.
      {"gap_sizes", "outer 5 mm, inner 3 mm", R"({"a":"5 mm","b":"3 mm"})", {}, {}, 0},
      {"gap_sizes", "sizes 5 mm, 3 mm", "{}", {"a", "b"}, {}, 2},
      // A length whose input's words are not there stays unplaced.
      {"shaft_torsion", "torque 2 kN*m, a 5 mm plate", R"({"T":"2 kN*m"})", {"d"}, {}, 1},
      // Whole numbers for an integer input; a fraction or a percent does not fit.
      {"shaft_torsion", "T = 2 kN*m, d = 50 mm, keys 3", R"({"T":"2 kN*m","d":"50 mm","n":3})", {}, {}, 0},
      {"shaft_torsion", "T = 2 kN*m, d = 50 mm, keys 2.5", R"({"T":"2 kN*m","d":"50 mm"})", {}, {}, 1},
      {"shaft_torsion", "T = 2 kN*m, d = 50 mm, keys 3 %", R"({"T":"2 kN*m","d":"50 mm"})", {}, {}, 1},
      {"shaft_torsion", "T = 2 kN*m, d = 50 mm, keys 3 per cent", R"({"T":"2 kN*m","d":"50 mm"})", {}, {}, 1},
      {"shaft_torsion",
       "T = 2 kN*m, d = 50 mm, efficiency 85 %",
       R"({"T":"2 kN*m","d":"50 mm","eta":0.85})",
       {},
       {},
       0},
      {"shaft_torsion",
       "T = 2 kN*m, d = 50 mm, with 85 per cent efficiency",
       R"({"T":"2 kN*m","d":"50 mm","eta":0.85})",
       {},
       {},
       0},
      // A percentage fits only an input that takes one.
      {"bolt_preload_torque", "torque coefficient 20 %, diameter 12 mm", R"({"db":"12 mm"})", {"K"}, {}, 1},
      {"bolt_preload_torque", "torque coefficient 20 percent, diameter 12 mm", R"({"db":"12 mm"})", {"K"}, {}, 1},
      // The 2 after "^" is part of a unit.
      {"stepped_bar",
       "areas [1, 2], lengths [3, 4], modulus 200 N/mm^2",
       R"({"areas":[1,2],"lengths":[3,4],"E":"200 N/mm^2"})",
       {},
       {},
       0},
      // A lone number for the one required input described only as a value.
      {"square_root", "sqrt of 16", R"({"x":16.0})", {}, {}, 0},
      {"square_root", "sqrt of 16 and 9", "{}", {"x"}, {}, 2},
      // ... but not when its words describe an output.
      {"square_root", "Square root of 16", "{}", {"x"}, {}, 1},
      // After an assignment only the free number is stated: here with no words.
      {"shaft_torsion", "T = 2 kN*m and 50 mm", R"({"T":"2 kN*m"})", {"d"}, {}, 1},
  };
  for (const ValueCase& c : cases) check(c);
}

// A percentage is the fraction for an input marked as a fraction of one and
// the number itself for an input whose meaning says percent, stated or
// assigned; any other input does not take it.
TEST(Reading, PercentsFollowTheInputsMeaning) {
  ov::core::Engine e = engine();
  e.procedures = {procedure("pump", "Pump power", "P",
                            {fraction_of_one(input("eta", "number", "efficiency")),
                             input("k", "number", "loss in percent"),
                             input("z", "number", "head ratio", "number", false)},
                            {output("P", "shaft power")})};
  const SearchIndex built = build_search_index(e);
  const std::tuple<const char*, const char*, std::uint64_t> cases[] = {
      {"efficiency 85 %, loss 4 %", R"({"eta":0.85,"k":4.0})", 0},
      {"eta = 85 %, k = 4 %", R"({"eta":0.85,"k":4.0})", 0},
      {"efficiency 85 %, loss 4 %, head ratio 3 %", R"({"eta":0.85,"k":4.0})", 1},
      {"eta = 85 %, k = 4 %, z = 3 %", R"({"eta":0.85,"k":4.0})", 1},
      {"eta = 85 %, k = 4 %, z = 3", R"({"eta":0.85,"k":4.0,"z":3.0})", 0},
      {"efficiency 85 per cent, loss 4 percent", R"({"eta":0.85,"k":4.0})", 0},
      {"eta = 85 percent, k = 4 per cent, z = 3 percent", R"({"eta":0.85,"k":4.0})", 1},
  };
  for (const auto& [question, inputs, unread] : cases) {
    const Reading reading = read_procedure_question(e, built, e.procedures.front(), question_tokens(question));
    EXPECT_EQ(inputs_json(reading), inputs) << question;
    EXPECT_EQ(reading.unread, unread) << question;
  }
}

TEST(Reading, WordsThatDescribeAResult) {
  const Reading reading = read("shaft_torsion", "torque shear stress 2 kN*m, d = 50 mm");
  EXPECT_EQ(inputs_json(reading), R"({"T":"2 kN*m","d":"50 mm"})");
  EXPECT_TRUE(has_doubt(reading, "the words before 2 describe a result, not T"));
}

TEST(Reading, WholeNumbersBeyondTheExactIntegerRange) {
  // Not clamped to the 64-bit bound: the number goes on as it is, and the
  // engine's coercion refuses it for the integer input.
  EXPECT_EQ(inputs_json(read("shaft_torsion", "T = 2 kN*m, d = 50 mm, keys 99999999999999999999")),
            R"({"T":"2 kN*m","d":"50 mm","n":1e+20})");
  EXPECT_EQ(inputs_json(read("shaft_torsion", "T = 2 kN*m, d = 50 mm, keys 9007199254740993")),
            R"({"T":"2 kN*m","d":"50 mm","n":9007199254740992.0})");
  EXPECT_EQ(inputs_json(read("shaft_torsion", "T = 2 kN*m, d = 50 mm, keys 9007199254740991")),
            R"({"T":"2 kN*m","d":"50 mm","n":9007199254740991})");
}

TEST(Reading, DimensionlessUnitsKeepTheirScale) {
  const ValueCase cases[] = {
      {"strain_gauge", "eps = 0.5 mm/m, E = 200 GPa", R"({"eps":0.0005,"E":"200 GPa"})", {}, {}, 0},
      {"strain_gauge", "measured strain 0.5 mm/m, modulus 200 GPa", R"({"eps":0.0005,"E":"200 GPa"})", {}, {}, 0},
      // "%" is no scale of a strain: the strain is not a fraction of one.
      {"strain_gauge", "eps = 2 %, E = 200 GPa", R"({"E":"200 GPa"})", {"eps"}, {}, 1},
      {"strain_gauge", "eps = 2 per cent, E = 200 GPa", R"({"E":"200 GPa"})", {"eps"}, {}, 1},
      {"strain_gauge", "measured strain 2 percent, modulus 200 GPa", R"({"E":"200 GPa"})", {"eps"}, {}, 1},
  };
  for (const ValueCase& c : cases) check(c);
}

TEST(Reading, Choices) {
  const ValueCase cases[] = {
      {"shaft_torsion",
       "T = 2 kN*m, d = 50 mm, uniform-wear keys",
       R"({"T":"2 kN*m","d":"50 mm","method":"uniform wear"})",
       {},
       {},
       0},
      {"shaft_torsion",
       "T = 2 kN*m, d = 50 mm, uniform wear and delta",
       R"({"T":"2 kN*m","d":"50 mm"})",
       {},
       {"several values of method are written"},
       0},
      {"shaft_torsion", "T = 2 kN*m, d = 50 mm, wear uniform", R"({"T":"2 kN*m","d":"50 mm"})", {}, {}, 0},
  };
  for (const ValueCase& c : cases) check(c);
}

TEST(Reading, OptionalInputsMentionedButNotRead) {
  const Reading reading = read("shaft_torsion", "T = 2 kN*m, d = 50 mm, for a long span");
  EXPECT_TRUE(has_doubt(reading, "the question mentions 'span' of the optional input L, which is not read"));
  EXPECT_TRUE(value_doubts(read("shaft_torsion", "T = 2 kN*m, d = 50 mm, L = 2 m, for a long span")).empty());
}

TEST(Reading, AnyQuestionGivesAConsistentReading) {
  // Questions made of random pieces, up to the tokenizer's cap, read against
  // every capability: the inputs come in the capability's order, each once,
  // and every required input is either read or needed.
  const char* pieces[] = {"T",          "t",       "D",
                          "d",          "=",       ":",
                          "50",         "mm",      "kN*m",
                          "%",          "[1, 2]",  "(3, 4)",
                          "[[1], [2]]", "[a]",     "^",
                          "2",          "and",     ",",
                          "?",          ".",       "what",
                          "find",       "maximum", "shear",
                          "stress",     "of",      "the",
                          "RPM",        "segment", "areas",
                          "uniform",    "wear",    "-",
                          "1e400",      "-0",      "mm/m",
                          "/",          "*",       "99999999999999999999"};
  std::mt19937 random(25);
  for (int round = 0; round < 200; ++round) {
    std::string question;
    const std::size_t length = random() % (round < 190 ? 40 : 500);
    for (std::size_t i = 0; i < length; ++i) question += std::string(pieces[random() % std::size(pieces)]) + " ";
    const Tokens tokens = tokenize_question(question);
    for (const ov::core::Procedure& procedure : engine().procedures) {
      const Reading reading = read_procedure_question(engine(), index(), procedure, tokens);
      SCOPED_TRACE(procedure.key + ": " + question);
      std::size_t at = 0;
      for (const auto& [symbol, value] : reading.inputs) {
        while (at < procedure.inputs.size() && procedure.inputs[at].symbol != symbol) ++at;
        ASSERT_LT(at++, procedure.inputs.size()) << symbol;
      }
      for (const ov::core::InputSpec& input : procedure.inputs) {
        const bool read =
            std::ranges::find(reading.inputs, input.symbol, &NamedInputs::value_type::first) != reading.inputs.end();
        const bool needed = std::ranges::find(reading.needs, input.symbol) != reading.needs.end();
        EXPECT_EQ(needed, input.required && !read) << input.symbol;
      }
      EXPECT_LE(reading.unread, tokens.size());
    }
  }
}

// ---- the asked target ----

TEST(ReadingTarget, TargetAndScore) {
  Reading reading = read("shaft_torsion", "What is the maximum shear stress? T = 2 kN*m, d = 50 mm");
  EXPECT_EQ(reading.target, "tau");
  EXPECT_EQ(reading.reading_score, 4.5f);  // maximum, shear, stress and the primary bonus
  EXPECT_TRUE(reading.doubts.empty()) << testing::PrintToString(reading.doubts);
  EXPECT_TRUE(reading.complete());

  reading = read("shaft_torsion", "What is the angle of twist? T = 2 kN*m, d = 50 mm");
  EXPECT_EQ(reading.target, "theta");
  EXPECT_EQ(reading.reading_score, 2.0f);  // angle, twist; not the primary output
  EXPECT_TRUE(reading.complete()) << testing::PrintToString(reading.doubts);
}

struct DoubtCase {
  const char* key;
  const char* question;
  Texts doubts;
};

TEST(ReadingTarget, Checks) {
  const DoubtCase cases[] = {
      // The optional input's word, not read, is doubted too; so is the asked
      // word, which names no output.
      {"shaft_torsion",
       "What is the efficiency? T = 2 kN*m, d = 50 mm",
       {"the question mentions 'efficiency' of the optional input eta, which is not read",
        "the question does not name a result this capability gives",
        "the asked 'efficiency' is not a word of this capability"}},
      {"shaft_torsion",
       "What is the shear stress? T = 2 kN*m, d = 50 mm",
       {"the result is the 'maximum' one, which the question does not say"}},
      {"shaft_torsion",
       "Check the maximum shear stress: T = 2 kN*m, d = 50 mm",
       {"the question does not say which quantity it asks for"}},
      {"shaft_torsion",
       "Find T for the shaft, d = 50 mm",
       {"the question does not name a result this capability gives",
        "the asked quantity is written as the symbol 't'"}},
      {"shaft_torsion",
       "Find tau*d for T = 2 kN*m, d = 50 mm",
       {"the result is the 'maximum' one, which the question does not say",
        "the question asks about '*', which this capability does not mention"}},
      {"shaft_torsion",
       "What is the maximum shear stress ratio? T = 2 kN*m, d = 50 mm",
       {"the question does not name a result this capability gives",
        "the question asks about 'ratio', which this capability does not mention",
        "the asked 'maximum' is not a word of this capability"}},
      {"shaft_torsion",
       "What is the maximum shear stress at 300 RPM? T = 2 kN*m, d = 50 mm",
       {"the question asks about 'rpm', which this capability does not mention"}},
      // A unit's operator is no operation asked for.
      {"shaft_torsion", "What is the maximum shear stress, with T = 2 kN*m and d = 50 mm?", {}},
      // Nor is a percent sign written in words; the word alone asks for one.
      {"shaft_torsion", "What is the maximum shear stress, with T = 2 kN*m, d = 50 mm and eta = 85 percent?", {}},
      {"shaft_torsion",
       "What is the maximum shear stress, with T = 2 kN*m and d = 50 mm, in percent?",
       {"the question asks about 'percent', which this capability does not mention"}},
      // Even a one-letter of-word that names nothing is doubted.
      {"shaft_torsion",
       "What is the maximum shear stress for T = 2 kN*m, d = 50 mm?",
       {"the question asks about a result of 't', which this capability does not name"}},
      {"shaft_torsion",
       "What is the maximum shear stress of the bolt? T = 2 kN*m, d = 50 mm",
       {"the question asks about 'bolt', which this capability does not mention",
        "the question asks about a result of 'bolt', which this capability does not name"}},
      {"shaft_torsion",
       "What shaft diameter stress, T = 2 kN*m, d = 50 mm?",
       {"the result is the 'maximum' one, which the question does not say", "the asked quantity is the input d",
        "the asked 'diameter' is not a word of this capability"}},
      // "cross-section" is no word of the capability, but both its pieces are.
      {"hollow_section",
       "What is the cross-section area? D = 60 mm, d = 40 mm",
       {"the result is the 'sectional' one, which the question does not say"}},
      {"hollow_section",
       "What is the cross-beam area? D = 60 mm, d = 40 mm",
       {"the result is the 'sectional' one, which the question does not say",
        "the question does not say 'circular', which tells this capability from Gap between sizes",
        "the asked 'cross-beam' is not a word of this capability"}},
  };
  for (const DoubtCase& c : cases) {
    const Reading reading = read(c.key, c.question);
    EXPECT_EQ(reading.doubts, c.doubts) << c.question;
  }
}

TEST(ReadingTarget, Siblings) {
  // Two capabilities with the same kinds of inputs must be told apart by a
  // word of the name.
  ov::core::Engine e;
  e.kinds.emplace("length", kind("length", "m"));
  e.kinds.emplace("force", kind("force", "N"));
  const auto beam = [](const char* key, const char* name) {
    return procedure(key, name, "delta", {input("L", "length", "span"), input("P", "force", "load")},
                     {output("delta", "deflection under the load")});
  };
  e.procedures = {beam("simply_supported", "Simply supported beam with a point load"),
                  beam("fixed_fixed", "Fixed-fixed (built-in) beam with a point load"), beam("lonely", "Lonely beam")};
  e.procedures[2].inputs.pop_back();
  const SearchIndex built = build_search_index(e);
  const auto doubts = [&](std::size_t at, const char* question) {
    return read_procedure_question(e, built, e.procedures[at], tokenize_question(question)).doubts;
  };
  EXPECT_EQ(doubts(0, "What is the deflection of the beam? L = 2 m, P = 5 kN"),
            Texts{"the question does not say 'simply', which tells this capability from Fixed-fixed (built-in) beam "
                  "with a point load"});
  EXPECT_EQ(doubts(0, "What is the deflection of the supported beam? L = 2 m, P = 5 kN"), Texts{});
  EXPECT_EQ(doubts(1, "What is the deflection of the fixed beam? L = 2 m, P = 5 kN"), Texts{});
  EXPECT_EQ(doubts(1, "What is the deflection of the beam? L = 2 m, P = 5 kN"),
            Texts{"the question does not say 'built', which tells this capability from Simply supported beam with a "
                  "point load"});
  EXPECT_EQ(doubts(2, "What is the deflection of the beam? L = 2 m"), Texts{});
}

TEST(ReadingTarget, DocumentedFormsOfAProcedureTakeTheOutputTheQuestionNames) {
  ov::core::Engine e;
  e.kinds.emplace("force", kind("force", "N"));
  e.procedures = {procedure("plate_stress", "Plate stress", "sigma_max", {input("F", "force", "axial force")},
                            {output("sigma", "nominal stress"), output("sigma_max", "peak stress")})};
  for (const char* form : {R"({"q": "Peak stress: F = 10 kN", "key": "plate_stress", "outcome": "SOLVED",
                               "target": "sigma", "inputs": {"F": "10 kN"}})",
                           R"({"q": "Plate load: F = 10 kN", "key": "plate_stress", "outcome": "SOLVED",
                               "target": "sigma", "inputs": {"F": "10 kN"}})"})
    e.forms.push_back(*json::parse(form));
  const auto target = [&](const char* question) {
    return json::write(*read_question(e, question).find("target"));
  };
  EXPECT_EQ(target("Peak stress: F = 12 kN"), R"("sigma_max")");
  EXPECT_EQ(target("Plate load: F = 12 kN"), "null");  // names no output: the form's own target does not stand
}

}  // namespace
