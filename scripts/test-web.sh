#!/usr/bin/env bash
# ./test --web: installs what is missing (emscripten, node, Chromium and its
# driver, selenium), builds the WebAssembly programs into build-web/ and the
# native program into build/, and runs tests/web/web_test.py: the node program
# against the native one and tests/pinned/, the page in headless Chromium.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" --web
# Debian's node modules, which this node does not look in by itself.
export NODE_PATH=/usr/share/nodejs
start=$SECONDS
QUIET=1 "$root/scripts/build.sh" build Release
QUIET=1 EMCMAKE=1 "$root/scripts/build.sh" build-web Release -DSWIMLAB_HEADER_CHECKS=OFF
echo "test-web: built in $((SECONDS - start)) s"
start=$SECONDS
# Debian's python has selenium; one earlier on PATH may not.
status=0
/usr/bin/python3 "$root/tests/web/web_test.py" "$root/build/swimlab" "$root/build-web" "$@" || status=$?
echo "test-web: the suite ran in $((SECONDS - start)) s"
echo "The page: $root/build-web/site/index.html (serve it: python3 -m http.server -d build-web/site -b 127.0.0.1)"
exit $status
