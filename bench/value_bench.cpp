// Costs of the runtime's smallest steps: copying and destroying values, and
// a counted float addition. Scalars must never allocate; the benchmark counts
// heap allocations per iteration to show it.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/runtime/operators.hpp"
#include "engine/runtime/value.hpp"

namespace {

std::atomic<std::uint64_t> allocations{0};

}  // namespace

// Kept out of line: inlined into callers, g++ would pair the malloc and
// free below with new and delete and warn about a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using ov::rt::ScriptValue;

void report_allocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs_per_iter"] = benchmark::Counter(
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
}

void BM_CopyAndDestroyScalar(benchmark::State& state) {
  const ScriptValue values[] = {ScriptValue::from_int(7), ScriptValue::from_float(2.5),
                                ScriptValue::from_complex(1, 2), ScriptValue::from_bool(true)};
  const std::uint64_t before = allocations.load();
  for (auto _ : state) {
    for (const ScriptValue& v : values) {
      ScriptValue copy = v;
      benchmark::DoNotOptimize(copy);
    }
  }
  report_allocations(state, before);
}
BENCHMARK(BM_CopyAndDestroyScalar);

void BM_CopyAndDestroyText(benchmark::State& state) {
  const ScriptValue text = ov::rt::new_str("a text long enough to live on the heap");
  const std::uint64_t before = allocations.load();
  for (auto _ : state) {
    ScriptValue copy = text;
    benchmark::DoNotOptimize(copy);
  }
  report_allocations(state, before);
}
BENCHMARK(BM_CopyAndDestroyText);

void BM_CountedFloatAdd(benchmark::State& state) {
  ScriptValue total = ScriptValue::from_float(0.0);
  const ScriptValue step = ScriptValue::from_float(0.5);
  const std::uint64_t before = allocations.load();
  for (auto _ : state) {
    total = *ov::rt::op_add(total, step);
    benchmark::DoNotOptimize(total);
  }
  report_allocations(state, before);
}
BENCHMARK(BM_CountedFloatAdd);

void BM_PlainDoubleAdd(benchmark::State& state) {
  double total = 0.0;
  for (auto _ : state) {
    total += 0.5;
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_PlainDoubleAdd);

}  // namespace
