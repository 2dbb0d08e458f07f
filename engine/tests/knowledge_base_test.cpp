/*
 * Tests load_model_pack, which turns a JSON model-pack text into an Engine or into an error
 * string, and the lookups that Engine offers afterwards. The loader cases pin the message for each
 * malformed shape and show that a syntax error passes on the JSON reader's positioned text. The
 * field cases show that a value of the wrong JSON type falls back to its default rather than
 * failing the load. Procedures are found by key, and input kinds are resolved at loading; a copied
 * or altered Engine must still find its own procedures. InputMap is checked as a map with one
 * entry per symbol, kept in the order each symbol was first given.
 */
#include "engine/core/knowledge_base.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

#include "engine/tests/solve_fixture.hpp"

namespace {

using ov::core::Engine;
using ov::core::load_model_pack;
using ov::core::Rational;

// One document that must fail to load and the exact message expected; a null message means the
// text must come from the JSON reader instead.
struct LoadFailure {
  const char* document;
  const char* message;
};

// The pairs show what each check needs: "kinds" must be an object and "relations" an array, so the
// wrong container type gives the same message as a missing member. Every dimension entry is read,
// so "x" fails the load. A bare string where an expression node is expected fails alike in
// outputs, conditions and equations.
TEST(KnowledgeBaseTest, LoaderMessages) {
  const LoadFailure cases[] = {
      {R"({"kinds": {}})", "no relations"},
      {R"({"relations": []})", "no kinds"},
      {R"({"kinds": [], "relations": []})", "no kinds"},
      {R"({"kinds": {}, "relations": {}})", "no relations"},
      {R"({"kinds": {"area": {"dim": ["0", "1/2", "x"]}}, "relations": []})", "bad dimension of area"},
      {R"({"kinds": {}, "relations": [], "procedures": [{"outputs": [{"expr": "x"}]}]})",
       "an expression node must be an object"},
      {R"({"kinds": {}, "relations": [], "procedures": [{"conditions": [{"text": "a", "op": ">"}]}]})",
       "an expression node must be an object"},
      {R"({"kinds": {}, "relations": [], "procedures": [{"equations": [{"lhs": {"s": "x"}}]}]})",
       "an expression node must be an object"},
      {R"({"kinds": {}, "relations": [], "procedures": [{"outputs": [{"expr": {"f": "nope", "a": []}}]}]})",
       "unsupported function nope"},
      {"{\"kinds\": {}", nullptr},  // a syntax error: the reader's message with its position
  };
  for (const LoadFailure& c : cases) {
    auto loaded = load_model_pack(c.document);
    ASSERT_FALSE(loaded.has_value()) << c.document;
    // The loader hands back the reader's error text unchanged: `{"kinds": {}` is 12 characters, so
    // end of input inside the object is reported just after them, at column 13.
    if (c.message == nullptr) {
      EXPECT_EQ(loaded.error(), ov::json::parse(c.document).error().text());
      EXPECT_TRUE(loaded.error().ends_with(" at line 1 column 13")) << loaded.error();
    } else {
      EXPECT_EQ(loaded.error(), c.message) << c.document;
    }
  }
}

// The smallest pack that loads is an empty kinds object with an empty relations array. Every other
// member then takes its default: no procedures, kinds, labels or forms, a null terms value, an
// empty model name and no native hook.
TEST(KnowledgeBaseTest, EmptyKnowledgeBaseLoads) {
  auto loaded = load_model_pack(R"({"kinds": {}, "relations": []})");
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_TRUE(loaded->procedures.empty());
  EXPECT_TRUE(loaded->kinds.empty());
  EXPECT_TRUE(loaded->labels.empty());
  EXPECT_TRUE(loaded->forms.empty());
  EXPECT_TRUE(loaded->terms.is_null());
  EXPECT_EQ(loaded->model, "");
  EXPECT_EQ(loaded->native_hook, nullptr);
}

// Dimension strings are read as rationals: "2" gives 2/1, "0.5" gives 1/2 and "-1/2" gives -1/2.
// In "odd" the number 1 is passed over, so "-1" lands at index 1 and index 2 stays zero. "junk" as
// the ninth entry of "half" does not fail the load, unlike "x" as the third entry in the loader
// cases. "difference" is set only by the boolean true, so the text "yes" leaves it false.
TEST(KnowledgeBaseTest, KindDimensions) {
  auto loaded = load_model_pack(R"({"relations": [], "kinds": {
      "area": {"dim": ["0", "2"]},
      "odd": {"dim": ["0", 1, "-1"], "unit": "1/m", "difference": true},
      "half": {"dim": ["0.5", "-1/2", "0", "0", "0", "0", "0", "0", "junk"], "difference": "yes"}}})");
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  const Engine& engine = *loaded;
  // A kind name, an index into its dimension exponents, and the exponent expected there as
  // numerator and denominator.
  struct Row {
    const char* kind;
    int index;
    Rational exponent;
  };
  const Row rows[] = {{"area", 0, {0, 1}}, {"area", 1, {2, 1}}, {"area", 7, {0, 1}}, {"odd", 0, {0, 1}},
                      {"odd", 1, {-1, 1}}, {"odd", 2, {0, 1}},  {"half", 0, {1, 2}}, {"half", 1, {-1, 2}}};
  for (const Row& row : rows) {
    const ov::core::Kind* kind = engine.find_kind(row.kind);
    ASSERT_NE(kind, nullptr) << row.kind;
    EXPECT_EQ(kind->dims[row.index], row.exponent) << row.kind << " " << row.index;
  }
  EXPECT_EQ(engine.find_kind("area")->unit, "");
  EXPECT_FALSE(engine.find_kind("area")->difference);
  EXPECT_TRUE(engine.find_kind("odd")->difference);
  EXPECT_FALSE(engine.find_kind("half")->difference);
  EXPECT_EQ(engine.find_kind("half")->name, "half");
}

