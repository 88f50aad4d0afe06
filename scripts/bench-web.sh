#!/usr/bin/env bash
# Times the page against the native program (bench/web/page_bench.py): the
# page's loop as a per-turn call from the browser's frame callback
# (build-web/) and as the loop everywhere with ASYNCIFY (build-web-asyncify/).
#   scripts/bench-web.sh [REPETITIONS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" --web
export NODE_PATH=/usr/share/nodejs
QUIET=1 "$root/scripts/build.sh" build Release
QUIET=1 EMCMAKE=1 "$root/scripts/build.sh" build-web Release
QUIET=1 EMCMAKE=1 "$root/scripts/build.sh" build-web-asyncify Release -DSWIMLAB_WEB_ASYNCIFY=ON
exec /usr/bin/python3 "$root/bench/web/page_bench.py" "$root/build/swimlab" "$root/build-web" \
    "$root/build-web-asyncify" "${1:-5}"
