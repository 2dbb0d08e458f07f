// Torsion: circular shafts, solid and hollow, in elastic torsion; the torque
// and smallest solid shaft of a power transmission; shafts of several
// segments in series; and a shaft built in at both ends.
#pragma once

#include "model/framework/dispatch.hpp"
#include "model/framework/helpers.hpp"

namespace me {

// The dispatch rows of the torsion capabilities.
std::span<const DispatchRow> torsion_procedures();

ScriptResult solid_shaft_torsion(Val T, Val d, Val L, Val G);
ScriptResult hollow_shaft_torsion(Val T, Val D, Val d, Val L, Val G);
ScriptResult shaft_power_transmission(Val P, Val n, Val tau_allow);
ScriptResult stepped_shaft_twist(Val T, Val lengths, Val diameters, Val G);
ScriptResult statically_indeterminate_shaft(Val T0, Val a, Val b, Val d1, Val d2, Val G);

// The finished outputs of a circular shaft in elastic torsion under the
// torque T: outer diameter D, length L, shear modulus G and inner diameter d
// (0.0 for a solid shaft), all in SI.
ScriptResult circular_shaft_torsion(const Val& T, const Val& D, const Val& L, const Val& G, const Val& d);

}  // namespace me
