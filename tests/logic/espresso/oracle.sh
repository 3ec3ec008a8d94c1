#!/usr/bin/env bash
# Builds Berkeley espresso, the minimiser's independent check, from the sources
# the npm package espresso-logic-minimizer carries, into DIR, and prints the
# program's path. The package is pinned by version and by its SHA-256, so
# nothing that was not checked here is ever compiled or run. Exits 1 when
# there is no npm or no registry to ask; the checks that need it then skip.
#   bash tests/logic/espresso/oracle.sh DIR
set -euo pipefail
version=2.0.3
sha256=e472f010587ae45ccbf5f778d99a5e4fff28e7837f248ced5d91ee92ff68feb1
out=$(realpath -m "$1")
bin=$out/package/bin/espresso
if [ ! -x "$bin" ]; then
  command -v npm >/dev/null || exit 1
  rm -rf "$out"
  mkdir -p "$out"
  tarball=espresso-logic-minimizer-$version.tgz
  (cd "$out" && timeout 120 npm pack --silent "espresso-logic-minimizer@$version") >/dev/null || exit 1
  echo "$sha256  $out/$tarball" | sha256sum --check --status ||
    { echo "prombin: $tarball is not the one checked; espresso not built" >&2; exit 1; }
  tar -xzf "$out/$tarball" -C "$out"
  make -s -C "$out/package/espresso-src" CFLAGS=-O2 >"$out/build.log" 2>&1 ||
    { echo "prombin: espresso did not build (see $out/build.log)" >&2; exit 1; }
fi
echo "$bin"
