// Documented forms: compiling example questions into templates with slots,
// and matching questions against them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ask/forms.hpp"
#include "engine/json/json.hpp"

namespace {

using namespace ov::ask;
namespace json = ov::json;
using ov::core::InputValue;

// A default Engine with no relations, built once as a function-local static and shared by every
// compile below.
const ov::core::Engine& no_relations() {
  static const ov::core::Engine engine;
  return engine;
}

// A parse failure fails the test but still returns an empty Value, so the caller keeps running.
json::Value parse(const std::string& text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : json::Value();
}

std::optional<CompiledForm> compile(const std::string& form) { return compile_form(no_relations(), parse(form)); }

// A form with one check per given question; each check's inputs are the
// form's with one member replaced.
std::string form_json(const std::string& q, const std::string& inputs, const std::vector<std::string>& checks) {
  // Builds the JSON by plain concatenation, so q must contain no quote or backslash and inputs
  // must already be JSON text. The key is always k and the outcome SOLVED.
  std::string out = R"({"q": ")" + q + R"(", "key": "k", "outcome": "SOLVED", "inputs": )" + inputs;
  out += R"(, "checks": [)";
  for (std::size_t i = 0; i < checks.size(); ++i) out += (i ? ", " : "") + checks[i];
  return out + "]}";
}

std::string check_json(const std::string& q, const std::string& inputs) {
  return R"({"q": ")" + q + R"(", "inputs": )" + inputs + "}";
}

// Each input as name, then "=" and its fixed JSON value or "@" and its slot.
std::string bindings(const CompiledForm& form) {
  std::string out;
  for (const FormInput& input : form.inputs) {
    if (!out.empty()) out += ' ';
    out += input.name;
    // A fixed binding is written as JSON, so a text value keeps its quotes, as in b="100 mm".
    if (const auto* fixed = std::get_if<json::Value>(&input.binding)) {
      out += "=" + json::write(*fixed);
      continue;
    }
    const Slot& slot = std::get<Slot>(input.binding);
    // A slot prints the index of the token it reads, then its kind with any unit, list index or
    // flag the kind carries.
    out += "@" + std::to_string(slot.position) + ":";
    std::visit(
        [&](const auto& kind) {
          using K = std::decay_t<decltype(kind)>;
          if constexpr (std::is_same_v<K, slot::Plain>) out += kind.whole ? "plain whole" : "plain";
          if constexpr (std::is_same_v<K, slot::Percent>) out += "percent";
          if constexpr (std::is_same_v<K, slot::Quantity>) out += "quantity " + kind.unit;
          if constexpr (std::is_same_v<K, slot::Scaled>) out += "scaled " + kind.unit;
          if constexpr (std::is_same_v<K, slot::ListElement>) out += "element " + std::to_string(kind.index);
          if constexpr (std::is_same_v<K, slot::ListArray>) out += "array";
          if constexpr (std::is_same_v<K, slot::ListText>) out += kind.bracketed ? "text bracketed" : "text";
        },
        slot.kind);
  }
  return out;
}

std::string flags(const CompiledForm& form) {
  std::string out;
  // Each per-token flag byte becomes one digit, giving one character per token of the form.
  for (std::uint8_t flag : form.slot_flags) out += static_cast<char>('0' + flag);
  return out;
}

// Gives the question as match_form sees it: tokenized, then cut to the range that
// strip_question_frame leaves after removing frame words and closing marks.
Tokens stripped(const std::string& question) {
  const Tokens all = tokenize_question(question);
  const auto [start, end] = strip_question_frame(all);
  return copy_tokens(all, start, end);
}

// The read inputs as "name=JSON" texts, or "none".
std::string read_text(const CompiledForm& form, const std::string& question) {
  // none marks a failed match; a match that reads no inputs gives the empty string.
  const std::optional<NamedInputs> read = match_form(form, stripped(question));
  if (!read) return "none";
  std::string out;
  for (const auto& [name, value] : *read) {
    if (!out.empty()) out += ' ';
    out += name + "=" + json::write(input_value_to_json(value));
    // Marks integer values so a whole slot's 3 can be told apart from a plain slot's 3.0.
    if (std::holds_alternative<std::int64_t>(value)) out += "(int)";
  }
  return out;
}

const std::string angle_inputs = R"({"b": "100 mm", "h": "150 mm", "t": "10 mm"})";

// Each check changes exactly one input by 1 mm, so b, h and t are all confirmed as quantity slots.
// The compile result is dereferenced unchecked.
CompiledForm angle_form() {
  const std::string q = "Angle section: b = 100 mm, h = 150 mm, t = 10 mm";
  return *compile(form_json(q, angle_inputs,
                            {check_json("Angle section: b = 101 mm, h = 150 mm, t = 10 mm",
                                        R"({"b": "101 mm", "h": "150 mm", "t": "10 mm"})"),
                             check_json("Angle section: b = 100 mm, h = 151 mm, t = 10 mm",
                                        R"({"b": "100 mm", "h": "151 mm", "t": "10 mm"})"),
                             check_json("Angle section: b = 100 mm, h = 150 mm, t = 11 mm",
                                        R"({"b": "100 mm", "h": "150 mm", "t": "11 mm"})")}));
}

TEST(DocumentedForms, FrameWordsAndClosingMarks) {
  // Please, compute, the and the closing question mark are removed, so both questions strip to the
  // same token texts.
  const Tokens a = stripped("Please compute the angle section: b = 100 mm?");
  const Tokens b = stripped("angle section: b = 100 mm");
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].text, b[i].text);
  // What's, the and the closing ?!. are removed, leaving two tokens.
  EXPECT_EQ(stripped("What's the hoop stress?!.").size(), 2u);
  // The whole phrase before torque is stripped, leaving one token.
  EXPECT_EQ(stripped("can you tell me what is the torque").size(), 1u);
  // A phrase is stripped only when more tokens remain after it.
  EXPECT_EQ(stripped("the").size(), 1u);
  // please is stripped because the remains after it, but the is then last and stays.
  EXPECT_EQ(stripped("please the").size(), 1u);
  // Closing marks are stripped even when nothing remains.
  EXPECT_EQ(stripped("?").size(), 0u);
}

