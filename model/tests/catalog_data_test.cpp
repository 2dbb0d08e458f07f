// The embedded catalog against the model's list of capabilities: one entry for
// this model, the thirteen topics in order with their sizes, every capability
// exactly once under its topic, and the places within a topic that are fixed.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/json/json.hpp"
#include "model/data/embedded.hpp"

namespace {

// Where one capability must be filed. The key is matched against the first string of a catalog
// capability triple, and the topic against the "name" of the topic object holding it. The rows run
// alphabetically within each topic, which need not be the catalog's order, so places are checked
// separately through fixed_places.
struct Capability {
  const char* key;
  const char* topic;
};

// Every capability of the model with its topic.
const Capability capabilities[] = {
    {"cantilever_point_load", "Beams"},
    {"cantilever_triangular_load", "Beams"},
    {"cantilever_udl", "Beams"},
    {"fixed_fixed_beam_point_load", "Beams"},
    {"fixed_fixed_beam_udl", "Beams"},
    {"propped_cantilever_point_load", "Beams"},
    {"propped_cantilever_udl", "Beams"},
    {"simply_supported_beam_point_load", "Beams"},
    {"simply_supported_beam_point_loads", "Beams"},
    {"simply_supported_beam_udl", "Beams"},
    {"euler_buckling", "Columns"},
    {"johnson_column", "Columns"},
    {"secant_column", "Columns"},
    {"brittle_failure_mohr", "Failure theories"},
    {"yield_criteria_safety_factor", "Failure theories"},
    {"asme_elliptic_fatigue_safety_factor", "Fatigue"},
    {"eurocode_fatigue_damage", "Fatigue"},
    {"fatigue_life_mean_stress_correction", "Fatigue"},
    {"gerber_fatigue_safety_factor", "Fatigue"},
    {"goodman_fatigue_safety_factor", "Fatigue"},
    {"marin_endurance_limit", "Fatigue"},
    {"miner_damage_sn_curve", "Fatigue"},
    {"rainflow_counting", "Fatigue"},
    {"rainflow_fatigue_damage", "Fatigue"},
    {"shaft_diameter_de_goodman", "Fatigue"},
    {"shaft_fatigue_safety_factor", "Fatigue"},
    {"sn_fatigue_life", "Fatigue"},
    {"sn_fatigue_strength", "Fatigue"},
    {"soderberg_fatigue_safety_factor", "Fatigue"},
    {"bearing_catalog_rating", "Machine elements"},
    {"bearing_life_reliability", "Machine elements"},
    {"belt_drive_power", "Machine elements"},
    {"belt_friction_capstan", "Machine elements"},
    {"bolt_preload_torque", "Machine elements"},
    {"disc_clutch_torque", "Machine elements"},
    {"eccentric_bolt_group", "Machine elements"},
    {"four_bar_linkage_position", "Machine elements"},
    {"helical_compression_spring", "Machine elements"},
    {"lewis_gear_bending_stress", "Machine elements"},
    {"planetary_gear_train", "Machine elements"},
    {"power_screw_torque", "Machine elements"},
    {"slider_crank_kinematics", "Machine elements"},
    {"spur_gear_contact_ratio", "Machine elements"},
    {"wahl_factor", "Machine elements"},
    {"rotating_disk_stresses", "Pressure vessels"},
    {"shrink_fit_pressure", "Pressure vessels"},
    {"thick_walled_cylinder", "Pressure vessels"},
    {"thin_walled_pressure_vessel", "Pressure vessels"},
    {"angle_section_properties", "Section properties"},
    {"channel_section_properties", "Section properties"},
    {"circular_section_properties", "Section properties"},
    {"composite_section_properties", "Section properties"},
    {"hollow_circular_section_properties", "Section properties"},
    {"hollow_rectangular_section_properties", "Section properties"},
    {"i_section_properties", "Section properties"},
    {"polygon_section_properties", "Section properties"},
    {"rectangular_section_properties", "Section properties"},
    {"t_section_properties", "Section properties"},
    {"moment_of_a_force", "Statics"},
    {"resultant_of_concurrent_forces", "Statics"},
    {"two_cable_equilibrium", "Statics"},
    {"combined_axial_and_bending_stress", "Stress analysis"},
    {"plane_stress_transformation", "Stress analysis"},
    {"principal_stresses_2d", "Stress analysis"},
    {"principal_stresses_3d", "Stress analysis"},
    {"strain_rosette", "Stress analysis"},
    {"axial_bar_segments", "Stress and strain"},
    {"bar_fixed_at_both_ends", "Stress and strain"},
    {"generalized_hookes_law", "Stress and strain"},
    {"continuous_beam_three_moment", "Structural analysis"},
    {"truss_member_forces", "Structural analysis"},
    {"hollow_shaft_torsion", "Torsion"},
    {"shaft_power_transmission", "Torsion"},
    {"solid_shaft_torsion", "Torsion"},
    {"statically_indeterminate_shaft", "Torsion"},
    {"stepped_shaft_twist", "Torsion"},
    {"beam_natural_frequency", "Vibrations"},
    {"damped_sdof_parameters", "Vibrations"},
    {"dunkerley_critical_speed", "Vibrations"},
    {"forced_vibration_amplitude", "Vibrations"},
    {"mdof_spring_mass_chain", "Vibrations"},
    {"rayleigh_critical_speed", "Vibrations"},
    {"rotating_unbalance_response", "Vibrations"},
    {"sdof_free_response", "Vibrations"},
    {"sdof_natural_frequency", "Vibrations"},
    {"shaft_critical_speed_single_disk", "Vibrations"},
    {"shaft_whirling_speeds", "Vibrations"},
    {"two_rotor_torsional_vibration", "Vibrations"},
    {"vibration_isolator_design", "Vibrations"},
    {"vibration_transmissibility", "Vibrations"},
};

// Expected topics in catalog order, each with the number of capabilities it lists. The counts add
// up to 90, the row count of capabilities. The test checks each count on its own and also checks
// the total of distinct keys.
const std::vector<std::pair<std::string, std::size_t>> topics = {
    {"Beams", 10},          {"Columns", 3},           {"Failure theories", 2},    {"Fatigue", 14},
    {"Machine elements", 15}, {"Pressure vessels", 4}, {"Section properties", 10}, {"Statics", 3},
    {"Stress analysis", 5}, {"Stress and strain", 3}, {"Structural analysis", 2}, {"Torsion", 5},
    {"Vibrations", 14},
};

// position is matched against Listed::position, which is i + 1 for index i in the topic's caps
// array, so shaft_diameter_de_goodman at 13 must sit at index 12. In Fatigue every place but 12 is
// fixed, which leaves rainflow_counting there by elimination. In Section properties, angle,
// composite and polygon may fill places 1, 5 and 10 in any order.
struct Place {
  const char* key;
  std::size_t position;  // 1-based, within the capability's topic
};

// Capabilities whose place in their topic's list is fixed.
const Place fixed_places[] = {
    {"brittle_failure_mohr", 1},
    {"yield_criteria_safety_factor", 2},
    {"marin_endurance_limit", 1},
    {"rainflow_fatigue_damage", 2},
    {"eurocode_fatigue_damage", 3},
    {"sn_fatigue_life", 4},
    {"fatigue_life_mean_stress_correction", 5},
    {"asme_elliptic_fatigue_safety_factor", 6},
    {"gerber_fatigue_safety_factor", 7},
    {"goodman_fatigue_safety_factor", 8},
    {"soderberg_fatigue_safety_factor", 9},
    {"sn_fatigue_strength", 10},
    {"miner_damage_sn_curve", 11},
    {"shaft_diameter_de_goodman", 13},
    {"shaft_fatigue_safety_factor", 14},
    {"helical_compression_spring", 5},
    {"lewis_gear_bending_stress", 6},
    {"power_screw_torque", 8},
    {"spur_gear_contact_ratio", 13},
    {"wahl_factor", 15},
    {"channel_section_properties", 2},
    {"hollow_circular_section_properties", 3},
    {"hollow_rectangular_section_properties", 4},
    {"circular_section_properties", 6},
    {"rectangular_section_properties", 7},
    {"i_section_properties", 8},
    {"t_section_properties", 9},
};

// Where the catalog actually put a capability: the name of its topic, its 1-based place within
// that topic's caps array, and its display name from the triple's second string.
struct Listed {
  std::string topic;
  std::size_t position;
  std::string name;
};

// Parses the embedded catalog afresh for each test and keeps its single entry. entry_ points into
// document_, so document_ is filled once in SetUp and left unchanged while the tests read through
// entry_.
class CatalogData : public testing::Test {
 protected:
  // Each ASSERT guards the accessor after it: as_array and front are reached only once the
  // document has parsed, is an array and holds exactly one element. A fatal failure here stops the
  // test before its body runs, so the bodies may dereference entry_ without checking it.
  void SetUp() override {
    auto parsed = ov::json::parse(me::data::catalog_text());
    ASSERT_TRUE(parsed.has_value()) << parsed.error().text();
    // document_ takes the value before entry_ is set, so the pointer refers into the fixture's
    // member rather than into the local parsed, which ends with SetUp.
    document_ = std::move(*parsed);
    ASSERT_TRUE(document_.is_array());
    ASSERT_EQ(document_.as_array().size(), 1u);
    entry_ = &document_.as_array().front();
    ASSERT_TRUE(entry_->is_object());
  }

