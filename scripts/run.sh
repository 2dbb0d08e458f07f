#!/usr/bin/env bash
# Installs what is missing, builds and runs the program with the given
# arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install.sh
OV_BUILD_DIR=build scripts/build.sh -DCMAKE_BUILD_TYPE=Release
exec build/orvane-mechanical-engineering "$@"
