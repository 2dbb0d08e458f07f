// Columns: the Euler buckling load with the effective length of the end
// conditions, the Johnson parabola for intermediate columns and the secant
// formula for an eccentric load.
#pragma once

#include "model/framework/dispatch.hpp"
#include "model/framework/helpers.hpp"

namespace me {

// The dispatch rows of the column capabilities.
std::span<const DispatchRow> columns_procedures();

// The theoretical effective-length factor K of the end conditions:
// "pinned-pinned" 1.0, "fixed-free" 2.0, "fixed-fixed" 0.5, and for
// "fixed-pinned" (and any other value) pi / x with x the root of tan x = x
// between pi and 1.5 pi.
ScriptResult effective_length_factor(const Val& ends);

ScriptResult euler_buckling(Val E, Val I, Val L, Val ends, Val A);
ScriptResult johnson_column(Val Sy, Val E, Val L, Val r, Val ends, Val A);
ScriptResult secant_column(Val P, Val e, Val L, Val A, Val I, Val c, Val E);

}  // namespace me