TEST(DocumentedForms, FormsWithoutAnAnswerCompileWithoutSlots) {
  const auto form =
      compile(R"({"q": "Angle section: b = 100 mm, h = 150 mm, t = 200 mm", "outcome": "INVALID_INPUT"})");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->outcome, "INVALID_INPUT");
  EXPECT_EQ(form->key, "");
  EXPECT_TRUE(form->inputs.empty());
  EXPECT_FALSE(form->target);
  EXPECT_EQ(flags(*form), std::string(form->tokens.size(), '0'));
  // A form without an outcome still compiles, with an empty outcome.
  EXPECT_EQ(compile(R"({"q": "x = 1"})")->outcome, "");

  // A SOLVED form fails without a key, with an empty key, without inputs, or with inputs that are
  // not an object. Any form fails without q or when q is not text.
  for (const char* bad : {R"({"q": "x = 1", "outcome": "SOLVED", "inputs": {"x": 1.0}})",
                          R"({"q": "x = 1", "outcome": "SOLVED", "key": "", "inputs": {"x": 1.0}})",
                          R"({"q": "x = 1", "outcome": "SOLVED", "key": "k"})",
                          R"({"q": "x = 1", "outcome": "SOLVED", "key": "k", "inputs": [1]})",
                          R"({"outcome": "INVALID_INPUT"})", R"({"q": 5, "outcome": "INVALID_INPUT"})"})
    EXPECT_FALSE(compile(bad)) << bad;
}

TEST(DocumentedForms, QuantitySlotsAndTheirUnitFlags) {
  const CompiledForm form = angle_form();
  // Tokens run Angle 0, section 1, : 2, b 3, = 4, 100 5, mm 6, and so on, so the slots sit on the
  // numbers at 5, 10 and 15.
  EXPECT_EQ(bindings(form), "b@5:quantity mm h@10:quantity mm t@15:quantity mm");
  // The 1s fall on tokens 6, 11 and 16, the mm after each quantity slot.
  EXPECT_EQ(flags(form), "00000010000100001");
  EXPECT_EQ(form.key, "k");
  EXPECT_EQ(form.outcome, "SOLVED");
}

struct CompileCase {
  const char* what;
  std::string form;
  const char* bindings;
};

