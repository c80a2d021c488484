#!/usr/bin/env bash
# Whole-process CPU time and peak memory of reading a request and building the answer, beside the
# floor (reading the file and parsing it in place), each in a fresh process. Medians over the runs.
# Usage: bench/time_request.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?build folder}
runs=${2:-7}
bench="$build/bench/bench_request"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# /usr/bin/time prints CPU time in steps of 10 ms; wait4 gives the same rusage to the microsecond.
# The two sides take turns, so a change in the machine's load hits both alike.
for n in 10000 100000; do
  "$bench" --write "$n" "$work/request_$n.xml"
done
python3 - "$bench" "$work" "$runs" <<'PY'
import os, statistics, sys
bench, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
print("%9s %10s %10s %7s %10s %10s %7s" % ("documents", "floor ms", "read ms", "ratio", "floor MB", "read MB", "ratio"))
for n in (10000, 100000):
    request = os.path.join(work, "request_%d.xml" % n)
    cpu, peak = {"floor": [], "read": []}, {"floor": [], "read": []}
    for _ in range(runs):
        for side in cpu:
            pid = os.posix_spawn(bench, [bench, "--once", side, request], os.environ)
            _, status, ru = os.wait4(pid, 0)
            assert status == 0, side + " failed"
            cpu[side].append((ru.ru_utime + ru.ru_stime) * 1000)
            peak[side].append(ru.ru_maxrss / 1024)
    f, r = statistics.median(cpu["floor"]), statistics.median(cpu["read"])
    fm, rm = statistics.median(peak["floor"]), statistics.median(peak["read"])
    print("%9d %10.1f %10.1f %7.2f %10.1f %10.1f %7.2f" % (n, f, r, r / f, fm, rm, rm / fm))
PY
