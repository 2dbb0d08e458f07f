/*
 * Tests placeholder filling in explanation templates against one shared JSON context of inputs and
 * outputs. `render_explanation` either fills every placeholder or returns nothing.
 * `format_value_text` writes single JSON values. `json_number_as_f64` reads number literals.
 * `parse_placeholder` reads the text after an opening brace and gives the kind, name and length
 * used. The render cases show the lookup rules: `in` reads inputs only, `out` outputs only, and
 * `val` and `unit` try outputs, then inputs. Malformed placeholders are copied through as plain
 * text.
 */
#include "engine/core/explain.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/json/json.hpp"

using ov::core::format_value_text;
using ov::core::json_number_as_f64;
using ov::core::parse_placeholder;
using ov::core::PlaceholderKind;
using ov::core::render_explanation;

namespace {

// A parse failure is recorded but the test continues with a default value, so later checks still
// run and report.
ov::json::Value json(const std::string& text) {
  auto value = ov::json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : ov::json::Value();
}

// One computation's context: A is both an input and an output, b an input
// only, and the outputs carry the unit forms the renderer distinguishes.
const char* const context_text = R"({
  "inputs": {
    "A": {"value": 7, "unit": "mm^2"},
    "b": {"value": 25, "unit": "mm"},
    "n": {"value": 3, "unit": ""},
    "flag": {"value": true, "unit": ""}
  },
  "outputs": {
    "A": {"value": 0.00096, "unit": "m^2"},
    "ratio": {"value": 0.00096, "unit": "1"},
    "bare": {"value": 0.00096, "unit": ""},
    "nounit": {"value": 2.5},
    "nullunit": {"value": 2.5, "unit": null},
    "numunit": {"value": 2.5, "unit": 5},
    "sigma": {"value": 2.1e11, "unit": "MPa"},
    "big": {"value": 12345678901234567890, "unit": ""},
    "z": {"value": {"re": 3, "im": -4}, "unit": "V"},
    "list": {"value": [true, 2], "unit": ""},
    "holes": {"value": [1, null], "unit": ""},
    "none": {"value": null, "unit": "m"},
    "novalue": {"unit": "m"},
    "text": {"value": "", "unit": ""},
    "scalar": 4
  }
})";

// An empty `expected` means the whole template is rejected, not partly filled.
struct RenderCase {
  const char* name;
  const char* template_text;
  std::optional<std::string> expected;
};

// Test listings show the template, not the record's bytes.
void PrintTo(const RenderCase& c, std::ostream* out) { *out << c.template_text; }

// Each `RenderCase` becomes its own named test, so one failing template does not hide the others.
class RenderTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderTest, FillsOrRejectsWholeTemplate) {
  const RenderCase& c = GetParam();
  EXPECT_EQ(render_explanation(c.template_text, json(context_text)), c.expected) << c.template_text;
}

// One missing or unformattable placeholder rejects the whole template. The units "" and "1" are
// left out after a value, and `{unit:}` rejects them. After a brace that does not start a valid
// placeholder, scanning resumes at the next character, so "{in:b {out:A}" still fills the second
// placeholder.
const RenderCase render_cases[] = {
    {"OutputWithUnit", "The area is {out:A}.", "The area is 0.00096 m^2."},
    {"UnitOneIsEmpty", "{out:ratio}", "0.00096"},
    {"EmptyUnit", "{out:bare}", "0.00096"},
    {"AbsentUnit", "{out:nounit}", "2.5"},
    {"NullUnit", "{out:nullunit}", "2.5"},
    {"NonTextUnitWrittenAsJson", "{out:numunit}", "2.5 5"},
    {"MissingOutputRejects", "The area is {out:missing} and {out:A}.", std::nullopt},
    {"InputDoesNotLookAtOutputs", "{in:A}", "7 mm^2"},
    {"OutputDoesNotLookAtInputs", "{out:b}", std::nullopt},
    {"ValPrefersOutput", "{val:A}", "0.00096 m^2"},
    {"ValFallsBackToInput", "{val:b}", "25 mm"},
    {"UnitAlone", "{unit:sigma}", "MPa"},
    {"UnitFallsBackToInput", "{unit:b}", "mm"},
    {"UnitOneRejects", "{unit:ratio}", std::nullopt},
    {"EmptyUnitRejects", "{unit:n}", std::nullopt},
    {"UnitNeedsNoValue", "{unit:novalue}", "m"},
    {"FloatSixDigits", "{out:sigma}", "2.1e+11 MPa"},
    {"IntegerKeepsDigits", "{out:big}", "12345678901234567890"},
    {"Complex", "{out:z}", "3 - 4i V"},
    {"BooleanInput", "{in:flag}", "yes"},
    {"List", "{out:list}", "[yes, 2]"},
    {"ListWithNullRejects", "{out:holes}", std::nullopt},
    {"NullValueRejects", "{out:none}", std::nullopt},
    {"MissingValueRejects", "{out:novalue}", std::nullopt},
    {"EntryNotObjectRejects", "{out:scalar}", std::nullopt},
    {"EmptyTextIsAText", "[{out:text}]", "[]"},
    {"LooksLikePlaceholders", "{in: b} {x} {out:} {out:a-b} {Out:A} {in:1a} { } x}", "{in: b} {x} {out:} {out:a-b} {Out:A} {in:1a} { } x}"},
    {"LoneBraces", "{ and } and {", "{ and } and {"},
    {"RescansAfterFailedBrace", "{in:b {out:A}", "{in:b 0.00096 m^2"},
    {"BraceRightBeforePlaceholder", "{{in:b}}", "{25 mm}"},
    {"NoPlaceholders", "Plain text, unchanged.", "Plain text, unchanged."},
    {"Empty", "", ""},
    {"SeveralPlaceholders", "{in:b}/{in:n} -> {val:A}!", "25 mm/3 -> 0.00096 m^2!"},
};

