#!/usr/bin/env bash
# Builds the reliability tests with clang under ThreadSanitizer into
# build-tsan/ and runs the eight-thread test; any race report fails it.
# Run by hand after changes to shared state (the model record, the caches):
# the test itself takes seconds, but its build would add another full build
# of the engine and model to CI.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install.sh
build=${OV_TSAN_BUILD_DIR:-build-tsan}
CC=clang-16 CXX=clang++-16 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g" \
  -DOV_TSAN=ON -DOV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target reliability_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  "$build/tests/reliability/reliability_tests" --gtest_filter='Concurrency.*'
