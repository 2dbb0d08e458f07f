#!/usr/bin/env bash
# The real window under a virtual X server with Mesa's software OpenGL:
#   smoke.sh <ov-shot> <orvane-mechanical-engineering>
# ov-shot runs the application's window with --open, waits for the
# computation, takes a picture and closes the window the ordinary way; the
# program itself opens its window and stays up until it is ended. Both run in
# an empty working directory, which must stay empty.
set -euo pipefail
# Under the sanitizers the leak check stays off here: Mesa's driver keeps
# allocations past its own unloading at exit, where they can be neither
# freed nor named in a suppression. The program's own memory is checked for
# leaks by the headless window tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
source "$(dirname "$0")/with_x_server.sh"
shot=$1
app=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/cwd"
cd "$work/cwd"

out=$(with_x_server "$shot" --frames 10 --timing --out "$work/smoke.png" -- \
  --theme light --open mechanical_engineering/two_cable_equilibrium)
echo "$out"
grep -qx "page two_cable_equilibrium: SOLVED" <<<"$out"
test -s "$work/smoke.png"

with_x_server sh -c '
  "$0" --theme dark --open mechanical_engineering/two_cable_equilibrium >"$1" 2>&1 &
  pid=$!
  sleep 3
  kill -0 "$pid" || exit 1
  kill "$pid"
  wait "$pid" || true' "$app" "$work/app.log" || { cat "$work/app.log"; exit 1; }
if [[ -s "$work/app.log" ]]; then
  echo "the program printed:"
  cat "$work/app.log"
  exit 1
fi

if [[ -n "$(ls -A "$work/cwd")" ]]; then
  echo "the program wrote files:"
  ls -A "$work/cwd"
  exit 1
fi
echo "window smoke test passed"
