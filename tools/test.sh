#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test under the normal
# and the sanitizer presets.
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
