// The model's data files against each other and against the code: every
// procedure of the knowledge base has a manifest record, a catalog place and
// a built body under the same key; inputs and outputs agree everywhere; every
// kind exists; every worked example and every documented form solves.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/request.hpp"
#include "engine/json/json.hpp"
#include "model/data/embedded.hpp"
#include "model/framework/dispatch.hpp"
#include "model/framework/model.hpp"
#include "tests/support/worked_examples.hpp"

namespace {

using ov::core::Engine;
using ov::core::Procedure;
namespace json = ov::json;

json::Value parsed(std::string_view text) {
  auto value = json::parse(text, json::RepeatedKeys::Keep);
  EXPECT_TRUE(value.has_value());
  return value ? *std::move(value) : json::Value();
}

const json::Value& manifest() {
  static const json::Value value = parsed(me::data::manifest_text());
  return value;
}

// Capability key -> name, from the catalog's topics.
std::map<std::string, std::string> catalog_names() {
  std::map<std::string, std::string> names;
  const json::Value catalog = parsed(me::data::catalog_text());
  for (const json::Value& model : catalog.as_array()) {
    for (const json::Value& topic : model.find("topics")->as_array()) {
      for (const json::Value& cap : topic.find("caps")->as_array()) {
        names[cap.as_array()[0].as_string()] = cap.as_array()[1].as_string();
      }
    }
  }
  return names;
}

std::vector<std::string> texts(const json::Value* list) {
  std::vector<std::string> out;
  if (list) {
    for (const json::Value& item : list->as_array()) out.push_back(item.as_string());
  }
  return out;
}

bool is_kind_or_plain(const Engine& engine, const std::string& kind) {
  return kind == "number" || kind == "text" || kind == "integer" || engine.find_kind(kind) != nullptr;
}

std::string solve_outcome(const std::string& key, const json::Object& inputs) {
  const std::string answer = ov::core::solve_json(me::model(), me::test::request_text(key, inputs));
  const json::Value parsed_answer = parsed(answer);
  const json::Value* outcome = parsed_answer.find("outcome");
  const json::Value* message = parsed_answer.find("message");
  return outcome->as_string() + (message ? " " + message->as_string() : "");
}

TEST(ModelData, RecordsAgreeAcrossTheFiles) {
  const Engine& engine = me::model();
  const auto names = catalog_names();
  const json::Value& caps = *manifest().find("caps");
  const json::Value& explain = *manifest().find("explain");
  EXPECT_EQ(engine.distribution, manifest().find("dist")->as_string());
  EXPECT_EQ(engine.version, manifest().find("version")->as_string());
  std::set<std::string> keys;
  for (const Procedure& procedure : engine.procedures) {
    SCOPED_TRACE(procedure.key);
    EXPECT_TRUE(keys.insert(procedure.key).second) << "repeated key";
    EXPECT_TRUE(procedure.native);
    EXPECT_EQ(names.contains(procedure.key) ? names.at(procedure.key) : "", procedure.name);

    // The dispatcher: a built body taking the same inputs in the same order,
    // defaults exactly on the optional inputs.
    const me::DispatchEntry* entry = me::find_dispatch_entry(procedure.key);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->body, nullptr);
    ASSERT_EQ(entry->inputs.size(), procedure.inputs.size());
    for (std::size_t i = 0; i < procedure.inputs.size(); ++i) {
      EXPECT_EQ(entry->inputs[i].symbol, procedure.inputs[i].symbol);
      EXPECT_EQ(entry->inputs[i].required(), procedure.inputs[i].required) << procedure.inputs[i].symbol;
      EXPECT_TRUE(is_kind_or_plain(engine, procedure.inputs[i].kind)) << procedure.inputs[i].kind;
    }
    ASSERT_NE(procedure.find_output(procedure.primary), nullptr) << procedure.primary;
    for (const auto& output : procedure.outputs) EXPECT_TRUE(is_kind_or_plain(engine, output.kind)) << output.kind;

    // The manifest record.
    const json::Value* cap = caps.find(procedure.key);
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->find("name")->as_string(), procedure.name);
    EXPECT_EQ(texts(cap->find("conditions")), procedure.assumptions);
    if (const json::Value* cond_math = cap->find("cond_math")) {
      EXPECT_EQ(cond_math->as_array().size(), procedure.assumptions.size());
    }
    ASSERT_FALSE(procedure.templates.empty());
    // The page asks the first example question, which need not be the
    // template (the bar fixed at both ends asks a question of its own).
    ASSERT_FALSE(procedure.questions.empty());
    EXPECT_EQ(cap->find("question")->as_string(), procedure.questions[0]);
    const json::Array& outputs = cap->find("outputs")->as_array();
    ASSERT_EQ(outputs.size(), procedure.outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      EXPECT_EQ(outputs[i].find("symbol")->as_string(), procedure.outputs[i].symbol);
      EXPECT_EQ(outputs[i].find("meaning")->as_string(), procedure.outputs[i].meaning);
    }

