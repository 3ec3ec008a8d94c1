#!/usr/bin/env bash
# Reading an 8 MiB image's Intel HEX (as srec_cat writes it) into a .BIN:
# prombin's reader in a whole process (bench/hex_to_bin, what prombin-cli's
# convert does) against srec_cat and cat of the same HEX, in one hyperfine run
# with the machine's load beside it; then the peak memory of each.
#   bash bench/formats_bench.sh [BUILD_DIR] [WORK_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
prombin_install_deps hyperfine time srecord

build=${1:-build/dev}
work=${2:-build/formats-bench}
if [ "$build" = build/dev ]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target hex_to_bin
fi
harness=$(realpath "$build/bench/hex_to_bin")
mkdir -p "$work"
cd "$work"

head -c $((8 << 20)) /dev/urandom >image.bin
srec_cat image.bin -binary -o in.hex -intel
echo "in.hex: $(stat -c %s in.hex) bytes, $(wc -l <in.hex) records, for an image of $(stat -c %s image.bin) bytes"

load() { echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"; }
load
hyperfine --warmup 2 --runs 20 --export-csv read.csv \
  -n prombin "'$harness' in.hex out.bin" \
  -n srec_cat 'srec_cat in.hex -intel -o out-srec.bin -binary' \
  -n 'cat (copy floor)' 'cat in.hex > out-cat.hex'
load
cmp out.bin image.bin
cmp out-srec.bin image.bin
awk -F, 'NR > 1 { mean[$1] = $2 }
  END { printf "prombin reads the HEX %.1fx as fast as srec_cat, in %.2fx the time of cat\n",
    mean["srec_cat"] / mean["prombin"], mean["prombin"] / mean["cat (copy floor)"] }' read.csv

input_kib=$(( $(stat -c %s in.hex) / 1024 ))
image_kib=$(( $(stat -c %s image.bin) / 1024 ))
rss=$(/usr/bin/time -f %M "$harness" in.hex out.bin 2>&1)
rss_srec=$(/usr/bin/time -f %M srec_cat in.hex -intel -o out-srec.bin -binary 2>&1)
echo "peak RSS: prombin ${rss} KiB, srec_cat ${rss_srec} KiB;" \
  "bound 3 x input + image = $((3 * input_kib + image_kib)) KiB"
