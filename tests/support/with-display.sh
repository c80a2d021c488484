#!/usr/bin/env bash
# Runs a command on a virtual X server of its own. Xvfb chooses a free display number itself
# (-displayfd), so runs side by side never race for one as xvfb-run -a does; the server ends with the
# command, also when the command fails. -noreset: by default the server starts afresh whenever its last
# client leaves, and a window connecting in that moment finds no display; the screen reader's bus looks
# in and leaves (it sets a property on the screen), and the screen-reader test failed now and then.
# Usage: with-display.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGUMENT…]
set -euo pipefail
screen=$1
shift
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$number_file"' EXIT
# Xvfb writes the number once it accepts clients.
waited_tenths=0
start_limit_tenths=300
until [ -s "$number_file" ]; do
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  [ "$waited_tenths" -lt "$start_limit_tenths" ] || { echo "Xvfb gave no display within 30 s" >&2; exit 1; }
  sleep 0.1
  waited_tenths=$((waited_tenths + 1))
done
export DISPLAY=":$(head -n 1 "$number_file")"
"$@"
