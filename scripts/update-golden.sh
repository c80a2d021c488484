#!/usr/bin/env bash
# Rewrites the golden files (tests/*/golden/) from what the program now draws, after an intended change
# to the report's or the window's layout; review the diff it shows and commit it with the change.
# Usage: scripts/update-golden.sh [build folder, default build]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
cd "$root"
cmake --build "$build" -j6 --target eeb_pdf_tests test_main_form
EEB_UPDATE_GOLDEN=1 "$build/tests/pdf/eeb_pdf_tests" --gtest_brief=1
EEB_UPDATE_GOLDEN=1 QT_QPA_PLATFORM=offscreen "$build/tests/app/test_main_form" layout >/dev/null
git --no-pager diff --stat -- tests/*/golden
git --no-pager diff -- tests/*/golden
