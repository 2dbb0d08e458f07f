// The value of an expression at a point, as the symbolic functions N and sign
// compute it: the C library's functions on doubles, without the finiteness
// test of expr_eval_f64 (exp(1000) is inf, log(0) is -inf), and with integer
// exponents clamped to the 32-bit range.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string_view>

#include "engine/symbolic/expr.hpp"

namespace ov::sym {

// DivisionByZero: 0 to a negative power, csc or cot where sin is 0.
// NoValue: a symbol without a value, zoo, nan. NotReal: an even root or
// fractional power of a negative number, asin or acos beyond 1, log of a
// negative number.
enum class EvalFailure : std::uint8_t { DivisionByZero, NoValue, NotReal };

using SymbolLookup = std::function<std::optional<double>(std::string_view)>;

std::expected<double, EvalFailure> eval_at_point(const Expr& e, const SymbolLookup& symbol_lookup = {});

}  // namespace ov::sym
