#!/usr/bin/env bash
# Installs what is missing, builds and starts the program's window.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
prombin_install_deps

cmake --preset dev >/dev/null
cmake --build --preset dev --target prombin

# Without a display Qt would abort with a page of plugin errors; say it in one line.
if [ "$(uname -s)" = Linux ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
  [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "prombin: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); on a machine without one, run: xvfb-run -a bash tools/run.sh" >&2
  exit 1
fi
exec build/dev/app/prombin
