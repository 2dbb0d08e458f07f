#include "engine/runtime/work.hpp"

namespace ov::rt {

double note_range_cases(double x, double y, double r) {
  if (!std::isnormal(x) || !std::isnormal(y) || std::isnan(r)) return r;
  if (std::isinf(r)) {
    range_left |= range_overflow;
    return r;
  }
  range_left |= range_underflow;
  switch (underflow_as) {
    case UnderflowAs::result: break;
    case UnderflowAs::zero: return std::copysign(0.0, r);
    case UnderflowAs::least_normal: return std::copysign(std::numeric_limits<double>::min(), r);
  }
  return r;
}

Fallible<void> refuse_work() {
  work_state.work_exceeded = true;
  return fail(ScriptError::unsupported("work limit"));
}

}  // namespace ov::rt
