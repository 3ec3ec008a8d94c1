#!/usr/bin/env bash
# Installs what building and running need (only what is missing), builds both
# programs and what an install copies, checks that each starts and that
# prombin-cli writes a known .BIN, says where they are and opens the window.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
prombin_install_run_deps

# The tests and benchmarks need the test kit (bash tools/test.sh installs it);
# without it they are left out of this build rather than failing it.
tests=OFF
if [ "$(dpkg-query -W -f='${Status}' libgtest-dev libgmock-dev libbenchmark-dev 2>/dev/null |
  grep -c "install ok installed")" -eq 3 ]; then
  tests=ON
fi
cmake --preset dev -DPROMBIN_BUILD_TESTS=$tests -DPROMBIN_BUILD_BENCH=$tests >/dev/null
cmake --build --preset dev

window=build/dev/app/prombin
cli=build/dev/cli/prombin-cli
check=$(mktemp -d)
trap 'rm -rf "$check"' EXIT
echo 1A2B3C4D | "$cli" build -o "$check/one.bin"
[ "$(od -An -tx1 "$check/one.bin" | tr -d ' \n')" = 11aa22bb33cc44dd ] ||
  { echo "prombin: $cli wrote a wrong .BIN for 1A2B3C4D" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen "$window" --version >/dev/null ||
  { echo "prombin: $window does not start" >&2; exit 1; }

echo
echo "prombin: both programs are built and checked:"
echo "  window:  $window   (start it again with: bash tools/run.sh, or $window)"
echo "  command: $cli   (try: $cli --help; echo 1A2B3C4D | $cli build -o first.bin)"
echo "  install: cmake --install build/dev --prefix ~/.local"

# Without a display Qt would abort with a page of plugin errors; say it in one line.
if [ "$(uname -s)" = Linux ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
  [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "prombin: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); on a machine without one, run: xvfb-run -a bash tools/run.sh" >&2
  exit 1
fi
exec "$window"
