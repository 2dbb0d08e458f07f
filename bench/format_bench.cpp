// The output rounding of every procedure result: format(x, ".12g") and
// float() of that text. It runs once per float output, so it must stay well
// under a microsecond. The values cycle through a table of typical magnitudes
// (engineering results, tiny and huge numbers, exact integers) so that no
// single digit pattern is measured.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <string>

#include "engine/base/number_text.hpp"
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

// The same rounding as procedure outputs get it, without a text: a few
// nanoseconds for the values that are not near a rounding half.
void BM_RoundToSignificant(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ov::base::round_to_significant(samples[i++ % samples.size()], 12));
}
BENCHMARK(BM_RoundToSignificant);

// The shortest text of a double, as answers write every number: of the
// rounded outputs above all, which are short decimals.
void BM_FloatReprOfRoundedOutputs(benchmark::State& state) {
  std::array<double, samples.size()> rounded{};
  for (std::size_t k = 0; k < samples.size(); ++k) rounded[k] = ov::base::round_to_significant(samples[k], 12);
  std::size_t i = 0;
  std::string out;
  for (auto _ : state) {
    out.clear();
    ov::base::append_float_repr(out, rounded[i++ % rounded.size()]);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FloatReprOfRoundedOutputs);

void BM_FloatReprOfFullDoubles(benchmark::State& state) {
  std::size_t i = 0;
  std::string out;
  for (auto _ : state) {
    out.clear();
    ov::base::append_float_repr(out, samples[i++ % samples.size()]);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FloatReprOfFullDoubles);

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
