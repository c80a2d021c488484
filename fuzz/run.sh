#!/usr/bin/env bash
# Builds one fuzz target into build-fuzz/ (clang, libFuzzer, AddressSanitizer, UBSan) and runs it.
# Usage: fuzz/run.sh TARGET SECONDS [CORPUS_DIR]
#   TARGET      fuzz_request, fuzz_code_list or fuzz_writers
#   CORPUS_DIR  kept corpus: seeded on first use, grows with every run. Without it the run works on a
#               fresh copy of the seeds that is thrown away afterwards.
# Extra libFuzzer options may follow in EEB_FUZZ_OPTIONS (e.g. "-fork=2" for two processes).
# Exits non-zero when the target finds a failure; the input that failed is kept in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: fuzz/run.sh TARGET SECONDS [CORPUS_DIR]}
seconds=${2:?usage: fuzz/run.sh TARGET SECONDS [CORPUS_DIR]}
corpus=${3:-}
build=${EEB_FUZZ_BUILD:-build-fuzz}

case "$target" in
  fuzz_request) seeds=(testdata/samples fuzz/seeds/request) ;;
  fuzz_code_list) seeds=(fuzz/seeds/code_list) ;;
  fuzz_writers) seeds=(fuzz/seeds/writers) ;;
  *) echo "unknown fuzz target: $target" >&2; exit 2 ;;
esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DEEB_BUILD_FUZZERS=ON -DEEB_BUILD_APP=OFF -DEEB_BUILD_TESTS=OFF -DEEB_BUILD_BENCHMARKS=OFF
fi
cmake --build "$build" --target "$target" -j "$(nproc)"

if [ -z "$corpus" ]; then
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
fi
mkdir -p "$corpus" "$build/artifacts"
if [ -z "$(ls -A "$corpus")" ]; then
  for dir in "${seeds[@]}"; do cp "$dir"/* "$corpus"/; done
fi

# Leaks count as failures; a single input may take 10 s before it counts as a hang.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -dict=fuzz/xjustiz.dict -artifact_prefix="$build/artifacts/$target-" ${EEB_FUZZ_OPTIONS:-} "$corpus"
