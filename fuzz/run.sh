#!/usr/bin/env bash
# Builds the fuzz target with clang, ASan and UBSan in its own build folder
# and runs it for a bounded time over the seeds in fuzz/corpus.
#   bash fuzz/run.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/fuzz}
seconds=${2:-20}

sanitizers="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=$sanitizers -fsanitize=fuzzer-no-link" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
  -DPROMBIN_BUILD_TESTS=OFF -DPROMBIN_BUILD_BENCH=OFF -DPROMBIN_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target lines_fuzz

# New inputs go to a scratch corpus in the build folder; the seeds stay as committed.
mkdir -p "$build/corpus"
log="$build/lines_fuzz.log"
if ! "$build/fuzz/lines_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$build/" "$build/corpus" fuzz/corpus >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  echo "lines_fuzz failed; the input that broke it is in $build/crash-*" >&2
  exit 1
fi
grep -E '^Done [0-9]+ runs' "$log"
