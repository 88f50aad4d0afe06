#!/usr/bin/env bash
# Runs a Windows program under wine in the project's own wine prefix
# (build-windows/wine unless WINEPREFIX is set), quietly and without the
# optional runtime installers; the program's exit status is passed through.
# On a busy machine wine now and then fails to start the program at all
# ("Application could not be started"); such a start is tried again, up to
# five times, waiting a second longer before each. A program that ran is
# never run again. Its standard error is
# passed on once it has ended.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build-windows/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
for attempt in 1 2 3 4 5; do
    status=0
    wine "$@" 2>"$errors" || status=$?
    if [ "$status" -eq 0 ] || ! grep -q '^Application could not be started' "$errors" || [ "$attempt" -eq 5 ]; then
        cat "$errors" >&2
        exit "$status"
    fi
    sleep "$attempt"
done
