#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh              the release build in build/
#   scripts/test.sh --sanitize   the ASan+UBSan build in build-sanitize/ (clang),
#                                which tests/fuzz/run.sh then fuzzes from
# The benchmarks are left out (scripts/build.sh builds them). The tests run
# under one virtual X server, which the window's tests and the clipboard's
# share.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install.sh
if [[ "${1:-}" == "--sanitize" ]]; then
  build_dir=build-sanitize
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  OV_BUILD_DIR=$build_dir scripts/build.sh --sanitize
  export OV_ORACLE_SAMPLE=small
  # Unoptimised, sanitized frames are several times larger than the release
  # build's: the tests that recurse to the runtime's depth limit on the main
  # thread get the 64 MiB that the compute threads have.
  ulimit -s 65536
else
  build_dir=build
  OV_BUILD_DIR=$build_dir scripts/build.sh -DCMAKE_BUILD_TYPE=Release -DOV_BUILD_BENCH=OFF
fi
xvfb-run -a -s "-screen 0 1400x900x24 -nolisten tcp" \
  env OV_TEST_X_SERVER=1 ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
