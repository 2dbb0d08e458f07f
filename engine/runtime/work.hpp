// The per-thread work counter and limit.
//
// Binary + - * / and the comparisons < and <= count one unit each before they
// look at their operands; nothing else counts. Once the count passes the
// limit every counted operation fails with Unsupported "work limit" and the
// work_exceeded flag is set, so a budgeted computation stops at its next
// arithmetic step.
#pragma once

#include <cmath>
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

// The range note: set on this thread when a float multiplication, division
// or power of two finite, non-zero, normal operands gives a result that is
// infinite, subnormal or zero, so a value left the range of doubles on the
// way. An operand that is itself zero or subnormal notes nothing: a product
// with a value that has already decayed to zero is what it says.
inline constinit thread_local bool range_left = false;

// The rare case of note_range, out of line: r is not a normal double and
// neither operand is zero.
[[gnu::cold]] void note_range_cases(double x, double y, double r);

// Whether v is a normal double: finite, not zero and not subnormal.
[[gnu::always_inline]] inline bool normal_double(double v) {
  return std::fabs(v) >= std::numeric_limits<double>::min() && std::fabs(v) <= std::numeric_limits<double>::max();
}

// Notes x op y = r as above. A normal r costs one comparison; a zero
// operand, the common way to a zero result, is told apart inline.
[[gnu::always_inline]] inline double note_range(double x, double y, double r) {
  if (!normal_double(r)) [[unlikely]] {
    if (x != 0.0 && y != 0.0) note_range_cases(x, y, r);
  }
  return r;
}
// Whether x op y = r is a result that note_range notes, without a branch:
// for loops that note once at their end.
[[gnu::always_inline]] inline bool leaves_range(double x, double y, double r) {
  return !normal_double(r) & normal_double(x) & normal_double(y) & !std::isnan(r);
}

// x * y and x / y on doubles, noted as above.
[[gnu::always_inline]] inline double noted_product(double x, double y) { return note_range(x, y, x * y); }
[[gnu::always_inline]] inline double noted_quotient(double x, double y) { return note_range(x, y, x / y); }

// Leaves the range note as it was while it lives, from its start on: for
// steps whose overflow or underflow belongs to the method rather than to the
// values computed (a tolerance, a rotation that vanishes when its angle's
// tangent overflows). Started at once unless asked to wait for start().
class RangeNoteKept {
 public:
  explicit RangeNoteKept(bool started = true) : started_(started), was_(range_left) {}
  void start() {
    if (started_) return;
    started_ = true;
    was_ = range_left;
  }
  ~RangeNoteKept() {
    if (started_) range_left = was_;
  }
  RangeNoteKept(const RangeNoteKept&) = delete;
  RangeNoteKept& operator=(const RangeNoteKept&) = delete;

 private:
  bool started_;
  bool was_;
};

// Takes the range note back to where it stood when made, unless kept: for a
// fast form that may give up, after which the steps it stands for run from
// the start and note what they note.
class RangeNoteUndo {
 public:
  RangeNoteUndo() : was_(range_left) {}
  void keep() { kept_ = true; }
  ~RangeNoteUndo() {
    if (!kept_) range_left = was_;
  }
  RangeNoteUndo(const RangeNoteUndo&) = delete;
  RangeNoteUndo& operator=(const RangeNoteUndo&) = delete;

 private:
  bool was_;
  bool kept_ = false;
};

// Reads the range note and clears it.
inline bool take_range_left() {
  const bool was = range_left;
  range_left = false;
  return was;
}

}  // namespace ov::rt
