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
// not a normal double, so a value left the range of doubles on the way. Its
// bits say which way: range_overflow for an infinite result, range_underflow
// for a subnormal or zero one. An operand that is itself zero or subnormal
// notes nothing: a product with a value that has already decayed to zero is
// what it says.
inline constexpr std::uint8_t range_overflow = 1;
inline constexpr std::uint8_t range_underflow = 2;
inline constinit thread_local std::uint8_t range_left = 0;

// What an underflowed result stands as: the result itself, or one end of the
// interval its exact value lies in. A product, quotient or power below the
// normal doubles is rounded to a multiple of the least subnormal double, so
// its exact value lies within that step of it: the lower end is the result
// one step nearer zero (zero at the least), the upper end one step further,
// both of the result's sign. A run with each end in turn tells whether
// anything computed afterwards depends on the digits that were lost; two
// runs that take the ends in turn, one result the lower and the next the
// upper, tell it where two lost values meet in a difference. In such runs a
// result of a subnormal operand below the normal doubles moves too, so that
// no later rounding hides the change.
enum class UnderflowAs : std::uint8_t { result, lower, upper, lower_first, upper_first };
inline constinit thread_local UnderflowAs underflow_as = UnderflowAs::result;
// In the runs that take the ends in turn: whether the next result takes the
// other end than the run's first.
inline constinit thread_local bool underflow_turn = false;

// The rare case of note_range, out of line: r is not a normal double and
// neither operand is zero. Notes it and gives the value that stands for r.
[[gnu::cold]] double note_range_cases(double x, double y, double r);

// Whether v is a normal double: finite, not zero and not subnormal.
[[gnu::always_inline]] inline bool normal_double(double v) {
  return std::fabs(v) >= std::numeric_limits<double>::min() && std::fabs(v) <= std::numeric_limits<double>::max();
}

// Whether v lies below the normal doubles (not zero): a value that has lost
// digits already, refused as an input wherever it is given.
[[gnu::always_inline]] inline bool subnormal_double(double v) { return std::fpclassify(v) == FP_SUBNORMAL; }

// Notes x op y = r as above and gives the value that stands for r: r itself
// unless an underflow stands as something else. A normal r costs one
// comparison; a zero operand, the common way to a zero result, is told apart
// inline.
[[gnu::always_inline]] inline double note_range(double x, double y, double r) {
  if (!normal_double(r)) [[unlikely]] {
    if (x != 0.0 && y != 0.0) return note_range_cases(x, y, r);
  }
  return r;
}

// x * y and x / y on doubles, noted as above.
[[gnu::always_inline]] inline double noted_product(double x, double y) { return note_range(x, y, x * y); }
[[gnu::always_inline]] inline double noted_quotient(double x, double y) { return note_range(x, y, x / y); }

// Leaves the range note as it was, and underflowed results as they are,
// while it lives, from its start on: for steps whose overflow or underflow
// belongs to the method rather than to the values computed (a tolerance, a
// rotation that vanishes when its angle's tangent overflows). Started at
// once unless asked to wait for start().
class RangeNoteKept {
 public:
  explicit RangeNoteKept(bool started = true) {
    if (started) start();
  }
  void start() {
    if (started_) return;
    started_ = true;
    was_ = range_left;
    underflow_was_ = underflow_as;
    underflow_as = UnderflowAs::result;
  }
  ~RangeNoteKept() {
    if (!started_) return;
    range_left = was_;
    underflow_as = underflow_was_;
  }
  RangeNoteKept(const RangeNoteKept&) = delete;
  RangeNoteKept& operator=(const RangeNoteKept&) = delete;

 private:
  bool started_ = false;
  std::uint8_t was_ = 0;
  UnderflowAs underflow_was_ = UnderflowAs::result;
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
  std::uint8_t was_;
  bool kept_ = false;
};

// Underflowed results stand as `as` while it lives.
class UnderflowStandsAs {
 public:
  explicit UnderflowStandsAs(UnderflowAs as) : was_(underflow_as) {
    underflow_as = as;
    underflow_turn = false;
  }
  ~UnderflowStandsAs() { underflow_as = was_; }
  UnderflowStandsAs(const UnderflowStandsAs&) = delete;
  UnderflowStandsAs& operator=(const UnderflowStandsAs&) = delete;

 private:
  UnderflowAs was_;
};

// Reads the range note and clears it.
inline std::uint8_t take_range_left() {
  const std::uint8_t was = range_left;
  range_left = 0;
  return was;
}

}  // namespace ov::rt
