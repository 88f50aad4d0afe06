#!/usr/bin/env bash
# Installs the Debian packages Swimlab needs to build, run and test, when any
# is missing. As root it installs them; otherwise it prints the one command to
# run and stops. With --fuzz it also installs clang and its libFuzzer runtime,
# which only ./test --fuzz needs; with --web emscripten, node and a headless
# browser with its driver, which only ./test --web needs; with --package what
# the packages and their test need (./test --package,
# scripts/package-windows.sh): Debian's package tools (dpkg-dev for the
# dependencies, lintian), desktop-file-utils, NSIS for the Windows installer
# with icoutils for its icon, and discount for the readme in HTML.
set -euo pipefail

packages=(cmake g++ make pkg-config libsdl2-dev libstb-dev googletest libgtest-dev libbenchmark-dev)
# SQLite and zlib, for the run archive (--archive, --replay).
packages+=(libsqlite3-dev zlib1g-dev)
# A virtual X server and its tools, for the tests that run the program with a window.
packages+=(xvfb x11-utils xdotool)
# Python 3 (tools/sweep is written in it, standard library only) and GNU
# parallel, which it runs its seeds with.
packages+=(python3 parallel time)
# FFmpeg, which --record runs to encode its videos, with ffprobe for the tests.
packages+=(ffmpeg)
# The run report (tools/report): Debian's python with matplotlib, Graphviz's
# dot, and pytest with headless Chromium, its driver and selenium for its tests.
packages+=(python3-matplotlib graphviz python3-pytest chromium chromium-driver python3-selenium)
[ "${1:-}" = --fuzz ] && packages+=(clang libclang-rt-dev)
[ "${1:-}" = --web ] && packages+=(emscripten nodejs chromium chromium-driver python3-selenium)
[ "${1:-}" = --package ] && packages+=(dpkg-dev lintian desktop-file-utils nsis icoutils discount)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
else
    echo "setup: missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
