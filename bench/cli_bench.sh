#!/usr/bin/env bash
# prombin-cli against xxd on 1,000,000 values (target 8, replicate), as whole
# processes, with hyperfine; then the same build to a new, flushed file; then
# the same values to Intel HEX against srec_cat turning the .BIN into HEX; and
# the peak memory of each.
#   bash bench/cli_bench.sh [BUILD_DIR] [WORK_DIR]
# BUILD_DIR defaults to build/dev (built here with the dev preset if it is the default).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
prombin_install_deps hyperfine xxd time srecord

build=${1:-build/dev}
work=${2:-build/cli-bench}
if [ "$build" = build/dev ]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target prombin-cli
fi
cli=$(realpath "$build/cli/prombin-cli")
mkdir -p "$work"
cd "$work"

# 1,000,000 random 8-digit values, and the same image as the hex text xxd -p writes.
head -c 4000000 /dev/urandom | xxd -p -c 4 | tr a-f A-F >values.txt
rm -f expected.bin
"$cli" build -o expected.bin values.txt
xxd -p expected.bin >hex.txt
xxd -r -p hex.txt | cmp - expected.bin
echo "values.txt: $(wc -l <values.txt) lines, $(stat -c %s values.txt) bytes;" \
  "hex.txt: $(tr -d '\n' <hex.txt | wc -c) hex characters; image: $(stat -c %s expected.bin) bytes"

hyperfine --warmup 3 --runs 30 --export-csv stdout.csv \
  -n prombin-cli "'$cli' build -o - values.txt > out.bin" \
  -n xxd 'xxd -r -p hex.txt > out-xxd.bin' \
  -n 'cat (copy floor)' 'cat values.txt > out-cat.bin'
cmp out.bin expected.bin
cmp out-xxd.bin expected.bin
awk -F, -v bytes="$(stat -c %s values.txt)" '
  NR > 1 { mean[$1] = $2 }
  END {
    printf "prombin-cli is %.1fx as fast as xxd; %.0f MB/s of value text, against %.0f MB/s for cat\n",
      mean["xxd"] / mean["prombin-cli"], bytes / mean["prombin-cli"] / 1e6,
      bytes / mean["cat (copy floor)"] / 1e6
  }' stdout.csv

# Through SaveBinImage: exclusive create, write and fsync of a new file each run.
hyperfine --warmup 2 --runs 20 --prepare 'rm -f saved.bin' \
  -n 'prombin-cli to a new file' "'$cli' build -o saved.bin values.txt"
cmp saved.bin expected.bin

# Intel HEX: prombin-cli from the values, srec_cat from the same image as a .BIN.
hyperfine --warmup 2 --runs 10 --export-csv ihex.csv \
  -n 'prombin-cli -f ihex' "'$cli' build -f ihex -o - values.txt > out.hex" \
  -n srec_cat 'srec_cat expected.bin -binary -o out-srec.hex -intel'
srec_cat out.hex -intel -o back.bin -binary
cmp back.bin expected.bin
awk -F, 'NR > 1 { mean[$1] = $2 }
  END { printf "prombin-cli -f ihex is %.1fx as fast as srec_cat\n", mean["srec_cat"] / mean["prombin-cli -f ihex"] }' ihex.csv

input_kib=$(( $(stat -c %s values.txt) / 1024 ))
image_kib=$(( $(stat -c %s expected.bin) / 1024 ))
rss_stdout=$(/usr/bin/time -f %M "$cli" build -o - values.txt 2>&1 >/dev/null)
rm -f saved.bin saved.hex
rss_file=$(/usr/bin/time -f %M "$cli" build -o saved.bin values.txt 2>&1)
rss_hex=$(/usr/bin/time -f %M "$cli" build -f ihex -o saved.hex values.txt 2>&1)
echo "peak RSS: -o - ${rss_stdout} KiB, -o FILE ${rss_file} KiB, -f ihex -o FILE ${rss_hex} KiB;" \
  "bound 3 x input + image = $((3 * input_kib + image_kib)) KiB"
