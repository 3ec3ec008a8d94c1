#!/usr/bin/env bash
# A GAL22V10 map's equations by prombin-cli and by MAME's jedutil -view, side
# by side, whole runs with the process start (prombin-cli --version alone
# shown for the start-up); each the best of five batches of 50 runs. Then
# fusemap_bench's in-process figure for read + decode + source.
#   bash bench/fusemap_vs_jedutil.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
work=${2:-build/fusemap-bench}
if [ "$build" = build/dev ]; then
  cmake --preset dev >/dev/null
  cmake --build build/dev -j2 --target fusemap_bench prombin-cli >/dev/null
fi
command -v jedutil >/dev/null || { echo "jedutil (Debian mame-tools) is missing" >&2; exit 1; }
bench=$(realpath "$build/bench/fusemap_bench")
cli=$(realpath "$build/cli/prombin-cli")
mkdir -p "$work"
cd "$work"
"$bench" --write gal22v10.jed

now() { date +%s%N; }
# best NAME COMMAND...: the best of five batches of 50 runs, in ms a run.
best() {
  local name=$1 best=
  shift
  for batch in 1 2 3 4 5; do
    local t0 t1
    t0=$(now)
    for run in $(seq 50); do "$@" >/dev/null; done
    t1=$(now)
    local t=$(( (t1 - t0) / 50 ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  printf '%-34s %8s ms\n' "$name" "$(echo "scale=2; $best / 1000000" | bc)"
}
best "jedutil -view GAL22V10" jedutil -view gal22v10.jed GAL22V10
best "prombin-cli equations" "$cli" equations gal22v10.jed
best "prombin-cli --version (start-up)" "$cli" --version
"$bench" --benchmark_filter=ReadAndEquations --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