// A value written at two tokens stays fixed. With checks, inputs that no check changes stay fixed,
// like F and n. 0.1 found as 100 mm becomes a scaled mm slot. An input absent from the question,
// like n = 3, is fixed. The 4 in m^4 is not a value. An integer input gives a whole slot. Two
// inputs equal to one token leave both fixed.
TEST(DocumentedForms, SlotCandidates) {
  const std::string bearing_q = "Bearing life: C = 30 kN, F = 4 kN, n = 1500 rpm, R = 95%, kind = ball";
  const std::string bearing_in = R"({"C": "30 kN", "F": "4 kN", "R": 0.95, "kind": "ball", "n": "1500 rpm"})";
  const std::string shaft_q = "Hollow shaft torsion: T = 2 kN*m, D = 60 mm, d = 40 mm, L = 2 m, G = 80 GPa";
  const std::string shaft_in = R"({"D": "60 mm", "G": "80 GPa", "L": "2 m", "T": "2 kN*m", "d": "40 mm"})";
  // Index counting: in the shaft question kN*m spans three tokens, so D reads token 13, d 18 and G
  // 28. Each bracketed or parenthesized list is a single token, which puts a at 2, b at 6, c at 10
  // and d at 14.
  const CompileCase cases[] = {
      {"equal values at two tokens stay fixed",
       form_json("Angle section: b = 100 mm, h = 100 mm, t = 10 mm", R"({"b": "100 mm", "h": "100 mm", "t": "10 mm"})",
                 {check_json("Angle section: b = 100 mm, h = 100 mm, t = 11 mm",
                             R"({"b": "100 mm", "h": "100 mm", "t": "11 mm"})")}),
       R"(b="100 mm" h="100 mm" t@15:quantity mm)"},
      {"percent, fixed choice",
       form_json(bearing_q, bearing_in,
                 {check_json("Bearing life: C = 30 kN, F = 4 kN, n = 1500 rpm, R = 90%, kind = ball",
                             R"({"C": "30 kN", "F": "4 kN", "R": 0.9, "kind": "ball", "n": "1500 rpm"})"),
                  check_json("Bearing life: C = 31 kN, F = 4 kN, n = 1500 rpm, R = 95%, kind = ball",
                             R"({"C": "31 kN", "F": "4 kN", "R": 0.95, "kind": "ball", "n": "1500 rpm"})")}),
       R"(C@5:quantity kN F="4 kN" R@20:percent kind="ball" n="1500 rpm")"},
      {"a repeated token fixes both inputs",
       form_json(shaft_q, shaft_in,
                 {check_json("Hollow shaft torsion: T = 2 kN*m, D = 61 mm, d = 40 mm, L = 2 m, G = 80 GPa",
                             R"({"D": "61 mm", "G": "80 GPa", "L": "2 m", "T": "2 kN*m", "d": "40 mm"})"),
                  check_json("Hollow shaft torsion: T = 2 kN*m, D = 60 mm, d = 41 mm, L = 2 m, G = 80 GPa",
                             R"({"D": "60 mm", "G": "80 GPa", "L": "2 m", "T": "2 kN*m", "d": "41 mm"})"),
                  check_json("Hollow shaft torsion: T = 2 kN*m, D = 60 mm, d = 40 mm, L = 2 m, G = 81 GPa",
                             R"({"D": "60 mm", "G": "81 GPa", "L": "2 m", "T": "2 kN*m", "d": "40 mm"})")}),
       R"(D@13:quantity mm G@28:quantity GPa L="2 m" T="2 kN*m" d@18:quantity mm)"},
      {"SI numbers and plain numbers, no checks",
       R"({"q": "plate: b = 100 mm, nu = 0.3, I = 8e-6 m^4", "key": "k", "outcome": "SOLVED",
           "inputs": {"b": 0.1, "nu": 0.3, "I": "8e-6 m^4", "n": 3}})",
       R"(b@4:scaled mm nu@9:plain I@13:quantity m^4 n=3)"},
      {"the exponent of a unit is no candidate",
       R"({"q": "I = 4 m^4", "key": "k", "outcome": "SOLVED", "inputs": {"I": 4.0}})", R"(I@2:plain)"},
      {"a whole documented number", R"({"q": "n = 3 teeth", "key": "k", "outcome": "SOLVED", "inputs": {"n": 3}})",
       R"(n@2:plain whole)"},
      {"lists",
       R"j({"q": "a = [300, 500], b = [1, 2], c = [7, 8], d = (4, 9), m = [200 20 0 10; 20 300 0 170]",
           "key": "k", "outcome": "SOLVED",
           "inputs": {"a": "300, 500", "b": "[1, 2]", "c": [7, 8.0], "d": 9.0, "m": "200 20 0 10; 20 300 0 170"}})j",
       R"(a@2:text b@6:text bracketed c@10:array d@14:element 1 m="200 20 0 10; 20 300 0 170")"},
      {"two inputs at one token: neither",
       R"({"q": "x = 5", "key": "k", "outcome": "SOLVED", "inputs": {"a": 5.0, "b": 5.0}})", R"(a=5.0 b=5.0)"},
  };
  for (const CompileCase& c : cases) {
    const auto form = compile(c.form);
    ASSERT_TRUE(form) << c.what;
    EXPECT_EQ(bindings(*form), c.bindings) << c.what;
  }
}

