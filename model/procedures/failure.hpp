// Failure theories: the yield safety factors of a ductile material and the
// safety factors of a brittle material under plane stress.
#pragma once

#include "model/framework/dispatch.hpp"
#include "model/framework/helpers.hpp"

namespace me {

// The dispatch rows of the failure theory capabilities.
std::span<const DispatchRow> failure_procedures();

ScriptResult yield_criteria_safety_factor(Val Sy, Val sx, Val sy, Val sz, Val txy, Val tyz, Val tzx);
ScriptResult brittle_failure_mohr(Val sA, Val sB, Val Sut, Val Suc);

}  // namespace me
