#!/usr/bin/env bash
# Runs the program in a window under a virtual X display (Xvfb) in a
# ThreadSanitizer build (build-tsan/): the unattended phase into play, with
# panning, zooming, a goal, a dragged creature and pauses, presenting from the
# presenter thread and recording (--record) from the recorder's; then the same
# in a 1920 x 1080 window. Fails when ThreadSanitizer reports anything.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
QUIET=1 "$root/scripts/build.sh" build-tsan RelWithDebInfo -DSWIMLAB_SANITIZE_THREAD=ON
work="$(mktemp -d)"
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$root/main.INI" "$work/"
ln -s "$root/Data" "$work/Data"
cat >"$work/input.txt" <<'SCRIPT'
5 key 1 down
6 key 1 up
20 cursor 400 300
21 button 0 down
22 cursor 450 320
31 button 0 up
40 wheel 240
60 key 29 down
61 cursor 200 100
62 button 0 down
63 button 0 up
64 key 29 up
80 cursor 420 310
81 button 1 down
85 cursor 300 200
100 button 1 up
120 key 57 down
121 key 57 up
160 key 57 down
161 key 57 up
SCRIPT
display=":$((90 + RANDOM % 800))"
Xvfb "$display" -screen 0 1920x1080x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
cd "$work"
run() {
    DISPLAY="$display" \
        TSAN_OPTIONS="halt_on_error=1 exitcode=66 suppressions=$root/scripts/tsan-suppressions.txt ${TSAN_OPTIONS:-}" \
        "$root/build-tsan/swimlab" --frames "$1" --input input.txt --screenshot shot.png --record run.mp4
}
run "${FRAMES:-2000}"
printf '[Screen]\nWidth=1920\nHeight=1080\n' >main.INI
run "${LARGE_FRAMES:-400}"
echo "tsan-window: clean"