  // Gives "<missing>" when the member is absent or is not a string. A bad catalog then shows up as
  // an ordinary string mismatch in EXPECT_EQ instead of a null dereference or a wrong-kind access.
  std::string text_member(const char* key) const {
    const ov::json::Value* value = entry_->find(key);
    return value != nullptr && value->is_string() ? value->as_string() : "<missing>";
  }

  ov::json::Value document_;
  const ov::json::Value* entry_ = nullptr;
};

TEST_F(CatalogData, DescribesTheModel) {
  EXPECT_EQ(text_member("id"), "mechanical_engineering");
  EXPECT_EQ(text_member("display"), "Mechanical Engineering");
  EXPECT_EQ(text_member("field"), "Engineering");
  EXPECT_EQ(text_member("summary"),
            "statics, stress and strain, beams and frames, section properties, torsion, columns, fatigue, machine "
            "elements, vibrations and structural analysis");
  EXPECT_EQ(text_member("version"), "1.0.3");
}

TEST_F(CatalogData, ListsEveryCapabilityOnceUnderItsTopic) {
  const ov::json::Value* topic_list = entry_->find("topics");
  ASSERT_TRUE(topic_list != nullptr && topic_list->is_array());
  // Fatal, because the loop below indexes the catalog's topics up to the expected count.
  ASSERT_EQ(topic_list->as_array().size(), topics.size());

  std::map<std::string, Listed> listed;
  std::set<std::string> names;
  for (std::size_t t = 0; t < topics.size(); ++t) {
    const ov::json::Value& topic = topic_list->as_array()[t];
    ASSERT_TRUE(topic.is_object());
    // Exactly two members, so a topic carrying anything besides name and caps fails.
    ASSERT_EQ(topic.as_object().size(), 2u);
    const ov::json::Value* name = topic.find("name");
    const ov::json::Value* caps = topic.find("caps");
    ASSERT_TRUE(name != nullptr && name->is_string() && caps != nullptr && caps->is_array());
    EXPECT_EQ(name->as_string(), topics[t].first);
    EXPECT_EQ(caps->as_array().size(), topics[t].second) << topics[t].first;
    for (std::size_t i = 0; i < caps->as_array().size(); ++i) {
      const ov::json::Value& cap = caps->as_array()[i];
      // Each capability is a three-string array: key, display name, kind. All three are confirmed
      // to be strings before any as_string call below.
      ASSERT_TRUE(cap.is_array() && cap.as_array().size() == 3);
      for (const ov::json::Value& part : cap.as_array()) ASSERT_TRUE(part.is_string());
      const std::string& key = cap.as_array()[0].as_string();
      const std::string& cap_name = cap.as_array()[1].as_string();
      EXPECT_EQ(cap.as_array()[2].as_string(), "procedure") << key;
      EXPECT_FALSE(cap_name.empty()) << key;
      // Display names must be unique across the whole catalog, not only within a topic.
      EXPECT_TRUE(names.insert(cap_name).second) << "name listed twice: " << cap_name;
      // Keys are unique across topics too. emplace returns false and leaves the map unchanged when
      // the key is already present, for example when one key appears under both Beams and Columns.
      EXPECT_TRUE(listed.emplace(key, Listed{name->as_string(), i + 1, cap_name}).second) << "listed twice: " << key;
    }
  }

  // Together with the lookups below, this pins the key set exactly. Every expected key is found,
  // and with equal sizes and no duplicates the catalog can hold no extra key.
  EXPECT_EQ(listed.size(), std::size(capabilities));
  for (const Capability& capability : capabilities) {
    const auto found = listed.find(capability.key);
    ASSERT_NE(found, listed.end()) << "not listed: " << capability.key;
    EXPECT_EQ(found->second.topic, capability.topic) << capability.key;
  }
  // Only the listed places are checked, so other capabilities may move within their topic without
  // failing.
  for (const Place& place : fixed_places) {
    const auto found = listed.find(place.key);
    ASSERT_NE(found, listed.end()) << place.key;
    EXPECT_EQ(found->second.position, place.position) << place.key;
  }
}

}  // namespace
