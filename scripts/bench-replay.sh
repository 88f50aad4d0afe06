#!/usr/bin/env bash
# Times the start of replays of a long run's archive: breeds GENERATIONS
# (default 10000; about five minutes) with --archive into build/bench-replay/,
# then starts a replay (--frames 0) of the first, a middle, the last and the
# generations furthest from their keyframes, and prints each start's seconds
# and the archive's size per generation.
#   scripts/bench-replay.sh [GENERATIONS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
generations="${1:-10000}"
program="$root/build/swimlab"
work="$root/build/bench-replay"
mkdir -p "$work"
cd "$work"
cp "$root/main.INI" .
ln -sfn "$root/Data" Data
rm -f run.sqlite run.sqlite-wal run.sqlite-shm
"$program" --headless --generations "$generations" --frames $((generations * 12000)) --archive run.sqlite >/dev/null
bytes=$(stat -c %s run.sqlite)
echo "archive: $((bytes / generations)) bytes per generation over $generations generations"
for k in 1 $((generations / 2)) $((generations - 1)) "$generations" 8 16; do
    [ "$k" -ge 1 ] && [ "$k" -le "$generations" ] || continue
    TIMEFORMAT="replay of generation $k: %R s to start"
    time "$program" --headless --replay run.sqlite --generation "$k" --frames 0 >/dev/null
done