// Each field keeps a value only when its JSON type fits. "required" is cleared only by boolean
// false. min and max take numbers but not the text "1" or the infinite 1e400, and min above max is
// still accepted. Lengths take only non-negative integer literals: -1, 2.0, 1e2 and
// 18446744073709551616, which is one past the largest 64-bit unsigned value, are all dropped. The
// entry 7, which is not an object, still yields an input with an empty symbol that is required.
TEST(KnowledgeBaseTest, InputFields) {
  auto loaded = load_model_pack(R"({"kinds": {}, "relations": [], "procedures": [{"inputs": [
      {"symbol": "a"},
      {"symbol": "b", "required": "no", "min": 1, "max": 0.5, "min_length": -1, "max_length": 2.0},
      {"symbol": "c", "required": false, "min": "1", "max": 1e400, "min_length": 200, "max_length": 1e2},
      {"symbol": "d", "min": -7, "max": 12345678901234567890, "min_length": 18446744073709551616},
      7]}]})");
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  const auto& inputs = loaded->procedures.at(0).inputs;
  ASSERT_EQ(inputs.size(), 5u);
  EXPECT_TRUE(inputs[0].required);
  EXPECT_FALSE(inputs[0].min.has_value());
  EXPECT_TRUE(inputs[1].required);  // a text is not a flag
  ASSERT_TRUE(inputs[1].min && inputs[1].max);
  EXPECT_EQ(inputs[1].min->value, 1.0);
  EXPECT_EQ(inputs[1].min->text, "1");
  EXPECT_EQ(inputs[1].max->value, 0.5);
  EXPECT_EQ(inputs[1].max->text, "0.5");
  EXPECT_FALSE(inputs[1].min_length.has_value());
  EXPECT_FALSE(inputs[1].max_length.has_value());
  EXPECT_FALSE(inputs[2].required);
  EXPECT_FALSE(inputs[2].min.has_value());
  EXPECT_FALSE(inputs[2].max.has_value());
  EXPECT_EQ(inputs[2].min_length, 200u);
  EXPECT_FALSE(inputs[2].max_length.has_value());
  EXPECT_EQ(inputs[3].min->text, "-7");
  // The stored text comes from the double the literal was rounded to, not from the literal as
  // written.
  EXPECT_EQ(inputs[3].max->text, "1.2345678901234567e+19");
  EXPECT_FALSE(inputs[3].min_length.has_value());
  EXPECT_EQ(inputs[4].symbol, "");
  EXPECT_TRUE(inputs[4].required);
}

