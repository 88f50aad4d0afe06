#!/usr/bin/env bash
# Records the current pinned frames, headless progress output and population
# hash in tests/pinned/, after a deliberate change of what the program draws,
# prints or breeds. Review the diff and say why in the commit.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
QUIET=1 "$root/scripts/build.sh" build Release
SWIMLAB_UPDATE_PINNED=1 "$root/build/tests/swimlab_tests" --gtest_filter='Frames/PinnedFrames.*:PinnedOutput.*'
git -C "$root" status --short -- tests/pinned
