/*
 * Rations the solves that figures make beyond the user's own answer. A FigureSampler is limited
 * three ways: a count cap, a work allowance derived from the measured cost of one solve, and a
 * time window measured from when make_sampler created it. sample_solve runs its first solve
 * without a work limit to learn that cost. Each later solve runs under a LimitedSolve step and
 * adds its work to the totals. Figure code calls evaluations_left to size its sampling up front
 * and gate_holds to stop early. answer_outputs and sampled_number turn a solved answer into output
 * records and a single number.
 */
#include "engine/figures/sampler.hpp"

#include <algorithm>
#include <limits>

#include "engine/runtime/work.hpp"

namespace ov::fig {

namespace {

constexpr std::uint64_t max_u64 = std::numeric_limits<std::uint64_t>::max();

// Adding past the top returns the maximum instead of wrapping: b > max - a is exactly the overflow
// case.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return b > max_u64 - a ? max_u64 : a + b; }
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t out = 0;
  // GCC/Clang builtin: reports overflow of a * b, and an overflowing product becomes the maximum.
  return __builtin_mul_overflow(a, b, &out) ? max_u64 : out;
}

// Sets the work limit for one solve and puts it back however the solve ends.
class LimitedSolve {
 public:
  explicit LimitedSolve(std::uint64_t step) {
    rt::allow_work(step);
    // The exceeded flag is taken once before the solve, so the flag taken after it in sample_solve
    // reflects only this solve.
    rt::take_work_exceeded();
  }
  // The destructor lifts the limit, so the work limit is removed even when the solve throws.
  ~LimitedSolve() { rt::set_work_limit(rt::no_work_limit); }
  LimitedSolve(const LimitedSolve&) = delete;
  LimitedSolve& operator=(const LimitedSolve&) = delete;
};

}  // namespace

FigureEnv production_env() {
  return {[](const core::Engine& engine, std::string_view key, const core::RequestInputs& inputs,
             const std::optional<std::string>& target) { return core::solve(engine, key, inputs, target); },
          [] { return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch()); }};
}

std::uint64_t FigureSampler::count_cap() const {
  // The larger max_figure_budget applies only when a time per solve is known and the measured cost
  // is at least 20000 work units.
  return ms && cost && *cost >= 20000 ? max_figure_budget : budget;
}

std::uint64_t FigureSampler::allowance() const {
  const std::uint64_t c = cost.value_or(0);
  if (ms) {
    // With a time per solve, the allowance is min(450 / ms, 400) solves at the measured cost: ms =
    // 3 and c = 10000 give 150 solves and 1,500,000 work. ms = 0 yields infinity and so 400
    // solves, while a negative ms or NaN is caught by the test below and gives 0.
    const double solves = std::min(450.0 / *ms, 400.0);
    const double work = solves * static_cast<double>(c);
    if (!(work >= 0.0)) return 0;
    // 2^64 and above cannot be cast, so the maximum is returned instead.
    if (work >= 18446744073709551616.0) return max_u64;
    return static_cast<std::uint64_t>(work);
  }
  // Without a time per solve, the allowance is 1.5 times cost times budget, saturating: c = 2000
  // and budget 10 give 30000.
  return saturating_mul(saturating_mul(c, budget), 3) / 2;
}

std::uint64_t FigureSampler::remaining() const {
  const std::uint64_t a = allowance();
  // remaining() is 0 rather than wrapping once the used work passes the allowance.
  return work_used > a ? 0 : a - work_used;
}

std::uint64_t FigureSampler::elapsed_us() const {
  const std::chrono::nanoseconds now = env->clock();
  // A clock reading at or before the start counts as no time elapsed.
  if (now <= start) return 0;
  return static_cast<std::uint64_t>((now - start).count()) / 1000;
}

bool FigureSampler::gate_holds() const {
  if (count >= count_cap()) return true;
  // The work test applies only after the first solve has set cost.
  if (cost && allowance() <= work_used) return true;
  return elapsed_us() >= figure_window_us;
}

FigureSampler make_sampler(const FigureEnv& env, const core::Engine& engine, std::string key,
                           std::optional<std::string> target, std::uint64_t budget, std::optional<double> ms) {
  FigureSampler sampler;
  sampler.env = &env;
  sampler.start = env.clock();
  sampler.engine = &engine;
  sampler.key = std::move(key);
  sampler.target = std::move(target);
  sampler.budget = budget;
  sampler.ms = ms;
  return sampler;
}

