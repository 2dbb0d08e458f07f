// The module of SymPy-like functions: S, N, Abs, the fourteen elementary
// functions, sqrt, sign, prod, diff and Poly, called by name.
#pragma once

#include <span>
#include <string_view>

#include "engine/runtime/value.hpp"

namespace ov::sym {

// The function of that name (case-sensitive) on positional arguments;
// Unsupported "sympy.{}" for any other name.
rt::ScriptResult sym_call(std::string_view name, std::span<const rt::ScriptValue> args);

}  // namespace ov::sym