TEST(DocumentedForms, ChecksConfirmAndRejectSlots) {
  const std::string q = "Angle section: b = 100 mm, h = 150 mm, t = 10 mm";
  const std::string both_changed = R"({"b": "101 mm", "h": "151 mm", "t": "10 mm"})";
  // A check whose inputs equal the form's confirms nothing. A check changing two inputs rejects b,
  // and a later check changing only b cannot restore it. Text reading 101 with inputs saying 102
  // rejects b. 101.0 mm and 150.0 mm equal 101 mm and 150 mm loosely, so only b counts as changed.
  const CompileCase cases[] = {
      {"checks that change nothing slotted confirm nothing",
       form_json(q, angle_inputs,
                 {check_json("Angle section: b = 100 mm, h = 150 mm, t = 10 mm, x", angle_inputs),
                  check_json("Angle section: b = 101 mm, h = 151 mm, t = 10 mm", both_changed),
                  check_json("Angle section: c = 100 mm, h = 150 mm, t = 10 mm", angle_inputs)}),
       R"(b="100 mm" h="150 mm" t="10 mm")"},
      {"a check that changes two inputs rejects the slot for good",
       form_json(q, angle_inputs,
                 {check_json("Angle section: b = 101 mm, h = 150 mm, t = 10 mm", both_changed),
                  check_json("Angle section: b = 102 mm, h = 150 mm, t = 10 mm",
                             R"({"b": "102 mm", "h": "150 mm", "t": "10 mm"})")}),
       R"(b="100 mm" h="150 mm" t="10 mm")"},
      {"a check that reads back another value rejects the slot",
       form_json(q, angle_inputs,
                 {check_json("Angle section: b = 101 mm, h = 150 mm, t = 10 mm",
                             R"({"b": "102 mm", "h": "150 mm", "t": "10 mm"})")}),
       R"(b="100 mm" h="150 mm" t="10 mm")"},
      {"values compared loosely: 101.0 mm reads back 101 mm",
       form_json(q, angle_inputs,
                 {check_json("Angle section: b = 101 mm, h = 150 mm, t = 10 mm",
                             R"({"b": "101.0 mm", "h": "150.0 mm", "t": "10 mm"})")}),
       R"(b@5:quantity mm h="150 mm" t="10 mm")"},
      {"a form without checks keeps every unique candidate",
       R"({"q": ")" + q + R"(", "key": "k", "outcome": "SOLVED", "inputs": )" + angle_inputs + "}",
       "b@5:quantity mm h@10:quantity mm t@15:quantity mm"},
  };
  for (const CompileCase& c : cases) {
    const auto form = compile(c.form);
    ASSERT_TRUE(form) << c.what;
    EXPECT_EQ(bindings(*form), c.bindings) << c.what;
  }

  // Only the first 32 checks are examined.
  std::vector<std::string> checks(32, check_json("unrelated", "{}"));
  checks.push_back(check_json("Angle section: b = 101 mm, h = 150 mm, t = 10 mm",
                              R"({"b": "101 mm", "h": "150 mm", "t": "10 mm"})"));
  EXPECT_EQ(bindings(*compile(form_json(q, angle_inputs, checks))), R"(b="100 mm" h="150 mm" t="10 mm")");
  checks.erase(checks.begin());
  EXPECT_EQ(bindings(*compile(form_json(q, angle_inputs, checks))), R"(b@5:quantity mm h="150 mm" t="10 mm")");
}

