#!/usr/bin/env bash
# ./test --windows: installs what is missing, cross-builds the 64-bit and the
# 32-bit program with their test suites into build-windows/, and runs the
# suites under wine (the window tests on a virtual X display). The 32-bit
# suite runs where wine for 32-bit programs could be installed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

setup="$("$root/scripts/setup-windows.sh")"
echo "$setup"
wine32="$(sed -n 's/^wine32: //p' <<<"$setup")"

export WINEPREFIX="$root/build-windows/wine"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    echo "test-windows: preparing the wine prefix $WINEPREFIX"
    env -u DISPLAY "$root/scripts/wine-run.sh" wineboot --init >/dev/null 2>&1
    # wineboot returns while wine goes on writing the new prefix; a window
    # made before it is done fails to be created (error 1400).
    wineserver -w
    # A crashing test reports and ends instead of waiting in a crash dialog.
    "$root/scripts/wine-run.sh" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        >/dev/null 2>&1
    wineserver -w
fi

# The Linux program is what the Windows program's runs are compared with.
"$root/scripts/setup.sh"
QUIET=1 "$root/scripts/build.sh" build Release

# The 32-bit build sees the 64-bit one's headers: that one checks each alone.
for target in x86_64 i686; do
    start=$SECONDS
    checks=ON
    [ "$target" = i686 ] && checks=OFF
    QUIET=1 "$root/scripts/build.sh" "build-windows/$target" Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$target.cmake" -DSWIMLAB_LINUX_PROGRAM="$root/build/swimlab" \
        -DSWIMLAB_HEADER_CHECKS="$checks"
    echo "test-windows: $target built in $((SECONDS - start)) s"
done

failed=0
# The first wine program on a display starts wine's own services there; one
# warm-up start keeps the suite's first tests from all waiting for that at once.
# -noreset: the server would otherwise reset whenever its last client goes,
# dropping the programs that connect meanwhile.
# Wine's desktop stays with the display it was made on, and wine outlives a
# suite by a little: a suite started meanwhile on a new display could create
# no window at all (error 1400). Each suite starts and ends with wine stopped.
run_suite() {
    local target="$1" start=$SECONDS
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset -nolisten tcp" bash -c '
        wineserver -k 2>/dev/null || true
        "$1/scripts/wine-run.sh" cmd /c exit >/dev/null 2>&1
        status=0
        ctest --test-dir "$1/build-windows/$2" --output-on-failure -j"$3" --timeout 180 || status=$?
        wineserver -k 2>/dev/null || true
        exit "$status"' _ "$root" "$target" "$jobs" ||
        failed=1
    echo "test-windows: $target suite ran in $((SECONDS - start)) s"
}

run_suite x86_64
if [ "$wine32" = yes ]; then
    run_suite i686
else
    echo "test-windows: the 32-bit suite is built but not run: wine32 $wine32"
fi
echo "Windows program (64-bit): $root/build-windows/x86_64/swimlab.exe"
exit $failed
