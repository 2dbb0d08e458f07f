/*
 * Tests solve, read_plain_number and read_number_and_unit against the fixture engine. Most tests
 * are tables of requests, each paired with its exact outcome code and message text. Others check
 * the values of a solved answer: the SI list of the given inputs, the display list, and the JSON
 * form of a refused answer. fake_native picks its error branches from negative values of k, so the
 * plate cases choose a branch by setting k. Every test shares the one static fixture engine,
 * except NoHookIsAnInternalError, which works on its own copy.
 */
#include "engine/core/solve.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "engine/core/coerce.hpp"
#include "engine/tests/solve_fixture.hpp"
#include "tests/support/numbers.hpp"

namespace {

using namespace ov::core;
namespace json = ov::json;

using ov::test::inf;

// These helpers build each alternative of InputValue. json_value dereferences the parse result
// without checking it, so only valid JSON literals may be passed to it.
InputValue text(const char* s) { return std::string(s); }
InputValue integer(std::int64_t n) { return n; }
InputValue real(double x) { return x; }
InputValue json_value(const char* s) { return *json::parse(s); }

const std::string plate_inputs_list = "F (axial force), b (plate width), t (plate thickness), k (stress concentration factor)";

// One solve call: the capability key and inputs, the expected outcome code, and the exact message.
// The "what" label names the case when an expectation fails.
struct Case {
  const char* what;
  const char* key;
  RequestInputs inputs;
  const char* outcome;
  std::string message;
};

TEST(SolveTest, OutcomesAndMessages) {
  // Errors are decided in request order. A wrong unit or an unknown name is reported for whichever
  // comes first, and an unreadable input outranks inputs that are missing. A procedure's own
  // message gets the procedure's title before it and a period after it. With k=-2 the hook returns
  // not handled, which becomes internal_error_message. With k=-4 the residual is the next double
  // above 1e-9, which becomes check_failed_message.
  const Case cases[] = {
      {"unknown key", "plate", {}, "INVALID_INPUT", "unknown capability 'plate'"},
      {"empty key", "", {}, "INVALID_INPUT", "unknown capability ''"},
      {"wrong unit first", "gap_check", {{"a", text("3 kg")}, {"z", integer(1)}}, "INVALID_INPUT",
       "a is a length: its unit must be like m, not 'kg'."},
      {"unknown name first", "gap_check", {{"z", integer(1)}, {"a", text("3 kg")}}, "INVALID_INPUT",
       "'z' is not an input of gap_check. It takes: a (outer size), b (inner size), n (count), mode (mode), w (weights)."},
      {"no inputs declared", "no_inputs", {{"x", integer(1)}}, "INVALID_INPUT",
       "'x' is not an input of no_inputs. It takes: ."},
      {"unusable input beats missing ones", "plate_stress", {{"k", text("abc")}}, "INVALID_INPUT",
       "k='abc' is not a number."},
      {"every missing input named", "plate_stress", {{"k", integer(2)}}, "NEEDS_INPUT",
       "plate_stress needs F, b, t (axial force; plate width; plate thickness). Example: "
       "solve('plate_stress', F='10 kN', b='50 mm', t='5 mm', k='2')."},
      {"unknown unit", "plate_stress", {{"b", text("3 furlongs")}}, "INVALID_INPUT",
       "cannot read b='3 furlongs': give a number and a unit of length (e.g. '3 m')."},
      {"no number", "plate_stress", {{"b", text("mm")}}, "INVALID_INPUT",
       "cannot read b='mm': give a number and a unit of length (e.g. '3 m')."},
      {"unicode minus", "plate_stress", {{"b", text("\u22123 mm")}}, "INVALID_INPUT",
       "cannot read b='\u22123 mm': give a number and a unit of length (e.g. '3 m')."},
      {"exponent letter as unit", "plate_stress", {{"b", text("5 e")}}, "INVALID_INPUT",
       "cannot read b='5 e': give a number and a unit of length (e.g. '3 m')."},
      {"difference kind named in words", "heating", {{"dT", text("3 m")}}, "INVALID_INPUT",
       "dT is a temperature difference: its unit must be like K, not 'm'."},
      {"condition fails", "gap_check", {{"a", text("1 m")}, {"b", text("2 m")}}, "INVALID_INPUT",
       "Gap check: the condition a > b does not hold for these inputs."},
      {"condition with NaN", "gap_check", {{"a", real(NAN)}, {"b", text("2 m")}}, "INVALID_INPUT",
       "Gap check: the condition a > b does not hold for these inputs."},
      {"not whole", "gap_check", {{"a", text("2 m")}, {"b", text("1 m")}, {"n", text("2.5")}}, "INVALID_INPUT",
       "Gap check: n must be a whole number."},
      {"NaN not whole", "gap_check", {{"a", text("2 m")}, {"b", text("1 m")}, {"n", real(NAN)}}, "INVALID_INPUT",
       "Gap check: n must be a whole number."},
      {"procedure message", "plate_stress",
       {{"F", text("1 N")}, {"b", text("1 m")}, {"t", text("1 m")}, {"k", integer(-1)}}, "INVALID_INPUT",
       "Plate stress: Poisson's ratio must lie in [0, 0.5)."},
      {"not handled", "plate_stress", {{"F", integer(1)}, {"b", integer(1)}, {"t", integer(1)}, {"k", integer(-2)}},
       "INTERNAL_ERROR", std::string(internal_error_message)},
      {"residual too large", "plate_stress",
       {{"F", integer(1)}, {"b", integer(1)}, {"t", integer(1)}, {"k", integer(-4)}}, "INTERNAL_ERROR",
       std::string(check_failed_message)},
      {"vector refused off the native path", "formula_only", {{"v", json_value("[1, 2]")}}, "INVALID_INPUT",
       "v: a vector input is not supported by this build."},
      {"choice accepted off the native path", "formula_only", {{"mode", text("fast")}}, "NEEDS_INPUT",
       "formula_only needs x (input). Example: solve('formula_only', x='1', mode='fast')."},
      {"coercion of the wrong kind", "gap_check", {{"w", json_value("true")}, {"a", text("3 kg")}}, "INVALID_INPUT",
       "w: expected a vector, got True."},
      {"coercion message gets its period", "gap_check", {{"w", text("x")}}, "INVALID_INPUT",
       "w: 'x' is not a number."},
      {"no inputs solved", "no_inputs", {}, "SOLVED", ""},
  };
  // Every case passes no target, so the procedure's primary output is the one solved for.
  for (const Case& c : cases) {
    Answer answer = solve(test_kb::fixture_engine(), c.key, c.inputs, std::nullopt);
    EXPECT_EQ(answer.outcome, c.outcome) << c.what;
    EXPECT_EQ(answer.message, c.message) << c.what;
  }
}

// A quantity or plain number that is no finite double, typed so or once in
// SI units, reaches a native body after every input is read and none is
// missing. The body may refuse it in its own words; anything else it makes of
// it (outputs, the range message, a failure) is the refusal of the first such
// input by name. Formulas refuse it at once, and coercion the entries of a
// list.
TEST(SolveTest, InputsBeyondTheDoubles) {
  // The SI variant covers a typed value that is finite but overflows when converted: 1e306 kN is
  // 1e309 N, which is beyond about 1.8e308.
  const std::string beyond = " lies beyond the range of double-precision numbers (about 1.8e308)";
  const std::string in_si = beyond + " once converted to SI units.";
  // The plate with the given inputs in place of (or after) its usual ones.
  const auto plate = [](RequestInputs changed) {
    RequestInputs inputs = {{"F", text("10 kN")}, {"b", text("50 mm")}, {"t", text("5 mm")}, {"k", integer(2)}};
    for (auto& [name, value] : changed) {
      const auto given = std::ranges::find(inputs, name, &std::pair<std::string, InputValue>::first);
      if (given != inputs.end()) inputs.erase(given);
      inputs.emplace_back(std::move(name), std::move(value));
    }
    return inputs;
  };
  // A value beyond the doubles is refused only after every input has been read and none is
  // missing. So a later unreadable input is reported instead, and so are missing inputs. A native
  // body's own validation message wins over the range refusal, but the range message (k=-7) and a
  // not-handled result (k=-2) both give way to the refusal by name.
  const Case cases[] = {
      {"infinite as typed", "plate_stress", plate({{"b", text("1e999 mm")}}), "INVALID_INPUT", "b='1e999 mm'" + beyond + "."},
      {"negative infinite, no unit", "plate_stress", plate({{"b", text("-1e999")}}), "INVALID_INPUT",
       "b='-1e999'" + beyond + "."},
      {"infinite float", "plate_stress", plate({{"t", real(inf)}}), "INVALID_INPUT", "t=inf" + beyond + "."},
      {"infinite in SI only", "plate_stress", plate({{"F", text("1e306 kN")}}), "INVALID_INPUT", "F='1e306 kN'" + in_si},
      {"largest double in SI", "gap_check", {{"a", text("1.7976931348623157e308 m")}, {"b", text("1 m")}}, "SOLVED",
       ""},
      {"infinite plain number", "plate_stress", plate({{"k", text("1e999")}}), "INVALID_INPUT",
       "k='1e999'" + beyond + "."},
      {"infinite quotient", "gap_check", {{"a", text("2 m")}, {"b", text("1 m")}, {"n", text("inf/1")}},
       "INVALID_INPUT", "n='inf/1'" + beyond + "."},
      {"NaN quotient", "plate_stress", plate({{"k", text("1e999/1e999")}}), "INVALID_INPUT",
       "k='1e999/1e999' is not a number."},
      {"the body's own refusal stands", "plate_stress", plate({{"F", text("1e999 N")}, {"k", integer(-1)}}),
       "INVALID_INPUT", "Plate stress: Poisson's ratio must lie in [0, 0.5)."},
      {"the range message gives way", "plate_stress", plate({{"F", text("1e999 N")}, {"k", integer(-7)}}),
       "INVALID_INPUT", "F='1e999 N'" + beyond + "."},
      {"a failure gives way", "plate_stress", plate({{"t", text("-1e999 m")}, {"k", integer(-2)}}), "INVALID_INPUT",
       "t='-1e999 m'" + beyond + "."},
      {"the first in request order", "plate_stress", plate({{"t", text("-1e999 m")}, {"F", text("1e999 N")}}),
       "INVALID_INPUT", "t='-1e999 m'" + beyond + "."},
      {"a value given again", "plate_stress", plate({{"t", text("1e999 m")}, {"t", text("5 mm")}}), "SOLVED", ""},
      {"a later input that cannot be read", "plate_stress", {{"k", text("1e999")}, {"b", text("x")}},
       "INVALID_INPUT", "cannot read b='x': give a number and a unit of length (e.g. '3 m')."},
      {"missing inputs", "plate_stress", {{"b", text("1e999 mm")}}, "NEEDS_INPUT",
       "plate_stress needs F, t (axial force; plate thickness). Example: "
       "solve('plate_stress', F='10 kN', b='50 mm', t='5 mm', k='2')."},
      {"a formula refuses at once", "formula_only", {{"x", text("1e999")}, {"z", integer(1)}}, "INVALID_INPUT",
       "x='1e999'" + beyond + "."},
      {"infinite list entry", "gap_check", {{"w", text("1, 1e999")}}, "INVALID_INPUT",
       "w: '1e999' is not a finite number."},
  };
  // Same loop as OutcomesAndMessages: default target and exact message comparison.
  for (const Case& c : cases) {
    Answer answer = solve(test_kb::fixture_engine(), c.key, c.inputs, std::nullopt);
    EXPECT_EQ(answer.outcome, c.outcome) << c.what;
    EXPECT_EQ(answer.message, c.message) << c.what;
  }
}

TEST(SolveTest, SolvedPlate) {
  // The width " 50mm " shows that surrounding spaces are trimmed and that the space between number
  // and unit is optional.
  RequestInputs inputs = {{"F", text("10 kN")}, {"b", text(" 50mm ")}, {"t", text("5 mm")}, {"k", text("2")}};
  // An unknown target ("anything") is passed, yet the answer still reports sigma_max as both
  // solved_for and target.
  Answer answer = solve(test_kb::fixture_engine(), "plate_stress", inputs, std::string("anything"));
  ASSERT_EQ(answer.outcome, "SOLVED") << answer.message;
  // sigma = 10000 N / (0.05 m × 0.005 m) = 4e7 Pa, and k = 2 makes the value 8e7 Pa. EXPECT_EQ
  // compares the doubles exactly.
  const double sigma = 10.0 * 1000.0 / ((50 * 0.001) * (5 * 0.001));
  EXPECT_EQ(answer.value, 2 * sigma);
  EXPECT_EQ(answer.unit, "Pa");
  EXPECT_EQ(answer.solved_for, "sigma_max");
  EXPECT_EQ(answer.target, "sigma_max");
  EXPECT_EQ(answer.phrase, "nominal stress");  // the first output's meaning
  ASSERT_EQ(answer.values.size(), 3u);
  EXPECT_EQ(answer.values[0].unit, "Pa");
  EXPECT_EQ(answer.values[2].name, "note");
  EXPECT_EQ(answer.values[2].unit, "");  // kind "text"
  // The si list holds each given input in request order with its SI value. The plain number k
  // stays 2.0.
  SiList expected_si = {{"F", 10000.0}, {"b", 50 * 0.001}, {"t", 5 * 0.001}, {"k", 2.0}};
  EXPECT_EQ(answer.si, expected_si);
  ASSERT_EQ(answer.given.size(), 4u);
  EXPECT_EQ(answer.given[0].unit, "N");
  EXPECT_EQ(answer.given[3].unit, "");
}

TEST(SolveTest, RepeatedNameKeepsFirstPlaceAndLastValue) {
  // F appears first and last. si keeps F in its first place with the later value, 2 kN = 2000 N.
  // Since k is not given, it is absent from si.
  RequestInputs inputs = {{"F", text("1 kN")}, {"b", integer(2)}, {"t", real(0.5)}, {"F", text("2 kN")}};
  Answer answer = solve(test_kb::fixture_engine(), "plate_stress", inputs, std::nullopt);
  ASSERT_EQ(answer.outcome, "SOLVED") << answer.message;
  SiList expected_si = {{"F", 2000.0}, {"b", 2.0}, {"t", 0.5}};  // bare numbers in the display unit
  EXPECT_EQ(answer.si, expected_si);
}

TEST(SolveTest, TextInputsAreGivenAfterTheQuantities) {
  // In the given list the quantities a and b come before the text input mode. "FAST" appears as
  // "fast", and the vector w is left out.
  RequestInputs inputs = {{"mode", text("FAST")}, {"a", text("2 m")}, {"w", json_value("[1, 2]")}, {"b", integer(1)}};
  Answer answer = solve(test_kb::fixture_engine(), "gap_check", inputs, std::nullopt);
  ASSERT_EQ(answer.outcome, "SOLVED") << answer.message;
  ASSERT_EQ(answer.given.size(), 3u);  // the vector has no text form
  EXPECT_EQ(answer.given[0].name, "a");
  EXPECT_EQ(answer.given[1].name, "b");
  EXPECT_EQ(answer.given[2].name, "mode");
  EXPECT_EQ(answer.given[2].text, "fast");
  EXPECT_EQ(answer.given[2].unit, "");
}

TEST(SolveTest, TemperatureAndDifference) {
  // The same text means different things by kind. A temperature of 10 °C is 283.15 K, while a
  // difference of 10 °C is 10 K with no offset.
  RequestInputs inputs = {{"T1", text("10 °C")}, {"dT", text("10 °C")}};
  Answer answer = solve(test_kb::fixture_engine(), "heating", inputs, std::nullopt);
  ASSERT_EQ(answer.outcome, "SOLVED") << answer.message;
  SiList expected_si = {{"T1", 10.0 + 273.15}, {"dT", 10.0}};
  EXPECT_EQ(answer.si, expected_si);
}

TEST(SolveTest, ProcedureErrorKeepsTheGivenQuantities) {
  RequestInputs inputs = {{"F", text("1 N")}, {"b", integer(1)}, {"t", integer(1)}, {"k", integer(-1)}};
  Answer answer = solve(test_kb::fixture_engine(), "plate_stress", inputs, std::nullopt);
  // On a procedure error, value and unit are null while solved_for is still sigma_max. si keeps
  // every input that was read, including k = -1.0.
  EXPECT_EQ(answer_to_json(answer),
            R"({"outcome":"INVALID_INPUT","message":"Plate stress: Poisson's ratio must lie in [0, 0.5).",)"
            R"("value":null,"unit":null,"solved_for":"sigma_max","si":[["F",1.0],["b",1.0],["t",1.0],["k",-1.0]]})");
}

TEST(SolveTest, NoHookIsAnInternalError) {
  // The engine is copied, so clearing native_hook leaves the shared static engine untouched for
  // the other tests. Even a capability with no inputs then fails as an internal error.
  Engine engine = test_kb::fixture_engine();
  engine.native_hook = nullptr;
  Answer answer = solve(engine, "no_inputs", {}, std::nullopt);
  EXPECT_EQ(answer.outcome, "INTERNAL_ERROR");
  EXPECT_EQ(answer.message, internal_error_message);
}

TEST(SolveTest, PlainNumbers) {
  struct Row {
    InputValue value;
    std::optional<double> number;
  };
  // The word "inf" is refused, but "inf/1" and "1e999" read as infinity; the range refusal happens
  // later, in solve. Division by zero or by -0 is refused. A space may group digits, but an
  // underscore may not. Booleans read as 1 and 0.
  const Row rows[] = {
      {text("2/3"), 2.0 / 3.0},  {text("1 000"), 1000.0},  {text("\u00a01e3\u2003"), 1000.0},
      {text("1e999"), inf},      {text("inf"), std::nullopt}, {text("inf/1"), inf},
      {text("3/0"), std::nullopt}, {text("3/-0"), std::nullopt}, {text("1/4"), 0.25},
      {text("abc"), std::nullopt}, {text(""), std::nullopt},     {text(" "), std::nullopt},
      {text("1_000"), std::nullopt}, {text("-.5"), -0.5},        {text("1/2/3"), std::nullopt},
      {text("\u00e91"), std::nullopt}, {integer(-4), -4.0},      {real(2.5), 2.5},
      {json_value("true"), 1.0}, {json_value("false"), 0.0},     {json_value("null"), std::nullopt},
      {json_value("[1]"), std::nullopt}, {json_value("{}"), std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(read_plain_number(rows[i].value), rows[i].number) << "row " << i;
  }
  // NaN is checked on its own, because NaN never compares equal, so an EXPECT_EQ row could not
  // pass.
  std::optional<double> nan_text = read_plain_number(text("nan/1"));
  ASSERT_TRUE(nan_text.has_value());
  EXPECT_TRUE(std::isnan(*nan_text));
}

// A plain number with one "%" after it is its hundredth, the same double as
// the fraction written out; every other text with a "%" is not a number, as
// before, and the input's message quotes it. A solve takes a percentage only
// for an input marked as a fraction of one; any other input refuses it by
// name, a native procedure's as well as a formula's.
TEST(SolveTest, PercentagesOfPlainNumbers) {
  // The percentage is taken from the number after reading it in full, so "1e2%" is 1.0 and "1
  // 000%" is 10.0. Non-breaking and em spaces around the number and sign are trimmed.
  const std::pair<const char*, double> read[] = {
      {"95%", 0.95},       {"95 %", 0.95}, {"\u00a010\u2003%", 0.1}, {"99%", 0.99},  {"-5%", -0.05},
      {"1e2%", 1.0},       {"0%", 0.0},    {".5%", 0.005},           {"1 000%", 10.0}, {"+12.5%", 0.125},
  };
  for (const auto& [given, number] : read) {
    EXPECT_EQ(read_plain_number(text(given)), number) << given;
  }
  const char* refused[] = {"95%%", "%", "1e400%", "nan%", "inf%", "95 % x", "%95", "1/2%", "95%/1", "1_0%", "x%"};
  for (const char* given : refused) {
    EXPECT_EQ(read_plain_number(text(given)), std::nullopt) << given;
    // A refused percentage text gets the ordinary "is not a number" message, quoting the input as
    // input_value_repr shows it.
    const Answer answer = solve(test_kb::fixture_engine(), "plate_stress", {{"k", text(given)}}, std::nullopt);
    EXPECT_EQ(answer.message, "k=" + input_value_repr(text(given)) + " is not a number.") << given;
  }
  // These texts do read as percentages, but k and x are not marked as fractions of one. Both a
  // native input (k) and a formula input (x) must refuse them by name.
  const std::tuple<const char*, const char*, const char*> unmarked[] = {
      {"plate_stress", "k", "95%"},
      {"plate_stress", "k", " -1e2 % "},
      {"formula_only", "x", "50%"},
  };
  for (const auto& [key, symbol, given] : unmarked) {
    const Answer answer = solve(test_kb::fixture_engine(), key, {{symbol, text(given)}}, std::nullopt);
    // The meaning is taken from the fixture rather than written out. The lookups are dereferenced
    // unchecked, relying on the fixture declaring these keys and symbols.
    const std::string meaning = test_kb::fixture_engine().find_procedure_by_key(key)->find_input(symbol)->meaning;
    EXPECT_EQ(answer.outcome, "INVALID_INPUT") << given;
    EXPECT_EQ(answer.message, std::string(symbol) + "=" + input_value_repr(text(given)) + " is a percentage, but " +
                                  symbol + " (" + meaning + ") takes a plain number in its own unit.")
        << given;
  }
}

TEST(SolveTest, NumberAndUnit) {
  struct Row {
    InputValue value;
    bool reads;
    double number;
    const char* unit;
  };
  // Unit "m" is the default when no unit is written. An exponent letter without digits ("5 e",
  // "5e") is read as the number 5 with unit "e", which solve then refuses as an unknown unit. A
  // leading "+" and a trailing "." are accepted. The Unicode minus, booleans and null are not
  // read.
  const Row rows[] = {
      {text("3 mm"), true, 3, "mm"},      {text("2.5e3kPa"), true, 2500, "kPa"}, {text(".5"), true, 0.5, "m"},
      {text("5 e"), true, 5, "e"},        {text("5e"), true, 5, "e"},            {text("1e+2 m "), true, 100, "m"},
      {text("\u2003-2 N\u00a0"), true, -2, "N"}, {text("+7"), true, 7, "m"},     {text("7."), true, 7, "m"},
      {integer(4), true, 4, "m"},         {real(0.25), true, 0.25, "m"},
      {text("mm 3"), false, 0, ""},       {text("   "), false, 0, ""},          {text("."), false, 0, ""},
      {text("-"), false, 0, ""},          {text("\u22123"), false, 0, ""},      {json_value("true"), false, 0, ""},
      {json_value("null"), false, 0, ""},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    std::optional<NumberAndUnit> read = read_number_and_unit(rows[i].value, "m");
    ASSERT_EQ(read.has_value(), rows[i].reads) << "row " << i;
    if (!read) continue;
    EXPECT_EQ(read->number, rows[i].number) << "row " << i;
    EXPECT_EQ(read->unit, rows[i].unit) << "row " << i;
  }
}

}  // namespace
