#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
prombin_install_deps

cmake --preset dev >/dev/null
cmake --build --preset dev
exec build/dev/bench/build_image_bench --benchmark_min_time=0.05 "$@"