// GoogleTest needs each instance name to be unique and made of letters, digits and underscores,
// which the `name` fields keep to.
INSTANTIATE_TEST_SUITE_P(Explain, RenderTest, ::testing::ValuesIn(render_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Contexts whose sides are missing or malformed read as empty sides.
TEST(Explain, MissingOrMalformedSidesAreEmpty) {
  // An input or output side that is missing, or is not an object, acts as an empty side. A
  // template with no placeholders therefore renders even when the whole context is an array.
  const struct {
    const char* context;
    const char* template_text;
    std::optional<std::string> expected;
  } cases[] = {
      {R"({})", "no placeholders", "no placeholders"},
      {R"({})", "{out:A}", std::nullopt},
      {R"({"inputs": [1], "outputs": "x"})", "{val:A}", std::nullopt},
      {R"({"outputs": {"A": {"value": 1, "unit": "N"}}})", "{val:A}", "1 N"},
      {R"([1, 2])", "{in:A} and text", std::nullopt},
      {R"([1, 2])", "text only", "text only"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render_explanation(c.template_text, json(c.context)), c.expected) << c.context << " " << c.template_text;
  }
}

struct ValueTextCase {
  const char* json_text;
  std::optional<std::string> expected;
};

TEST(Explain, FormatValueText) {
  // Floats print in %g style with six significant digits, for example 123456789.0 becomes
  // 1.23457e+08. Integer literals keep every digit. The integer -0 prints as 0 while the float
  // -0.0 prints as -0. An object whose keys are exactly re and im, in either order, prints as a
  // complex number. Any other object keeps its key order. A null anywhere in the value rejects it.
  const ValueTextCase cases[] = {
      {"null", std::nullopt},
      {"true", "yes"},
      {"false", "no"},
      {"0.00096", "0.00096"},
      {"2.1e11", "2.1e+11"},
      {"1e-7", "1e-07"},
      {"1E2", "100"},
      {"123456789.0", "1.23457e+08"},
      {"2.5", "2.5"},
      {"3.0", "3"},
      {"1e400", "inf"},
      {"-1e400", "-inf"},
      {"1e-400", "0"},
      {"12345678901234567890", "12345678901234567890"},
      {"-12345678901234567890123", "-12345678901234567890123"},
      {"-0", "0"},
      {"-0.0", "-0"},
      {"0", "0"},
      {"\"\"", ""},
      {"\"3 mm\"", "3 mm"},
      {"[]", "[]"},
      {"[1, 2.5, 3]", "[1, 2.5, 3]"},
      {"[true, 2]", "[yes, 2]"},
      {"[1, [2, null]]", std::nullopt},
      {"[[], [\"a\"]]", "[[], [a]]"},
      {"{}", "{}"},
      {R"({"a": 1, "b": true})", "{a: 1, b: yes}"},
      {R"({"b": 1, "a": 2})", "{b: 1, a: 2}"},
      {R"({"a": null})", std::nullopt},
      {R"({"re": 3, "im": -4})", "3 - 4i"},
      {R"({"im": 4, "re": 3})", "3 + 4i"},
      {R"({"re": 1.5, "im": -0.25})", "1.5 - 0.25i"},
      {R"({"re": 0, "im": -0.0})", "0 - 0i"},
      {R"({"re": 0, "im": -0})", "0 - 0i"},  // the integer -0 reads as a negative zero
      {R"({"re": 0, "im": 0.0})", "0 + 0i"},
      {R"({"re": 1234567, "im": 1e400})", "1.23457e+06 + infi"},
      {R"({"re": 3, "im": "x"})", std::nullopt},
      {R"({"re": null, "im": 1})", std::nullopt},
      {R"({"re": 3, "im": 4, "k": 1})", "{re: 3, im: 4, k: 1}"},
      {R"({"re": 3})", "{re: 3}"},
      {R"({"re": 3, "Im": 4})", "{re: 3, Im: 4}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_value_text(json(c.json_text)), c.expected) << c.json_text;
  }
}

// A number literal made by hand that is not a decimal float shows as "nan"
// when it has a point or an exponent, and has no double.
TEST(Explain, UnreadableNumberLiteral) {
  // A literal with a dangling exponent prints as "nan" yet yields no double.
  const auto odd = ov::json::Value::number_literal("1.5e");
  EXPECT_EQ(format_value_text(odd), "nan");
  EXPECT_EQ(json_number_as_f64(odd), std::nullopt);
  EXPECT_EQ(json_number_as_f64(ov::json::Value::number_literal(" 1.5")), std::nullopt);
  EXPECT_EQ(json_number_as_f64(ov::json::Value::number_literal("1_0.5")), std::nullopt);

  ov::json::Object complex;
  complex.push_back("re", ov::json::Value::integer(1));
  complex.push_back("im", odd);
  // A complex object whose imaginary part has no double is rejected as a whole.
  EXPECT_EQ(format_value_text(ov::json::Value::object(complex)), std::nullopt);
}

TEST(Explain, JsonNumberAsF64) {
  const struct {
    const char* json_text;
    std::optional<double> expected;
  } cases[] = {
      {"3", 3.0},         {"-0.25", -0.25},     {"2.5e2", 250.0}, {"1e400", HUGE_VAL},
      {"\"3\"", std::nullopt}, {"true", std::nullopt}, {"null", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_number_as_f64(json(c.json_text)), c.expected) << c.json_text;
  }
  // `EXPECT_EQ` cannot tell -0.0 from 0.0, so the sign of the result is checked separately.
  const std::optional<double> negative_zero = json_number_as_f64(json("-0"));
  ASSERT_TRUE(negative_zero.has_value());
  EXPECT_TRUE(std::signbit(*negative_zero));
}

TEST(Explain, ParsePlaceholder) {
  const struct {
    const char* rest;  // the text after "{"
    bool ok;
    PlaceholderKind kind;
    const char* name;
    std::size_t consumed;
  } cases[] = {
      {"in:b}", true, PlaceholderKind::In, "b", 5},
      {"out:x_bar} more", true, PlaceholderKind::Out, "x_bar", 10},
      {"val:_P2}", true, PlaceholderKind::Val, "_P2", 8},
      {"unit:sigma}}", true, PlaceholderKind::Unit, "sigma", 11},
      {"in: b}", false, {}, "", 0},
      {"out:}", false, {}, "", 0},
      {"out:a-b}", false, {}, "", 0},
      {"out:9a}", false, {}, "", 0},
      {"out:A", false, {}, "", 0},
      {"Out:A}", false, {}, "", 0},
      {"input:A}", false, {}, "", 0},
      {"x} and {in:b}", false, {}, "", 0},
      {"in:b {out:A}", false, {}, "", 0},
      {"", false, {}, "", 0},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_placeholder(c.rest);
    // `ASSERT_EQ` stops the test on a mismatch, so an absent result is never dereferenced below.
    ASSERT_EQ(parsed.has_value(), c.ok) << c.rest;
    if (!parsed) continue;
    EXPECT_EQ(parsed->kind, c.kind) << c.rest;
    EXPECT_EQ(parsed->name, c.name) << c.rest;
    EXPECT_EQ(parsed->consumed, c.consumed) << c.rest;
  }
}

}  // namespace
