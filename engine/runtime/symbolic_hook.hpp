// Symbolic values in the runtime's arithmetic and methods.
//
// Expr and Poly values take part in + - * / ** and unary minus, and Expr
// values answer subs, diff, evalf and expand. All of it needs only the
// expression core below the runtime; the module of symbolic functions
// (S, N, diff, ...) beside it uses these entries.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/runtime/value.hpp"
#include "engine/symbolic/expr.hpp"
#include "engine/symbolic/poly.hpp"

namespace ov::rt {

// The symbolic case of + - * / **: nullopt ("not mine") unless an operand is
// an Expr or a Poly. op is "+", "-", "*", "/" or "**".
std::optional<ScriptResult> sym_binary_op(const ScriptValue& left, const ScriptValue& right, std::string_view op);

// -x of an Expr or a Poly.
ScriptResult symbolic_negate(const ScriptValue& x);

// A Poly gives its polynomial's expression, anything else value_as_expr;
// Type "cannot use {} as an expression" when there is none.
Fallible<sym::Expr> value_to_expr(const ScriptValue& value);

// The polynomial of a value in `generator`, or none: a Poly in that
// generator with rational coefficients as it is; any other value, a Poly in
// another generator included, through its expression.
std::optional<sym::Poly> value_to_poly(const ScriptValue& value, const std::string& generator);

inline ScriptValue new_expr_value(const sym::Expr& e) { return ScriptValue::from_expr(e); }

// Argument 0, or Type "sympy.{}() missing an argument".
ScriptResult first_argument(std::string_view name, std::span<const ScriptValue> args);

// The name of a variable: a Str's text or a Symbol's name; Type "a variable
// is expected" otherwise.
Fallible<std::string> expect_variable(const ScriptValue& value);

// The module function N: an Int or Float as a Float; otherwise the value of
// its expression, the Complex (nan, nan) where it has no real value and the
// Float NaN where it has none at all.
ScriptResult sym_numeric(const ScriptValue& x);

// The module function diff(f, var, [count], var, [count], ...). A count runs
// at most max_diff_count differentiations.
ScriptResult sym_diff(std::span<const ScriptValue> args);
inline constexpr double max_diff_count = 64;

}  // namespace ov::rt
