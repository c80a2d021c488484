#!/usr/bin/env bash
# Installs the Debian 12 packages this project needs, only those missing.
# Usage: scripts/install-deps.sh [core|app|test|fuzz|windows|all]
set -euo pipefail

# nlohmann-json3-dev: the JSON of tandor_eeb_cli (header-only, nothing at run time). libsqlite3-dev and
# nettle-dev: the register of answers and the SHA-256 of its files; libzip-dev: the mailbox's ZIP exports.
core=(build-essential cmake pkg-config libpugixml-dev libxml2-dev nlohmann-json3-dev libsqlite3-dev nettle-dev libzip-dev)
# libpq-dev: the register on a PostgreSQL server.
core+=(libpq-dev)
# pandoc turns the user guide into the anleitung.html the window opens.
app=(qt6-base-dev qt6-translations-l10n libqt6svg6 pandoc)
# appstream and desktop-file-utils judge the AppStream metadata and the desktop entry; at-spi2-core,
# python3-pyatspi and dbus (dbus-run-session) let a test read the window as a screen reader does;
# python3-jsonschema judges tandor_eeb_cli's JSON by its schema, faketime sets the clock its day in Germany is
# tested at; sqlite3 checks the register of answers.
test=(libgtest-dev libgmock-dev libbenchmark-dev libxml2-utils qpdf poppler-utils locales appstream desktop-file-utils
  at-spi2-core python3-pyatspi dbus python3-jsonschema faketime sqlite3)
# postgresql: a throwaway server of the tests' own; openssl makes its certificate.
test+=(postgresql openssl)
# The fuzz targets: clang with libFuzzer and its sanitizer runtimes, libxml2 to read our XML back.
fuzz=(clang libclang-rt-14-dev libxml2-dev)
# The Windows build (scripts/build-windows.sh): MinGW-w64, Debian's source packages (dpkg-dev) built with
# CMake and Ninja, Qt's host tools, Wine and a headless X server to run it, screenshots of its window
# measured (ImageMagick), the icon converted from SVG, the German Qt translation, the setup program (NSIS),
# the MSI (wixl of msitools), signing (osslsigncode, openssl for the test certificate), the HTML guide
# (pandoc) and the zip.
windows=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 dpkg-dev cmake ninja-build perl nlohmann-json3-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n wine wine64 xvfb xauth x11-utils xdotool imagemagick
  librsvg2-bin icoutils nsis wixl msitools osslsigncode openssl pandoc zip unzip)
# tclsh joins SQLite's sources into the one file that is built for Windows; the tests check the register
# the Windows build wrote with Linux's sqlite3.
windows+=(tcl sqlite3)

case "${1:-all}" in
  core) want=("${core[@]}") ;;
  app)  want=("${core[@]}" "${app[@]}") ;;
  test) want=("${core[@]}" "${app[@]}" "${test[@]}") ;;
  fuzz) want=("${core[@]}" "${fuzz[@]}") ;;
  windows) want=("${windows[@]}") ;;
  all) want=("${core[@]}" "${app[@]}" "${test[@]}" "${fuzz[@]}" "${windows[@]}") ;;
  *) echo "usage: $0 [core|app|test|fuzz|windows|all]" >&2; exit 2 ;;
esac

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# The tests check that numbers keep their decimal point under German regional settings.
german_locale() {
  case "${1:-all}" in test|all) ;; *) return 0 ;; esac
  locale -a 2>/dev/null | grep -qix 'de_DE.utf8' && return 0
  echo "Generating the locale de_DE.UTF-8 for the tests"
  "${sudo_cmd[@]}" localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
}

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then german_locale "${1:-all}"; exit 0; fi

echo "Installing missing Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
german_locale "${1:-all}"
