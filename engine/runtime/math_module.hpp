// The math module as the procedures call it: one entry for the 32 functions
// of one argument, and fsum, atan2, hypot and the normal quantile.
#pragma once

#include <string_view>

#include "engine/runtime/value.hpp"

namespace ov::rt {

// math.<name>(x) for the 32 names (exp, log, sin, ..., isfinite); any other
// name fails with Unsupported "math.<name>".
ScriptResult math_call(std::string_view name, const ScriptValue& x);
ScriptResult math_fsum(const ScriptValue& iterable);
ScriptResult math_atan2(const ScriptValue& y, const ScriptValue& x);
ScriptResult math_hypot(const ScriptValue& x, const ScriptValue& y);
// statistics.NormalDist(mu, sigma).inv_cdf(p)
ScriptResult normal_inv_cdf(const ScriptValue& p, const ScriptValue& mu, const ScriptValue& sigma);

}  // namespace ov::rt
