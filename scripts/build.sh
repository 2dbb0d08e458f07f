#!/usr/bin/env bash
# Configures and builds the project with Ninja, one job per core.
#   scripts/build.sh [CMAKE_ARGS...]             the release build in build/
#                                                (or the directory OV_BUILD_DIR names)
#   scripts/build.sh --sanitize [CMAKE_ARGS...]  clang under AddressSanitizer and
#                                                UndefinedBehaviorSanitizer in build-sanitize/:
#                                                the sanitizer suite and, from the same objects,
#                                                the libFuzzer targets
# Extra arguments go to the CMake configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == "--sanitize" ]]; then
  shift
  # Unoptimised code with line tables: clang builds it several times faster
  # than an optimised sanitized build, and the reports still name file and line.
  set -- -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_C_FLAGS_DEBUG=-O0 -gline-tables-only" "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -gline-tables-only" \
    -DOV_SANITIZE=ON -DOV_FUZZ=ON -DOV_BUILD_BENCH=OFF "$@"
  build_dir=${OV_BUILD_DIR:-build-sanitize}
else
  build_dir=${OV_BUILD_DIR:-build}
fi
cmake -S . -B "$build_dir" -G Ninja -DOV_BUILD_BENCH=ON "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
