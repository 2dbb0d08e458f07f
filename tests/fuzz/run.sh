#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan and UBSan into
# build-fuzz/ and runs each for a bounded time over its seed corpus, its
# dictionary and its regressions. Any finding (a crash, a sanitizer report, a
# broken property, a leak, an input slower than the timeout) fails the step.
#   tests/fuzz/run.sh [SECONDS_PER_TARGET]   60 when not given
# New inputs and findings go to build-fuzz/fuzz/<target>/; a finding is fixed
# and its input copied to tests/fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install.sh
seconds=${1:-60}
build=${OV_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang-16 CXX=clang++-16 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g" \
  -DOV_SANITIZE=ON -DOV_FUZZ=ON -DOV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_targets

export ASAN_OPTIONS=detect_leaks=1
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for source in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  target=${name%_fuzz}
  work="$build/fuzz/$target"
  mkdir -p "$work/corpus"
  inputs=("$work/corpus" "tests/fuzz/corpus/$target")
  [[ -d "tests/fuzz/regressions/$target" ]] && inputs+=("tests/fuzz/regressions/$target")
  if "$build/tests/fuzz/$name" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
      -dict="tests/fuzz/$target.dict" -artifact_prefix="$work/" -print_final_stats=1 \
      "${inputs[@]}" >"$work/log" 2>&1; then
    echo "fuzz $target: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/log" | grep -o '[0-9]*$') runs," \
         "$(grep -o 'cov: [0-9]*' "$work/log" | tail -1)"
  else
    echo "fuzz $target: FINDING (log: $work/log)"
    tail -n 60 "$work/log"
    failed+=("$target")
  fi
done
if ((${#failed[@]} > 0)); then
  echo "fuzz findings in: ${failed[*]}"
  exit 1
fi
