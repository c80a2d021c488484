#!/usr/bin/env bash
# Builds everything and runs every test: first the normal build (core, window, benchmarks), then the
# Windows edition under Wine (the core tests; with the Qt archive in ../shared/toolchains/ also the
# programs, signed with a throwaway certificate, the setup program, the MSI and their checks), then the
# core once more under AddressSanitizer and UndefinedBehaviorSanitizer, then the three fuzz targets for a
# minute each on a copy of their seeds.
# Installs missing Debian packages first. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
# A clean environment (env -i) has neither a home folder nor a locale: the caches need the one, Wine the
# other, as a UTF-8 locale, to make file names such as "Ärger".
: "${HOME:=$(getent passwd "$(id -u)" | cut -d: -f6)}"
export HOME
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
*UTF-8* | *utf8* | *UTF8* | *utf-8*) ;;
*) export LC_ALL=C.UTF-8 ;;
esac
# Each part says when it starts, in seconds since the start, so a slow part shows in the log.
phase() { echo "=== $1 (at $SECONDS s)"; }
phase "Debian packages"
bash scripts/install-deps.sh all

jobs=$(nproc)
phase "Linux build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" --timeout 600)

# The Windows edition, cross-built here and run under Wine.
windows=core
[ -f ../shared/toolchains/qt-6.4.2-mingw-w64-x86_64.tar.xz ] && windows=all
if [ "$windows" = all ]; then
  # Signed with a throwaway certificate, so that the checks below verify every signed file.
  signing=$(mktemp -d)
  trap 'rm -rf "$signing"' EXIT
  EEB_SIGN_PASSWORD=$(openssl rand -hex 16)
  export EEB_SIGN_PASSWORD EEB_SIGN_CERTIFICATE=$signing/test.p12 EEB_SIGN_CA=$signing/test.pem
  bash scripts/make-test-certificate.sh "$signing"
fi
phase "Windows build ($windows)"
bash scripts/build-windows.sh "$windows" build-windows
phase "Windows tests under Wine"
(cd build-windows && ctest --output-on-failure -j "$jobs" --timeout 900)
bash scripts/windows-test-summary.sh build-windows
if [ "$windows" = all ]; then
  phase "Windows setup program under Wine"
  EEB_LINUX_BUILD="$PWD/build" bash scripts/check-windows-setup.sh build-windows
  phase "Windows MSI under Wine"
  bash scripts/check-windows-msi.sh build-windows
fi

phase "Core under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DEEB_SANITIZE=ON -DEEB_BUILD_APP=OFF -DEEB_BUILD_BENCHMARKS=OFF
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$jobs" --timeout 900)

# The fuzz targets build into build-fuzz/ with clang; each runs 60 s on a copy of its seeds, side by side.
phase "Fuzz targets"
bash fuzz/run.sh all 60
phase "Done"
