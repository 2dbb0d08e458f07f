// The check wrapper every procedure shares: it turns the body's outcome into
// the native hook's result, runs the body a second time from a dictionary of
// the given inputs, and measures how far the two runs differ. The engine shows
// outputs only when that residual is at most 1e-9. With OV_DEBUG set in the
// environment, the wrapper writes its diagnostics to standard error.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/answer.hpp"
#include "model/framework/dispatch.hpp"

namespace me {

// The message for a body run whose values left the range of doubles, the
// engine's own.
inline constexpr std::string_view range_message = ov::core::range_message;

// The hook result for the body's outcome. The range message when the body's
// run (the runtime's range note cleared before it) failed with an error that
// says a value left the range of doubles, raised the note for an overflow,
// or raised it for an underflow and its outputs depend on the values lost
// (underflow_bracketed); else a validation message for a Value error, not
// handled for any other error or a result that is not a dict, and otherwise
// the outputs in the body's order with the residual of a rerun. An output
// that is not a finite number is the range message when every input number
// is finite, and otherwise makes the residual +inf, so such an answer is
// never shown.
NativeResult check_procedure(const DispatchEntry& entry, ScriptResult outcome, const InputMap& inputs);

// Whether the outputs of a run that raised the range note for underflows
// only do not depend on the values lost: `run`, the same body call again,
// with every underflowed result standing as the lower end of the interval
// its exact value lies in (one least subnormal step nearer zero), then as
// the upper end, then as each end in turn starting with the lower, then
// with the upper, gives the same outputs in the same order, each number
// within a relative 1e-11 of the first run's, lists item by item and any
// other value equal; and no run fails or overflows. The note the runs raise is cleared.
bool underflow_bracketed(const ScriptValue& outputs, const std::function<ScriptResult()>& run);

// Whether some number among the inputs (a quantity, an item of a list or a
// matrix, the weight of an edge) is below the normal doubles and not zero:
// such an input has lost digits before any step.
bool input_below_normal(const InputMap& inputs);

// The relative distance between one output of two runs: 0.0 for equal texts
// and flags, the largest distance of paired items for lists of one length,
// |x - y| / max(|x|, |y|) for numbers, +inf for anything else.
ScriptResult residual_between(const ScriptValue& a, const ScriptValue& b);

// A double in plain decimal notation: the shortest digits that read back,
// without an exponent ("0.000000002", "3", "inf", "NaN").
std::string plain_decimal(double x);

}  // namespace me
