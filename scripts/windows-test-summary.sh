#!/usr/bin/env bash
# Sums up the GoogleTest cases the Windows build ran under Wine (CTest counts whole test programs there),
# and names every skipped case with its reason.
# Usage: scripts/windows-test-summary.sh [BUILD_DIR]
set -euo pipefail
dir=${1:-build-windows}/gtest
shopt -s nullglob
files=("$dir"/*.xml)
[ ${#files[@]} -gt 0 ] || {
  echo "No GoogleTest results in $dir" >&2
  exit 1
}
perl -0777 -ne '
  $programs++;
  ($t, $f) = /<testsuites tests="(\d+)" failures="(\d+)"/;
  $tests += $t; $failures += $f;
  while (/<testcase ([^>]*result="skipped"[^>]*)>\s*<skipped message="([^"]*)"/g) {
    ($attributes, $why) = ($1, $2);
    ($name) = $attributes =~ /(?:^| )name="([^"]*)"/;
    ($class) = $attributes =~ / classname="([^"]*)"/;
    @lines = split /&#x0A;/, $why;  # the source line, then the first message
    push @skipped, "  $class.$name: $lines[1]";
  }
  END {
    printf "Windows build under Wine: %d test cases in %d programs, %d failing, %d skipped:\n",
           $tests, $programs, $failures, scalar @skipped;
    print "$_\n" for @skipped;
  }' "${files[@]}"