TEST(DocumentedForms, FormsOfRelationsKeepTheirSiValues) {
  ov::core::Engine engine;
  engine.relations = {ov::core::Relation{"hoop"}};
  // With hoop registered as a relation, inputs given as objects with an si member are fixed at
  // that SI number.
  const auto form = compile_form(engine, parse(R"({"q": "hoop: p = 2 MPa, r = 0.5 m", "key": "hoop",
      "outcome": "SOLVED", "inputs": {"p": {"si": 2e6, "text": "2 MPa"}, "r": {"si": 0.5}}})"));
  ASSERT_TRUE(form);
  EXPECT_EQ(bindings(*form), "p=2000000.0 r=0.5");
  // A relation form whose input is plain text fails to compile.
  EXPECT_FALSE(compile_form(engine, parse(R"({"q": "hoop: p = 2 MPa", "key": "hoop", "outcome": "SOLVED",
      "inputs": {"p": "2 MPa"}})")));
}

struct MatchCase {
  const char* question;
  const char* read;
};

TEST(DocumentedForms, MatchingTheAngleSection) {
  const CompiledForm form = angle_form();
  // Exact words compare with case, so B for b fails while angle Section still matches. A quantity
  // slot reads any number followed by mm, so -1.5e1 reads, but 12 cm, x and a missing comma fail.
  const MatchCase cases[] = {
      {"Angle section: b = 120 mm, h = 150 mm, t = 10 mm", R"(b="120 mm" h="150 mm" t="10 mm")"},
      {"Please compute the angle section: b = 120 mm, h = 150 mm, t = 10 mm?", R"(b="120 mm" h="150 mm" t="10 mm")"},
      {"angle Section: b = -1.5e1 mm, h = 150 mm, t = 10 mm", R"(b="-1.5e1 mm" h="150 mm" t="10 mm")"},
      {"Angle section: B = 120 mm, h = 150 mm, t = 10 mm", "none"},
      {"Angle section: b = 12 cm, h = 150 mm, t = 10 mm", "none"},
      {"Angle section: b = 120 mm h = 150 mm, t = 10 mm", "none"},
      {"Angle section: b = x mm, h = 150 mm, t = 10 mm", "none"},
      {"Angle section: b = 100 mm, h = 150 mm, t = 200 mm", R"(b="100 mm" h="150 mm" t="200 mm")"},
  };
  for (const MatchCase& c : cases) EXPECT_EQ(read_text(form, c.question), c.read) << c.question;
}

TEST(DocumentedForms, MatchingSlotKinds) {
  const auto whole = *compile(R"({"q": "n = 3 teeth", "key": "k", "outcome": "SOLVED", "inputs": {"n": 3}})");
  const auto plain = *compile(R"({"q": "n = 3 teeth", "key": "k", "outcome": "SOLVED", "inputs": {"n": 3.0}})");
  const auto lists = *compile(R"j({"q": "a = [300, 500], b = [1, 2], c = [7, 8], d = (4, 9)", "key": "k",
      "outcome": "SOLVED", "inputs": {"a": "300, 500", "b": "[1, 2]", "c": [7, 8.0], "d": 9.0}})j");
  const auto si = *compile(R"({"q": "b = 100 mm, R = 95%", "key": "k", "outcome": "SOLVED",
      "inputs": {"b": 0.1, "R": 0.95}})");
  const auto literal = *compile(R"({"q": "nodes [0 0; 0 100]", "outcome": "INVALID_INPUT"})");
  // whole takes only an integer, refusing 2.5 and 2e16. Text slots accept either bracket kind, and
  // b comes back bracketed. The element slot needs the other member and the length unchanged, so
  // (5, 9) and (4, 9, 1) fail, as does a nested list. The scaled slot needs mm and turns 250 mm
  // into 0.25. The literal form matches, reading nothing, when only inner spacing or the case of
  // nodes differs.
  const struct {
    const CompiledForm& form;
    const char* question;
    const char* read;
  } cases[] = {
      {whole, "n = 3 teeth", "n=3(int)"},
      {whole, "n = 2.5 teeth", "none"},
      {whole, "n = 2e16 teeth", "none"},
      {plain, "n = 3 teeth", "n=3.0"},
      {lists, "a = [310, 500], b = (1, 3), c = [7, 9.5], d = (4, 10)", R"(a="310, 500" b="[1, 3]" c=[7,9.5] d=10.0)"},
      {lists, "a = (310, 500), b = [1, 2], c = [7, 8], d = (4, 9)", R"(a="310, 500" b="[1, 2]" c=[7,8] d=9.0)"},
      {lists, "a = [[310, 500]], b = [1, 2], c = [7, 8], d = (4, 9)", "none"},
      {lists, "a = [310, 500], b = [1, 2], c = [7, 8], d = (5, 9)", "none"},
      {lists, "a = [310, 500], b = [1, 2], c = [7, 8], d = (4, 9, 1)", "none"},
      {si, "b = 25 cm, R = 90%", "none"},
      {si, "b = 250 mm, R = 90%", "b=0.25 R=0.9"},
      {literal, "nodes [0 0;0 100]", ""},
      {literal, "Nodes [0 0; 0 100]", ""},
      {literal, "nodes [0 0; 0 101]", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_text(c.form, c.question), c.read) << c.question;
}

