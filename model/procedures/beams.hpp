// Beams: single prismatic spans on simple supports, cantilevers, propped
// cantilevers and beams built in at both ends, under point, uniform and
// triangular loads, and a simply supported span with several point loads.
#pragma once

#include "model/framework/dispatch.hpp"
#include "model/framework/helpers.hpp"

namespace me {

// The dispatch rows of the beam capabilities.
std::span<const DispatchRow> beams_procedures();

// The check every single-span beam makes after its span and load: "E and I
// must be a positive number" unless both are finite and above zero.
Fallible<void> require_e_and_i(const Val& E, const Val& I);

ScriptResult simply_supported_beam_udl(Val L, Val w, Val E, Val I);
ScriptResult simply_supported_beam_point_load(Val L, Val P, Val a, Val E, Val I);
ScriptResult simply_supported_beam_point_loads(Val L, Val x, Val P);
ScriptResult cantilever_udl(Val L, Val w, Val E, Val I);
ScriptResult cantilever_triangular_load(Val L, Val w, Val E, Val I);
ScriptResult cantilever_point_load(Val L, Val P, Val E, Val I, Val a);
ScriptResult propped_cantilever_udl(Val L, Val w, Val E, Val I);
ScriptResult propped_cantilever_point_load(Val L, Val P, Val a, Val E, Val I);
ScriptResult fixed_fixed_beam_udl(Val L, Val w, Val E, Val I);
ScriptResult fixed_fixed_beam_point_load(Val L, Val P, Val a, Val E, Val I);

namespace detail {
// The steps of the span under several point loads one runtime operation at a
// time. simply_supported_beam_point_loads takes them on doubles when L is a
// Float and x and P are lists of Floats that pass its checks, and comes here
// for anything else.
ScriptResult simply_supported_beam_point_loads_steps(const Val& L, const Val& x, const Val& P);
}  // namespace detail

}  // namespace me
