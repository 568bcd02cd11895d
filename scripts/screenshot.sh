#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program under Xvfb (1024x768, 96 DPI), runs an xdotool command chain on it, and
# saves a screenshot of the whole screen. Needs `scripts/install-deps.sh --dev` and a built program.
#   scripts/screenshot.sh [output.png] [xdotool commands...]
# The default chain presses Enter in the height box, which recomputes the report. Examples:
#   scripts/screenshot.sh screenshots/grafico.png key Return mousemove 237 140 click 1 sleep 1
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-screenshots/principale.png}"
shift || true
[[ $# -gt 0 ]] || set -- key Return
mkdir -p "$(dirname "$out")"
program=./build/default/src/app/doppia-risonanza
[[ -x $program ]] || { echo "build the program first: cmake --build --preset default"; exit 1; }

xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash -c '
  program=$1; out=$2; shift 2
  "$program" & pid=$!
  sleep 2
  xdotool "$@"
  sleep 1
  import -window root "$out"
  kill $pid
' bash "$program" "$out" "$@"
echo "screenshot: $out"
