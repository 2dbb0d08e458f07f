#include "engine/runtime/work.hpp"

namespace ov::rt {

void note_range_cases(double x, double y, double r) {
  if (std::isnormal(x) && std::isnormal(y) && !std::isnan(r)) range_left = true;
}

Fallible<void> refuse_work() {
  work_state.work_exceeded = true;
  return fail(ScriptError::unsupported("work limit"));
}

}  // namespace ov::rt
