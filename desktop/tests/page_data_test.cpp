/*
 * Tests capability_inputs, which builds a PageData form for a capability key with one row per
 * input, prefilled from the worked example. Also tests kind_unit, which returns a quantity kind's
 * display unit from the model's engine.
 */
#include "desktop/data/page_data.hpp"

#include <gtest/gtest.h>

#include "model/framework/model.hpp"

namespace ov::desktop {
namespace {

// Builds an expected row in which value and example_value are the same string, and default_unit,
// unit and example_unit are another. For choices and plain numbers, pass an empty unit.
FormRow row(std::string symbol, std::string meaning, std::string unit, std::string value, bool required = true,
            std::string kind = "number", std::vector<std::string> choices = {}) {
  return {.symbol = symbol,
          .meaning = meaning,
          .default_unit = unit,
          .kind = kind,
          .choices = choices,
          .value = value,
          .unit = unit,
          .example_value = value,
          .example_unit = unit,
          .required = required};
}

TEST(CapabilityInputs, PrefillsTheWorkedExampleWithDisplayUnits) {
  const std::optional<PageData> data = capability_inputs("two_cable_equilibrium");
  ASSERT_TRUE(data);
  // The angle rows carry rad, which kind_unit gives for angle below, with every digit of the
  // example's value.
  EXPECT_EQ(*data, (PageData{
                       .key = "two_cable_equilibrium",
                       .rows = {row("W", "weight held", "N", "500"),
                                row("alpha", "angle of the left cable above the horizontal", "rad", "0.5235987755982988"),
                                row("beta", "angle of the right cable above the horizontal", "rad", "0.7853981633974483")},
                       .model = "mechanical_engineering",
                   }));
}

// A choice input keeps its choices and its example; a plain number has no
// unit; an optional input the example leaves out starts empty with its unit.
TEST(CapabilityInputs, ChoicesPlainNumbersAndOptionalInputs) {
  const std::optional<PageData> vessel = capability_inputs("thin_walled_pressure_vessel");
  ASSERT_TRUE(vessel);
  ASSERT_EQ(vessel->rows.size(), 4u);
  EXPECT_EQ(vessel->rows[3], row("shape", "vessel shape", "", "cylinder", true, "choice", {"cylinder", "sphere"}));

  const std::optional<PageData> moment = capability_inputs("moment_of_a_force");
  ASSERT_TRUE(moment);
  ASSERT_EQ(moment->rows.size(), 6u);
  // The fifth of the six inputs, x0, is optional and the example leaves it out.
  EXPECT_EQ(moment->rows[4].symbol, "x0");
  EXPECT_EQ(moment->rows[4].value, "");
  EXPECT_EQ(moment->rows[4].unit, "m");
  EXPECT_FALSE(moment->rows[4].required);
}

TEST(CapabilityInputs, UnknownKeysGiveNone) {
  // Keys must match exactly: the empty key and a known key with a trailing blank both give
  // nullopt.
  for (const char* key : {"", "no_such_capability", "two_cable_equilibrium "}) {
    EXPECT_FALSE(capability_inputs(key)) << key;
  }
}

TEST(KindUnit, DisplayUnitOrEmpty) {
  const core::Engine& engine = me::model();
  EXPECT_EQ(kind_unit(engine, "force"), "N");
  EXPECT_EQ(kind_unit(engine, "angle"), "rad");
  EXPECT_EQ(kind_unit(engine, "number"), "");
  // Kind names are case-sensitive: "Force" gives the empty string, just as the unitless "number"
  // does.
  EXPECT_EQ(kind_unit(engine, "Force"), "");
}

}  // namespace
}  // namespace ov::desktop
