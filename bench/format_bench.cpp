// The output rounding of every procedure result: format(x, ".12g") and
// float() of that text. It runs once per float output, so it must stay well
// under a microsecond. The values cycle through a table of typical magnitudes
// (engineering results, tiny and huge numbers, exact integers) so that no
// single digit pattern is measured.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

#include "engine/runtime/builtins.hpp"
#include "engine/runtime/format.hpp"
#include "engine/runtime/value.hpp"

namespace {

using ov::rt::ScriptValue;

constexpr std::array<double, 16> samples = {
    0.30000000000000004, 12345.678901234567, 2.0e11,   1.0 / 3.0,     6.02214076e23, 9.80665,
    -273.15,             1.5e-7,             299792458, 0.1 + 0.7,     3.141592653589793, 1e22,
    -0.0012345678912345, 7.0,                123456789012.5, 2.718281828459045,
};

void BM_RoundOutput(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const ScriptValue x = ScriptValue::from_float(samples[i++ % samples.size()]);
    const ScriptValue text = *ov::rt::format_value(x, ".12g");
    const ScriptValue back = *ov::rt::builtin_float(text);
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_RoundOutput);

void BM_FormatOnly(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const ScriptValue text = *ov::rt::format_value(ScriptValue::from_float(samples[i++ % samples.size()]), ".12g");
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_FormatOnly);

void BM_FormatPadded(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const ScriptValue text = *ov::rt::format_value(ScriptValue::from_float(samples[i++ % samples.size()]), ">12.3f");
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_FormatPadded);

}  // namespace
