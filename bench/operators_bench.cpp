// The same 1,000-step chain of float operations through the runtime (work
// counter on) and as plain doubles, with the ratio of the two: BM_FloatChain
// writes it with Val, as procedure bodies do; BM_FloatChainDirect calls the
// operator functions with OV_TRY. BM_SmallIntArithmetic: small-integer
// arithmetic through the runtime.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/runtime/operators.hpp"
#include "engine/runtime/val.hpp"

namespace {

using ov::rt::ScriptValue;
using ov::rt::Val;

constexpr int chain_steps = 1000;

// x = ((x * a + b) - c) / d, repeated: four operations per round.
[[gnu::noinline]] double plain_chain(double x, double a, double b, double c, double d) {
  for (int i = 0; i < chain_steps / 4; ++i) x = ((x * a + b) - c) / d;
  return x;
}

[[gnu::noinline]] Val runtime_chain(Val x, const Val& a, const Val& b, const Val& c, const Val& d) {
  for (int i = 0; i < chain_steps / 4; ++i) x = ((x * a + b) - c) / d;
  return x;
}

[[gnu::noinline]] ov::rt::ScriptResult direct_chain(ScriptValue x, const ScriptValue& a, const ScriptValue& b,
                                                    const ScriptValue& c, const ScriptValue& d) {
  for (int i = 0; i < chain_steps / 4; ++i) {
    ScriptValue t = OV_TRY(ov::rt::op_mul(x, a));
    t = OV_TRY(ov::rt::op_add(t, b));
    t = OV_TRY(ov::rt::op_sub(t, c));
    x = OV_TRY(ov::rt::op_div(t, d));
  }
  return x;
}

void BM_FloatChainDirect(benchmark::State& state) {
  const ScriptValue a = ScriptValue::from_float(1.0000001), b = ScriptValue::from_float(0.25),
                    c = ScriptValue::from_float(0.125), d = ScriptValue::from_float(1.0000002);
  for (auto _ : state) {
    auto v = direct_chain(ScriptValue::from_float(1.5), a, b, c, d);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_FloatChainDirect);

void BM_FloatChain(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const double a = 1.0000001, b = 0.25, c = 0.125, d = 1.0000002;
  Clock::duration runtime_time{}, plain_time{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    Val v = runtime_chain(Val(1.5), Val(a), Val(b), Val(c), Val(d));
    const auto t1 = Clock::now();
    double p = plain_chain(1.5, a, b, c, d);
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(p);
    runtime_time += t1 - t0;
    plain_time += t2 - t1;
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["runtime_ns_per_op"] =
      std::chrono::duration<double, std::nano>(runtime_time).count() / iterations / chain_steps;
  state.counters["double_ns_per_op"] =
      std::chrono::duration<double, std::nano>(plain_time).count() / iterations / chain_steps;
  state.counters["ratio"] = static_cast<double>(runtime_time.count()) / static_cast<double>(plain_time.count());
}
BENCHMARK(BM_FloatChain);

void BM_SmallIntArithmetic(benchmark::State& state) {
  const ScriptValue three = ScriptValue::from_int(3);
  const ScriptValue seven = ScriptValue::from_int(7);
  ScriptValue x = ScriptValue::from_int(1);
  for (auto _ : state) {
    // x = (x * 3 + 7) % 1000003, through the runtime: three operations.
    x = *ov::rt::op_mod(*ov::rt::op_add(*ov::rt::op_mul(x, three), seven), ScriptValue::from_int(1000003));
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_SmallIntArithmetic);

}  // namespace
