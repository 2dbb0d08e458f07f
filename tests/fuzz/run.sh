#!/usr/bin/env bash
# Runs each libFuzzer target for a bounded time over its seed corpus, its
# dictionary and its regressions, one target per core at a time. The targets
# come from the sanitizer build (scripts/build.sh --sanitize, build-sanitize/),
# which is built here when it is missing or stale. Any finding (a crash, a
# sanitizer report, a broken property, a leak, an input slower than the
# timeout) fails the step.
#   tests/fuzz/run.sh [SECONDS_PER_TARGET]   60 when not given
# New inputs and findings go to build-sanitize/fuzz/<target>/; a finding is
# fixed and its input copied to tests/fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install.sh
seconds=${1:-60}
build=build-sanitize
OV_BUILD_DIR=$build scripts/build.sh --sanitize

export ASAN_OPTIONS=detect_leaks=1
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

fuzz() {  # target: fuzzes it; its log and exit status go to $build/fuzz/<target>/
  local target=$1 work="$build/fuzz/$1" status=0
  mkdir -p "$work/corpus"
  rm -f "$work/status"
  local inputs=("$work/corpus" "tests/fuzz/corpus/$target")
  [[ -d "tests/fuzz/regressions/$target" ]] && inputs+=("tests/fuzz/regressions/$target")
  "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
    -dict="tests/fuzz/$target.dict" -artifact_prefix="$work/" -print_final_stats=1 \
    "${inputs[@]}" >"$work/log" 2>&1 || status=$?
  echo "$status" >"$work/status"
}

targets=()
for source in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  targets+=("${name%_fuzz}")
done
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= $(nproc))); do wait -n; done
  fuzz "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
  log="$build/fuzz/$target/log"
  if [[ "$(cat "$build/fuzz/$target/status" 2>/dev/null)" == 0 ]]; then
    echo "fuzz $target: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$') runs," \
         "$(grep -o 'cov: [0-9]*' "$log" | tail -1)"
  else
    echo "fuzz $target: FINDING (log: $log)"
    tail -n 60 "$log"
    failed+=("$target")
  fi
done
if ((${#failed[@]} > 0)); then
  echo "fuzz findings in: ${failed[*]}"
  exit 1
fi
