// The check wrapper every procedure shares: it turns the body's outcome into
// the native hook's result, runs the body a second time from a dictionary of
// the given inputs, and measures how far the two runs differ. The engine shows
// outputs only when that residual is at most 1e-9. With OV_DEBUG set in the
// environment, the wrapper writes its diagnostics to standard error.
#pragma once

#include <string>
#include <string_view>

#include "model/framework/dispatch.hpp"

namespace me {

// The message for a body run whose values left the range of doubles.
inline constexpr std::string_view range_message =
    "the inputs are too large or too small to compute with (an intermediate value leaves the range of "
    "double-precision numbers)";

// The hook result for the body's outcome. The range message when the body's
// run raised the runtime's range note (cleared before the body runs) or
// failed with an error that says a value left the range of doubles; else a
// validation message for a Value error, not handled for any other error or a
// result that is not a dict, and otherwise the outputs in the body's order
// with the residual of a rerun. An output that is not a finite number makes
// the residual +inf, so such an answer is never shown.
NativeResult check_procedure(const DispatchEntry& entry, ScriptResult outcome, const InputMap& inputs);

// The relative distance between one output of two runs: 0.0 for equal texts
// and flags, the largest distance of paired items for lists of one length,
// |x - y| / max(|x|, |y|) for numbers, +inf for anything else.
ScriptResult residual_between(const ScriptValue& a, const ScriptValue& b);

// A double in plain decimal notation: the shortest digits that read back,
// without an exponent ("0.000000002", "3", "inf", "NaN").
std::string plain_decimal(double x);

}  // namespace me
