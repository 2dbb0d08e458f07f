#!/usr/bin/env bash
# Screenshots of the pages compared with the reference pictures beside this
# script, under a virtual X server with Mesa's software OpenGL:
#   shots.sh <ov-shot> <png_compare> [--write]
# --write takes new reference pictures instead.
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
source "$(dirname "$0")/../with_x_server.sh"
shot=$1
compare=$2
write=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cables=mechanical_engineering/two_cable_equilibrium

take() {  # name, region x y w h, ov-shot options...
  local name=$1 x=$2 y=$3 w=$4 h=$5
  shift 5
  with_x_server "$shot" --out "$work/$name.png" "$@" >/dev/null
  "$compare" "$work/$name.png" "$here/$name.png" "$x" "$y" "$w" "$h" $write
}

status=0
take home 357 58 560 116 --frames 20 -- --theme light || status=1
take solved-light 357 578 560 130 --frames 30 -- --theme light --open $cables || status=1
take solved-dark 357 578 560 130 --frames 30 -- --theme dark --open $cables || status=1
# W becomes "abc": the engine's message in the banner.
take invalid 357 578 560 72 --frames 40 --click 10:540,417 --key 12:ctrl+a --text 14:abc --key 16:enter \
  -- --theme light --open $cables || status=1
# A documented question: its page opens with the reading header.
take ask 357 58 560 56 --frames 30 \
  -- --theme light --ask "Solid shaft torsion: T = 1.5 kN*m, d = 50 mm, L = 1.5 m, G = 80 GPa" || status=1
take about 450 214 420 116 --frames 20 --click 5:1277,21 -- --theme light || status=1
exit $status
