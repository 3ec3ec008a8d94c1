#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test under the normal
# and the sanitizer presets, checks the installed files and the .deb, and fuzzes the CLI's line rules for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
prombin_install_deps

for preset in dev asan; do
  echo "== preset $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

echo "== install and package"
bash packaging/check.sh build/dev

echo "== fuzz (clang, ASan and UBSan, 20 s)"
bash fuzz/run.sh build/fuzz 20
