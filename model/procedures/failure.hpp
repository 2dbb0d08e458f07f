// Failure theories: the safety factors of a brittle material under plane
// stress.
#pragma once

#include "model/framework/dispatch.hpp"
#include "model/framework/helpers.hpp"

namespace me {

// The dispatch rows of the failure theory capabilities.
std::span<const DispatchRow> failure_procedures();

ScriptResult brittle_failure_mohr(Val sA, Val sB, Val Sut, Val Suc);

}  // namespace me
