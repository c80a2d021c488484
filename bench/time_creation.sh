#!/usr/bin/env bash
# Median CPU time (user+sys) of one creation in a fresh process, beside the real court list and
# beside a list of two rows. Usage: bench/time_creation.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?build folder}
runs=${2:-15}
here=$(cd "$(dirname "$0")/.." && pwd)
sample="$here/testdata/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/real" "$work/short/codelisten_typ3"
cp "$build/bench/create_once" "$work/real/" && cp -r "$build/bench/codelisten_typ3" "$work/real/"
cp "$build/bench/create_once" "$work/short/"
row() { echo "<Row><Value ColumnRef=\"code\"><SimpleValue>$1</SimpleValue></Value><Value ColumnRef=\"wert\"><SimpleValue>$2</SimpleValue></Value></Row>"; }
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<gc:CodeList xmlns:gc="http://docs.oasis-open.org/codelist/ns/genericode/1.0/">'
  echo '<Identification><Version>3.7</Version></Identification><SimpleCodeList>'
  row K1101 "Amtsgericht Hamburg"; row Z7350 "Zentrales Testgericht"
  echo '</SimpleCodeList></gc:CodeList>'
} >"$work/short/codelisten_typ3/GDS.Gerichte.xml"
# Older than a second, as a list that has lain beside the program for a while.
touch -d '-1 hour' "$work"/*/codelisten_typ3/GDS.Gerichte.xml

# /usr/bin/time prints CPU time in steps of 10 ms; wait4 gives the same rusage to the microsecond.
# The two folders take turns, so a change in the machine's load hits both alike.
python3 - "$work" "$sample" "$runs" <<'PY'
import os, shutil, statistics, sys
work, sample, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
times = {"real": [], "short": []}
for _ in range(runs):
    for name in times:
        exe, out = os.path.join(work, name, "create_once"), os.path.join(work, "out")
        shutil.rmtree(out, ignore_errors=True)
        pid = os.posix_spawn(exe, [exe, sample, out + "/a.xml", out + "/a.pdf"], os.environ)
        _, status, ru = os.wait4(pid, 0)
        assert status == 0, "creation failed"
        times[name].append((ru.ru_utime + ru.ru_stime) * 1000)
real, short = statistics.median(times["real"]), statistics.median(times["short"])
print("median CPU ms over %d runs: real list %.1f, two-row list %.1f, ratio %.2f" % (runs, real, short, real / short))
PY
