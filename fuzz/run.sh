#!/usr/bin/env bash
# Builds the fuzz targets with clang, ASan and UBSan in their own build folder
# and runs them one after the other for a bounded time in all, each over its
# seeds in fuzz/corpus/TARGET.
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
cmake --build "$build" --target lines_fuzz formats_fuzz logic_fuzz logic_roundtrip_fuzz vectors_fuzz microcode_fuzz fusemap_fuzz fit_fuzz

# run TARGET SECONDS [OPTIONS...]: new inputs go to a scratch corpus in the
# build folder; the seeds stay as committed.
run() {
  local target=$1 time=$2
  shift 2
  mkdir -p "$build/corpus-$target"
  local log="$build/${target}_fuzz.log"
  if ! "$build/fuzz/${target}_fuzz" -max_total_time="$time" -print_final_stats=1 "$@" \
    -artifact_prefix="$build/$target-" "$build/corpus-$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "${target}_fuzz failed; the input that broke it is in $build/$target-crash-*" >&2
    exit 1
  fi
  echo "${target}_fuzz: $(grep -E '^Done [0-9]+ runs' "$log")"
}

quarter=$((seconds / 8))
run lines "$quarter"
# The readers' bound is 1 MiB there: any allocation near 64 MiB is a fault.
run formats "$quarter" -malloc_limit_mb=64
# A description of 20 address lines needs about 3 MiB; 64 MiB is a fault there too.
run logic "$quarter" -malloc_limit_mb=64
run logic_roundtrip "$quarter" -malloc_limit_mb=64
# A run keeps a record a vector: its bound, 1,000,000 of them, needs about 40 MiB.
run vectors "$quarter" -malloc_limit_mb=128
# A microcode over 20 lines holds a word and a place for each of 1 M cells and
# up to 16 chip images: about 40 MiB.
run microcode "$quarter" -malloc_limit_mb=64
# A JEDEC map holds at most 1 M fuses of a byte each (and as many marks of which were given).
run fusemap "$quarter" -malloc_limit_mb=64
# A fit of 20 lines holds each output's two tables and their covers: well under 64 MiB.
run fit $((seconds - 7 * quarter)) -malloc_limit_mb=64
