#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test under the normal
# preset, checks the installed files and the .deb, fuzzes the CLI's line rules
# for a short while, and builds and runs every test again under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
prombin_install_deps

run_preset() {
  echo "== preset $1"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
  ctest --preset "$1"
}

run_preset dev

echo "== install and package"
bash packaging/check.sh build/dev

echo "== fuzz (clang, ASan and UBSan, 20 s)"
bash fuzz/run.sh build/fuzz 20

run_preset asan
