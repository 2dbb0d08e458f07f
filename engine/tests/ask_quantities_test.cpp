// Units written after numbers and lists of numbers written in questions.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/ask/quantities.hpp"
#include "engine/json/json.hpp"

namespace {

using namespace ov::ask;

// Each case is tokenized and the unit is read from token 0, the number; span counts the tokens the
// unit covers after the number, so "m/s^2" covers m, /, s, ^ and 2, which is 5.
struct UnitCase {
  const char* text;  // a number, then what follows it
  const char* unit;  // "" when none is read
  std::size_t span;
};

// Spaces around "*" end the unit at "kN", a trailing "/" or bracket is left off, and a word or
// number that is no unit gives none.
TEST(QuantitiesInTokens, UnitAfterANumber) {
  const UnitCase cases[] = {
      {"5 kN*m", "kN*m", 3},
      {"5 kN * m", "kN", 1},
      {"9.81 m/s^2", "m/s^2", 5},
      {"20 \u00B0C", "\u00B0C", 2},
      {"30\u00B0", "\u00B0", 1},
      {"50 %", "%", 1},
      {"12 %", "%", 1},
      {"5 N m", "N", 1},
      {"5 bolts", "", 0},
      {"5 3", "", 0},
      {"5 , mm", "", 0},
      {"5 m/", "m", 1},
      {"5 mm [1]", "mm", 1},
      {"5 (mm)", "", 0},
      {"5 kN*m^2*s^-1", "kN*m^2*s", 7},
      {"5 x", "", 0},
      {"5", "", 0},
  };
  for (const UnitCase& c : cases) {
    const std::optional<StatedUnit> unit = read_unit_after(tokenize_question(c.text), 0);
    if (*c.unit == '\0') {
      // Gtest builds the streamed message only when the expectation fails, so unit->text is read
      // only when a unit was in fact returned.
      EXPECT_FALSE(unit) << c.text << " read " << unit->text;
      continue;
    }
    ASSERT_TRUE(unit) << c.text;
    EXPECT_EQ(unit->text, c.unit) << c.text;
    EXPECT_EQ(unit->span, c.span) << c.text;
  }
  // The unit carries its conversion: "%" scales 12 to 0.12, and "°C" adds 273.15, the
  // Celsius-to-kelvin shift.
  EXPECT_DOUBLE_EQ(read_unit_after(tokenize_question("12 %"), 0)->unit.scale, 0.01);
  EXPECT_DOUBLE_EQ(read_unit_after(tokenize_question("20 \u00B0C"), 0)->unit.offset, 273.15);
}

struct ListCase {
  const char* text;
  const char* json;  // "" when the text reads as no list
};

// Strict JSON lists keep their number texts as written, while lenient ones ("+1", ".5", "1.", a
// trailing comma) are rewritten as decimals; both readers are checked at 2000 elements, which
// passes, and 2001, which is refused.
TEST(QuantitiesInTokens, ListValues) {
  std::string elements_2000 = "[1";
  for (int k = 1; k < 2000; ++k) elements_2000 += ",1";
  // The substr copies the whole unclosed text, so one more ",1" makes 2001 elements.
  const std::string elements_2001 = elements_2000.substr(0, elements_2000.size()) + ",1]";
  elements_2000 += "]";
  // A leading "+" is not strict JSON, which sends these lists through the lenient reader.
  std::string loose_2000 = "[1";
  for (int k = 1; k < 2000; ++k) loose_2000 += ",+1";
  const std::string loose_2001 = loose_2000 + ",+1]";
  loose_2000 += "]";

  // Three levels of brackets pass and four are refused. A trailing unit, strings, words, missing
  // commas and a semicolon-separated matrix are not lists. "[1e999]" is kept as text by the strict
  // reader, while "[1e999, +1]" is refused by the lenient one.
  const ListCase cases[] = {
      {"(1, 2)", "[1,2]"},
      {"(1, 2", ""},
      {"[1, 2]", "[1,2]"},
      {" [1, 2.50, 1e3] ", "[1,2.50,1e3]"},
      {"[1, 2,]", "[1.0,2.0]"},
      {"[+1, .5]", "[1.0,0.5]"},
      {"[1.,-2e-3]", "[1.0,-0.002]"},
      {"[]", "[]"},
      {"[[1, 2], [3, 4]]", "[[1,2],[3,4]]"},
      {"[[[1]]]", "[[[1]]]"},
      {"[[[+1]]]", "[[[1.0]]]"},
      {"[[[[1]]]]", ""},
      {"[[[[+1]]]]", ""},
      {"[1, 2] mm", ""},
      {"5", ""},
      {"[\"a\", \"b\"]", ""},
      {"[a]", ""},
      {"[1 2]", ""},
      {"[1,,2]", ""},
      {"[1e999, +1]", ""},
      {"[1e999]", "[1e999]"},
      {"{\"a\": 1}", ""},
      {"[true]", ""},
      {"[1, 2]]", ""},
      {"[200 20 0 10; 20 300 0 170]", ""},
  };
  for (const ListCase& c : cases) {
    const std::optional<ov::json::Value> list = read_list_value(c.text);
    if (*c.json == '\0') {
      EXPECT_FALSE(list) << c.text << " read " << ov::json::write(*list);
      continue;
    }
    ASSERT_TRUE(list) << c.text;
    EXPECT_EQ(ov::json::write(*list), c.json) << c.text;
  }
  EXPECT_TRUE(read_list_value(elements_2000));
  EXPECT_FALSE(read_list_value(elements_2001));
  EXPECT_TRUE(read_list_value(loose_2000));
  EXPECT_FALSE(read_list_value(loose_2001));
}

TEST(QuantitiesInTokens, DeepBracketsAreRefusedWithoutDeepWork) {
  // 2,000 levels of brackets, strict and lenient: refused at the fourth
  // level, so neither reader descends further.
  const std::string strict = std::string(2000, '[') + "1" + std::string(2000, ']');
  const std::string loose = std::string(2000, '[') + "+1" + std::string(2000, ']');
  EXPECT_FALSE(read_list_value(strict));
  EXPECT_FALSE(read_list_value(loose));
  // One million opening brackets with nothing inside is refused as well.
  const std::string unclosed(1'000'000, '[');
  EXPECT_FALSE(read_list_value(unclosed));
}

// Levels count lists entered from the given start: from 0 a number may sit under two lists, so
// "[[1]]" passes and "[[[1]]]" fails, and starting at 1 takes one level away; strings fail at any
// level.
TEST(QuantitiesInTokens, ListLevels) {
  const auto value = [](const char* text) { return *ov::json::parse(text); };
  EXPECT_TRUE(check_list_level(0, value("1")));
  EXPECT_TRUE(check_list_level(0, value("[[1]]")));
  EXPECT_FALSE(check_list_level(0, value("[[[1]]]")));
  EXPECT_FALSE(check_list_level(0, value("\"1\"")));
  EXPECT_FALSE(check_list_level(1, value("[[1]]")));
}

}  // namespace
