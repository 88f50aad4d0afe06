#!/usr/bin/env bash
# Runs the Linux and the Windows program (under wine) headless with the same
# options and checks that their state dumps and screenshots are
# byte-identical: compare-windows-run.sh LINUX_PROGRAM WINDOWS_PROGRAM.
# Each case is a turn count, optionally with an input script.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
linux="$1"; windows="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A short drag of a creature with the right button and a zoom, in play.
cat >"$work/input.txt" <<'SCRIPT'
1 key 1 down
2 key 1 up
5 cursor 400 300
6 button 1 down
8 cursor 430 280
10 cursor 470 260
12 button 1 up
14 wheel 240
20 key 57 down
21 key 57 up
SCRIPT

cases=("60" "11940" "24000" "40 input")
failed=0
for case in "${cases[@]}"; do
    read -r frames script <<<"$case"
    options=(--headless --frames "$frames" --dump-state state.txt --screenshot shot.png)
    [ -n "${script:-}" ] && options+=(--input input.txt)
    for side in linux windows; do
        mkdir -p "$work/$side"
        cp "$root/main.INI" "$work/input.txt" "$work/$side/"
        ln -sfn "$root/Data" "$work/$side/Data"
        (cd "$work/$side" && rm -f state.txt shot.png &&
            if [ "$side" = linux ]; then "$linux" "${options[@]}" >/dev/null; else "$root/scripts/wine-run.sh" "$windows" "${options[@]}" >/dev/null; fi)
    done
    for file in state.txt shot.png; do
        if cmp -s "$work/linux/$file" "$work/windows/$file"; then
            echo "same $file after $frames turns${script:+ with input}"
        else
            echo "DIFFERENT $file after $frames turns${script:+ with input}"
            if [ "$file" = state.txt ]; then
                diff "$work/linux/$file" "$work/windows/$file" | head -6 || true
            fi
            failed=1
        fi
    done
done
exit $failed
