#!/usr/bin/env bash
# The first creation in a started window against later ones, over several fresh processes: medians of
# bench_window_creation's figures. Usage: bench/time_window_creation.sh BUILD_DIR [RUNS [SECONDS_TO_DECIDE]]
set -euo pipefail
build=${1:?build folder}
runs=${2:-7}
decide=${3:-2}
python3 - "$build/bench/bench_window_creation" "$runs" "$decide" <<'PY'
import re, statistics, subprocess, sys
exe, runs, decide = sys.argv[1], int(sys.argv[2]), sys.argv[3]
number = r"([0-9.]+)"
pattern = re.compile(r"first click %s ms wall, %s ms CPU; later clicks \(median of \d+\) %s ms wall, %s ms CPU"
                     % (number, number, number, number))
rows = []
for _ in range(runs):
    out = subprocess.run([exe, decide], check=True, capture_output=True, text=True).stdout
    print(out.strip())
    rows.append([float(x) for x in pattern.search(out).groups()])
first_wall, first_cpu, later_wall, later_cpu = (statistics.median(column) for column in zip(*rows))
print("medians over %d processes: first %.2f ms CPU (%.2f wall), later %.2f ms CPU (%.2f wall); "
      "first/later %.2f CPU, %.2f wall" % (runs, first_cpu, first_wall, later_cpu, later_wall,
                                          first_cpu / later_cpu, first_wall / later_wall))
PY