// The fixture pack carries its model, distribution, version, forms and terms through unchanged.
// Keys are matched case-sensitively. A null "expr" leaves the output without an expression, while
// a formula-only procedure keeps one and is not native.
TEST(KnowledgeBaseTest, ProceduresLabelsAndDocumentMembers) {
  const Engine& engine = ov::core::test_kb::fixture_engine();
  EXPECT_EQ(engine.model, "test_model");
  EXPECT_EQ(engine.distribution, "test-distribution");
  EXPECT_EQ(engine.version, "0.0.1");
  ASSERT_EQ(engine.forms.size(), 1u);
  EXPECT_TRUE(engine.terms.is_object());

  const ov::core::Procedure* plate = engine.find_procedure_by_key("plate_stress");
  ASSERT_NE(plate, nullptr);
  EXPECT_TRUE(plate->native);
  EXPECT_EQ(plate->topic, "stress / plates");
  EXPECT_EQ(plate->assumptions.size(), 2u);
  EXPECT_FALSE(plate->outputs[0].expr.has_value());  // "expr": null
  EXPECT_EQ(plate->find_input("k")->meaning, "stress concentration factor");
  EXPECT_EQ(engine.find_procedure_by_key("PLATE_STRESS"), nullptr);

  const ov::core::Procedure* gap = engine.find_procedure_by_key("gap_check");
  ASSERT_EQ(gap->conditions.size(), 1u);
  EXPECT_EQ(gap->conditions[0].op, ">");
  EXPECT_TRUE(engine.find_procedure_by_key("formula_only")->outputs[0].expr.has_value());
  EXPECT_FALSE(engine.find_procedure_by_key("formula_only")->native);

  ASSERT_EQ(engine.labels.count("axial force"), 1u);
  EXPECT_EQ(engine.labels.at("axial force").kind, "force");
  EXPECT_EQ(engine.labels.count("broken"), 0u);  // one element only

  // A label keeps its role even when its first element is not a string, and its kind is then
  // empty. A procedure entry that is not an object still takes a place in the list.
  auto odd_label = load_model_pack(R"({"kinds": {}, "relations": [], "labels": {"x": [1, "plain"]},
                                       "procedures": [3]})");
  ASSERT_TRUE(odd_label.has_value());
  EXPECT_EQ(odd_label->labels.at("x").kind, "");
  EXPECT_EQ(odd_label->labels.at("x").role, "plain");
  ASSERT_EQ(odd_label->procedures.size(), 1u);  // not an object: every field at its default
  EXPECT_FALSE(odd_label->procedures[0].native);
}

