#include "engine/runtime/work.hpp"

#include <algorithm>

namespace ov::rt {

namespace {

constexpr double least_subnormal = std::numeric_limits<double>::denorm_min();

}  // namespace

double note_range_cases(double x, double y, double r) {
  if (std::isnan(r) || !std::isfinite(x) || !std::isfinite(y)) return r;
  // An overflow of finite operands loses the value whatever they are: one of
  // them subnormal (itself an underflow, which may be let stand) still leaves
  // the doubles here.
  if (std::isinf(r)) {
    range_left |= range_overflow;
    return r;
  }
  if (std::isnormal(x) && std::isnormal(y)) range_left |= range_underflow;
  // While the ends of an interval stand in, a result of a subnormal operand
  // moves too: otherwise a step that rounds the moved value away again
  // would hide what it carries.
  bool lower = false;
  switch (underflow_as) {
    case UnderflowAs::result: return r;
    case UnderflowAs::lower: lower = true; break;
    case UnderflowAs::upper: lower = false; break;
    case UnderflowAs::lower_first:
    case UnderflowAs::upper_first:
      lower = (underflow_as == UnderflowAs::lower_first) != underflow_turn;
      underflow_turn = !underflow_turn;
      break;
  }
  return lower ? std::copysign(std::max(std::fabs(r) - least_subnormal, 0.0), r)
               : std::copysign(std::fabs(r) + least_subnormal, r);
}

Fallible<void> refuse_work() {
  work_state.work_exceeded = true;
  return fail(ScriptError::unsupported("work limit"));
}

}  // namespace ov::rt
