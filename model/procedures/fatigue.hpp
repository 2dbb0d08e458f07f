// Fatigue: mean-stress criteria, the S-N line, the Marin endurance limit,
// mean-stress life corrections, shaft design by DE-Goodman, cumulative damage
// on S-N curves and rainflow counting.
#pragma once

#include "model/framework/dispatch.hpp"
#include "model/framework/helpers.hpp"

namespace me {

// The dispatch rows of the fatigue capabilities.
std::span<const DispatchRow> fatigue_procedures();

ScriptResult soderberg_fatigue_safety_factor(Val sa, Val sm, Val Se, Val Sy);
ScriptResult goodman_fatigue_safety_factor(Val sa, Val sm, Val Se, Val Sut, Val Sy);
ScriptResult gerber_fatigue_safety_factor(Val sa, Val sm, Val Se, Val Sut);
ScriptResult asme_elliptic_fatigue_safety_factor(Val sa, Val sm, Val Se, Val Sy);
ScriptResult sn_fatigue_strength(Val Sut, Val Se, Val f, Val N);
ScriptResult sn_fatigue_life(Val Sut, Val Se, Val f, Val sa);
ScriptResult marin_endurance_limit(Val Sut, Val surface, Val load, Val d, Val R, Val kd, Val kf);
ScriptResult fatigue_life_mean_stress_correction(Val sa, Val sm, Val sf, Val b, Val method, Val gamma);
ScriptResult shaft_fatigue_safety_factor(Val d, Val Ma, Val Mm, Val Ta, Val Tm, Val Kf, Val Kfs, Val Se, Val Sut,
                                         Val Sy);
ScriptResult shaft_diameter_de_goodman(Val n, Val Ma, Val Mm, Val Ta, Val Tm, Val Kf, Val Kfs, Val Se, Val Sut);
ScriptResult miner_damage_sn_curve(Val ranges, Val counts, Val Sc, Val m, Val Nc);
ScriptResult eurocode_fatigue_damage(Val ranges, Val counts, Val dsc);
ScriptResult rainflow_counting(Val history);
ScriptResult rainflow_fatigue_damage(Val history, Val Sc, Val m, Val Nc);

// The checks of a load history before it is counted: at least 3 points, all
// finite, not all equal.
Fallible<void> validate_history(const Val& history);
// The rainflow cycles of a list of points: tuples (range, mean, count), count
// 1.0 for a full cycle and 0.5 for a half cycle; the three-point pass first,
// in the order counted, then the residue from the bottom of the stack up.
ScriptResult rainflow_cycles(const Val& points);

namespace detail {
// Rainflow counting's steps one runtime operation at a time.
// rainflow_counting takes them on doubles when the history is a list of
// Floats that passes its checks, and comes here for anything else.
ScriptResult rainflow_counting_steps(const Val& history);
// The same for the damage of a history: rainflow_fatigue_damage takes its
// steps on doubles when the history passes as above and Sc, m and Nc are
// Floats that pass its checks.
ScriptResult rainflow_fatigue_damage_steps(const Val& history, const Val& Sc, const Val& m, const Val& Nc);
}  // namespace detail

}  // namespace me
