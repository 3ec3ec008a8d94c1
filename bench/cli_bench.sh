#!/usr/bin/env bash
# prombin-cli against xxd on 1,000,000 values (target 8, replicate), as whole
# processes, with hyperfine; then the same build to a new, flushed file; then
# the same values to Intel HEX against srec_cat turning the .BIN into HEX; convert of
# an 8 MiB image's Intel HEX into a .BIN against srec_cat; and
# the peak memory of each. Each comparison is one hyperfine run holding
# prombin-cli and its anchors (xxd, cat, srec_cat) side by side, with the
# machine's load printed beside it: the figures mean nothing apart.
#   bash bench/cli_bench.sh [BUILD_DIR] [WORK_DIR]
# BUILD_DIR defaults to build/dev (built here with the dev preset if it is the default).
# PROMBIN_CLI_BEFORE=path adds an earlier prombin-cli to the same runs, for a before and after.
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
before=${PROMBIN_CLI_BEFORE:+$(realpath "$PROMBIN_CLI_BEFORE")}
mkdir -p "$work"
cd "$work"
load() { echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"; }
# The earlier prombin-cli's rows, when one is given: name, then command.
before_row() { [ -n "$before" ] && printf '%s\0%s\0%s\0' "-n" "$1" "$2" || true; }

# 1,000,000 random 8-digit values, and the same image as the hex text xxd -p writes.
head -c 4000000 /dev/urandom | xxd -p -c 4 | tr a-f A-F >values.txt
rm -f expected.bin
"$cli" build -o expected.bin values.txt
xxd -p expected.bin >hex.txt
xxd -r -p hex.txt | cmp - expected.bin
echo "values.txt: $(wc -l <values.txt) lines, $(stat -c %s values.txt) bytes;" \
  "hex.txt: $(tr -d '\n' <hex.txt | wc -c) hex characters; image: $(stat -c %s expected.bin) bytes"

load
mapfile -d '' earlier < <(before_row 'prombin-cli before' "'$before' build -o - values.txt > out-before.bin")
hyperfine --warmup 5 --runs 60 --export-csv stdout.csv \
  -n prombin-cli "'$cli' build -o - values.txt > out.bin" \
  "${earlier[@]}" \
  -n xxd 'xxd -r -p hex.txt > out-xxd.bin' \
  -n 'cat (copy floor)' 'cat values.txt > out-cat.bin'
load
cmp out.bin expected.bin
[ -z "$before" ] || cmp out-before.bin expected.bin
cmp out-xxd.bin expected.bin
awk -F, -v bytes="$(stat -c %s values.txt)" '
  NR > 1 { mean[$1] = $2 }
  END {
    printf "prombin-cli is %.1fx as fast as xxd and takes %.2fx the time of cat; %.0f MB/s of value text, against %.0f MB/s for cat\n",
      mean["xxd"] / mean["prombin-cli"], mean["prombin-cli"] / mean["cat (copy floor)"],
      bytes / mean["prombin-cli"] / 1e6, bytes / mean["cat (copy floor)"] / 1e6
    if ("prombin-cli before" in mean)
      printf "before: %.1fx as fast as xxd, %.2fx the time of cat\n",
        mean["xxd"] / mean["prombin-cli before"], mean["prombin-cli before"] / mean["cat (copy floor)"]
  }' stdout.csv

# Through SaveBinImage: exclusive create, write and fsync of a new file each run.
hyperfine --warmup 2 --runs 20 --prepare 'rm -f saved.bin' \
  -n 'prombin-cli to a new file' "'$cli' build -o saved.bin values.txt"
cmp saved.bin expected.bin

# Intel HEX: prombin-cli from the values, srec_cat from the same image as a .BIN.
load
hyperfine --warmup 2 --runs 20 --export-csv ihex.csv \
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

# convert: an 8 MiB image's Intel HEX (srec_cat's own) into a .BIN, against srec_cat doing the same;
# both to standard output redirected, so neither pays for a flush to disk.
head -c 8388608 /dev/urandom >big.bin
srec_cat big.bin -binary -o big.hex -intel
load
mapfile -d '' earlier < <(before_row 'prombin-cli before' "'$before' convert big.hex -f bin -o - > big-before.bin")
hyperfine --warmup 2 --runs 20 --export-csv convert.csv \
  -n 'prombin-cli convert' "'$cli' convert big.hex -f bin -o - > big-out.bin" \
  "${earlier[@]}" \
  -n srec_cat 'srec_cat big.hex -intel -o - -binary > big-srec.bin' \
  -n 'cat (copy floor)' 'cat big.hex > big-cat.hex'
load
cmp big-out.bin big.bin
cmp big-srec.bin big.bin
awk -F, 'NR > 1 { mean[$1] = $2 }
  END {
    printf "prombin-cli convert is %.1fx as fast as srec_cat (8 MiB image, HEX to .BIN), %.2fx the time of cat of the HEX\n",
      mean["srec_cat"] / mean["prombin-cli convert"], mean["prombin-cli convert"] / mean["cat (copy floor)"]
    if ("prombin-cli before" in mean)
      printf "before: %.1fx as fast as srec_cat\n", mean["srec_cat"] / mean["prombin-cli before"]
  }' convert.csv

# Peak memory of convert both ways, against 3 x the input plus the image.
rm -f big-new.bin big-new.hex
rss_hex_in=$(/usr/bin/time -f %M "$cli" convert big.hex -f bin -o big-new.bin 2>&1)
rss_bin_in=$(/usr/bin/time -f %M "$cli" convert big.bin -f ihex -o big-new.hex 2>&1)
rss_floor=$(/usr/bin/time -f %M "$cli" devices 2>&1 >/dev/null)
hex_kib=$(( $(stat -c %s big.hex) / 1024 ))
bin_kib=$(( $(stat -c %s big.bin) / 1024 ))
echo "convert peak RSS: HEX to .BIN ${rss_hex_in} KiB (bound $((3 * hex_kib + bin_kib)) KiB)," \
  ".BIN to HEX ${rss_bin_in} KiB (bound $((3 * bin_kib + bin_kib)) KiB);" \
  "the process alone (devices): ${rss_floor} KiB"

# split --bytes 2 of the 8 MiB image into even and odd chips, against the two srec_cat -split
# runs that make the same pair; split writes new, flushed files, srec_cat plain ones.
hyperfine --warmup 2 --runs 10 --export-csv split.csv --prepare 'rm -f pair.0.bin pair.1.bin' \
  -n 'prombin-cli split --bytes 2' "'$cli' split big.bin --bytes 2 -o pair.bin" \
  -n 'srec_cat -split x2' 'srec_cat big.bin -binary -split 2 0 -o even.bin -binary &&
    srec_cat big.bin -binary -split 2 1 -o odd.bin -binary'
# The prepare step ran before srec_cat's runs too: the pair once more, to compare.
"$cli" split big.bin --bytes 2 -o pair.bin >/dev/null
cmp pair.0.bin even.bin
cmp pair.1.bin odd.bin
awk -F, 'NR > 1 { mean[$1] = $2 }
  END { printf "prombin-cli split --bytes 2 is %.1fx as fast as two srec_cat -split runs (8 MiB image)\n",
    mean["srec_cat -split x2"] / mean["prombin-cli split --bytes 2"] }' split.csv
