#!/usr/bin/env bash
# Rewrites the README's options, mouse and exit status tables and the manual
# page's OPTIONS, KEYS and EXIT STATUS sections from the option table
# (app/OptionTable.cpp) and the controls table (platform/ControlKeys.h),
# after a change of either. Review the diff and commit it with the change.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
QUIET=1 "$root/scripts/build.sh" build Release
SWIMLAB_UPDATE_DOCS=1 "$root/build/tests/swimlab_tests" --gtest_filter='OptionDocs.TheReadme*:OptionDocs.TheManualPage*'
git -C "$root" status --short -- README.md packaging/swimlab.1