    // The worked example fills every required input and solves.
    json::Object example;
    for (const auto& [symbol, value] : cap->find("example")->as_object().members()) {
      EXPECT_NE(procedure.find_input(symbol), nullptr) << symbol;
      EXPECT_EQ(value.as_array()[1].as_string(), "") << symbol;
      example.push_back(symbol, value.as_array()[0]);
    }
    for (const auto& input : procedure.inputs) {
      if (input.required) {
        EXPECT_NE(example.find(input.symbol), nullptr) << input.symbol;
      }
    }
    EXPECT_EQ(solve_outcome(procedure.key, example), "SOLVED ");

    // Explanation placeholders name an input or an output; a few records
    // have no explanation.
    const json::Value* texts_of = explain.find(procedure.key);
    if (!texts_of) continue;
    static const std::regex placeholder(R"(\{(\w+):(\w+)\})");
    for (const char* which : {"short", "standard"}) {
      const std::string text = texts_of->find(which)->as_string();
      for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) {
        const std::string name = (*it)[2];
        EXPECT_TRUE(procedure.find_input(name) || procedure.find_output(name)) << which << " " << name;
      }
    }
  }
}

// The manifest as the pages and the self-test know it: three records have no
// explanation; a record without "cond_math" shows all its conditions as text,
// and one with it has a tree or null for each condition.
TEST(ModelData, ManifestTotals) {
  const json::Object& caps = manifest().find("caps")->as_object();
  EXPECT_EQ(caps.size(), 90u);
  EXPECT_EQ(manifest().find("explain")->as_object().size(), 87u);
  std::size_t conditions = 0, typeset = 0, without_cond_math = 0;
  for (const auto& [key, cap] : caps.members()) {
    SCOPED_TRACE(key);
    EXPECT_EQ(cap.find("target"), nullptr);
    conditions += cap.find("conditions")->as_array().size();
    const json::Value* cond_math = cap.find("cond_math");
    if (!cond_math) {
      ++without_cond_math;
      continue;
    }
    std::size_t trees = 0;
    for (const json::Value& tree : cond_math->as_array()) trees += tree.is_null() ? 0 : 1;
    EXPECT_GT(trees, 0u) << "a cond_math of nulls only";
    typeset += trees;
  }
  EXPECT_EQ(conditions, 225u);
  EXPECT_EQ(typeset, 85u);
  EXPECT_EQ(without_cond_math, 26u);
}

TEST(ModelData, DocumentedFormsSolveAsRecorded) {
  const Engine& engine = me::model();
  std::set<std::string> solved_keys;
  for (const json::Value& form : engine.forms) {
    const std::string q = form.find("q")->as_string();
    SCOPED_TRACE(q);
    const std::string outcome = form.find("outcome")->as_string();
    if (outcome != "SOLVED") continue;
    const std::string key = form.find("key")->as_string();
    solved_keys.insert(key);
    ASSERT_NE(engine.find_procedure_by_key(key), nullptr);
    EXPECT_EQ(solve_outcome(key, form.find("inputs")->as_object()), "SOLVED ");
    // A check varies one stated value; the varied value may lie outside
    // what the capability accepts, but it is read and judged, never lost.
    for (const json::Value& check : form.find("checks")->as_array()) {
      const std::string checked = solve_outcome(key, check.find("inputs")->as_object());
      EXPECT_TRUE(checked == "SOLVED " || checked.starts_with("INVALID_INPUT "))
          << check.find("q")->as_string() << ": " << checked;
    }
  }
  for (const Procedure& procedure : engine.procedures) EXPECT_TRUE(solved_keys.contains(procedure.key)) << procedure.key;
}

// The other direction of the record check above: every capability of the
// catalog has one dispatch entry, and every built body has a record.
TEST(ModelData, DispatcherCoversTheCatalog) {
  const auto names = catalog_names();
  ASSERT_EQ(names.size(), me::dispatch_table().size());
  for (const me::DispatchEntry& entry : me::dispatch_table()) {
    EXPECT_TRUE(names.contains(std::string(entry.key))) << entry.key;
    if (entry.body) {
      EXPECT_NE(me::model().find_procedure_by_key(entry.key), nullptr) << entry.key << " has no record";
    }
  }
}

}  // namespace
