# Shared by the checks of the Windows edition under Wine (sourced, not run): failing, steps, a headless X
# server, a fresh Wine prefix, windows waited for, and snapshots of the prefix's files and registry.
# The sourcing script sets WINEPREFIX first; $work is its temporary folder, removed at exit.

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${EEB_KEEP_WORK:-}" ] && echo "kept: $work" || rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
step() { echo "-- $*"; }

# The first visible window whose name matches $1, waiting up to $2 seconds for it.
wait_for_window() {
  local found
  for _ in $(seq $(($2 * 2))); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$found" ] && break
    sleep 0.5
  done
  echo "$found"
}

# A display of our own: the first free number from 90 on. -noreset: by default the server starts afresh
# whenever its last client leaves (here after every step), and a program connecting in that moment finds
# no display.
start_display() {
  local display=90
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$display"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

fresh_prefix() {
  rm -rf "$WINEPREFIX"
  step "Making a fresh Wine prefix"
  wineboot --init >/dev/null 2>&1
  wineserver -w
}

# Waits until the file or folder $1 is gone (an uninstaller runs from a copy and finishes late).
wait_gone() {
  for _ in $(seq 40); do [ -e "$1" ] || return 0; sleep 0.5; done
}

# The prefix's files and registry (the software parts of both hives, as text) in $work/$1.files and
# $work/$1.reg. Left out: what Wine changes on its own (temporary files, logs), and the empty folder and
# keys the Windows Installer makes on its first use, which every Windows has, and the user's own settings
# (HKCU\Software\Tandor), which running the program writes and an uninstall rightly keeps.
snapshot() {
  # The user's own data (the answer register) stays when the program goes, as the user's settings do.
  (cd "$WINEPREFIX/drive_c" && find . -mindepth 1 ! -path './users/*/Temp*' ! -path './windows/temp*' \
    ! -path './windows/Logs*' ! -path ./windows/Installer ! -path './users/*/AppData/Local/Tandor*' |
    LC_ALL=C sort) >"$work/$1.files"
  local hive
  : >"$work/$1.reg"
  for hive in HKEY_LOCAL_MACHINE\\Software HKEY_CURRENT_USER\\Software; do
    wine regedit /E "$(winepath -w "$work/$1.hive")" "$hive" >/dev/null 2>&1
    wineserver -w
    iconv -f UTF-16 -t UTF-8 "$work/$1.hive" | tr -d '\r' | perl -00 -ne '
      next if /^\[HKEY_CURRENT_USER\\Software\\Tandor[\\\]]/i;
      print unless /^\[HKEY_LOCAL_MACHINE\\Software\\(Classes|Microsoft\\Windows\\CurrentVersion)\\Installer
                    (\\(Features|Products|UpgradeCodes|UserData(\\S-1-5-18(\\(Components|Products))?)?))?\]\n\n$/xi' \
      >>"$work/$1.reg"
  done
  rm -f "$work/$1.hive"
}

# Fails naming what the snapshot $2 has that $1 had not, or lacks that $1 had.
same_as_snapshot() {
  local kind changed=no
  for kind in files reg; do
    diff "$work/$1.$kind" "$work/$2.$kind" >"$work/changes.$kind" && continue
    changed=yes
    echo "changed ($kind):" >&2
    head -n 40 "$work/changes.$kind" >&2
  done
  [ "$changed" = no ] || fail "$3"
}

# Fails unless every Windows program given carries its PE checksum and, when EEB_SIGN_CA names the
# certificate the build was signed with, unless osslsigncode accepts the signature of every file given.
verify_signed() {
  local file
  for file; do
    case "$file" in
      *.msi) ;;
      *) perl "$root/app/windows/pe-checksum.pl" --check "$file" || fail "$(basename "$file") has no PE checksum" ;;
    esac
    [ -n "${EEB_SIGN_CA:-}" ] || continue
    osslsigncode verify -CAfile "$EEB_SIGN_CA" -in "$file" >"$work/verify.log" 2>&1 || {
      cat "$work/verify.log" >&2
      fail "the signature of $(basename "$file") is not accepted"
    }
  done
}
