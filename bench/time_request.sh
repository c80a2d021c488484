#!/usr/bin/env bash
# Whole-process CPU time and peak memory of reading a request and building the answer, beside the
# floor (reading the file and parsing it in place) and beside `xmllint --noout --huge` reading the same
# file, each in a fresh process. Medians over the runs; reading and building should take at most half
# of xmllint's time.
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
import shutil
bench, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
xmllint = shutil.which("xmllint")
print("%9s %10s %10s %7s %11s %8s %10s %10s %7s" % ("documents", "floor ms", "read ms", "ratio", "xmllint ms",
                                                    "of it", "floor MB", "read MB", "ratio"))
for n in (10000, 100000):
    request = os.path.join(work, "request_%d.xml" % n)
    cpu, peak = {"floor": [], "read": [], "xmllint": []}, {"floor": [], "read": [], "xmllint": []}
    for _ in range(runs):
        for side in cpu:
            argv = [xmllint, "--noout", "--huge", request] if side == "xmllint" else [bench, "--once", side, request]
            pid = os.posix_spawn(argv[0], argv, os.environ)
            _, status, ru = os.wait4(pid, 0)
            assert status == 0, side + " failed"
            cpu[side].append((ru.ru_utime + ru.ru_stime) * 1000)
            peak[side].append(ru.ru_maxrss / 1024)
    f, r, x = (statistics.median(cpu[side]) for side in ("floor", "read", "xmllint"))
    fm, rm = statistics.median(peak["floor"]), statistics.median(peak["read"])
    print("%9d %10.1f %10.1f %7.2f %11.1f %8.2f %10.1f %10.1f %7.2f" % (n, f, r, r / f, x, r / x, fm, rm, rm / fm))
PY
