#!/usr/bin/env bash
# Checks the setup program of the Windows edition as a user meets it, under Wine with a headless X server:
# it installs silently for the current user, puts a Start-menu entry and the "Öffnen mit" entry for XML
# files in place, the installed tandor_eeb.exe shows its German window with a court's sample and draws the
# receipt date's digits (DirectWrite), a date typed into that field is the one the answer created through
# the window's own dialogs carries, --version and --help reach a pipe, a console and, without either, a
# message box; then the uninstaller removes everything the setup program installed.
#
# Usage: scripts/check-windows-setup.sh [BUILD_DIR] [SCREENSHOT.png]
# BUILD_DIR defaults to build-windows/ (made by scripts/build-windows.sh all); the screenshot of the window
# is written when a second argument names it. With EEB_LINUX_BUILD naming the Linux build folder, the
# answers and reports the window and the command line write on Windows are compared byte for byte with
# the ones its cli/tandor_eeb_cli writes for the same sample and receipt date: only the message id and
# the time may differ.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$(cd "${1:-build-windows}" && pwd)
screenshot=${2:-}
version=$(sed -n 's/^project(tandor_eeb VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup=$build/tandor-eeb-$version-setup.exe
stage="$build/windows/stage/Tandor eEB"
[ -f "$setup" ] || {
  echo "No setup program at $setup: run scripts/build-windows.sh all first." >&2
  exit 1
}

export WINEPREFIX=$build/wineprefix-setup
. scripts/windows-test-common.sh

# Where the window draws the receipt date (app/main.cpp): the 932 x 604 panel fills the window below the
# menu bar, the date field lies at 608,371 on it (100 x 22, the calendar button at its right end); the
# digits are drawn in the part of the field left of the button, inside its frame.
panel_height=604
date_x=608 date_y=371 date_height=22
digits_inset=4 digits_width=70 digits_height=14
# Dark pixels a drawn date has at the least (a date of ten characters has about a hundred).
date_min_ink=30
# An emptied field is pale red (255,228,228): red above green by at least this.
invalid_red_over_green=15
digits_region=
# Dark pixels in the date's part of the screenshot $1.
date_ink() {
  convert "$1" -crop "$digits_region" +repage -colorspace Gray -threshold 50% -negate \
    -format '%[fx:round(mean*w*h)]' info:
}
# The mean red and green (0-255) there.
date_colour() { convert "$1" -crop "$digits_region" +repage -format '%[fx:round(255*mean.r)] %[fx:round(255*mean.g)]' info:; }
# A screenshot of the screen as $work/$1.png, its path printed.
shot() {
  sleep 1  # Wine paints after the event
  import -window root "$work/$1.png"
  echo "$work/$1.png"
}
# Clicks into the date field and gives it the keys $@ (an xdotool command), then takes the pointer off
# the window, so that no tooltip covers the field.
into_date_field() {
  xdotool mousemove --sync $((window_x + date_x + 30)) $((panel_top + date_y + date_height / 2)) click 1
  xdotool windowfocus --sync "$window" "$@"
  xdotool mousemove --sync 0 0
}

start_display
fresh_prefix

step "Installing silently for the current user"
wine "$setup" /S /CurrentUser
wineserver -w
user_dir=$WINEPREFIX/drive_c/users/$(id -un)
installed="$user_dir/AppData/Local/Programs/Tandor eEB"
[ -f "$installed/tandor_eeb.exe" ] || fail "tandor_eeb.exe is not in $installed"
(cd "$stage" && find . -type f | sort) >"$work/staged"
(cd "$installed" && find . -type f ! -name uninstall.exe | sort) >"$work/installed"
diff -u "$work/staged" "$work/installed" || fail "the installed files differ from the staged ones"
verify_signed "$setup" "$installed"/*.exe
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tandor eEB.lnk"
[ -f "$shortcut" ] || fail "no Start-menu entry"
# regedit writes UTF-16; reg would print in the console's code page.
wine regedit /E "$(winepath -w "$work/verb.reg")" 'HKEY_CURRENT_USER\Software\Classes\SystemFileAssociations\.xml\shell\TandorEEB'
wineserver -w
verb=$(iconv -f UTF-16 -t UTF-8 "$work/verb.reg" | tr -d '\r')
grep -qx '@="Öffnen mit Tandor eEB"' <<<"$verb" || fail "no \"Öffnen mit Tandor eEB\" for XML files: $verb"
wine reg query 'HKCU\Software\Classes\.xml\OpenWithProgids' /v TandorEEB.xml >/dev/null 2>&1 ||
  fail "not offered in \"Öffnen mit\" for XML files"
if wine reg query 'HKCU\Software\Classes\.xml' /ve 2>/dev/null | tr -d '\r' | grep -q TandorEEB; then
  fail "the setup program took the default program of XML files"
fi

step "Starting the installed program with the court's sample"
sample=$(winepath -w "$root/testdata/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml")
(cd "$work" && exec wine "$installed/tandor_eeb.exe" "$sample" >"$work/program.log" 2>&1) &
disown $!
window=$(wait_for_window '^Tandor eEB' 60)
[ -n "$window" ] || fail "the program showed no window within 60 s"
sleep 3  # the first paint under Wine
title=$(xdotool getwindowname "$window")
echo "   window: $title"
if [ -n "$screenshot" ]; then import -window root "$screenshot" && echo "   screenshot: $screenshot"; fi

step "Checking that the receipt date is drawn, and that a typed date is the one shown"
geometry=$(xdotool getwindowgeometry --shell "$window")
window_x=$(sed -n 's/^X=//p' <<<"$geometry")
panel_top=$(($(sed -n 's/^Y=//p' <<<"$geometry") + $(sed -n 's/^HEIGHT=//p' <<<"$geometry") - panel_height))
digits_region=${digits_width}x${digits_height}+$((window_x + date_x + digits_inset))+$((panel_top + date_y + digits_inset))
ink=$(date_ink "$(shot date-shown)")
[ "$ink" -ge "$date_min_ink" ] ||
  fail "the date field looks empty ($ink dark pixels; qt.conf must choose the DirectWrite font engine)"
# Emptied, the same place has the pale red of a field without a date and no dark pixel: it is the date
# field, and what was dark there was its date.
into_date_field key --clearmodifiers ctrl+a BackSpace Tab
emptied=$(shot date-emptied)
read -r red green <<<"$(date_colour "$emptied")"
[ "$(date_ink "$emptied")" -eq 0 ] && [ $((red - green)) -ge "$invalid_red_over_green" ] ||
  fail "the emptied date field is not where the check looks (colour $red,$green)"
receipt_day=$(date -d yesterday +%F)
receipt_date=$(date -d "$receipt_day" +%d.%m.%Y)
into_date_field type --delay 50 "$receipt_date"
xdotool key --clearmodifiers Tab
ink=$(date_ink "$(shot date-typed)")
[ "$ink" -ge "$date_min_ink" ] || fail "the typed date $receipt_date is not drawn ($ink dark pixels)"
echo "   the date is drawn ($ink dark pixels), $receipt_date typed"

step "Creating an answer through the window's save dialog"
# The name the court expects, in a folder of its own: no question about the name or an earlier answer.
mkdir -p "$work/antwort"
answer_unix=$work/antwort/xjustiz_nachricht.xml
report_unix=$work/antwort/xjustiz_nachricht.pdf
answer=$(winepath -w "$answer_unix")
xdotool windowfocus --sync "$window" key --clearmodifiers alt+w
dialog=$(wait_for_window 'Rücklaufendes eEB speichern' 20)
[ -n "$dialog" ] || fail "the save dialog did not open"
sleep 1
# Wine's file name field knows no Ctrl+A: the proposed name is selected from its end to its start.
xdotool windowfocus --sync "$dialog" key --clearmodifiers End shift+Home
xdotool type --delay 20 "$answer"
xdotool key --clearmodifiers Return
for _ in $(seq 60); do
  [ -f "$answer_unix" ] && [ -f "$report_unix" ] && break
  sleep 0.5
done
[ -f "$answer_unix" ] || fail "no answer was written"
grep -q "<tns:empfangsbestaetigung>$receipt_day<" "$answer_unix" ||
  fail "the answer confirms no receipt on the date typed, $receipt_date"
xmllint --noout --schema "$root/xjustiz-schema/3.6.2/xjustiz_2200_eeb_3_1.xsd" "$answer_unix" ||
  fail "the answer written on Windows does not pass the schema"
head -c 8 "$report_unix" | grep -q '%PDF-1.4' || fail "no report beside the answer"
# The message id and the time stamp of the message; in the report the same id, the creation minute
# and the document's creation date (of the same length each, so no offset moves).
mask() {
    perl -0777 -pe 's/(<tns:eigeneNachrichtenID>)[0-9a-f-]{36}/${1}ID/; s/(<tns:erstellungszeitpunkt>)[^<]*/${1}TIME/;
                    s/(Nachrichten-ID dieser Antwort: )[0-9a-f-]{36}/${1}ID/; s/(Erstellt am: )[0-9.]{10} [0-9:]{5}/${1}TIME/;
                    s/(\/CreationDate \(D:)[^)]*/${1}TIME/' "$1"
}
# Answer and report in the folder $1 against those in $2.
same_as_linux() {
  for kind in xml pdf; do
    cmp <(mask "$1/xjustiz_nachricht.$kind") <(mask "$2/xjustiz_nachricht.$kind") ||
      fail "the $kind written on Windows differs from the one written on Linux"
  done
  echo "   byte for byte the same as on Linux, apart from message id and time"
}
linux_sample=$root/testdata/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml
if [ -n "${EEB_LINUX_BUILD:-}" ]; then
  step "Comparing with the answer Linux writes for the same sample"
  mkdir -p "$work/linux"
  "$EEB_LINUX_BUILD/cli/tandor_eeb_cli" confirm --no-register --date "$receipt_date" "$linux_sample" \
    -o "$work/linux/xjustiz_nachricht.xml" >/dev/null
  same_as_linux "$work/antwort" "$work/linux"
