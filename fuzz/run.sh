#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/ (clang, libFuzzer, AddressSanitizer, UBSan) and runs them.
# Usage: fuzz/run.sh TARGET SECONDS [CORPUS_DIR]
#   TARGET      fuzz_request, fuzz_code_list, fuzz_writers, or "all": the three side by side, each
#               for SECONDS (with CORPUS_DIR, each in CORPUS_DIR/TARGET); their output goes to
#               build-fuzz/TARGET.log
#   CORPUS_DIR  kept corpus: seeded on first use, grows with every run. Without it the run works on a
#               fresh copy of the seeds that is thrown away afterwards.
# Extra libFuzzer options may follow in EEB_FUZZ_OPTIONS (e.g. "-fork=2" for two processes).
# Exits non-zero when a target finds a failure; the input that failed is kept in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: fuzz/run.sh fuzz_request|fuzz_code_list|fuzz_writers|all SECONDS [CORPUS_DIR]"
target=${1:?$usage}
seconds=${2:?$usage}
corpus=${3:-}
build=${EEB_FUZZ_BUILD:-build-fuzz}
targets=(fuzz_request fuzz_code_list fuzz_writers)

case "$target" in
  fuzz_request) seeds=(testdata/samples fuzz/seeds/request) ;;
  fuzz_code_list) seeds=(fuzz/seeds/code_list) ;;
  fuzz_writers) seeds=(fuzz/seeds/writers) ;;
  all) ;;
  *) echo "$usage" >&2; exit 2 ;;
esac

if [ -z "${EEB_FUZZ_BUILT:-}" ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DEEB_BUILD_FUZZERS=ON -DEEB_BUILD_APP=OFF -DEEB_BUILD_TESTS=OFF -DEEB_BUILD_BENCHMARKS=OFF
  fi
  if [ "$target" = all ]; then
    cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
  else
    cmake --build "$build" -j "$(nproc)" --target "$target"
  fi
fi

if [ "$target" = all ]; then
  pids=()
  for t in "${targets[@]}"; do
    EEB_FUZZ_BUILT=1 bash "$0" "$t" "$seconds" ${corpus:+"$corpus/$t"} >"$build/$t.log" 2>&1 &
    pids+=($!)
  done
  status=0
  for i in "${!targets[@]}"; do
    if wait "${pids[$i]}"; then
      echo "${targets[$i]}: $(grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$build/${targets[$i]}.log" | tr -s ' \n' ' ')"
    else
      status=1
      echo "${targets[$i]} FAILED, the end of $build/${targets[$i]}.log:"
      tail -n 60 "$build/${targets[$i]}.log"
    fi
  done
  exit $status
fi

# A target that stops on a failure leaves its scratch folder (/dev/shm/eeb-fuzz-PID) behind.
remove_stale_scratch() {
  local d
  for d in /dev/shm/eeb-fuzz-* "${TMPDIR:-/tmp}"/eeb-fuzz-*; do
    [ -d "$d" ] && [ ! -e "/proc/${d##*-}" ] && rm -rf "$d"
  done
  return 0
}
throwaway=
if [ -z "$corpus" ]; then
  corpus=$(mktemp -d)
  throwaway=$corpus
fi
trap 'remove_stale_scratch; [ -z "$throwaway" ] || rm -rf "$throwaway"' EXIT
mkdir -p "$corpus" "$build/artifacts"
if [ -z "$(ls -A "$corpus")" ]; then
  for dir in "${seeds[@]}"; do cp "$dir"/* "$corpus"/; done
fi

# Leaks count as failures; a single input may take 10 s before it counts as a hang.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -dict=fuzz/xjustiz.dict -artifact_prefix="$build/artifacts/$target-" ${EEB_FUZZ_OPTIONS:-} "$corpus"
