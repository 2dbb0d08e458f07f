#include "engine/runtime/work.hpp"

namespace ov::rt {

Fallible<void> refuse_work() {
  work_state.work_exceeded = true;
  return fail(ScriptError::unsupported("work limit"));
}

}  // namespace ov::rt
