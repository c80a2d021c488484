#!/usr/bin/env bash
# Checks the MSI of the Windows edition as an administrator deploys it, under Wine with a headless X
# server: msiexec /i /qn installs into Program Files with both Start-menu entries, "Öffnen mit" for XML
# files (not their default), the Apps entry with help link and website, and no policy; the installed
# window shows, the command line answers a court's sample validly, and the guide's entry leads to the
# HTML guide; msiexec /x /qn leaves the prefix's files and registry as they were. Installed with the
# public properties, the policy values are written and the window offers the preset folder; a package labelled with the next version replaces it
# in place (one Apps entry), the older one is then refused, and the uninstall again leaves nothing behind.
#
# Usage: scripts/check-windows-msi.sh [BUILD_DIR]   (made by scripts/build-windows.sh all)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build-windows}" && pwd)
version=$(sed -n 's/^project(tandor_eeb VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
msi=$build/tandor-eeb-$version-x64.msi
stage="$build/windows/stage/Tandor eEB"
[ -f "$msi" ] || {
  echo "No MSI at $msi: run scripts/build-windows.sh all first." >&2
  exit 1
}
export WINEPREFIX=$build/wineprefix-msi
. scripts/windows-test-common.sh

installed="$WINEPREFIX/drive_c/Program Files/Tandor eEB"
policy_key='HKEY_LOCAL_MACHINE\Software\Policies\Tandor\tandor_eeb'
sample=$root/testdata/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml
schema=$root/xjustiz-schema/3.6.2/xjustiz_2200_eeb_3_1.xsd

# msiexec with the action $1 (/i or /x), the package $2 and the properties after them; fails unless it
# exits 0.
msiexec() {
  local action=$1 package=$2 status=0
  shift 2
  wine msiexec "$action" "$(winepath -w "$package")" /qn "$@" || status=$?
  wineserver -w
  [ "$status" -eq 0 ] || fail "msiexec $action $(basename "$package") $* exited with $status"
}
# The Start-menu entry named $1: for all users on Windows; Wine puts it into the user's menu.
menu_entry() {
  find "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" \
    "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" \
    -maxdepth 1 -name "$1.lnk" 2>/dev/null | head -n 1
}
# The string value $2 ("@" for the default) of the key $1 alone, read through regedit, which writes UTF-16
# (reg would print in the console's code page).
reg_value() {
  local name=\"$2\"
  [ "$2" = @ ] && name=@
  rm -f "$work/value.reg"
  wine regedit /E "$(winepath -w "$work/value.reg")" "$1" >/dev/null 2>&1 || true
  wineserver -w
  [ -f "$work/value.reg" ] || return 0
  iconv -f UTF-16 -t UTF-8 "$work/value.reg" | tr -d '\r' | KEY="[$1]" NAME="$name=" perl -ne '
    chomp;
    if (/^\[/) { $inside = lc($_) eq lc($ENV{KEY}); next }
    next unless $inside && index($_, $ENV{NAME}) == 0;
    ($_ = substr($_, length $ENV{NAME})) =~ s/^"|"$//g;
    s/\\\\/\\/g;
    print;
    exit'
}
# The keys of the Apps list whose entry is Tandor eEB, one a line.
apps_entries() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
    perl -ne 'if (/^HKEY_/) { $key = $_ } elsif (/^\s+DisplayName\s+REG_SZ\s+Tandor eEB$/) { print $key }'
}
# The one Apps entry's values; fails unless there is exactly one.
apps_entry() {
  local keys
  keys=$(apps_entries)
  [ "$(grep -c . <<<"$keys")" -eq 1 ] || fail "$1: not exactly one Apps entry for Tandor eEB: ${keys:-none}"
  wine reg query "$keys" | tr -d '\r'
}

# What Qt's file dialog keeps for the user (its last folder) is the user's, not the package's: an
# uninstall rightly leaves it, so it goes before the comparison (the snapshots skip our own settings).
forget_user_state() {
  wine reg delete 'HKCU\Software\QtProject' /f >/dev/null 2>&1 || true
  wineserver -w
}

start_display
fresh_prefix
# Wine completes its own set-up when the first program starts: before the first snapshot, not during.
# Windows' policy key is never empty (Microsoft's own are in it); Wine's is, and an uninstall would
# take the emptied key away with our values.
wine reg add 'HKLM\Software\Policies\Microsoft' /f >/dev/null 2>&1
wineserver -w
snapshot before

step "Installing the MSI silently, without properties"
msiexec /i "$msi"
[ -f "$installed/tandor_eeb.exe" ] || fail "tandor_eeb.exe is not in $installed"
(cd "$stage" && find . -type f | sort) >"$work/staged"
(cd "$installed" && find . -type f | sort) >"$work/installed"
diff -u "$work/staged" "$work/installed" || fail "the installed files differ from the staged ones"
verify_signed "$msi" "$installed"/*.exe
program_entry=$(menu_entry "Tandor eEB")
guide_entry=$(menu_entry "Tandor eEB – Anleitung")
[ -n "$program_entry" ] || fail "no Start-menu entry for the program"
[ -n "$guide_entry" ] || fail "no Start-menu entry „Tandor eEB – Anleitung“"
# A shortcut holds its target's full path as text: the guide's must be the installed HTML guide.
target_of() { { strings "$1" && strings -e l "$1"; } | grep -m 1 -i "^[a-z]:\\\\.*\\\\$2\$" || true; }
[ "$(target_of "$program_entry" tandor_eeb.exe)" = 'C:\Program Files\Tandor eEB\tandor_eeb.exe' ] ||
  fail "the program's Start-menu entry points elsewhere"
guide_target=$(target_of "$guide_entry" anleitung.html)
[ -n "$guide_target" ] || fail "the guide's Start-menu entry names no anleitung.html"
grep -q '<title>Tandor eEB – Anleitung</title>' "$(winepath -u "$guide_target")" ||
  fail "the guide's entry leads to no HTML guide: $guide_target"
echo "   the guide's entry leads to $guide_target"
[ "$(reg_value 'HKEY_LOCAL_MACHINE\Software\Classes\SystemFileAssociations\.xml\shell\TandorEEB' @)" = "Öffnen mit Tandor eEB" ] ||
  fail "no \"Öffnen mit Tandor eEB\" for XML files"
wine reg query 'HKLM\Software\Classes\.xml\OpenWithProgids' /v TandorEEB.xml >/dev/null 2>&1 ||
  fail "not offered in \"Öffnen mit\" for XML files"
if wine reg query 'HKLM\Software\Classes\.xml' /ve 2>/dev/null | tr -d '\r' | grep -q TandorEEB; then
  fail "the MSI took the default program of XML files"
fi
apps=$(apps_entry "after the install")
for value in HelpLink URLInfoAbout; do
  grep -q "^ *$value *REG_SZ *https://" <<<"$apps" || fail "the Apps entry has no $value"
done
if wine reg query "$policy_key" >/dev/null 2>&1; then fail "a policy was written without properties"; fi

step "Starting the installed program with the court's sample"
(cd "$work" && exec wine "$installed/tandor_eeb.exe" "$(winepath -w "$sample")" >"$work/program.log" 2>&1) &
disown $!
[ -n "$(wait_for_window '^Tandor eEB' 60)" ] || fail "the program showed no window within 60 s"
wineserver -k
wineserver -w
mkdir -p "$work/antwort"
wine "$installed/tandor_eeb_cli.exe" confirm --date heute "$(winepath -w "$sample")" \
  -o "$(winepath -w "$work/antwort")\\xjustiz_nachricht.xml" >/dev/null || fail "the command line did not answer"
xmllint --noout --schema "$schema" "$work/antwort/xjustiz_nachricht.xml" || fail "the command line's answer fails the schema"
forget_user_state

step "Uninstalling the MSI silently"
msiexec /x "$msi"
snapshot removed
same_as_snapshot before removed "the uninstall left changes behind"

step "Installing with the answers folder and the register preset, then the next version over it"
folder='C:\Kanzlei Müller\eEB-Antworten'
# A register the window can reach: it records the answer there, or stops before writing anything.
register='C:\Kanzlei Müller\eEB-Register\antworten.sqlite'
msiexec /i "$msi" "ANSWERSFOLDER=$folder" "REGISTERFILE=$register"
[ "$(reg_value "$policy_key" AnswersFolder)" = "$folder" ] || fail "the answers folder is not in the policy"
[ "$(reg_value "$policy_key" RegisterFile)" = "$register" ] || fail "the register's file is not in the policy"
# The window proposes the answer inside the preset folder: accepting its save dialog as it opens puts
# the answer there, in a folder of its own.
preset=$(winepath -u "$folder")
mkdir -p "$preset"
(cd "$work" && exec wine "$installed/tandor_eeb.exe" "$(winepath -w "$sample")" >/dev/null 2>&1) &
disown $!
window=$(wait_for_window '^Tandor eEB' 60)
[ -n "$window" ] || fail "the program showed no window within 60 s"
sleep 3  # the first paint under Wine
xdotool windowfocus --sync "$window" key --clearmodifiers alt+w
dialog=$(wait_for_window 'Rücklaufendes eEB speichern' 20)
[ -n "$dialog" ] || fail "the save dialog did not open"
sleep 1
xdotool windowfocus --sync "$dialog" key --clearmodifiers Return
answer=
for _ in $(seq 60); do
  answer=$(find "$preset" -mindepth 2 -maxdepth 2 -name xjustiz_nachricht.xml | head -n 1)
  [ -n "$answer" ] && break
  sleep 0.5
done
[ -n "$answer" ] || fail "the window did not offer the preset answers folder $folder"
[ -s "$(winepath -u "$register")" ] || fail "the answer was not recorded in the preset register $register"
xmllint --noout --schema "$schema" "$answer" || fail "the answer in the preset folder fails the schema"
echo "   the window offered $folder"
wineserver -k
wineserver -w
forget_user_state
rm -rf "$(dirname "$preset")"
IFS=. read -r major minor patch <<<"$version"
next=$major.$minor.$((patch + 1))
website=$(sed -n 's/^EEB_WEBSITE_URL:[A-Z]*=//p' "$build/CMakeCache.txt")
bash app/windows/make-msi.sh "$stage" "$next" "$build/windows/tandor_eeb.ico" "$website" "$work/tandor-eeb-$next-x64.msi"
msiexec /i "$work/tandor-eeb-$next-x64.msi" "ANSWERSFOLDER=$folder" "REGISTERFILE=$register"
grep -q "DisplayVersion *REG_SZ *$next\$" <<<"$(apps_entry "after the upgrade")" ||
  fail "the Apps entry does not show version $next"
[ -f "$installed/tandor_eeb.exe" ] || fail "the upgrade left no tandor_eeb.exe"
[ "$(reg_value "$policy_key" AnswersFolder)" = "$folder" ] || fail "the upgrade lost the answers folder"
# The older package over the newer one refuses, and leaves it as it is.
if wine msiexec /i "$(winepath -w "$msi")" /qn; then fail "version $version was installed over $next"; fi
wineserver -w
grep -q "DisplayVersion *REG_SZ *$next\$" <<<"$(apps_entry "after the refused downgrade")" ||
  fail "the refused downgrade changed the Apps entry"
msiexec /x "$work/tandor-eeb-$next-x64.msi"
snapshot upgraded-removed
same_as_snapshot before upgraded-removed "the uninstall after the upgrade left changes behind"
echo "The MSI installed, upgraded and uninstalled cleanly."
