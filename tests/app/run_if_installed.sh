#!/bin/sh
# Runs a checking tool of the desktop on one of our files: run_if_installed.sh PACKAGE TOOL ARGS...
# Skips (exit code 77) with a note when the tool is missing; scripts/install-deps.sh installs it.
package=$1
shift
if ! command -v "$1" >/dev/null 2>&1; then
  echo "SKIPPED: $1 is not installed (Debian package $package)"
  exit 77
fi
exec "$@"
