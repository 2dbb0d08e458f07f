#include "desktop/compute/exchange.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "desktop/data/catalog.hpp"
#include "desktop/data/desktop_model.hpp"
#include "engine/core/knowledge_base.hpp"

namespace ov::desktop {
namespace {

FormRow input(std::string symbol, std::string value, std::string unit = "", std::string default_unit = "",
              std::string kind = "number") {
  return {.symbol = symbol, .default_unit = default_unit, .kind = kind, .value = value, .unit = unit};
}

TEST(RequestText, EveryInputIsAJsonString) {
  const struct {
    PageData data;
    std::string request;
  } cases[] = {
      // a plain number sends its value; a unit follows after one space
      {{.key = "k", .rows = {input("a", "3"), input("b", " 4 ", " m ", "m")}},
       R"({"key":"k","inputs":{"a":"3","b":"4 m"},"target":null})"},
      // blank values are left out; an empty unit or a unit of "1" sends the value alone
      {{.key = "k", .rows = {input("a", " \t"), input("b", "2", "", "m"), input("c", "5", "kg", "1")}},
       R"({"key":"k","inputs":{"b":"2","c":"5"},"target":null})"},
      // the target's own row is solved for, not sent
      {{.key = "k", .rows = {input("a", "1"), input("b", "2")}, .target = "a"},
       R"({"key":"k","inputs":{"b":"2"},"target":"a"})"},
      // texts are escaped as JSON strings
      {{.key = "k", .rows = {input("v", "[1, \"2\"]")}}, R"({"key":"k","inputs":{"v":"[1, \"2\"]"},"target":null})"},
  };
  for (const auto& c : cases) EXPECT_EQ(request_text(c.data), c.request);
}

TEST(TypedValue, BooleansNumbersAndTexts) {
  const struct {
    FormRow row;
    std::string json;
  } cases[] = {
      {input("b", "TRUE", "", "", "boolean"), "true"},
      {input("b", "fAlse", "", "", "boolean"), "false"},
      {input("b", "yes", "", "", "boolean"), "\"yes\""},
      {input("x", "true"), "\"true\""},
      {input("x", "007"), "7"},
      {input("x", "-0"), "-0"},
      {input("x", "+5"), "5"},
      {input("x", "-000"), "-0"},
      {input("x", ".5"), "0.5"},
      {input("x", "2.5e2"), "250.0"},
      {input("x", "-1.5E-3"), "-0.0015"},
      {input("x", "1e400"), "\"1e400\""},
      {input("x", "1/2"), "\"1/2\""},
      {input("x", "1e"), "\"1e\""},
      {input("x", "e5"), "\"e5\""},
      {input("x", " 12 "), "12"},
      {input("x", "123456789012345678901234567890"), "123456789012345678901234567890"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::write(typed_value(c.row)), c.json) << c.row.value;
}

TEST(SolveRequest, TextThatIsNotJson) {
  const std::string response = solve_request(desktop_model().engine(), "{\"key\":");
  EXPECT_TRUE(response.starts_with(R"({"outcome":"UNRECOGNIZED_FORMAT","message":"not a JSON request: )")) << response;
}

TEST(Compute, WorkedExampleIsSolvedWithItsRowsAndExplanation) {
  const std::optional<PageData> data = capability_inputs("two_cable_equilibrium");
  ASSERT_TRUE(data);
  const auto [outcome, request] = compute(desktop_model(), *data);
  EXPECT_EQ(request,
            R"({"key":"two_cable_equilibrium","inputs":{"W":"500 N","alpha":"0.5235987755982988 rad",)"
            R"("beta":"0.7853981633974483 rad"},"target":null})");
  EXPECT_EQ(outcome.outcome, "SOLVED");
  EXPECT_TRUE(outcome.solved);
  EXPECT_EQ(outcome.output_rows,
            (std::vector<OutputRow>{{"T1", "tension in the left cable", "366.025", "366.025403784", "N"},
                                    {"T2", "tension in the right cable", "448.288", "448.287736084", "N"}}));
  EXPECT_EQ(outcome.equation,
            "Tensions in two cables holding a weight: Lami: T1 = W cos(beta)/sin(alpha + beta), "
            "T2 = W cos(alpha)/sin(alpha + beta)");
  EXPECT_EQ(outcome.assumptions, (std::vector<std::string>{"W > 0", "0 < alpha < 90 deg and 0 < beta < 90 deg",
                                                           "weightless cables joined at the load"}));
  ASSERT_TRUE(outcome.explanation);
  EXPECT_TRUE(outcome.explanation->starts_with(
      "This calculation determines the tensions in two cables that hold a weight of 500 N at rest, the left cable "
      "rising at 0.523599 rad"))
      << *outcome.explanation;
  EXPECT_GE(outcome.elapsed_ms, 0.0);
}

TEST(Compute, OtherUnitsAndChoices) {
  std::optional<PageData> data = capability_inputs("thin_walled_pressure_vessel");
  ASSERT_TRUE(data);
  data->rows[0].value = "2";
  data->rows[0].unit = "MPa";
  data->rows[1].value = "500";
  data->rows[1].unit = "mm";
  const auto [outcome, request] = compute(desktop_model(), *data);
  EXPECT_EQ(request,
            R"({"key":"thin_walled_pressure_vessel","inputs":{"p":"2 MPa","r":"500 mm","t":"0.01 m",)"
            R"("shape":"cylinder"},"target":null})");
  ASSERT_EQ(outcome.outcome, "SOLVED");
  ASSERT_EQ(outcome.output_rows.size(), 4u);
  EXPECT_EQ(outcome.output_rows[0], (OutputRow{"hoop_MPa", "hoop (circumferential) stress, MPa", "100", "100.0", ""}));
}

// Units spelled out in words, as a text might write one again after the
// value that already carries it ("20 rad/s radians per second").
constexpr std::string_view unit_words[] = {"radian", "hertz", "second", "newton", "metre",
                                           "meter",  "pascal", "watt",  "kilogram"};

// Whether a text holds the unit right after a value that already wrote it:
// the same unit again (" N/m N/m", the second one ending the word) or a unit
// in words (" rad/s radians per second", " s seconds").
bool unit_twice(std::string_view text, std::string_view unit) {
  if (unit.empty()) return false;
  const std::string written = " " + std::string(unit) + " ";
  for (std::size_t at = text.find(written); at != std::string::npos; at = text.find(written, at + 1)) {
    const std::string_view next = text.substr(at + written.size());
    if (next.starts_with(unit) &&
        (next.size() == unit.size() || !std::isalnum(static_cast<unsigned char>(next[unit.size()]))))
      return true;
    std::string word;
    for (const char c : next.substr(0, next.find_first_of(" ,.;)"))) word += static_cast<char>(std::tolower(c));
    if (std::ranges::any_of(unit_words, [&](std::string_view name) { return word.starts_with(name); })) return true;
  }
  return false;
}

// The units that output names carry ("tau_MPa", "twist_deg") for values the
// answer gives as bare numbers, each with the ways a text writes it after
// the value: "12 mm", "12 millimetres", "1500 in revolutions per minute".
const std::pair<std::string_view, std::vector<std::string_view>> named_units[] = {
    {"_mm", {"mm", "millimet"}},
    {"_mm2", {"mm^2"}},
    {"_MPa", {"MPa"}},
    {"_deg", {"degree"}},
    {"_rpm", {"rpm", "revolutions per minute"}},
    {"_kN", {"kN"}},
    {"_kNm", {"kN\u00b7m"}},
    {"_kW", {"kW", "kilowatt"}},
    {"_Hz", {"Hz", "times per second"}},
    {"_hours", {"hour"}},
    {"_rev", {"revolution"}},
    {"_percent", {"percent"}},
};

// Whether the text after a bare value that its name gives a unit writes that
// unit once: "{out:d_mm} mm.", never "{out:d_mm}." or "{out:d_mm} mm mm.".
bool writes_named_unit(std::string_view name, std::string_view after) {
  for (const auto& [suffix, written] : named_units) {
    if (!name.ends_with(suffix)) continue;
    for (const std::string_view unit : written) {
      for (const std::string_view lead : {" ", " in "}) {
        if (!after.starts_with(std::string(lead) + std::string(unit))) continue;
        const std::string_view rest = after.substr(lead.size());
        return !unit_twice("0 " + std::string(after.substr(1)), rest.substr(0, rest.find_first_of(" ,.;)")));
      }
    }
    return false;
  }
  return true;
}

// A value in an explanation carries its unit once: "5786.13 N/m", never
// "5786.13 N/m N/m" or "20 rad/s radians per second", and a value that the
// answer gives as a bare number while its name carries a unit ("Z_mm") is
// followed by that unit: "19.552 mm", never "19.552". Every worked example's
// explanation is checked as the page shows it, and each template (the one
// shown and its fallback) for a unit written after a placeholder that writes
// one and for a bare value.
TEST(Compute, ExplanationsWriteEachUnitOnce) {
  const ModelManifest& manifest = load_manifest(desktop_model());
  for (const auto& [key, cap] : manifest.caps) {
    const std::optional<PageData> data = capability_inputs(key);
    ASSERT_TRUE(data) << key;
    const ComputeOutcome outcome = compute(desktop_model(), *data).first;
    ASSERT_TRUE(outcome.solved) << key << ": " << outcome.message;
    const auto explain = manifest.explain.find(key);
    if (explain == manifest.explain.end()) continue;
    std::map<std::string, std::string> units;  // "in:…" and "out:…" to the unit the placeholder writes
    for (const OutputRow& row : outcome.output_rows) units["out:" + row.name] = row.unit;
    for (const FormRow& row : data->rows) units["in:" + row.symbol] = row.unit;
    for (const auto& [name, unit] : units) {
      if (outcome.explanation)
        EXPECT_FALSE(unit_twice(*outcome.explanation, unit)) << key << ": " << *outcome.explanation;
    }
    const Explain& texts = explain->second;
    for (const std::string* text : {&texts.standard, &texts.short_text}) {
      for (std::size_t at = text->find('{'); at != std::string::npos; at = text->find('{', at + 1)) {
        const std::size_t end = text->find('}', at);
        if (end == std::string::npos) break;
        std::string placeholder = text->substr(at + 1, end - at - 1);
        if (placeholder.starts_with("val:")) {
          placeholder.replace(0, 3, units.contains("out:" + placeholder.substr(4)) ? "out" : "in");
        }
        const auto found = units.find(placeholder);
        if (found == units.end()) continue;
        if (found->second.empty()) {
          EXPECT_TRUE(writes_named_unit(placeholder.substr(placeholder.find(':') + 1),
                                        std::string_view(*text).substr(end + 1)))
              << key << ": {" << placeholder << "} is a bare number";
        }
        // The value, a blank and its unit, then the same unit once more.
        const std::string written = "0 " + found->second + std::string(std::string_view(*text).substr(end + 1));
        EXPECT_FALSE(unit_twice(written, found->second)) << key << ": {" << placeholder << "} is followed by its unit";
      }
    }
  }
}

// Explanations read as the page shows them, each value with its unit once.
// The spring-mass example (m = 20 kg, k = 8000 N/m): omega_n = sqrt(k/m) =
// 20 rad/s, f_n = omega_n/(2 pi) = 3.18310 Hz, the period 1/f_n = 0.314159 s
// and the static deflection m g/k = 24.5166 mm. The isolator example
// (m = 200 kg at 1500 rpm, TR = 0.1): r = sqrt(1 + 1/TR) = 3.31662,
// k = m (omega/r)^2 = 448618 N/m, f_n = 7.53778 Hz and the static deflection
// m g/k = 4.37193 mm.
TEST(Compute, ExplanationsOfTheVibrationExamplesWriteEachUnitOnce) {
  const std::pair<const char*, const char*> cases[] = {
      {"sdof_natural_frequency",
       "This calculation determines the dynamic properties of an undamped single-degree-of-freedom spring-mass "
       "system. Using a mass of 20 kg and a spring stiffness of 8000 N/m, it computes the natural circular "
       "frequency as 20 rad/s, the natural frequency as 3.1831 Hz, and the period as 0.314159 s. It also finds "
       "the static deflection under gravity to be 24.5166 mm, which represents how far the spring stretches "
       "when the mass hangs at rest."},
      {"vibration_isolator_design",
       "To achieve the target transmissibility of 0.1 for a mass of 200 kg operating at a forcing frequency of "
       "157.08 rad/s, the isolator requires a total stiffness of 448618 N/m. This configuration results in a "
       "system natural frequency of 7.53778 Hz and a frequency ratio of 3.31662. The corresponding static "
       "deflection under the machine's weight is 4.37193 mm, ensuring the vibration isolation criteria are met "
       "within the undamped assumption."},
  };
  for (const auto& [key, explanation] : cases) {
    const std::optional<PageData> data = capability_inputs(key);
    ASSERT_TRUE(data) << key;
    const ComputeOutcome outcome = compute(desktop_model(), *data).first;
    ASSERT_TRUE(outcome.solved) << key << ": " << outcome.message;
    EXPECT_EQ(outcome.explanation, explanation) << key;
  }
}

// A percentage typed in the field of an input whose meaning invites one
// computes what the fraction computes.
TEST(Compute, PercentagesTypedInTheFields) {
  const std::tuple<std::string, std::string, std::string, std::string> cases[] = {
      {"marin_endurance_limit", "R", "99%", "0.99"},
      {"bearing_life_reliability", "R", "95 %", "0.95"},
      {"vibration_isolator_design", "TR", "10%", "0.1"},
  };
  for (const auto& [key, symbol, percent, fraction] : cases) {
    std::optional<PageData> data = capability_inputs(key);
    ASSERT_TRUE(data) << key;
    const auto row = std::ranges::find(data->rows, symbol, &FormRow::symbol);
    ASSERT_NE(row, data->rows.end()) << key;
    row->value = fraction;
    const ComputeOutcome written = compute(desktop_model(), *data).first;
    ASSERT_TRUE(written.solved) << key << ": " << written.message;
    row->value = percent;
    const ComputeOutcome typed = compute(desktop_model(), *data).first;
    ASSERT_TRUE(typed.solved) << key << ": " << typed.message;
    EXPECT_EQ(typed.output_rows, written.output_rows) << key;
  }
}

// A percentage typed in the field of an input that is no fraction of one (a
// strain in microstrain, a count of coils, a stress in MPa) is refused by the
// input's name; nothing is computed from its hundredth.
TEST(Compute, PercentagesRefusedInOtherFields) {
  const std::tuple<std::string, std::string, std::string, std::string> cases[] = {
      {"strain_rosette", "ea", "0.04%", "strain of gauge a (at 0 degrees), microstrain"},
      {"helical_compression_spring", "Na", "50%", "number of active coils"},
      {"eurocode_fatigue_damage", "dsc", "90 %", "detail category: stress range at 2e6 cycles, MPa"},
  };
  for (const auto& [key, symbol, percent, meaning] : cases) {
    std::optional<PageData> data = capability_inputs(key);
    ASSERT_TRUE(data) << key;
    const auto row = std::ranges::find(data->rows, symbol, &FormRow::symbol);
    ASSERT_NE(row, data->rows.end()) << key;
    row->value = percent;
    const ComputeOutcome typed = compute(desktop_model(), *data).first;
    EXPECT_FALSE(typed.solved) << key;
    EXPECT_EQ(typed.outcome, "INVALID_INPUT") << key;
    EXPECT_EQ(typed.message, symbol + "='" + percent + "' is a percentage, but " + symbol + " (" + meaning +
                                 ") takes a plain number in its own unit.")
        << key;
    EXPECT_TRUE(typed.output_rows.empty()) << key;
  }
}

// An answer that is not solved carries its outcome and message and nothing else.
TEST(Compute, MissingInputIsNotSolved) {
  std::optional<PageData> data = capability_inputs("two_cable_equilibrium");
  ASSERT_TRUE(data);
  data->rows[1].value = "  ";
  data->rows[2].value = "";
  const auto [outcome, request] = compute(desktop_model(), *data);
  EXPECT_EQ(request, R"({"key":"two_cable_equilibrium","inputs":{"W":"500 N"},"target":null})");
  EXPECT_EQ(outcome.outcome, "NEEDS_INPUT");
  EXPECT_FALSE(outcome.solved);
  EXPECT_TRUE(outcome.message.starts_with("two_cable_equilibrium needs alpha, beta")) << outcome.message;
  EXPECT_TRUE(outcome.output_rows.empty());
  EXPECT_EQ(outcome.equation, "");
  EXPECT_TRUE(outcome.assumptions.empty());
  EXPECT_FALSE(outcome.explanation);
}

TEST(ElapsedText, DecimalsByMagnitude) {
  const std::pair<double, std::string> cases[] = {
      {0.0, "0.00 ms"}, {0.734, "0.73 ms"}, {1.0, "1.0 ms"}, {99.94, "99.9 ms"}, {100.0, "100 ms"}, {1234.5, "1234 ms"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(elapsed_text(ms), text) << ms;
}

}  // namespace
}  // namespace ov::desktop
