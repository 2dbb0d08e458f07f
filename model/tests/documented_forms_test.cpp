// The knowledge base's documented questions read through the question
// reader: every form compiles, every answered form's question matches its own
// template and reads back the documented inputs, and asking it gives the
// documented capability and outcome. The test grows with the model's forms.
#include <gtest/gtest.h>

#include <string>

#include "engine/ask/forms.hpp"
#include "engine/ask/read_question.hpp"
#include "engine/json/json.hpp"
#include "model/framework/model.hpp"

namespace {

namespace json = ov::json;
using namespace ov::ask;

std::string text_of(const json::Value* value) {
  return value != nullptr && value->is_string() ? value->as_string() : "";
}

TEST(DocumentedForms, EveryFormCompilesAndEveryAnswerReadsBack) {
  const ov::core::Engine& engine = me::model();
  int solved = 0;
  int others = 0;
  for (const json::Value& form : engine.forms) {
    const std::string q = text_of(form.find("q"));
    const std::optional<CompiledForm> compiled = compile_form(engine, form);
    ASSERT_TRUE(compiled) << q;
    if (text_of(form.find("outcome")) != "SOLVED") {
      ++others;
      continue;
    }
    ++solved;
    const Tokens tokens = tokenize_question(q);
    const auto [start, end] = strip_question_frame(tokens);
    const std::optional<NamedInputs> read = match_form(*compiled, copy_tokens(tokens, start, end));
    ASSERT_TRUE(read) << q;
    const json::Object& documented = form.find("inputs")->as_object();
    ASSERT_EQ(read->size(), documented.size()) << q;
    for (const auto& [name, value] : *read) {
      const json::Value* expected = documented.find(name);
      ASSERT_NE(expected, nullptr) << q << ": " << name;
      EXPECT_TRUE(json_equal(input_value_to_json(value), *expected))
          << q << ": " << name << " read " << json::write(input_value_to_json(value)) << ", documented "
          << json::write(*expected);
    }

    const json::Value result = read_question(engine, q);
    EXPECT_EQ(text_of(result.find("capability")), text_of(form.find("key"))) << q;
    EXPECT_EQ(text_of(result.find("outcome")), "SOLVED") << q << ": " << text_of(result.find("message"));
    EXPECT_EQ(text_of(result.find("reading")), "form") << q;
  }
  std::cout << "documented forms: " << solved << " answered, " << others << " others\n";
}

}  // namespace
