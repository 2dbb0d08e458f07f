// Vibrations: single-degree-of-freedom systems (natural frequency, damping,
// free and forced response, transmissibility and isolator design).
#pragma once

#include "model/framework/dispatch.hpp"
#include "model/framework/helpers.hpp"

namespace me {

// The dispatch rows of the vibration capabilities.
std::span<const DispatchRow> vibrations_procedures();

ScriptResult sdof_natural_frequency(Val m, Val k);
ScriptResult damped_sdof_parameters(Val m, Val c, Val k);
ScriptResult sdof_free_response(Val m, Val c, Val k, Val x0, Val v0, Val t);
ScriptResult forced_vibration_amplitude(Val m, Val c, Val k, Val F0, Val omega);
ScriptResult rotating_unbalance_response(Val M, Val mu, Val e, Val k, Val c, Val omega);
ScriptResult vibration_transmissibility(Val zeta, Val r);
ScriptResult vibration_isolator_design(Val m, Val omega, Val TR);

// The standard acceleration of gravity, 9.80665 m/s^2.
Val standard_gravity();

}  // namespace me
