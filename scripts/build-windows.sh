#!/usr/bin/env bash
# Builds Tandor eEB for 64-bit Windows on Debian 12: the core and its tests, and where Qt for Windows is
# at hand the window tandor_eeb.exe (with every other program of the project), its setup program and a
# portable zip.
#
# Usage: scripts/build-windows.sh [core|all] [BUILD_DIR]
#   core  the core, its tests and xmllint.exe, the judge the tests run (no Qt needed)
#   all   also the programs, the setup program and the zip (default); Qt for Windows is taken from
#         the archive in ../shared/toolchains/ or, where that is missing, built from Debian's qt6-base
#         source (about 35 minutes on two cores, once)
# BUILD_DIR defaults to build-windows/. The dependencies (pugixml, libxml2, googletest, SQLite, zlib, libzip
# and Qt, built from Debian's source packages) are kept in a cache folder, EEB_WINDOWS_CACHE, by default
# ~/.cache/tandor-eeb-windows, one folder per source version. EEB_QT_ARCHIVE names another Qt archive,
# EEB_JOBS the number of parallel jobs (default: every core).
# Signing (all): EEB_SIGN_CERTIFICATE names a PKCS#12 file with a code-signing certificate, EEB_SIGN_PASSWORD
# holds its password, EEB_SIGN_TIMESTAMP optionally a time-stamp server's URL (app/windows/sign.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

mode=${1:-all}
case "$mode" in core | all) ;; *)
  echo "usage: $0 [core|all] [BUILD_DIR]" >&2
  exit 2
  ;;
esac
build=${2:-build-windows}
cache=${EEB_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tandor-eeb-windows}
qt_archive=${EEB_QT_ARCHIVE:-$root/../shared/toolchains/qt-6.4.2-mingw-w64-x86_64.tar.xz}
toolchain=$root/cmake/toolchain-windows.cmake
# Raised whenever a recipe below changes, so that the cache builds anew.
recipe=1
jobs=${EEB_JOBS:-$(nproc)}

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

bash scripts/install-deps.sh windows

log() { echo "== $*"; }

# apt-get source needs deb-src entries; they mirror the deb entries of Debian's archive, in files of ours
# (one per format) written anew only when they would change.
deb822_src_entries() {
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] && [ "$f" != /etc/apt/sources.list.d/tandor-eeb-deb-src.sources ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n" }
         /(^|\n)Types:[^\n]*[ \t]deb([ \t]|\n|$)/ && /URIs:[^\n]*debian/ {
           n = split($0, lines, "\n")
           for (i = 1; i <= n; i++) {
             if (lines[i] ~ /^#/) continue
             if (lines[i] ~ /^Types:/) lines[i] = "Types: deb-src"
             print lines[i]
           }
           print ""
         }' "$f"
  done
}
one_line_src_entries() {
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] && [ "$f" != /etc/apt/sources.list.d/tandor-eeb-deb-src.list ] || continue
    sed -n 's/^[[:space:]]*deb\([[:space:]].*debian.*\)$/deb-src\1/p' "$f"
  done
}
enable_deb_src() {
  local changed=no file want
  for file in tandor-eeb-deb-src.sources tandor-eeb-deb-src.list; do
    case "$file" in *.sources) want=$(deb822_src_entries) ;; *) want=$(one_line_src_entries) ;; esac
    file=/etc/apt/sources.list.d/$file
    if [ -z "$want" ]; then
      [ -e "$file" ] && "${sudo_cmd[@]}" rm -f "$file" && changed=yes
      continue
    fi
    [ -f "$file" ] && [ "$(cat "$file")" = "$want" ] && continue
    printf '%s\n' "$want" | "${sudo_cmd[@]}" tee "$file" >/dev/null
    changed=yes
  done
  if [ "$changed" = yes ] || ! apt-cache showsrc pugixml >/dev/null 2>&1; then
    log "Reading Debian's source package lists (deb-src entries mirror the deb entries)"
    "${sudo_cmd[@]}" apt-get update -qq
  fi
  apt-cache showsrc pugixml >/dev/null 2>&1 || {
    echo "Debian's source packages cannot be found: no deb entry of Debian's archive in /etc/apt?" >&2
    exit 1
  }
}

