#!/usr/bin/env bash
# Runs a Windows program under wine in the project's own wine prefix
# (build-windows/wine unless WINEPREFIX is set), quietly and without the
# optional runtime installers; the program's exit status is passed through.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$root/build-windows/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
