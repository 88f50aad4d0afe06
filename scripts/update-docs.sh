#!/usr/bin/env bash
# Rewrites the options and exit status tables of docs/options.md, the mouse
# table of docs/controls.md and the manual
# page's OPTIONS, KEYS and EXIT STATUS sections from the option table
# (app/OptionTable.cpp) and the controls table (platform/ControlKeys.h),
# after a change of either. Review the diff and commit it with the change.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
QUIET=1 "$root/scripts/build.sh" build Release
SWIMLAB_UPDATE_DOCS=1 "$root/build/tests/swimlab_tests" --gtest_filter='OptionDocs.TheReference*:OptionDocs.TheManualPage*'
git -C "$root" status --short -- docs/options.md docs/controls.md packaging/swimlab.1
