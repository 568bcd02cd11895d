#!/usr/bin/env bash
# Starts the program under Xvfb, presses Enter in the height box (a recompute), and saves a
# screenshot of the whole screen. Needs `scripts/install-deps.sh --dev` and a built program.
#   scripts/screenshot.sh [output.png] [xdotool keys...]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-screenshots/principale.png}"
shift || true
keys=("${@:-Return}")
mkdir -p "$(dirname "$out")"
program=./build/default/src/app/doppia-risonanza
[[ -x $program ]] || { echo "build the program first: cmake --build --preset default"; exit 1; }

xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash -c '
  "$0" & pid=$!
  sleep 2
  xdotool key --delay 150 "${@:3}"
  sleep 1
  import -window root "$1"
  kill $pid
' "$program" "$out" dummy "${keys[@]}"
echo "screenshot: $out"