TEST(DocumentedForms, ExactWords) {
  const Tokens tokens = tokenize_question("b Sy kN MPa Angle shaft the xYz \u00E9T\u00C9");
  // Single letters and words with an upper-case letter after the first, such as kN or xYz, count
  // as exact. All-lower-case and capitalized words do not.
  const bool expected[] = {true, true, true, true, false, false, false, true, true};
  ASSERT_EQ(tokens.size(), std::size(expected));
  for (std::size_t i = 0; i < tokens.size(); ++i) EXPECT_EQ(is_exact_word(tokens[i]), expected[i]) << tokens[i].raw;
  // A number is not an exact word.
  EXPECT_FALSE(is_exact_word(tokenize_question("5")[0]));
  // Spaces, tabs and the ideographic space are all removed.
  EXPECT_EQ(strip_spaces(" [0 0;\t0\u3000100] "), "[00;0100]");
}

TEST(DocumentedForms, JsonValuesOfInputs) {
  EXPECT_EQ(json::write(input_value_to_json(InputValue(2.0))), "2.0");
  // An infinite number is written as null, an integer without a decimal point, and a JSON value
  // keeps its literal text, as in 2.50.
  EXPECT_EQ(json::write(input_value_to_json(InputValue(HUGE_VAL))), "null");
  EXPECT_EQ(json::write(input_value_to_json(InputValue(std::int64_t{-7}))), "-7");
  EXPECT_EQ(json::write(input_value_to_json(InputValue(std::string("5 mm")))), R"("5 mm")");
  EXPECT_EQ(json::write(input_value_to_json(InputValue(parse("[1, 2.50]")))), "[1,2.50]");

  // json_equal ignores the order of object members.
  const std::pair<const char*, const char*> equal[] = {
      {R"({"a": 1, "b": [true, null]})", R"({"b": [true, null], "a": 1})"}, {"\"x\"", "\"x\""}};
  for (const auto& [a, b] : equal) EXPECT_TRUE(json_equal(parse(a), parse(b))) << a;
  // It still tells 1 from 1.0, compares list and object sizes, and never equates null with false
  // or text with a number.
  const std::pair<const char*, const char*> different[] = {
      {"1", "1.0"}, {"[1]", "[1, 1]"}, {R"({"a": 1})", R"({"a": 1, "b": 1})"}, {"null", "false"}, {"\"1\"", "1"}};
  for (const auto& [a, b] : different) EXPECT_FALSE(json_equal(parse(a), parse(b))) << a;
}

TEST(DocumentedForms, LooseEqualityOfDocumentedValues) {
  // With false, numbers match within a small relative gap, quantities match when the numbers agree
  // and the unit is the same, and a list matches whether written as an array, bracketed text or
  // comma text.
  const std::pair<const char*, const char*> match[] = {{R"("100 mm")", R"("100.0 mm")"},
                                                       {R"("300, 500")", R"("300.0, 500")"},
                                                       {"1.0", "1.0000001"},
                                                       {R"("[1, 2]")", "[1, 2.0]"},
                                                       {"[1, 2.0]", R"("1, 2")"},
                                                       {"true", "true"}};
  for (const auto& [a, b] : match) EXPECT_TRUE(values_match(parse(a), parse(b), false)) << a << " " << b;
  // A different unit, a gap of 1e-5, a number against text, extra words and 1e999 on both sides
  // all fail.
  const std::pair<const char*, const char*> differ[] = {{R"("100 mm")", R"("100 cm")"},
                                                        {"1.0", "1.00001"},
                                                        {"1.0", R"("1.0")"},
                                                        {R"("a b")", R"("a")"},
                                                        {"1e999", "1e999"}};
  for (const auto& [a, b] : differ) EXPECT_FALSE(values_match(parse(a), parse(b), false)) << a << " " << b;
  // With true, the si members are compared loosely, and a value without si fails.
  EXPECT_TRUE(values_match(parse(R"({"si": 1.0})"), parse(R"({"si": 1.0000001})"), true));
  EXPECT_FALSE(values_match(parse(R"({"si": 1.0})"), parse(R"({"value": 1.0})"), true));

  // values_close compares nested lists number by number within a small gap, but a number never
  // matches a list.
  EXPECT_TRUE(values_close(parse("[1, [2]]"), parse("[1.0, [2.0000000001]]")));
  EXPECT_FALSE(values_close(parse("1"), parse("[1]")));
}

}  // namespace