std::optional<core::Answer> sample_solve(FigureSampler& sampler, const core::RequestInputs& inputs) {
  // exceeded is cleared first, so a call stopped by the gate or the first unlimited solve never
  // reports an earlier overrun.
  sampler.exceeded = false;
  if (sampler.gate_holds()) return std::nullopt;
  ++sampler.count;
  const std::uint64_t before = rt::work_counter();
  std::optional<core::Answer> answer;
  if (!sampler.cost) {
    answer = sampler.env->solve(*sampler.engine, sampler.key, inputs, sampler.target);
    const std::uint64_t work = rt::work_counter() - before;
    // The first solve runs with no work limit. Its measured work, raised to at least 2000, becomes
    // the cost per solve and all of work_used so far.
    sampler.cost = std::max<std::uint64_t>(work, 2000);
    sampler.work_used = *sampler.cost;
  } else {
    const std::uint64_t c = *sampler.cost;
    // step = max(min(max(allowance/8, 1.5c), remaining), 1). For example allowance 1,500,000 and c
    // 10000 give 187500, which drops to 100000 if only that much remains.
    const std::uint64_t step =
        std::max<std::uint64_t>(std::min(std::max(sampler.allowance() / 8, c + c / 2), sampler.remaining()), 1);
    {
      LimitedSolve limit(step);
      answer = sampler.env->solve(*sampler.engine, sampler.key, inputs, sampler.target);
    }
    // The work of an overrun solve is still counted before null is returned.
    sampler.exceeded = rt::take_work_exceeded();
    const std::uint64_t work = rt::work_counter() - before;
    sampler.work_used = saturating_add(sampler.work_used, work);
    // Only limited solves feed work_sampled and limited_solves, so the first, unlimited solve
    // stays out of the average that evaluations_left uses.
    sampler.work_sampled = saturating_add(sampler.work_sampled, work);
    ++sampler.limited_solves;
    if (sampler.exceeded) return std::nullopt;
  }
  // Any outcome other than "SOLVED" counts as no answer.
  if (answer->outcome != "SOLVED") return std::nullopt;
  return answer;
}

// The smallest of three estimates: calls left under the count cap, work left divided by the
// average work per limited solve (or by the cost before any), and time left divided by the average
// time per call. For example, 4 calls in 8000 µs give 2000 µs each, so 92000 µs left allows 46.
std::uint64_t evaluations_left(const FigureSampler& sampler) {
  const std::uint64_t cap = sampler.count_cap();
  std::uint64_t left = sampler.count > cap ? 0 : cap - sampler.count;
  if (sampler.cost) {
    const std::uint64_t per_solve = sampler.limited_solves != 0
                                        ? std::max<std::uint64_t>(sampler.work_sampled / sampler.limited_solves, 1)
                                        : *sampler.cost;
    left = std::min(left, sampler.remaining() / per_solve);
  }
  const std::uint64_t elapsed = sampler.elapsed_us();
  if (elapsed > figure_window_us - 1) return 0;
  // Before any call there is no time per call to divide by, so only the count and work limits
  // apply.
  if (sampler.count == 0) return left;
  const std::uint64_t per_call = std::max<std::uint64_t>(elapsed / sampler.count, 1);
  return std::min((figure_window_us - elapsed) / per_call, left);
}

OutputRecords answer_outputs(const core::Engine& engine, std::string_view key, const core::Answer& answer) {
  OutputRecords records;
  // With a procedure for the key, every answer value becomes a record with its unit and the
  // declared output's meaning, or an empty meaning if the output is undeclared. Without one, there
  // is at most a single numeric record named by solved_for.
  if (const core::Procedure* procedure = engine.find_procedure_by_key(key)) {
    for (const core::ValueEntry& entry : answer.values) {
      const core::OutputSpec* spec = procedure->find_output(entry.name);
      records.push_back({entry.name, entry.unit, spec ? spec->meaning : "", core::output_json(entry.value)});
    }
    return records;
  }
  if (!answer.value) return records;
  records.push_back({answer.solved_for.value_or(""), answer.unit.value_or(""), "", json::Value::number(*answer.value)});
  return records;
}

// Empty when the gate holds, the solve fails or overruns, or the reference reads no number from
// the outputs.
std::optional<double> sampled_number(FigureSampler& sampler, const core::RequestInputs& inputs, const ValueRef& ref) {
  const auto answer = sample_solve(sampler, inputs);
  if (!answer) return std::nullopt;
  return value_ref_number(answer_outputs(*sampler.engine, sampler.key, *answer), ref);
}

}  // namespace ov::fig
