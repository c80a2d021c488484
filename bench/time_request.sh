#!/usr/bin/env bash
# Whole-process CPU time and peak memory of reading a request and building the answer, beside the
# floor (reading the file and parsing it in place), each in a fresh process under /usr/bin/time -v.
# Medians over the runs. Usage: bench/time_request.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?build folder}
runs=${2:-7}
bench="$build/bench/bench_request"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
printf '%9s %6s %12s %12s\n' documents side "CPU s" "peak MB"
for n in 10000 100000; do
  "$bench" --write "$n" "$work/request.xml"
  for side in floor read; do
    for _ in $(seq "$runs"); do
      /usr/bin/time -v -o "$work/t" "$bench" --once "$side" "$work/request.xml"
      awk -F': ' '/User time/ {u=$2} /System time/ {s=$2} /Maximum resident/ {m=$2} END {print u+s, m/1024}' "$work/t"
    done >"$work/$side"
    printf '%9s %6s %12s %12s\n' "$n" "$side" "$(cut -d' ' -f1 "$work/$side" | median)" \
      "$(cut -d' ' -f2 "$work/$side" | median)"
  done
done