fi
wineserver -k
wineserver -w

cli="$installed/tandor_eeb_cli.exe"
if [ -f "$cli" ]; then
  step "Answering the sample with the installed command line, into a folder named in UTF-8"
  mkdir -p "$work/Ärger ß €"
  # The window answered this message a moment ago: the register must ask before a second answer, which
  # is meant here.
  answered_before=$(wine "$cli" confirm --date heute "$sample" -o "$(winepath -w "$work/Ärger ß €")\xjustiz_nachricht.xml" 2>&1) &&
    fail "a second answer to the window's message was written without a question"
  grep -q 'bereits-beantwortet' <<<"$answered_before" || fail "the register did not ask before a second answer: $answered_before"
  wine "$cli" confirm --allow bereits-beantwortet --date heute "$sample" \
    -o "$(winepath -w "$work/Ärger ß €")\xjustiz_nachricht.xml" || fail "the command line did not answer"
  xmllint --noout --schema "$root/xjustiz-schema/3.6.2/xjustiz_2200_eeb_3_1.xsd" "$work/Ärger ß €/xjustiz_nachricht.xml" ||
    fail "the command line's answer does not pass the schema"
  # Read whole: grep -q would close the pipe early, which the command line rightly reports as a failure.
  shown=$(wine "$cli" show --json "$sample") || fail "show --json failed"
  grep -q '"name": "Amtsgericht Hamburg"' <<<"$shown" || fail "show --json names no court"
  if [ -n "${EEB_LINUX_BUILD:-}" ]; then
    mkdir -p "$work/linux-cli"
    "$EEB_LINUX_BUILD/cli/tandor_eeb_cli" confirm --no-register --date heute "$linux_sample" -o "$work/linux-cli/xjustiz_nachricht.xml" >/dev/null
    same_as_linux "$work/Ärger ß €" "$work/linux-cli"
  fi
