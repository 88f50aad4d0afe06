#!/usr/bin/env bash
# Writes the Windows releases into build-windows/: the archives
# swimlab-windows-x86_64.zip and swimlab-windows-i686.zip (the program,
# main.INI, Data/, a short readme, the licence, the README and docs/ as HTML
# in one folder "swimlab"), and the installer swimlab-<version>-setup.exe of
# the 64-bit program with its icon (packaging/swimlab.nsi). Text files end
# their lines in CRLF. Brings the programs' builds up to date first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-windows.sh" >/dev/null
"$root/scripts/setup.sh" --package

crlf() { sed 's/\r*$/\r/'; }

# One Markdown document as an HTML page; its links to other documents lead to
# their HTML pages.
html_page() {
    printf '<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<title>Swimlab</title>\n'
    printf '<style>body{font-family:sans-serif;max-width:60em;margin:auto;padding:1em}'
    printf 'table{border-collapse:collapse}td,th{border:1px solid #aaa;padding:.2em .5em}</style>\n</head>\n<body>\n'
    sed 's/\(]([^)#]*\)\.md\([#)]\)/\1.html\2/g; s/\(](\(\.\.\/\)*LICENSE\))/\1.txt)/g' "$1" | markdown -f fencedcode
    printf '</body>\n</html>\n'
}

# The readme, README.html with docs\ as HTML and the screenshot, the pages
# they link to (CONTRIBUTING, CONVENTIONS, the tools' readme), and the licence of one
# program into folder.
user_files() {
    local folder="$1" version="$2" bits="$3" page
    crlf <"$root/LICENSE" >"$folder/LICENSE.txt"
    sed "s/@VERSION@/$version/; s/@BITS@/$bits/" "$root/packaging/README-windows.txt" | crlf >"$folder/README.txt"
    html_page "$root/README.md" | crlf >"$folder/README.html"
    mkdir -p "$folder/docs"
    for page in "$root"/docs/*.md; do
        html_page "$page" | crlf >"$folder/docs/$(basename "$page" .md).html"
    done
    cp "$root/docs/screenshot.png" "$folder/docs/"
    html_page "$root/CONTRIBUTING.md" | crlf >"$folder/CONTRIBUTING.html"
    html_page "$root/CONVENTIONS.md" | crlf >"$folder/CONVENTIONS.html"
    mkdir -p "$folder/tools"
    html_page "$root/tools/README.md" | crlf >"$folder/tools/README.html"
}

for target in x86_64 i686; do
    QUIET=1 "$root/scripts/build.sh" "build-windows/$target" Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$target.cmake"
done
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build-windows/x86_64/CMakeCache.txt")"
# The readmes name the build as --version does.
version_text() { sed -n 's/^const char PROGRAM_VERSION\[\] = "\(.*\)";$/\1/p' "$root/build-windows/$1/generated/Version.cpp"; }
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

# The archives hold what the install rules ship, in one folder.
for target in x86_64 i686; do
    bits=$([ "$target" = x86_64 ] && echo 64 || echo 32)
    cmake --install "$root/build-windows/$target" --prefix "$stage/$target" >/dev/null
    mkdir "$stage/swimlab"
    cp "$stage/$target/bin/swimlab.exe" "$stage/swimlab/"
    crlf <"$stage/$target/share/swimlab/main.INI" >"$stage/swimlab/main.INI"
    cp -r "$stage/$target/share/swimlab/Data" "$stage/swimlab/Data"
    user_files "$stage/swimlab" "$(version_text "$target")" "$bits"
    archive="$root/build-windows/swimlab-windows-$target.zip"
    rm -f "$archive"
    (cd "$stage" && zip -qr -X "$archive" swimlab)
    rm -rf "$stage/swimlab"
    echo "$archive"
done

# The installer holds the layout the install rules make (bin\, share\swimlab\),
# the readme and the icon, which the host build draws with tools/make_icon;
# its uninstaller removes exactly these files.
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target swimlab_packaging_files >/dev/null
install="$stage/install"
cmake --install "$root/build-windows/x86_64" --prefix "$install" >/dev/null
# The largest image stays PNG-compressed, as Windows reads it.
icotool -c -o "$install/share/swimlab/swimlab.ico" "$root"/build/packaging/icons/{16,24,32,48}/swimlab.png \
    -r "$root/build/packaging/icons/256/swimlab.png"
crlf <"$root/main.INI" >"$install/share/swimlab/main.INI"
user_files "$install" "$(version_text x86_64)" 64
(cd "$install" && find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|'
    find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|') >"$stage/uninstall-files.nsh"
setup="$root/build-windows/swimlab-$version-setup.exe"
makensis -V2 -DVERSION="$version" -DSTAGE="$install" -DUNINSTALL_FILES="$stage/uninstall-files.nsh" \
    -DOUTFILE="$setup" "$root/packaging/swimlab.nsi" >/dev/null
echo "$setup"
