// The per-thread work counter and limit.
//
// Binary + - * / and the comparisons < and <= count one unit each before they
// look at their operands; nothing else counts. Once the count passes the
// limit every counted operation fails with Unsupported "work limit" and the
// work_exceeded flag is set, so a budgeted computation stops at its next
// arithmetic step.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/runtime/error.hpp"

namespace ov::rt {

inline constexpr std::uint64_t no_work_limit = std::numeric_limits<std::uint64_t>::max();

struct WorkState {
  std::uint64_t counter = 0;
  std::uint64_t limit = no_work_limit;
  bool work_exceeded = false;
};

inline constinit thread_local WorkState work_state;

// The refusal path, out of line so the counting path stays one increment
// and one comparison.
[[gnu::cold]] Fallible<void> refuse_work();

inline Fallible<void> count_work() {
  if (++work_state.counter <= work_state.limit) [[likely]]
    return {};
  return refuse_work();
}

// Counted operations performed on this thread so far.
inline std::uint64_t work_counter() { return work_state.counter; }
inline std::uint64_t work_limit() { return work_state.limit; }
// Whether n more counted operations may run before the limit refuses one:
// a fast form that takes n steps at once counts them only when this holds.
inline bool work_admits(std::uint64_t n) {
  return work_state.counter <= work_state.limit && work_state.limit - work_state.counter >= n;
}
// The highest count at which a counted operation may still run.
inline void set_work_limit(std::uint64_t limit) { work_state.limit = limit; }
// Allows n further counted operations (saturating).
inline void allow_work(std::uint64_t n) {
  const std::uint64_t now = work_state.counter;
  set_work_limit(n > no_work_limit - now ? no_work_limit : now + n);
}
// Reads the work_exceeded flag and clears it.
inline bool take_work_exceeded() {
  const bool was = work_state.work_exceeded;
  work_state.work_exceeded = false;
  return was;
}

// Allows n further counted operations while it lives, then removes the limit,
// whatever way the scope is left.
class WorkBudget {
 public:
  explicit WorkBudget(std::uint64_t n) { allow_work(n); }
  ~WorkBudget() { set_work_limit(no_work_limit); }
  WorkBudget(const WorkBudget&) = delete;
  WorkBudget& operator=(const WorkBudget&) = delete;
};

}  // namespace ov::rt