fi

step "Answering --version and --help where the user reads them"
program="$installed/tandor_eeb.exe"
[ "$(wine "$program" --version)" = "Tandor eEB $version" ] || fail "--version printed nothing into a pipe"
help=$(wine "$program" --help) || fail "--help failed"
grep -q '^Aufruf: .*tandor_eeb\.exe \[Optionen\] \[Datei\]' <<<"$help" || fail "--help printed no help"
# From a console without redirection, as in cmd.exe: "start" gives the program no standard handles, only
# its console, which "script" makes a terminal (Wine's console adds terminal controls, taken out here).
console=$(script -qec "$(printf '%q ' wine start /wait /unix "$program" --version)" /dev/null |
  sed $'s/\e\\[[0-9;?]*[A-Za-z]//g; s/\r//g')
grep -q "^Tandor eEB $version\$" <<<"$console" || fail "--version wrote nothing into the console: $console"
# Without a console, as from Explorer or a shortcut: a message box captioned with the program's name.
(exec wine start /unix "$program" --version >/dev/null 2>&1) &
box=$(wait_for_window '^Tandor eEB$' 30)
[ -n "$box" ] || fail "--version without a console showed no message box"
xdotool windowfocus --sync "$box" key --clearmodifiers Return
wineserver -w
echo "   into a pipe, into a console, in a message box"

