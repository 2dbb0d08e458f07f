#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh              the release build in build/
#   scripts/test.sh --sanitize   an ASan+UBSan build in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install.sh
if [[ "${1:-}" == "--sanitize" ]]; then
  export OV_BUILD_DIR=build-sanitize
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  scripts/build.sh -DCMAKE_BUILD_TYPE=Debug -DOV_SANITIZE=ON -DOV_BUILD_BENCH=OFF
  export OV_ORACLE_SAMPLE=small
else
  export OV_BUILD_DIR=build
  scripts/build.sh -DCMAKE_BUILD_TYPE=Release
fi
ctest --test-dir "$OV_BUILD_DIR" --output-on-failure -j "$(nproc)"
