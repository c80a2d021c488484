#!/usr/bin/env bash
# Builds the window tandor_eeb and starts it; arguments go to the program (e.g. a court's file).
# Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")"

# Said before anything is installed or built, which takes a minute or more.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "tandor_eeb needs a graphical desktop to show its window:" >&2
  echo "neither DISPLAY nor WAYLAND_DISPLAY is set. Run this command again from a desktop session." >&2
  exit 1
fi

bash scripts/install-deps.sh app

# One progress line; the whole log only when the build fails.
mkdir -p build-app
log=build-app/run-build.log
echo "Building tandor_eeb in build-app/ ..."
if ! { cmake -S . -B build-app -DCMAKE_BUILD_TYPE=Release -DEEB_BUILD_TESTS=OFF -DEEB_BUILD_BENCHMARKS=OFF &&
  cmake --build build-app -j "$(nproc)" --target tandor_eeb; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "The build failed (log above, also in $log)." >&2
  exit 1
fi
exec build-app/app/tandor_eeb "$@"