step "Uninstalling silently"
wine "$installed/uninstall.exe" /S /CurrentUser
wineserver -w
wait_gone "$installed"
[ ! -e "$installed" ] || {
  find "$installed" >&2
  fail "the uninstaller left files behind"
}
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there"
if wine reg query 'HKCU\Software\Classes\SystemFileAssociations\.xml\shell\TandorEEB' >/dev/null 2>&1; then
  fail "the \"Öffnen mit\" entry is still there"
fi
if wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TandorEEB' >/dev/null 2>&1; then
  fail "the uninstall entry is still there"
fi
step "Installing and uninstalling silently for all users"
wine "$setup" /S /AllUsers
wineserver -w
everyone="$WINEPREFIX/drive_c/Program Files/Tandor eEB"
common_shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tandor eEB.lnk"
[ -f "$everyone/tandor_eeb.exe" ] || fail "tandor_eeb.exe is not in $everyone"
[ -f "$common_shortcut" ] || fail "no Start-menu entry for all users"
wine reg query 'HKLM\Software\Classes\SystemFileAssociations\.xml\shell\TandorEEB\command' >/dev/null 2>&1 ||
  fail "no \"Öffnen mit\" entry for all users"
wine "$everyone/uninstall.exe" /S /AllUsers
wineserver -w
wait_gone "$everyone"
[ ! -e "$everyone" ] && [ ! -e "$common_shortcut" ] || fail "the uninstaller left the all-users installation behind"
if wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TandorEEB' >/dev/null 2>&1; then
  fail "the all-users uninstall entry is still there"
fi
# What the setup program and the uninstaller promise an administrator, case by case from the state
# before (compared at the end). Each uninstall runs with /LOG, whose last line names its exit code (the
# uninstaller runs from a copy, so the code of uninstall.exe itself says nothing).
step "The setup program's switches and exit codes, case by case"
snapshot before-cases
per_user="$user_dir/AppData/Local/Programs/Tandor eEB"
# The folders the Apps entries of both modes name, and whether tandor_eeb.exe is in each.
installations() {
  local root folder
  for root in HKLM HKCU; do
    folder=$(wine reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TandorEEB" /v InstallLocation 2>/dev/null |
      tr -d '\r' | sed -n 's/^ *InstallLocation *REG_SZ *//p')
    if [ -z "$folder" ]; then
      printf '%s:-\n' "$root"
    elif [ -f "$(winepath -u "$folder")/tandor_eeb.exe" ]; then
      printf '%s:%s\n' "$root" "$folder"
    else
      printf '%s:%s(no program)\n' "$root" "$folder"
    fi
  done | paste -sd ' '
}
# Runs the setup program with the switches given; prints its exit code.
run_setup() {
  local status=0
  wine "$setup" "$@" || status=$?
  echo "$status"
}
# The last exit code the log $1 names, waiting up to 30 s for it.
logged_exit_code() {
  local code
  for _ in $(seq 60); do
    code=$(iconv -f UTF-16 -t UTF-8 "$1" 2>/dev/null | tr -d '\r' | sed -n 's/^Ende mit Rückgabewert //p' | tail -n 1)
    [ -n "$code" ] && break
    sleep 0.5
  done
  echo "${code:-none}"
}
# Runs the uninstaller in the folder $1 (Windows path) with the switches after it and /LOG; prints its
# exit code.
run_uninstaller() {
  local folder=$1
  shift
  rm -f "$work/uninstall.log"
  wine "$(winepath -u "$folder")/uninstall.exe" "$@" "/LOG=$(winepath -w "$work/uninstall.log")" || true
  logged_exit_code "$work/uninstall.log"
}
# Fails unless case $1 ended with exit code $2 (it gave $3) and left the installations $4.
expect() {
  local state
  state=$(installations)
  [ "$3" = "$2" ] && [ "$state" = "$4" ] || fail "$1: exit code $3 (wanted $2), installations \"$state\" (wanted \"$4\")"
  printf '   %-58s %s  %s\n' "$1" "$3" "$state"
}
# /D= stands unquoted, as NSIS wants it: the words of the folder go on as the command line's last ones.
all_users='C:\Program Files\Tandor eEB'
current_user=$(winepath -w "$per_user")
other_folder='C:\Kanzlei Programme'
none='HKLM:- HKCU:-'

