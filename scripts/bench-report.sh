#!/usr/bin/env bash
# Times tools/report on the archive of one 20-generation run, five times, and
# prints each time and the median:
#   scripts/bench-report.sh [ARCHIVE.sqlite]
# Without an archive it makes one: the default run (seed 1) with --archive.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
QUIET=1 "$root/scripts/build.sh" build Release
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ $# -ge 1 ]; then
    archive="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
else
    archive="$work/run.sqlite"
    cp "$root/main.INI" "$work/"
    ln -s "$root/Data" "$work/Data"
    (cd "$work" && "$root/build/swimlab" --headless --generations 20 --frames 240000 --archive run.sqlite >/dev/null)
fi
export SWIMLAB_RENDER_GENOMES="$root/build/tools/render_genomes"
times=()
for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$root/tools/report" "$archive" -o "$work/report.html"
    elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
    times+=("$((elapsed / 1000)).$(printf '%03d' $((elapsed % 1000)))")
done
printf 'report of %s: %s s\n' "$(basename "$archive")" "${times[*]}"
printf '%s\n' "${times[@]}" | sort -n | sed -n 3p | sed 's/^/median: /; s/$/ s/'
