#!/usr/bin/env bash
# Times the program in a window under a virtual X display (Xvfb) against the
# simulation alone (headless, nothing rasterised): the unattended phase
# (breeding into play) and 3000 play turns, at 320x240, 800x600, 1920x1080 and
# 3840x2160. Prints, per size and run, the median over RUNS runs (default 5)
# of each window time as a ratio to the headless run made just before it
# (runs are interleaved, so a busy machine slows both alike), and the frames
# the window presented per second. Needs a Release build in build/.
#   RUNS=N  SIZES="800x600 ..."  GENERATIONS=N (breeding; default 20)  PROGRAM=path
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${PROGRAM:-$root/build/swimlab}"
runs="${RUNS:-5}"
sizes="${SIZES:-320x240 800x600 1920x1080 3840x2160}"
generations="${GENERATIONS:-20}"
work="$(mktemp -d)"
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
ln -s "$root/Data" "$work/Data"
display=":$((90 + RANDOM % 800))"
Xvfb "$display" -screen 0 3840x2160x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
cd "$work"

# The turns of breeding: the headless run says after how many steps play
# begins (a generation runs at most 12000).
breed_turns="$("$program" --headless --generations "$generations" --frames $((generations * 12000 + 1)) |
    sed -n 's/^play begins after \([0-9]*\) steps$/\1/p' | head -1)"
breed_turns=$((breed_turns + 1))

seconds() { # seconds of one run of the program with the given arguments
    local start end
    start=$(date +%s.%N)
    DISPLAY="$display" SWIMLAB_COUNT_PRESENTED=1 "$program" "$@" >/dev/null 2>stderr.txt
    end=$(date +%s.%N)
    echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }'
}
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-10s %-9s %8s %8s %10s %8s\n' size phase window headless ratio fps
for size in $sizes; do
    printf '[Screen]\nWidth=%s\nHeight=%s\n' "${size%x*}" "${size#*x}" >main.INI
    for phase in breeding play; do
        if [ "$phase" = breeding ]; then
            args=(--generations "$generations" --frames "$breed_turns")
        else
            args=(--generations 0 --frames 3000)
        fi
        ratios="" fpss="" windows="" headlesses=""
        for _ in $(seq "$runs"); do
            h=$(seconds --headless "${args[@]}")
            w=$(seconds "${args[@]}")
            presented=$(sed -n 's/^swimlab: presented \([0-9]*\) frames$/\1/p' stderr.txt)
            ratios+=" $(awk -v w="$w" -v h="$h" 'BEGIN { printf "%.2f", w / h }')"
            fpss+=" $(awk -v n="${presented:-0}" -v w="$w" 'BEGIN { printf "%.0f", n / w }')"
            windows+=" $w" headlesses+=" $h"
        done
        printf '%-10s %-9s %8s %8s %9sx %8s\n' "$size" "$phase" "$(median <<<"$windows")" \
            "$(median <<<"$headlesses")" "$(median <<<"$ratios")" "$(median <<<"$fpss")"
    done
done
