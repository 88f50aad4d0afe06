#!/bin/sh
# Rebuilds the generators and rewrites every file in Data/ from them.
# Usage: tools/regenerate-data.sh [build folder]   (default: build-tools)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-tools"}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target make_sprites make_font -j8 >/dev/null
mkdir -p "$root/Data/Font"
"$build/tools/make_sprites" "$root/Data"
"$build/tools/make_font" /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf 16 "$root/Data/Font/Arial16" 24