source_version() { apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p' | sort -V | tail -n 1; }

# Unpacks Debian's source package $1 into $cache/src/ and prints the folder.
fetch_source() {
  local pkg=$1 version=$2 dir
  mkdir -p "$cache/src/$pkg-$version"
  dir=$(find "$cache/src/$pkg-$version" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  if [ -z "$dir" ]; then
    (cd "$cache/src/$pkg-$version" && apt-get source -qq "$pkg=$version" >/dev/null 2>&1 ||
      apt-get source -qq "$pkg=$version")
    dir=$(find "$cache/src/$pkg-$version" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  fi
  echo "$dir"
}

prefixes=()
# Builds Debian's source package $1 with CMake for Windows into its own prefix, unless the cache has it.
build_dependency() {
  local pkg=$1
  shift
  local version prefix src
  version=$(source_version "$pkg")
  prefix=$cache/deps/$pkg-$version-r$recipe
  prefixes+=("$prefix")
  built_prefix=$prefix
  [ -f "$prefix/.complete" ] && return 0
  log "Building $pkg $version for Windows"
  src=$(fetch_source "$pkg" "$version")
  rm -rf "$prefix" "$cache/build/$pkg"
  cmake -S "$src" -B "$cache/build/$pkg" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$cache/build/$pkg" -j "$jobs" >/dev/null
  cmake --install "$cache/build/$pkg" >/dev/null
  rm -rf "$cache/build/$pkg"
  touch "$prefix/.complete"
}

# Qt for Windows: the shared archive, or Debian's qt6-base built the way the archive's README tells.
qt_dir=
provide_qt() {
  local version prefix src
  if [ -f "$qt_archive" ]; then
    prefix=$cache/qt-archive-$(sha256sum "$qt_archive" | cut -c1-16)
    if [ ! -f "$prefix/.complete" ]; then
      log "Unpacking Qt for Windows from $qt_archive"
      rm -rf "$prefix" && mkdir -p "$prefix"
      tar -xJf "$qt_archive" -C "$prefix"
      touch "$prefix/.complete"
    fi
    qt_dir=$prefix/qt6-win
    return 0
  fi
  version=$(source_version qt6-base)
  prefix=$cache/qt6-base-$version-r$recipe
  qt_dir=$prefix/qt6-win
  [ -f "$prefix/.complete" ] && return 0
  log "No Qt archive at $qt_archive: building Qt $version for Windows from Debian's source (about 35 minutes)"
  src=$(fetch_source qt6-base "$version")
  rm -rf "$prefix" "$cache/build/qt6-base"
  mkdir -p "$cache/build/qt6-base"
  (cd "$cache/build/qt6-base" &&
    "$src/configure" -prefix "$qt_dir" -release -shared -xplatform win32-g++ -qt-host-path /usr \
      -nomake examples -nomake tests -no-dbus -no-opengl -no-feature-vulkan -no-feature-sql \
      -no-feature-network -no-feature-concurrent -no-feature-xml -no-feature-printsupport \
      -no-feature-tabletevent -qt-zlib -qt-pcre -qt-libpng -no-libjpeg -qt-harfbuzz -no-freetype \
      -no-icu -no-zstd -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >configure.log 2>&1 ||
    {
      tail -n 40 configure.log >&2
      exit 1
    })
  cmake --build "$cache/build/qt6-base" -j "$jobs"
  cmake --install "$cache/build/qt6-base" >/dev/null
  rm -rf "$cache/build/qt6-base"
  touch "$prefix/.complete"
}

enable_deb_src
build_dependency pugixml -DPUGIXML_BUILD_TESTS=OFF
build_dependency libxml2 -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF \
  -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_PYTHON=OFF \
  -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_PROGRAMS=ON -DLIBXML2_WITH_SCHEMAS=ON -DLIBXML2_WITH_REGEXPS=ON
xmllint=$built_prefix/bin/xmllint.exe
build_dependency googletest -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON

# For a dependency built by hand from Debian's source package $1 (prefix named $2, default $1): sets
# version, prefix, src and an empty work folder; false when the cache already has it.
start_build() {
  local pkg=$1 name=${2:-$1}
  version=$(source_version "$pkg")
  prefix=$cache/deps/$name-${version#*:}-r$recipe
  prefixes+=("$prefix")
  [ -f "$prefix/.complete" ] && return 1
  log "Building $name $version for Windows"
  src=$(fetch_source "$pkg" "$version")
  work=$cache/build/$name
  rm -rf "$prefix" "$work"
  mkdir -p "$work" "$prefix/include" "$prefix/lib"
}

# SQLite's sources are many files that its Tcl tools join into one, sqlite3.c: that is made on the build
# machine and then compiled for Windows into a static library with its header.
build_sqlite() {
  local version prefix src work
  start_build sqlite3 || return 0
  (cd "$work" && "$src/configure" --disable-tcl >configure.log 2>&1 && make -j "$jobs" sqlite3.c >make.log 2>&1) || {
    tail -n 40 "$work"/*.log >&2
    exit 1
  }
  x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION=1 \
    -c "$work/sqlite3.c" -o "$work/sqlite3.o"
  x86_64-w64-mingw32-ar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
  cp "$work/sqlite3.h" "$prefix/include/"
  rm -rf "$work"
  touch "$prefix/.complete"
}
build_sqlite

# The mailbox's ZIP exports: libzip with zlib and nothing else (no encryption, bzip2 or xz). Of zlib only
# the static library is built (its DLL's resources are not in Debian's source), under the name FindZLIB
# looks for.
build_zlib() {
  local version prefix src work
  start_build zlib || { zlib=$prefix && return 0; }
  zlib=$prefix
  cmake -S "$src" -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -Wno-dev -Wno-deprecated >/dev/null
  cmake --build "$work" -j "$jobs" --target zlibstatic >/dev/null
  cp "$work/libzlibstatic.a" "$prefix/lib/libz.a"
  cp "$src/zlib.h" "$work/zconf.h" "$prefix/include/"
  rm -rf "$work"
  touch "$prefix/.complete"
}
build_zlib
build_dependency libzip -DZLIB_LIBRARY="$zlib/lib/libz.a" -DZLIB_INCLUDE_DIR="$zlib/include" \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
  -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -Wno-dev

# The register on a PostgreSQL server: libpq with TLS from OpenSSL, both static. OpenSSL looks for its
# configuration, engines and modules in folders only administrators may write (OpenSSL's own defaults
# for Windows): the build machine's paths would name folders any user can create on drive C. Its
# Configure takes "C:/..." for a relative path, so they are set at make time.
build_openssl() {
  local version prefix src work
  start_build openssl || { openssl=$prefix && return 0; }
  openssl=$prefix
  (cd "$work" && "$src/Configure" mingw64 --cross-compile-prefix=x86_64-w64-mingw32- --prefix="$prefix" \
    --libdir=lib no-shared no-tests no-engine no-module >configure.log 2>&1 &&
    make -j "$jobs" build_libs OPENSSLDIR="C:/Program Files/Common Files/SSL" \
      ENGINESDIR="C:/Program Files/OpenSSL/lib/engines-3" MODULESDIR="C:/Program Files/OpenSSL/lib/ossl-modules" \
      >make.log 2>&1 &&
    make install_dev >install.log 2>&1) || {
    tail -n 40 "$work"/*.log >&2
    exit 1
  }
  rm -rf "$work"
  touch "$prefix/.complete"
}

# Debian's postgresql source builds libpq alone (no server). The office-wide service file, where a
# service is named, is read from a folder only administrators may write (the default, /usr/local/pgsql/etc,
# would be C:\usr\local\pgsql\etc, which any user may create). Its static library carries its own
# stand-ins for POSIX threads, under the names the program's threads take from winpthreads; the
# library is therefore joined into one object that exports only libpq's functions, as its DLL would.
build_libpq() {
  local pkg version prefix src work exports
  # the same major version as the server Debian installs for the tests
  pkg=$(apt-cache depends postgresql | sed -n 's/.*Depends: \(postgresql-[0-9][0-9]*\)$/\1/p' | head -n 1)
  start_build "$pkg" || return 0
  (cd "$work" && "$src/configure" --host=x86_64-w64-mingw32 --without-readline --without-icu --without-zlib \
    --without-ldap --with-ssl=openssl --sysconfdir="C:/Program Files/Common Files/postgresql" \
    CPPFLAGS="-I$openssl/include" LDFLAGS="-L$openssl/lib" \
    >configure.log 2>&1 && make -j "$jobs" -C src/interfaces/libpq >make.log 2>&1) || {
    tail -n 40 "$work"/*.log "$work"/config.log 2>/dev/null | tail -n 80 >&2
    exit 1
  }
  exports=$work/exports
  sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\)[[:space:]].*/\1/p' "$src/src/interfaces/libpq/exports.txt" >"$exports"
  # On Windows libpq.a is the DLL's import library: the static one is made from the DLL's objects.
  find "$work/src/interfaces/libpq" -maxdepth 1 -name '*.o' ! -name '*rc.o' -print0 |
    xargs -0 x86_64-w64-mingw32-ar rcs "$work/libpq-objects.a"
  x86_64-w64-mingw32-ld -r -o "$work/libpq-all.o" $(sed 's/^/-u /' "$exports") \
    --start-group "$work/libpq-objects.a" "$work/src/common/libpgcommon_shlib.a" \
    "$work/src/port/libpgport_shlib.a" --end-group
  # MinGW reaches an outside symbol X through a shared .refptr.X: those stay global for what lies
  # outside (OpenSSL, the system), everything of libpq's own becomes local.
  x86_64-w64-mingw32-nm "$work/libpq-all.o" | awk '$1 == "U" { print ".refptr." $2 }' >>"$exports"
  x86_64-w64-mingw32-objcopy --keep-global-symbols="$exports" "$work/libpq-all.o"
  x86_64-w64-mingw32-ar rcs "$prefix/lib/libpq.a" "$work/libpq-all.o"
  cp "$src/src/interfaces/libpq/libpq-fe.h" "$src/src/include/postgres_ext.h" "$work/src/include/pg_config_ext.h" \
    "$prefix/include/"
  mkdir -p "$prefix/share/doc"
  cp "$src/COPYRIGHT" "$prefix/share/doc/postgresql-COPYRIGHT"
  rm -rf "$work"
  touch "$prefix/.complete"
}
build_openssl
build_libpq

# A header library needs no build: Debian's copy (headers and relocatable CMake package) goes into a
# prefix of its own, so that the cross build finds it without seeing the build machine's /usr/include.
copy_header_library() {
  local pkg=$1 include=$2 package=$3 version prefix
  version=$(dpkg-query -W -f='${Version}' "$pkg")
  prefix=$cache/deps/$pkg-$version-r$recipe
  prefixes+=("$prefix")
  [ -f "$prefix/.complete" ] && return 0
  rm -rf "$prefix"
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r "/usr/include/$include" "$prefix/include/"
  cp -r "/usr/share/cmake/$package" "$prefix/share/cmake/"
  touch "$prefix/.complete"
}
copy_header_library nlohmann-json3-dev nlohmann nlohmann_json

app=OFF
if [ "$mode" = all ]; then
  provide_qt
  prefixes+=("$qt_dir")
  app=ON
fi

prefix_list=$(
  IFS=';'
  echo "${prefixes[*]}"
)
log "Building Tandor eEB for Windows in $build/"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DEEB_WINDOWS_PREFIXES="$prefix_list" -DCMAKE_PREFIX_PATH="$prefix_list" \
  -DEEB_XMLLINT="$xmllint" -DEEB_WITH_REGISTER=ON -DEEB_WITH_ZIP=ON \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DEEB_BUILD_APP=$app -DEEB_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs"
if [ "$mode" = all ]; then
  # The certificate's password stays in the environment: never echoed, never on a command line.
  if [ -n "${EEB_SIGN_CERTIFICATE:-}" ]; then
    log "Signing the programs, the setup program, its uninstaller and the MSI (SHA-256${EEB_SIGN_TIMESTAMP:+, time stamp from $EEB_SIGN_TIMESTAMP})"
  else
    log "No certificate in EEB_SIGN_CERTIFICATE: the programs, the setup program and the MSI stay unsigned"
  fi
  cmake --build "$build" --target windows_packages
fi
