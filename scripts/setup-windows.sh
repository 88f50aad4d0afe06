#!/usr/bin/env bash
# Installs what the Windows cross build and its tests under wine need, when
# any of it is missing: Debian's mingw-w64 (POSIX threads), wine, Xvfb for the
# window tests, and, where Debian offers it on this machine, wine for 32-bit
# programs (the i386 architecture). As root it installs; otherwise it prints
# the command to run and stops. Prints "wine32: yes" or "wine32: no (<why>)".
set -euo pipefail

packages=(cmake make g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest libstb-dev wine wine64 xvfb xauth zip)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done

if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "setup-windows: missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "setup-windows: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# 32-bit programs need wine32 from the i386 architecture.
if installed wine32:i386; then
    echo "wine32: yes"
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "wine32: no (not installed; as root: dpkg --add-architecture i386 && apt-get update && apt-get install wine32:i386)"
    exit 0
fi
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    if ! apt-get update -qq >/dev/null 2>&1; then
        # Leave the package lists as they were for everything else.
        dpkg --remove-architecture i386
        apt-get update -qq >/dev/null 2>&1 || true
        echo "wine32: no (the package sources offer no i386 lists)"
        exit 0
    fi
fi
if apt-get install -y -qq wine32:i386 >/dev/null 2>&1; then
    echo "wine32: yes"
else
    echo "wine32: no (wine32:i386 cannot be installed from the package sources here)"
fi
