#!/usr/bin/env bash
# ./test --package: the Debian package and the Windows installer, installed
# for real. Needs root (it installs and removes the package on this machine).
#   Debian: builds build/ (Release) and the package with cpack, fails on any
#   lintian error, validates the desktop entry, installs the package with
#   apt-get, runs the installed program headless from an empty temporary
#   folder and compares its state dump with the build tree's program run from
#   a folder holding main.INI and Data/, then removes the package and checks
#   that none of its files is left.
#   Windows: makes the installer (scripts/package-windows.sh), runs it
#   silently under wine in a fresh wine prefix, runs the installed program
#   headless with the same comparison, and runs the uninstaller, which must
#   leave nothing of the installation.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "$(id -u)" -ne 0 ]; then
    echo "test-package: installs a package on this machine; run it as root" >&2
    exit 1
fi
"$root/scripts/setup.sh"
"$root/scripts/setup.sh" --package
# One generation; the last frame shows that the data and main.INI were found.
RUN_OPTIONS=(--headless --frames 12000 --dump-state state.txt --screenshot shot.png)
work="$(mktemp -d)"
# The wine prefix's server goes before its folder.
trap '[ ! -d "$work/wine" ] || WINEPREFIX="$work/wine" wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
failed=0
fail() { echo "test-package: FAILED: $*"; failed=1; }
step() { echo "test-package: $*"; }
# The state dump and last frame in folder are the build tree's.
same_run() {
    local file
    for file in state.txt shot.png; do
        cmp -s "$1/$file" "$work/expected/$file" || fail "$2: $file differs from the build tree's"
    done
}

# The state the build tree's program reaches, from a folder holding main.INI and Data/.
QUIET=1 "$root/scripts/build.sh" build Release
mkdir "$work/expected"
cp "$root/main.INI" "$work/expected/"
ln -s "$root/Data" "$work/expected/Data"
(cd "$work/expected" && "$root/build/swimlab" "${RUN_OPTIONS[@]}" >/dev/null)

# --- Debian -----------------------------------------------------------------
start=$SECONDS
rm -f "$root"/build/swimlab_*.deb
(cd "$root/build" && cpack -G DEB >/dev/null 2>&1) || fail "cpack"
deb="$(ls "$root"/build/swimlab_*.deb)"
step "$(basename "$deb"): $(stat -c %s "$deb") bytes, made in $((SECONDS - start)) s"
if ! lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1; then
    fail "lintian reports errors"
fi
grep -v "running with root privileges" "$work/lintian.txt" | sed 's/^/  lintian: /' || true
step "lintian: $(grep -c '^E:' "$work/lintian.txt" || true) errors, $(grep -c '^W:' "$work/lintian.txt" || true) warnings"

if dpkg-query -W -f='${Status}' swimlab 2>/dev/null | grep -q "install ok installed"; then
    fail "swimlab is already installed; remove it first (apt-get remove --purge swimlab)"
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# What the package brings that the machine does not have yet must be gone after its removal.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$' |
    while read -r path; do [ -e "$path" ] || echo "$path"; done >"$work/new-paths.txt"
apt-get install -y -qq -o DPkg::Lock::Timeout=600 "$deb" >"$work/apt.txt" 2>&1 || { cat "$work/apt.txt"; fail "apt-get install"; exit 1; }
desktop-file-validate /usr/share/applications/swimlab.desktop || fail "the desktop entry does not validate"
[ -f /usr/share/doc/swimlab/docs/options.md ] && [ -f /usr/share/doc/swimlab/docs/screenshot.png ] ||
    fail "the package has no docs/ under /usr/share/doc/swimlab"
[ "$(swimlab --version)" = "$("$root/build/swimlab" --version)" ] || fail "the installed program's version differs"

