#!/usr/bin/env bash
# Builds the window tandor_eeb and starts it. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh app

cmake -S . -B build-app -DCMAKE_BUILD_TYPE=Release -DEEB_BUILD_TESTS=OFF -DEEB_BUILD_BENCHMARKS=OFF
cmake --build build-app -j "$(nproc)" --target tandor_eeb

exe=build-app/app/tandor_eeb
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "tandor_eeb is built ($exe), but it needs a graphical desktop to show its window:" >&2
  echo "neither DISPLAY nor WAYLAND_DISPLAY is set. Run this command again from a desktop session." >&2
  exit 1
fi
exec "$exe"
