#!/bin/bash
# The includes that must never be written: logic/'s stages lean one way and
# only logic/ sees inside them; the Logic window's tabs meet only in the window.
# Usage: arrows.sh SOURCE_DIR. Prints each such include and fails.
set -u
cd "${1:?source folder}" || exit 2
bad=0

# FILE:LINE:PATH for each quoted include under the folders given.
includes() {
  grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"' "$@" |
    sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"$/:\1/'
}

# FOLDERS... -- PATTERN WHY: an include under the folders whose path matches
# PATTERN (a Perl regular expression, whole).
refuse() {
  local folders=() hit
  while [ "$1" != "--" ]; do [ -d "$1" ] && folders+=("$1"); shift; done
  local pattern=$2 why=$3
  [ ${#folders[@]} -gt 0 ] || return 0
  while IFS= read -r hit; do
    echo "$hit  <- $why"
    bad=1
  done < <(includes "${folders[@]}" | grep -P ":[0-9]+:$pattern\$")
}

outside=$(find . -mindepth 1 -maxdepth 1 -type d ! -name logic ! -name build ! -name '.*' -printf '%P\n')
# shellcheck disable=SC2086
refuse $outside -- 'logic/[^"]*/.*' "outside logic/ only the headers directly in logic/"
refuse logic/minimise -- 'logic/(?!minimise\.h$|minimise/).*' \
  "minimise/ knows no language: its own folder and logic/minimise.h"
refuse logic/model -- 'logic/(description|resolve|microcode|vectors|simulate|minimise|pla|equations)/.*' \
  "model/ leans on no other stage"
refuse logic/description -- 'logic/resolve/.*' "reading does not evaluate: description/ never sees resolve/"
refuse logic/vectors -- 'logic/simulate/.*' "vectors/ never sees simulate/"
tabs="description truth states microcode vectors gal"
for tab in $tabs; do
  for other in $tabs; do
    [ "$tab" = "$other" ] || refuse "ui/logic/$tab" -- "ui/logic/$other/.*" "a tab sees no other tab: the window joins them"
  done
done
# A relative or folderless include would slip past every rule above.
refuse logic ui/logic -- '(.*\.\./.*|[^/]*)' "include by the path from the source folder"

exit $bad
