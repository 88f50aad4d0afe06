#!/usr/bin/env bash
# Writes the Windows release archives build-windows/swimlab-windows-x86_64.zip
# and build-windows/swimlab-windows-i686.zip: the program, main.INI, Data/ and
# a short readme in one folder "swimlab". Builds the programs when missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-windows.sh" >/dev/null
for target in x86_64 i686; do
    build="$root/build-windows/$target"
    if [ ! -f "$build/swimlab.exe" ]; then
        QUIET=1 "$root/scripts/build.sh" "build-windows/$target" Release \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$target.cmake"
    fi
    stage="$(mktemp -d)"
    trap 'rm -rf "$stage"' EXIT
    mkdir "$stage/swimlab"
    cp "$build/swimlab.exe" "$root/main.INI" "$stage/swimlab/"
    cp -r "$root/Data" "$stage/swimlab/Data"
    bits=$([ "$target" = x86_64 ] && echo 64 || echo 32)
    # Windows readers expect CRLF line endings.
    sed 's/$/\r/' >"$stage/swimlab/README.txt" <<TEXT
Swimlab for Windows ($bits-bit)

Sixty-four swimming creatures are bred for twenty generations, unattended;
then you play with the bred population.

Start swimlab.exe from this folder: it reads main.INI (the window's client
size, section [Screen], keys Width and Height) and the images and font in
Data\\, and writes Log.txt here.

Controls: left button drags the view, the wheel zooms, the right button drags
a creature, Ctrl + left click places the goal, Space pauses, Esc ends the
unattended phase or sends every creature back to the centre, Page Up and Page
Down change how often the unattended phase is drawn.

Options (from a command prompt): swimlab.exe --help
TEXT
    archive="$root/build-windows/swimlab-windows-$target.zip"
    rm -f "$archive"
    (cd "$stage" && zip -qr -X "$archive" swimlab)
    rm -rf "$stage"
    trap - EXIT
    echo "$archive"
done
