// The built-in functions abs, int, float, len, sum, zip, enumerate and dict,
// and the augmented assignment +=.
#pragma once

#include <cmath>
#include <optional>
#include <span>
#include <utility>

#include "engine/runtime/value.hpp"

namespace ov::rt {

ScriptResult builtin_abs(const ScriptValue& x);
ScriptResult builtin_int(const ScriptValue& x);
ScriptResult builtin_float(const ScriptValue& x);
ScriptResult builtin_len(const ScriptValue& x);
// The running total of sum() over floats: plain double addition with
// Neumaier's compensation, added in at the end unless it is zero or not
// finite.
class CompensatedSum {
 public:
  explicit CompensatedSum(double start = 0.0) : sum_(start) {}
  void add(double x) {
    const double t = sum_ + x;
    if (std::fabs(sum_) >= std::fabs(x))
      compensation_ += (sum_ - t) + x;
    else
      compensation_ += (x - t) + sum_;
    sum_ = t;
  }
  double total() const {
    return std::isfinite(compensation_) && compensation_ != 0.0 ? sum_ + compensation_ : sum_;
  }

 private:
  double sum_;
  double compensation_ = 0.0;
};

// sum(iterable, start); an absent start is the Int 0.
ScriptResult builtin_sum(const ScriptValue& iterable, const std::optional<ScriptValue>& start = std::nullopt);
ScriptResult builtin_zip(std::span<const ScriptValue> iterables);
ScriptResult builtin_enumerate(const ScriptValue& iterable);
// dict(source, **keywords): the keywords are (Str key, value) pairs in order.
ScriptResult builtin_dict(const ScriptValue& source, std::span<const std::pair<ScriptValue, ScriptValue>> keywords = {});
// target += operand: a list extended in place by a list or tuple (the result
// is the same list), anything else target + operand.
ScriptResult op_iadd(const ScriptValue& target, const ScriptValue& operand);

}  // namespace ov::rt