// Each loaded procedure must be found at its own address in the Engine's vector. Each input's
// found_kind must agree field by field with find_kind on its kind name; the kind name "number" is
// expected to resolve to nothing.
TEST(KnowledgeBaseTest, KindsOfInputsAndPlacesOfProceduresAreFoundAtLoading) {
  const Engine& loaded = ov::core::test_kb::fixture_engine();
  for (const ov::core::Procedure& procedure : loaded.procedures) {
    EXPECT_EQ(loaded.find_procedure_by_key(procedure.key), &procedure);
    for (const ov::core::InputSpec& spec : procedure.inputs) {
      const ov::core::Kind* by_name = spec.kind == "number" ? nullptr : loaded.find_kind(spec.kind);
      ASSERT_EQ(spec.found_kind != nullptr, by_name != nullptr) << procedure.key << " " << spec.symbol;
      if (by_name == nullptr) continue;
      EXPECT_EQ(spec.found_kind->name, by_name->name);
      EXPECT_EQ(spec.found_kind->unit, by_name->unit);
      EXPECT_EQ(spec.found_kind->dims, by_name->dims);
      EXPECT_EQ(spec.found_kind->difference, by_name->difference);
    }
  }

  // A copy finds its own procedures; procedures added or moved after loading
  // and inputs declared by hand are found by name.
  Engine changed = loaded;
  const std::size_t count = changed.procedures.size();
  ov::core::Procedure added = changed.procedures.front();
  added.key = "added";
  // Clearing found_kind makes this input look declared by hand, so input_kind has to fall back to
  // a lookup by name.
  added.inputs.front().found_kind.reset();
  // Inserting at the front shifts every loaded procedure and may reallocate the vector, so the
  // lookup below must give addresses inside the changed vector.
  changed.procedures.insert(changed.procedures.begin(), added);
  ASSERT_EQ(changed.procedures.size(), count + 1);
  for (const ov::core::Procedure& procedure : changed.procedures) {
    EXPECT_EQ(changed.find_procedure_by_key(procedure.key), &procedure) << procedure.key;
  }
  EXPECT_EQ(changed.find_procedure_by_key("PLATE_STRESS"), nullptr);
  const ov::core::InputSpec& by_hand = changed.procedures.front().inputs.front();
  EXPECT_EQ(changed.input_kind(by_hand), changed.find_kind(by_hand.kind));
}

// A repeated symbol in the initializer list keeps its first value (b=1, not 3), and emplace never
// overwrites. insert_or_assign replaces a value in place without moving it and appends a new
// symbol at the end. Lookups are exact: "A" and "" are absent, and at() throws std::out_of_range
// for a missing symbol.
TEST(InputMapTest, OneInputPerSymbolInTheOrderFirstGiven) {
  using ov::core::InputMap;
  const auto listed = [](const InputMap& inputs) {
    std::string text;
    for (const auto& [symbol, input] : inputs) {
      text += symbol + "=" + (std::holds_alternative<double>(input) ? std::to_string(std::get<double>(input)) : "?") + " ";
    }
    return text;
  };
  InputMap inputs{{"b", 1.0}, {"a", 2.0}, {"b", 3.0}};
  EXPECT_EQ(listed(inputs), "b=1.000000 a=2.000000 ");
  EXPECT_FALSE(inputs.emplace("a", 4.0).second);
  EXPECT_TRUE(inputs.emplace("c", 5.0).second);
  inputs.insert_or_assign("b", 6.0);
  inputs.insert_or_assign("ab", 7.0);
  EXPECT_EQ(listed(inputs), "b=6.000000 a=2.000000 c=5.000000 ab=7.000000 ");
  EXPECT_EQ(inputs.size(), 4u);
  EXPECT_TRUE(inputs.contains("ab"));
  EXPECT_FALSE(inputs.contains("A"));
  EXPECT_FALSE(inputs.contains(""));
  EXPECT_EQ(std::get<double>(inputs.at("c")), 5.0);
  EXPECT_THROW(inputs.at("d"), std::out_of_range);
  // Looking first where a symbol is expected finds what a search finds.
  for (const char* symbol : {"a", "b", "c", "ab", "d"}) {
    // Every iterator from begin through end, end included, is tried as the hint. The break comes
    // after the check so that end is tested too, and the missing "d" must give end whatever the
    // hint.
    for (auto expected = inputs.begin();; ++expected) {
      EXPECT_EQ(std::as_const(inputs).find(symbol, expected), std::as_const(inputs).find(symbol)) << symbol;
      if (expected == inputs.end()) break;
    }
  }
}

}  // namespace
