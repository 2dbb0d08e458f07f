// The math module's own numeric kernels on plain doubles: gamma and lgamma
// (Lanczos), the correctly rounded sum of fsum, the normal quantile of AS 241
// and the scaled, compensated Euclidean norm behind hypot and abs of a complex
// number. The C library's tgamma, lgamma and hypot are never used: these
// kernels fix every floating-point operation, so their results are the same
// wherever the C library's exp, log, pow, sin and cos agree.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "engine/runtime/error.hpp"

namespace ov::rt {

// Why a kernel gave no double.
enum class MathFailure : std::uint8_t {
  Domain,                  // Value "math domain error"
  Overflow,                // Overflow: a finite argument whose result is too large
  FsumInfinities,          // Value "-inf + inf in fsum"
  FsumOverflow,            // Overflow: a finite partial sum beyond the double range
  NegativeSigma,           // Value "sigma must be non-negative"
  ProbabilityOutOfRange,   // Value "p must be in the range 0.0 < p < 1.0"
};

using MathResult = std::expected<double, MathFailure>;

// The runtime error a kernel's failure becomes.
ScriptError math_failure_error(MathFailure failure);

// Gamma of x. Domain failure at -inf, at zero and at the negative integers;
// Overflow when a finite x gives an infinite result.
MathResult gamma_f64(double x);

// The natural logarithm of abs(gamma(x)). Domain failure at the integers
// <= 0; Overflow when a finite x gives an infinite result.
MathResult lgamma_f64(double x);

// The correctly rounded sum of doubles (Shewchuk's partials), with CPython's
// rules for the non-finite: a NaN item makes the sum NaN, infinities of one
// sign make it that infinity, infinities of both signs fail with
// FsumInfinities, and a finite running sum that leaves the double range fails
// with FsumOverflow at the item that took it there. Items are added one at a
// time, so a caller converting values to doubles as it goes reports the first
// failure in item order, as CPython does.
class FsumAccumulator {
 public:
  std::expected<void, MathFailure> add(double item);
  // The sum of the items added so far; 0.0 when there are none.
  MathResult sum() const;

 private:
  // Non-overlapping partials in increasing magnitude; their exact sum is the
  // sum of the finite items added since the last non-finite one. They stay
  // in the accumulator itself while they fit, as they do for the few items
  // of most sums, and move to the heap only past that.
  static constexpr std::size_t inline_partials = 32;
  const double* partials() const { return on_heap_ ? heap_.data() : inline_.data(); }
  double* partials() { return on_heap_ ? heap_.data() : inline_.data(); }
  void push_partial(double x);

  std::array<double, inline_partials> inline_;
  std::vector<double> heap_;
  std::size_t count_ = 0;
  bool on_heap_ = false;
  // The sum of the non-finite items, and of the infinite ones alone (a NaN
  // there means infinities of both signs).
  double special_sum_ = 0.0;
  double inf_sum_ = 0.0;
};

// FsumAccumulator over a whole span: the first failure, or the sum.
MathResult fsum_f64(std::span<const double> items);

// The quantile at probability p of the normal distribution with mean mu and
// standard deviation sigma (Wichura's AS 241, PPND16). sigma < 0 fails with
// NegativeSigma, then p <= 0 or p >= 1 with ProbabilityOutOfRange; a NaN p
// passes and gives NaN. A zero sigma is accepted and gives the mean.
MathResult normal_inv_cdf_f64(double p, double mu, double sigma);

// sqrt(x*x + y*y) without intermediate overflow or underflow and within about
// half an ulp. An infinity wins over a NaN; a NaN otherwise gives NaN.
double euclidean_norm_f64(double x, double y);

}  // namespace ov::rt
