#!/usr/bin/env bash
# Installs what the packages and their test need (./test --package,
# scripts/package-windows.sh), when any of it is missing: Debian's package
# tools (dpkg-dev for the dependencies, lintian), desktop-file-utils, NSIS for
# the Windows installer with icoutils for its icon, and discount for the
# readme in HTML. As root it installs them; otherwise it prints the one
# command to run and stops.
set -euo pipefail

packages=(dpkg-dev lintian desktop-file-utils nsis icoutils discount)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "setup-package: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
else
    echo "setup-package: missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