expect "all users" 0 "$(run_setup /S /AllUsers)" "HKLM:$all_users HKCU:-"
expect "  its uninstall.exe /S /CurrentUser" 0 "$(run_uninstaller "$all_users" /S /CurrentUser)" "$none"
expect "all users into /D=" 0 "$(run_setup /S /AllUsers /D=$other_folder)" "HKLM:$other_folder HKCU:-"
expect "  its uninstall.exe /S" 0 "$(run_uninstaller "$other_folder" /S)" "$none"
expect "current user into /D=, logged" 0 "$(run_setup /S /CurrentUser "/LOG=$(winepath -w "$work/setup.log")" /D=$other_folder)" \
  "HKLM:- HKCU:$other_folder"
[ "$(logged_exit_code "$work/setup.log")" = 0 ] || fail "the setup program's log names no end"
iconv -f UTF-16 -t UTF-8 "$work/setup.log" | grep -qF "Richtet für CurrentUser in $other_folder ein" ||
  fail "the log does not name the folder"
expect "  all users beside it" 3 "$(run_setup /S /AllUsers)" "HKLM:- HKCU:$other_folder"
expect "  its uninstall.exe /S /AllUsers" 0 "$(run_uninstaller "$other_folder" /S /AllUsers)" "$none"
expect "all users" 0 "$(run_setup /S /AllUsers)" "HKLM:$all_users HKCU:-"
expect "  current user beside it" 3 "$(run_setup /S /CurrentUser)" "HKLM:$all_users HKCU:-"
# A running Tandor eEB: neither the setup program nor the uninstaller replaces or removes it.
(cd "$work" && exec wine "$everyone/tandor_eeb.exe" >/dev/null 2>&1) &
disown $!
[ -n "$(wait_for_window '^Tandor eEB' 60)" ] || fail "the program showed no window within 60 s"
expect "  again while Tandor eEB runs" 4 "$(run_setup /S /AllUsers)" "HKLM:$all_users HKCU:-"
expect "  its uninstall.exe /S while Tandor eEB runs" 4 "$(run_uninstaller "$all_users" /S)" "HKLM:$all_users HKCU:-"
wineserver -k
wineserver -w
expect "  its uninstall.exe /S, Tandor eEB closed" 0 "$(run_uninstaller "$all_users" /S)" "$none"
wait_gone "$everyone"
# Interactively, Return on each page (welcome, licence with its German summary, mode, folder, finish)
# installs for the current user into the default folder.
(
  status=0
  wine "$setup" || status=$?
  echo "$status" >"$work/interactive.status"
) &
pages=$!
for _ in 1 2 3 4 5; do
  page=$(wait_for_window "^Installation von Tandor eEB $version" 30)
  [ -n "$page" ] || fail "the interactive setup showed no page"
  sleep 2
  xdotool windowfocus --sync "$page" key --clearmodifiers Return
done
wait "$pages"
wineserver -k  # the program the finish page started
wineserver -w
expect "interactive, Return on every page" 0 "$(cat "$work/interactive.status")" "HKLM:- HKCU:$current_user"
expect "  its uninstall.exe /S /AllUsers" 0 "$(run_uninstaller "$current_user" /S /AllUsers)" "$none"
wait_gone "$per_user"
# /? lists the switches in a message box and installs nothing.
(
  status=0
  wine "$setup" '/?' || status=$?
  echo "$status" >"$work/usage.status"
) &
usage_box=$(wait_for_window "^Installation von Tandor eEB $version" 30)
[ -n "$usage_box" ] || fail "/? showed no message box"
xdotool windowfocus --sync "$usage_box" key --clearmodifiers Return
wait $!
expect "/?" 0 "$(cat "$work/usage.status")" "$none"
wineserver -w
snapshot after-cases
same_as_snapshot before-cases after-cases "the cases left changes behind"

echo "The setup program, the installed window and the uninstaller passed."
