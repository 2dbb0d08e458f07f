#include "engine/runtime/work.hpp"

namespace ov::rt {

Fallible<void> refuse_work() {
  work_state.exceeded = true;
  return fail(ScriptError::unsupported("work limit"));
}

}  // namespace ov::rt
