// Machine elements: helical springs, spur gears, planetary trains, power
// screws, the slider-crank and the four-bar linkage, rolling-bearing life and
// rating, disc clutches, belts, and bolted joints.
#pragma once

#include "model/framework/dispatch.hpp"
#include "model/framework/helpers.hpp"

namespace me {

// The dispatch rows of the machine element capabilities.
std::span<const DispatchRow> machine_elements_procedures();

ScriptResult wahl_factor(Val d, Val D, Val F);
ScriptResult helical_compression_spring(Val d, Val D, Val Na, Val G, Val F);
ScriptResult lewis_gear_bending_stress(Val Wt, Val F, Val m, Val Y, Val Kv);
ScriptResult spur_gear_contact_ratio(Val N1, Val N2, Val m, Val phi);
ScriptResult planetary_gear_train(Val Ns, Val Nr, Val ws, Val wr, Val wc);
ScriptResult power_screw_torque(Val F, Val dm, Val l, Val f, Val alpha, Val fc, Val dc);
ScriptResult slider_crank_kinematics(Val r, Val l, Val theta, Val omega);
ScriptResult four_bar_linkage_position(Val a, Val b, Val c, Val d, Val theta2, Val branch);
ScriptResult bearing_life_reliability(Val C, Val F, Val n, Val R, Val kind, Val LR, Val x0, Val theta, Val b);
ScriptResult bearing_catalog_rating(Val FD, Val LD, Val n, Val R, Val kind, Val af, Val LR, Val x0, Val theta,
                                    Val b);
ScriptResult disc_clutch_torque(Val F, Val f, Val D, Val d, Val model, Val pairs);
ScriptResult belt_friction_capstan(Val T2, Val mu, Val theta, Val beta);
ScriptResult belt_drive_power(Val T1, Val m, Val v, Val mu, Val theta, Val beta);
ScriptResult eccentric_bolt_group(Val bolts, Val P, Val e);
ScriptResult bolt_preload_torque(Val K, Val d, Val F, Val T);

// The angle closure of the four-bar linkage: a function value that turns an
// angle in radians into degrees in [-180, 180), ((degrees(x) + 180.0) % 360.0)
// - 180.0. A tiny negative remainder that rounds up to 360.0 gives 180.0.
ScriptValue wrap_degrees();

// The Weibull parameters of rolling-bearing life, (x0, theta, b), each absent
// one taken from this thread's defaults (0.02, 4.459, 1.483); refused unless
// 0 <= x0 < theta and b > 0.
ScriptResult weibull_parameters(const Val& x0, const Val& theta, const Val& b);
// This thread's defaults: the dict {"x0": 0.02, "theta": 4.459, "b": 1.483}.
ScriptValue weibull_defaults();

// The friction coefficient in the exponent of a belt on a pulley: mu for a
// flat belt or rope, mu/sin(beta/2) for a V-belt with the groove angle beta;
// refused when mu * theta in the exponent exceeds 50.
ScriptResult effective_friction(const Val& mu, const Val& theta, const Val& beta);

namespace detail {
// The bolt group's steps one runtime operation at a time.
// eccentric_bolt_group takes them on doubles when the bolts are rows of two
// Floats and P and e Floats that pass its checks, and comes here for anything
// else.
ScriptResult eccentric_bolt_group_steps(const Val& bolts, const Val& P, const Val& e);
}  // namespace detail

}  // namespace me
