#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, tests and runs with.
# Idempotent: packages already present are left alone, and nothing is
# fetched when all are there.
set -euo pipefail

packages=(
  # toolchain and test tools
  g++ cmake ninja-build pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  # numbers, text and regular expressions
  libgmp-dev libmpfr-dev libpcre2-dev libicu-dev
  # window, interface and figures
  libimgui-dev libglfw3-dev libgl-dev libstb-dev libfreetype-dev librsvg2-dev libcairo2-dev
  fonts-dejavu-core fonts-dejavu-extra
  # a virtual X server with Mesa's software OpenGL for the window's smoke test
  xvfb xauth libgl1-mesa-dri libglx-mesa0
  # unit factors for the oracle tables; mpmath for the symbolic differential run
  units python3-mpmath
  # XML well-formedness of the figure documents in the figure tests
  libxml2-utils
  # clang for the fuzz targets (tests/fuzz) and the ThreadSanitizer build
  clang-16 libclang-rt-16-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
