#!/usr/bin/env bash
# Resident memory of the application two seconds after its window is mapped, against a
# minimal Qt Quick Material window with the same fonts (benchmarks/minimal_window.cpp).
# Median of 5 runs each, under its own Xvfb display (:98 unless MEMORY_DISPLAY says otherwise).
# Needs a build: cmake --build build && cmake --build build --target minimal_window
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
display=${MEMORY_DISPLAY:-:98}

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display
until xdotool getdisplaygeometry >/dev/null 2>&1; do
    kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb could not start on $display" >&2; exit 1; }
    sleep 0.1
done
# Another server already on the display would answer too; ours must still be running.
sleep 0.5
kill -0 "$xvfb" 2>/dev/null || { echo "display $display is taken" >&2; exit 1; }

# Prints the median VmRSS in kB of five runs of the program, and each run's figures.
measure() {
    local runs=()
    for i in 1 2 3 4 5; do
        "$1" >/dev/null 2>&1 &
        local pid=$!
        timeout 60 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null
        sleep 2
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "$1 ended before it was measured" >&2
            return 1
        fi
        local rss anon file
        rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
        anon=$(awk '/^RssAnon:/ {print $2}' "/proc/$pid/status")
        file=$(awk '/^RssFile:/ {print $2}' "/proc/$pid/status")
        kill "$pid"; wait "$pid" 2>/dev/null || true
        runs+=("$rss")
        echo "  $1 run $i: VmRSS $((rss / 1024)) MB (anonymous $((anon / 1024)) MB, files $((file / 1024)) MB)" >&2
    done
    printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p
}

app=$(measure ./build/course)
minimal=$(measure ./build/benchmarks/minimal_window)
echo "median VmRSS: application $((app / 1024)) MB, minimal window $((minimal / 1024)) MB," \
    "ratio $(awk -v a="$app" -v m="$minimal" 'BEGIN {printf "%.3f", a / m}')"