mkdir "$work/run" "$work/home"
(cd "$work/run" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$work/home" \
    swimlab "${RUN_OPTIONS[@]}" >/dev/null) || fail "the installed program's run"
same_run "$work/run" "the installed program"
[ -s "$work/home/.local/share/swimlab/Log.txt" ] || fail "no log in the user's data folder"
[ "$(ls "$work/run" | xargs)" = "shot.png state.txt" ] || fail "the installed program wrote into its start folder: $(ls "$work/run")"

apt-get remove --purge -y -qq -o DPkg::Lock::Timeout=600 swimlab >"$work/apt.txt" 2>&1 || { cat "$work/apt.txt"; fail "apt-get remove"; }
left=()
while read -r path; do
    [ ! -e "$path" ] || left+=("$path")
done <"$work/new-paths.txt"
[ ${#left[@]} -eq 0 ] || fail "left after removal: ${left[*]}"
step "Debian package checked in $((SECONDS - start)) s"

# --- Windows ----------------------------------------------------------------
start=$SECONDS
setup="$("$root/scripts/package-windows.sh" | grep 'setup\.exe$')"
step "$(basename "$setup"): $(stat -c %s "$setup") bytes, made in $((SECONDS - start)) s"
export WINEPREFIX="$work/wine"
mkdir "$WINEPREFIX"
wine_run() { env -u DISPLAY "$root/scripts/wine-run.sh" "$@"; }
wine_run wineboot --init >/dev/null 2>&1
wine_run "$setup" /S || fail "the silent install"
wine_path() { wine_run winepath -u "$1" 2>/dev/null | tr -d '\r'; }
programs="$(wine_path "$(wine_run cmd /c echo %LOCALAPPDATA%\\Programs\\Swimlab 2>/dev/null | tr -d '\r')")"
appdata="$(wine_path "$(wine_run cmd /c echo %APPDATA%\\Swimlab 2>/dev/null | tr -d '\r')")"
shortcut="$(wine_path "$(wine_run cmd /c echo %APPDATA%\\Microsoft\\Windows\\Start Menu\\Programs\\Swimlab.lnk \
    2>/dev/null | tr -d '\r')")"
[ -f "$shortcut" ] || fail "no Start-menu entry"
[ -f "$programs/bin/swimlab.exe" ] || fail "no program in $programs"
[ -f "$programs/README.html" ] && [ -f "$programs/README.txt" ] || fail "no readme in $programs"
[ -f "$programs/docs/options.html" ] && [ -f "$programs/docs/screenshot.png" ] || fail "no docs\\ in $programs"
[ -f "$programs/LICENSE.txt" ] || fail "no licence in $programs"
# Every page the readme and docs\ link to is installed beside them.
for page in "$programs"/README.html "$programs"/docs/*.html; do
    for target in $(grep -o 'href="[^"#]*' "$page" | sed 's/^href="//' | grep -v -e ':' -e '^$' | sort -u); do
        [ -e "$(dirname "$page")/$target" ] || fail "$(basename "$page") links to $target, which is not installed"
    done
done
wine_run reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Swimlab' /v UninstallString \
    >/dev/null 2>&1 || fail "the uninstaller is not registered"
mkdir "$work/wine-run"
(cd "$work/wine-run" && wine_run "$programs/bin/swimlab.exe" "${RUN_OPTIONS[@]}" >/dev/null) ||
    fail "the installed Windows program's run"
same_run "$work/wine-run" "the installed Windows program"
[ -s "$appdata/Log.txt" ] || fail "no log in %APPDATA%\\Swimlab"
[ "$(ls "$work/wine-run" | xargs)" = "shot.png state.txt" ] ||
    fail "the installed Windows program wrote into its start folder: $(ls "$work/wine-run")"
wine_run "$programs/uninstall.exe" /S || fail "the silent uninstall"
# The uninstaller copies itself away and runs from there: wait for it.
wineserver -w
[ ! -e "$programs" ] || fail "left after uninstalling: $(cd "$programs" && find . | head -5)"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left after uninstalling"
! wine_run reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Swimlab' >/dev/null 2>&1 ||
    fail "the uninstaller is still registered"
step "Windows installer checked in $((SECONDS - start)) s"
exit $failed
