// The math module as the procedures call it: one entry for the 32 functions
// of one argument, and fsum, atan2, hypot and the normal quantile.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/runtime/value.hpp"

namespace ov::rt {

// The 32 functions of one argument.
enum class MathFunction : std::uint8_t {
  Exp, Log, Sin, Cos, Tan, Erf,
  Sqrt, Log2, Asin, Acos, Atan, Sinh, Cosh, Tanh, Fabs, Ceil, Erfc,
  Floor, Trunc, Expm1, Log10, Log1p, Asinh, Acosh, Atanh, Isnan, Isinf, Gamma,
  Lgamma,
  Radians, Degrees,
  Isfinite,
};

namespace detail {
struct NamedMathFunction {
  std::string_view name;
  MathFunction function;
};
inline constexpr std::array<NamedMathFunction, 32> math_names = {{
    {"exp", MathFunction::Exp},         {"log", MathFunction::Log},         {"sin", MathFunction::Sin},
    {"cos", MathFunction::Cos},         {"tan", MathFunction::Tan},         {"erf", MathFunction::Erf},
    {"sqrt", MathFunction::Sqrt},       {"log2", MathFunction::Log2},       {"asin", MathFunction::Asin},
    {"acos", MathFunction::Acos},       {"atan", MathFunction::Atan},       {"sinh", MathFunction::Sinh},
    {"cosh", MathFunction::Cosh},       {"tanh", MathFunction::Tanh},       {"fabs", MathFunction::Fabs},
    {"ceil", MathFunction::Ceil},       {"erfc", MathFunction::Erfc},       {"floor", MathFunction::Floor},
    {"trunc", MathFunction::Trunc},     {"expm1", MathFunction::Expm1},     {"log10", MathFunction::Log10},
    {"log1p", MathFunction::Log1p},     {"asinh", MathFunction::Asinh},     {"acosh", MathFunction::Acosh},
    {"atanh", MathFunction::Atanh},     {"isnan", MathFunction::Isnan},     {"isinf", MathFunction::Isinf},
    {"gamma", MathFunction::Gamma},     {"lgamma", MathFunction::Lgamma},   {"radians", MathFunction::Radians},
    {"degrees", MathFunction::Degrees}, {"isfinite", MathFunction::Isfinite},
}};
}  // namespace detail

// The function of a name, or nullopt. A constant name is resolved while the
// program is compiled.
constexpr std::optional<MathFunction> math_function(std::string_view name) {
  for (const detail::NamedMathFunction& entry : detail::math_names) {
    if (entry.name == name) return entry.function;
  }
  return std::nullopt;
}

// math.<f>(x) of a function already resolved.
ScriptResult math_apply(MathFunction f, const ScriptValue& x);

// math.<name>(x) for the 32 names (exp, log, sin, ..., isfinite); any other
// name fails with Unsupported "math.<name>". Resolves the name on every call.
ScriptResult math_call(std::string_view name, const ScriptValue& x);
ScriptResult math_fsum(const ScriptValue& iterable);
ScriptResult math_atan2(const ScriptValue& y, const ScriptValue& x);
ScriptResult math_hypot(const ScriptValue& x, const ScriptValue& y);
// statistics.NormalDist(mu, sigma).inv_cdf(p)
ScriptResult normal_inv_cdf(const ScriptValue& p, const ScriptValue& mu, const ScriptValue& sigma);

}  // namespace ov::rt
