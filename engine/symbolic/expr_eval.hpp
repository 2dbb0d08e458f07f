// Numeric evaluation of an expression in doubles with the C library's
// functions, or the reason there is no real value.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/symbolic/expr.hpp"

namespace ov::sym {

// NoValue: no finite value (an unknown symbol, zoo, nan, 0 to a negative
// power, log(0), a rational beyond the doubles, an infinite or NaN
// intermediate). NotReal: no real value (an even root or fractional power of
// a negative number, asin or acos beyond 1, log of a negative number).
enum class EvalFailure : std::uint8_t { NoValue, NotReal };

// The value of a symbol, or none.
using SymbolLookup = std::function<std::optional<double>(std::string_view)>;

// A walk over the expression: sums and products accumulate in stored order;
// every result is tested for being finite except an integer power (pow(t, n)
// as the library gives it, so pi**1000 is inf) and a square root.
std::expected<double, EvalFailure> expr_eval_f64(const Expr& e, const SymbolLookup& lookup = {});

}  // namespace ov::sym
