// Statics: cable tensions, resultants of concurrent forces and the moment of
// a force about a point, with the sine and cosine in degrees they share.
#pragma once

#include "model/framework/dispatch.hpp"
#include "model/framework/helpers.hpp"

namespace me {

// The dispatch rows of the statics capabilities.
std::span<const DispatchRow> statics_procedures();

ScriptResult two_cable_equilibrium(Val W, Val alpha, Val beta);
ScriptResult resultant_of_concurrent_forces(Val F, Val theta);
ScriptResult moment_of_a_force(Val Fx, Val Fy, Val x, Val y, Val x0, Val y0);

// The sine and cosine of an angle in degrees, exact at the quarter turns.
Val sin_degrees(const Val& theta);
Val cos_degrees(const Val& theta);

}  // namespace me
