#!/usr/bin/env bash
# Configures and builds one build folder: build.sh DIR BUILD_TYPE [cmake args...]
# With QUIET=1 the compiler's output is shown only when the build fails; with
# EMCMAKE=1 it configures with emscripten's toolchain (emcmake).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; type="$2"; shift 2
jobs="$(nproc 2>/dev/null || echo 2)"
configure=(cmake)
[ "${EMCMAKE:-0}" = 1 ] && configure=(emcmake cmake)
log="$root/$dir.log"
mkdir -p "$(dirname "$log")"
if [ "${QUIET:-0}" = 1 ]; then
    if ! { "${configure[@]}" -S "$root" -B "$root/$dir" -DCMAKE_BUILD_TYPE="$type" "$@" && cmake --build "$root/$dir" -j"$jobs"; } >"$log" 2>&1; then
        cat "$log" >&2
        echo "build failed (log: $log)" >&2
        exit 1
    fi
else
    "${configure[@]}" -S "$root" -B "$root/$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
    cmake --build "$root/$dir" -j"$jobs"
fi
