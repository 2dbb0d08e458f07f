// Finding capabilities by words: every capability of the model is found
// first by its own name, and by two or three natural paraphrases, written as
// a user would type them, within the first three hits. The table holds
// paraphrases for all 90 capabilities; rows whose capability the model does
// not hold yet are passed over, so the test grows with the model.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "engine/ask/search.hpp"
#include "engine/json/json.hpp"
#include "model/framework/model.hpp"

namespace {

namespace json = ov::json;

struct Paraphrases {
  const char* key;
  std::vector<const char*> queries;
};

const Paraphrases paraphrases[] = {
    {"cantilever_point_load",
     {"cantilever tip load deflection", "point load on a cantilever beam", "cantilever concentrated load"}},
    {"cantilever_triangular_load",
     {"cantilever triangular load", "cantilever with linearly varying load",
      "cantilever triangular distributed load deflection"}},
    {"cantilever_udl",
     {"cantilever uniform load", "cantilever uniformly distributed load deflection", "cantilever udl"}},
    {"fixed_fixed_beam_point_load",
     {"fixed fixed beam point load", "built-in beam concentrated load", "beam fixed at both ends point load"}},
    {"fixed_fixed_beam_udl",
     {"fixed fixed beam uniform load", "built-in beam udl", "beam fixed both ends uniformly distributed load"}},
    {"propped_cantilever_point_load", {"propped cantilever point load", "propped cantilever concentrated load"}},
    {"propped_cantilever_udl", {"propped cantilever uniform load", "propped cantilever udl"}},
    {"simply_supported_beam_point_load",
     {"simply supported beam point load", "simple beam concentrated load deflection",
      "simply supported beam single load"}},
    {"simply_supported_beam_point_loads",
     {"simply supported beam several point loads", "simply supported beam multiple loads"}},
    {"simply_supported_beam_udl",
     {"simply supported beam uniform load", "simply supported udl deflection",
      "simple beam uniformly distributed load"}},
    {"euler_buckling", {"euler buckling load", "column buckling critical load", "euler critical load pinned column"}},
    {"johnson_column", {"johnson column", "intermediate column critical stress", "johnson parabola buckling"}},
    {"secant_column", {"secant formula column", "eccentric column load", "eccentrically loaded column"}},
    {"brittle_failure_mohr",
     {"brittle material safety factor", "coulomb mohr brittle failure", "modified mohr theory"}},
    {"yield_criteria_safety_factor",
     {"von mises safety factor", "tresca equivalent stress", "yield criterion von mises tresca"}},
    {"asme_elliptic_fatigue_safety_factor", {"asme elliptic fatigue", "asme elliptic safety factor"}},
    {"eurocode_fatigue_damage", {"eurocode fatigue damage", "trilinear s-n curve damage", "eurocode 3 fatigue"}},
    {"fatigue_life_mean_stress_correction",
     {"mean stress correction fatigue life", "morrow mean stress correction", "smith watson topper fatigue life"}},
    {"gerber_fatigue_safety_factor", {"gerber fatigue", "gerber criterion safety factor"}},
    {"goodman_fatigue_safety_factor", {"goodman fatigue safety factor", "modified goodman criterion"}},
    {"marin_endurance_limit",
     {"marin factors endurance limit", "endurance limit correction factors", "marin endurance"}},
    {"miner_damage_sn_curve",
     {"miner's rule damage", "palmgren miner cumulative damage", "miner damage single slope s-n curve"}},
    {"rainflow_counting", {"rainflow counting", "rainflow cycle count load history", "count cycles astm e1049"}},
    {"rainflow_fatigue_damage",
     {"rainflow fatigue damage", "fatigue damage of a stress history", "rainflow miner damage"}},
    {"shaft_diameter_de_goodman",
     {"shaft diameter de goodman", "shaft diameter design factor fatigue", "minimum shaft diameter goodman"}},
    {"shaft_fatigue_safety_factor", {"shaft fatigue safety factor", "de goodman shaft safety factor"}},
    {"sn_fatigue_life", {"s-n fatigue life", "fatigue life from s-n line", "cycles to failure s-n"}},
    {"sn_fatigue_strength",
     {"fatigue strength at cycles", "s-n fatigue strength", "fatigue strength number of cycles"}},
    {"soderberg_fatigue_safety_factor", {"soderberg fatigue", "soderberg criterion safety factor"}},
    {"bearing_catalog_rating",
     {"bearing catalog rating", "required bearing dynamic load rating", "bearing catalogue load rating"}},
    {"bearing_life_reliability", {"bearing life reliability", "rolling bearing life at reliability", "bearing life"}},
    {"belt_drive_power", {"belt drive power", "flat belt power transmitted", "v-belt drive power"}},
    {"belt_friction_capstan", {"capstan equation belt friction", "belt friction", "rope around a drum friction"}},
    {"bolt_preload_torque", {"bolt preload", "bolt tightening torque", "bolt preload torque"}},
    {"disc_clutch_torque", {"disc clutch torque", "plate clutch friction torque", "clutch torque capacity"}},
    {"eccentric_bolt_group", {"eccentric bolt group", "bolt group eccentric load", "bolted joint eccentric shear"}},
    {"four_bar_linkage_position",
     {"four bar linkage", "four-bar linkage position analysis", "four bar mechanism angles"}},
    {"helical_compression_spring", {"helical compression spring", "coil spring rate and stress", "compression spring"}},
    {"lewis_gear_bending_stress", {"lewis gear bending stress", "gear tooth bending stress", "lewis equation gear"}},
    {"planetary_gear_train", {"planetary gear train", "epicyclic gear train speed", "planetary gear ratio"}},
    {"power_screw_torque", {"power screw torque", "lead screw raising torque", "power screw"}},
    {"slider_crank_kinematics", {"slider crank kinematics", "slider-crank velocity", "piston crank mechanism"}},
    {"spur_gear_contact_ratio", {"spur gear contact ratio", "gear contact ratio", "contact ratio of spur gears"}},
    {"wahl_factor", {"wahl factor", "spring wahl correction factor", "wahl"}},
    {"rotating_disk_stresses", {"rotating disk stresses", "stresses in a spinning disc", "rotating disk hoop stress"}},
    {"shrink_fit_pressure", {"shrink fit pressure", "press fit interface pressure", "interference fit pressure"}},
    {"thick_walled_cylinder",
     {"thick walled cylinder", "lame equations thick cylinder", "thick cylinder under pressure"}},
    {"thin_walled_pressure_vessel",
     {"thin walled pressure vessel", "hoop stress thin cylinder", "thin-walled vessel stresses"}},
    {"angle_section_properties", {"angle section properties", "l section properties", "angle section principal axes"}},
    {"channel_section_properties", {"channel section properties", "c section properties", "channel section"}},
    {"circular_section_properties",
     {"circular section properties", "solid circle section properties", "solid circle moment of inertia"}},
    {"composite_section_properties",
     {"composite section properties", "composite section of rectangles", "parallel axis theorem section"}},
    {"hollow_circular_section_properties",
     {"hollow circular section properties", "tube section properties", "hollow circle moment of inertia"}},
    {"hollow_rectangular_section_properties",
     {"hollow rectangular section properties", "box section properties", "hollow rectangle section"}},
    {"i_section_properties", {"i-section properties", "i section properties", "i beam section properties"}},
    {"polygon_section_properties", {"polygon section properties", "polygonal section", "polygon area centroid"}},
    {"rectangular_section_properties",
     {"rectangular section properties", "solid rectangle section properties", "rectangle moment of inertia"}},
    {"t_section_properties", {"t-section properties", "t section properties", "tee section properties"}},
    {"moment_of_a_force", {"moment of a force", "moment of a force about a point", "force moment about point"}},
    {"resultant_of_concurrent_forces",
     {"resultant of concurrent forces", "resultant force", "concurrent coplanar forces resultant"}},
    {"two_cable_equilibrium", {"two cable tensions", "tension in two cables", "cables holding a weight"}},
    {"combined_axial_and_bending_stress",
     {"combined axial and bending stress", "axial force and biaxial bending", "combined stress rectangular section"}},
    {"plane_stress_transformation",
     {"plane stress transformation", "stress transformation rotated axes", "rotated stress plane"}},
    {"principal_stresses_2d", {"principal stresses 2d", "mohr's circle", "principal stresses plane stress"}},
    {"principal_stresses_3d",
     {"principal stresses 3d", "three dimensional principal stresses", "principal stresses of a 3d stress state"}},
    {"strain_rosette", {"strain rosette", "strain gauge rosette", "rosette principal strains"}},
    {"axial_bar_segments",
     {"stepped bar axial loads", "axial bar segments", "stepped bar under axial loads elongation"}},
    {"bar_fixed_at_both_ends",
     {"bar fixed at both ends", "bar fixed both ends axial load", "statically indeterminate bar"}},
    {"generalized_hookes_law", {"generalized hooke's law", "strains from 3d stress", "generalised hookes law"}},
    {"continuous_beam_three_moment", {"continuous beam", "three moment equation", "continuous beam support moments"}},
    {"truss_member_forces", {"truss member forces", "method of joints", "plane truss"}},
    {"hollow_shaft_torsion", {"hollow shaft torsion", "torsion hollow shaft", "twist of a hollow shaft"}},
    {"shaft_power_transmission",
     {"shaft power transmission", "torque from power and speed", "power transmission shaft diameter"}},
    {"solid_shaft_torsion", {"solid shaft torsion", "torsion of a solid shaft", "solid circular shaft twist"}},
    {"statically_indeterminate_shaft",
     {"statically indeterminate shaft", "shaft fixed at both ends torque", "shaft fixed both ends"}},
    {"stepped_shaft_twist", {"stepped shaft twist", "angle of twist of a stepped shaft", "stepped shaft"}},
    {"beam_natural_frequency", {"beam natural frequency", "natural frequencies of a beam", "beam vibration frequency"}},
    {"damped_sdof_parameters", {"damping ratio", "logarithmic decrement", "damped natural frequency"}},
    {"dunkerley_critical_speed", {"dunkerley critical speed", "dunkerley", "dunkerley method shaft"}},
    {"forced_vibration_amplitude",
     {"forced vibration amplitude", "harmonic force steady state response", "forced vibration"}},
    {"mdof_spring_mass_chain",
     {"spring mass chain", "spring-mass chain natural frequencies", "multi degree of freedom chain"}},
    {"rayleigh_critical_speed", {"rayleigh critical speed", "rayleigh method shaft", "rayleigh"}},
    {"rotating_unbalance_response", {"rotating unbalance", "unbalance vibration", "rotating unbalance response"}},
    {"sdof_free_response", {"free vibration response", "damped free vibration", "free response spring mass"}},
    {"sdof_natural_frequency",
     {"natural frequency of a spring mass system", "spring mass natural frequency", "natural frequency spring mass"}},
    {"shaft_critical_speed_single_disk",
     {"critical speed single disk", "shaft critical speed one disk", "critical speed of a shaft with one disc"}},
    {"shaft_whirling_speeds", {"whirling speeds", "shaft whirling", "all critical speeds of a shaft"}},
    {"two_rotor_torsional_vibration",
     {"two rotor torsional vibration", "two-rotor system", "torsional natural frequency two rotors"}},
    {"vibration_isolator_design",
     {"vibration isolator design", "isolator stiffness for transmissibility", "isolator stiffness"}},
    {"vibration_transmissibility",
     {"vibration transmissibility", "force transmissibility", "isolator transmissibility"}},
};

// The 1-based place of key among the hits of query, 0 when it is not found.
std::size_t place_of(std::string_view query, std::string_view key) {
  const json::Value hits = *json::parse(ov::ask::search_capabilities(me::model(), query, 60));
  for (std::size_t i = 0; i < hits.as_array().size(); ++i)
    if (hits.as_array()[i].find("key")->as_string() == key) return i + 1;
  return 0;
}

TEST(CapabilitySearchRanking, EveryCapabilityIsFirstForItsOwnName) {
  for (const ov::core::Procedure& procedure : me::model().procedures)
    EXPECT_EQ(place_of(procedure.name, procedure.key), 1u) << procedure.name;
}

TEST(CapabilitySearchRanking, ParaphrasesFindTheirCapabilityInTheTopThree) {
  int queries = 0;
  int first = 0;
  int top_three = 0;
  for (const ov::core::Procedure& procedure : me::model().procedures) {
    const auto row = std::ranges::find_if(paraphrases, [&](const Paraphrases& p) { return p.key == procedure.key; });
    ASSERT_NE(row, std::end(paraphrases)) << "no paraphrases for " << procedure.key;
    for (const char* query : row->queries) {
      const std::size_t place = place_of(query, procedure.key);
      ++queries;
      first += place == 1;
      top_three += place >= 1 && place <= 3;
      EXPECT_TRUE(place >= 1 && place <= 3) << procedure.key << ": '" << query << "' finds it at " << place;
    }
  }
  std::cout << "paraphrases of " << me::model().procedures.size() << " capabilities: " << queries << " queries, "
            << first << " first, " << top_three << " in the top three\n";
}

}  // namespace
