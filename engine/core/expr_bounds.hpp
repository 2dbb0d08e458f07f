// Evaluation of formula trees with a running bound on the rounding error, and
// the tests built on it: whether a value can be trusted, its order of
// magnitude and sign when the value itself underflows, overflows or cancels.
// All are pure functions of the tree and the bindings.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/num_expr.hpp"

namespace ov::core {

// A value as eval_near_branch_points computes it (powers without the
// cube-root shortcut) with an upper estimate of its absolute error; err may be +inf.
struct BoundedValue {
  double re = 0.0;
  double im = 0.0;
  double err = 0.0;
};

// eval_complex, with the argument of an arc sine or arc cosine that only
// rounding separates from +-1 read as +-1: beyond +-1 by no more than the
// argument's bound, or short of it by no more than that bound and 4 epsilon.
// The argument of a Lambert W function short of -1/e the same way.
std::expected<ComplexValue, std::string> eval_near_branch_points(const NumExpr& expr, const Bindings& bindings);

// Whether an arc sine or arc cosine of the tree has an argument farther from
// +-1 than 4 epsilon but within its bound of it, on either side: a
// cancellation of larger values leaves it unknown whether the angle is the
// end, a real angle next to it or none, and the value keeps only the digits
// its bound leaves (some at pi and +-pi/2, none at an arc cosine of 1).
bool argument_doubtful_at_an_end(const NumExpr& expr, const Bindings& bindings);

// The value with its error bound, or eval_complex's message. The value is
// that of eval_near_branch_points.
std::expected<BoundedValue, std::string> eval_bounded(const NumExpr& expr, const Bindings& bindings);

// Whether the error bound is at most half the value's modulus (or both are 0).
bool is_well_determined(const Bindings& bindings, const NumExpr& expr);

// log10 of the modulus of a finite nonzero value.
std::optional<double> log10_magnitude(const Bindings& bindings, const NumExpr& expr);

// The decimal exponent of the value's true magnitude, estimated from the
// tree's structure when the value itself is out of reach.
std::optional<double> log10_estimate(const NumExpr& expr, const Bindings& bindings);

// +1 or -1 from the value, or from the tree's structure when the value is
// not finite or cancels.
std::optional<double> sign_of(const NumExpr& expr, const Bindings& bindings);

// Whether at least one digit of the value survives double precision.
bool value_is_reliable(const NumExpr& expr, const Bindings& bindings);

// Whether a node of one of these functions occurs anywhere in the tree.
bool contains_function(const NumExpr& expr, std::span<const NumFunction> codes);

// Whether a log1p node occurs anywhere in the tree.
bool contains_log1p(const NumExpr& expr);

// The sum of real terms with the symbol set to a trial value, and the sum of
// their bounds; nothing when a term fails or is not a finite real.
std::optional<std::pair<double, double>> residual_sum_at(const std::vector<NumExpr>& terms, const Bindings& bindings,
                                                         std::string_view symbol, double trial);

}  // namespace ov::core
