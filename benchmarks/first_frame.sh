#!/usr/bin/env bash
# Time from process start to the first drawn frame of the main window, measured from
# outside: the window is mapped (xdotool), then its tab bar shows (a pixel of the screen
# turns from the page background to text colour). Median of 5 runs. Needs a display.
set -euo pipefail
cd "$(dirname "$0")/.."
program=./build/course
runs=()
for i in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$program" >/dev/null 2>&1 &
    pid=$!
    xdotool search --sync --onlyvisible --name "青禾书堂" >/dev/null
    mapped=$(date +%s%N)
    # The first tab's label sits near (223, 707) in the window at (10, 10).
    until [ "$(import -window root -crop 40x12+213+712 -format '%[fx:maxima.intensity>0.9 && minima.intensity<0.6]' info:)" = 1 ]; do
        sleep 0.01
    done
    drawn=$(date +%s%N)
    kill "$pid"; wait "$pid" 2>/dev/null || true
    runs+=("$(( (drawn - start) / 1000000 ))")
    echo "run $i: mapped after $(( (mapped - start) / 1000000 )) ms, drawn after ${runs[-1]} ms"
done
printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p | xargs -I{} echo "median to first frame: {} ms"
