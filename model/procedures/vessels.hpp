// Pressure vessels: thin and thick walled vessels, shrink fits and rotating
// disks.
#pragma once

#include "model/framework/dispatch.hpp"
#include "model/framework/helpers.hpp"

namespace me {

// The dispatch rows of the pressure vessel capabilities.
std::span<const DispatchRow> vessels_procedures();

ScriptResult thin_walled_pressure_vessel(Val p, Val r, Val t, Val shape);
ScriptResult thick_walled_cylinder(Val p_inner, Val p_outer, Val a, Val b, Val r);
ScriptResult shrink_fit_pressure(Val delta, Val R, Val ro, Val E, Val ri);
ScriptResult rotating_disk_stresses(Val rho, Val omega, Val nu, Val ro, Val ri);

// The Lame stresses at a radius x over the constants (A, B), as function
// values: A - B/(x*x) and A + B/(x*x).
ScriptValue lame_radial_stress(const ScriptValue& A, const ScriptValue& B);
ScriptValue lame_hoop_stress(const ScriptValue& A, const ScriptValue& B);

}  // namespace me
