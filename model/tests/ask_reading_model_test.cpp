// Every documented example question of the model, read against its own
// capability by the general reader (not the documented forms): every value
// the question assigns is read as written, nothing is left unplaced, and no
// doubt is raised about a value. (Lists written with ";" rows or "1-2" pairs
// are read by the documented forms only.) The checks of the asked target
// still doubt many of these questions, which name a capability rather than
// ask for a result; the documented forms answer them.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "engine/ask/forms.hpp"
#include "engine/ask/quantities.hpp"
#include "engine/ask/reading.hpp"
#include "engine/json/json.hpp"
#include "model/framework/model.hpp"

namespace {

using namespace ov::ask;
namespace json = ov::json;

// The "symbol = value" parts after the question's ":", split at the commas
// outside brackets.
std::vector<std::pair<std::string, std::string>> assignments(const std::string& question) {
  std::vector<std::pair<std::string, std::string>> out;
  std::string part;
  int depth = 0;
  const auto flush = [&] {
    const auto eq = part.find(" = ");
    if (eq != std::string::npos) out.emplace_back(part.substr(0, eq), part.substr(eq + 3));
    part.clear();
  };
  for (char c : question.substr(question.find(':') + 1)) {
    depth += c == '[' ? 1 : c == ']' ? -1 : 0;
    if (c == ',' && depth == 0) {
      flush();
    } else if (!(part.empty() && c == ' ')) {
      part += c;
    }
  }
  flush();
  return out;
}

// Whether the value read matches the text the question assigns: a quantity
// or a choice as written, a number by its value (a percent divided by 100),
// a list as the list the text reads as.
bool read_as_written(const ov::core::InputValue& value, const std::string& written) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text == written;
  if (const auto* list = std::get_if<json::Value>(&value)) {
    const auto expected = read_list_value(written);
    return expected && values_close(*list, *expected);
  }
  const double x = std::holds_alternative<double>(value) ? std::get<double>(value)
                                                         : static_cast<double>(std::get<std::int64_t>(value));
  const bool percent = written.ends_with("%");
  const auto number = read_decimal(percent ? written.substr(0, written.size() - 1) : written);
  return number && x == (percent ? *number / 100.0 : *number);
}

// The doubts the reader raises about the stated values themselves. (A
// choice of two words after "=" is doubted as an expression even though the
// choice step reads it, and a rare word of an optional input's meaning that
// the question uses elsewhere is doubted too: both stand as the reader's
// rules have them.)
bool is_value_doubt(const std::string& doubt) {
  for (const char* phrase : {"unit", "twice", "several values", "list", "describe a result", "pairs"})
    if (doubt.find(phrase) != std::string::npos) return true;
  return false;
}

TEST(ReadingModel, EveryExampleQuestionReadsItsValuesIntoItsOwnCapability) {
  const ov::core::Engine& engine = me::model();
  const auto index = get_search_index(engine);
  for (const ov::core::Procedure& procedure : engine.procedures) {
    ASSERT_FALSE(procedure.questions.empty()) << procedure.key;
    const std::string& question = procedure.questions.front();
    const Reading reading = read_procedure_question(engine, *index, procedure, tokenize_question(question));
    SCOPED_TRACE(procedure.key + ": " + question);
    // "3D" in a title is the number 3 that no input takes.
    EXPECT_EQ(reading.unread, procedure.key == "principal_stresses_3d" ? 1u : 0u);
    for (const std::string& doubt : reading.doubts)
      if (doubt != "a list that is not a list of numbers") {
        EXPECT_FALSE(is_value_doubt(doubt)) << doubt;
      }
    for (const auto& [symbol, written] : assignments(question)) {
      const auto found = std::ranges::find(reading.inputs, symbol, &NamedInputs::value_type::first);
      if (written.starts_with("[") && !read_list_value(written)) {
        EXPECT_EQ(found, reading.inputs.end()) << symbol;
        EXPECT_TRUE(std::ranges::find(reading.needs, symbol) != reading.needs.end()) << symbol;
      } else if (found == reading.inputs.end()) {
        ADD_FAILURE() << symbol << " is not read";
      } else {
        EXPECT_TRUE(read_as_written(found->second, written))
            << symbol << " = " << written << " read as " << json::write(input_value_to_json(found->second));
      }
    }
  }
}

}  // namespace
