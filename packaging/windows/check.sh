#!/usr/bin/env bash
# Checks what a Windows user gets: builds the zip and the installer, proves with
# objdump that every DLL a program or plugin imports is in the zip or part of
# Windows (and that the zip holds no DLL nothing imports), then runs the programs
# from the unpacked zip under Wine with nothing else on its path:
# prombin-cli.exe --version (when built) and prombin.exe on the X display, until
# its window is shown. Needs a display:
#   xvfb-run -a bash packaging/windows/check.sh BUILD_DIR
set -euo pipefail
# Under pipefail a grep -q that stops reading early can fail its pipeline by
# the writer's SIGPIPE: the greps here read their input to its end.
build=$(realpath "$1")
work=$(mktemp -d)
wine=/usr/lib/wine/wine64
objdump=x86_64-w64-mingw32-objdump
export WINEDEBUG=-all WINEPREFIX="$build/wine"
# Only the zip's own folder: no Qt, compiler runtime or plugin path from outside.
unset WINEPATH WINEQT_PLUGIN_PATH WINEQT_QPA_PLATFORM WINEQT_QPA_FONTDIR
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  /usr/lib/wine/wineserver -k 2>/dev/null || true # this build's own prefix only
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "windows package: $*" >&2; exit 1; }

(cd "$build" && cpack -G ZIP && cpack -G NSIS) >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; exit 1; }
zip=$(ls "$build"/prombin-*-win64.zip)
installer=$(ls "$build"/prombin-*-win64.exe)
file "$installer" | grep "PE32+ executable (GUI) x86-64" >/dev/null && grep -aq Nullsoft "$installer" ||
  fail "$installer is not a 64-bit NSIS installer"
echo "zip: $(basename "$zip") $(du -k "$zip" | cut -f1) KiB; installer: $(basename "$installer") $(du -k "$installer" | cut -f1) KiB"

(cd "$work" && cmake -E tar xf "$zip")
root=$(ls -d "$work"/prombin-*-win64)
[ -f "$root/LICENSE.txt" ] && [ -f "$root/LICENSE-Qt.txt" ] && [ -f "$root/LICENSE-Graphviz.txt" ] ||
  fail "licences missing"
grep "Eclipse Public License" "$root/LICENSE-Graphviz.txt" >/dev/null || fail "LICENSE-Graphviz.txt lacks Graphviz's licence"
[ -f "$root/libgraphviz.dll" ] || fail "no libgraphviz.dll in the zip"
[ -f "$root/qt.conf" ] && [ -f "$root/translations/qtbase_pt_BR.qm" ] || fail "qt.conf or Qt's translation missing"

# The program's resources: the manifest and the version.
exe=$root/prombin.exe
[ -f "$exe" ] || fail "no prombin.exe in the zip"
for word in PerMonitorV2 asInvoker Microsoft.Windows.Common-Controls; do
  strings "$exe" | grep "$word" >/dev/null || fail "the manifest in prombin.exe lacks $word"
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
strings -el "$exe" | grep -x "$version" >/dev/null || fail "no version $version in prombin.exe's resources"

# Imports: each from the folder itself (where Windows looks first) or from Windows.
[ -d "$WINEPREFIX/drive_c/windows/system32" ] || "$wine" wineboot -i >/dev/null 2>&1
lower() { tr '[:upper:]' '[:lower:]'; }
ls "$WINEPREFIX/drive_c/windows/system32" | lower | sort -u >"$work/windows.txt"
(cd "$root" && ls -- *.dll) | lower | sort -u >"$work/shipped.txt"
: >"$work/imported.txt"
while IFS= read -r binary; do
  "$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | lower | sort -u >"$work/imports.txt"
  cat "$work/imports.txt" >>"$work/imported.txt"
  # api-ms-win-* and ext-ms-* are API sets: names the loader maps onto Windows' own DLLs.
  missing=$(comm -23 "$work/imports.txt" <(sort -u "$work/shipped.txt" "$work/windows.txt") |
    grep -v -e '^api-ms-win-' -e '^ext-ms-' || true)
  [ -z "$missing" ] || fail "${binary#"$root"/} imports what is neither shipped nor in Windows: $missing"
done < <(find "$root" -iname '*.exe' -o -iname '*.dll')
unused=$(comm -23 "$work/shipped.txt" <(sort -u "$work/imported.txt"))
[ -z "$unused" ] || fail "shipped but imported by nothing: $unused"
echo "imports: every DLL is in the zip ($(wc -l <"$work/shipped.txt")) or in Windows"

# The installer, silently: the files, a Start-menu entry, the uninstaller and its
# entry under Apps, "Abrir com"; then the uninstaller, which finishes from a copy
# of itself. Before it, another program's choice for .bin, which both must keep.
classes='HKLM\Software\Classes'
"$wine" reg add "$classes\.bin" /ve /d other.image /f >/dev/null 2>&1
bin_default() { "$wine" reg query "$classes\.bin" /ve 2>/dev/null | tr -d '\r' | grep -c other.image; }
"$wine" "$installer" /S
installed="$WINEPREFIX/drive_c/Program Files/prombin"
[ -f "$installed/prombin.exe" ] && [ -f "$installed/Uninstall.exe" ] || fail "the installer did not install prombin.exe and its uninstaller"
find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name prombin.lnk | grep . >/dev/null || fail "no Start-menu entry"
"$wine" reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\prombin" >/dev/null 2>&1 ||
  fail "no entry for the uninstaller under Apps"
# "Abrir com": offered for each type prombin reads, the default of none.
open_with=(.hex .ihx .s19 .s28 .s37 .srec .mot .bin .pld .eqn)
for extension in "${open_with[@]}"; do
  "$wine" reg query "$classes\\$extension\\OpenWithProgids" /v prombin.arquivo >/dev/null 2>&1 ||
    fail "prombin is not offered to open $extension"
  "$wine" reg query "$classes\Applications\prombin.exe\SupportedTypes" /v "$extension" >/dev/null 2>&1 ||
    fail "prombin.exe does not list $extension among its types"
done
"$wine" reg query "$classes\prombin.arquivo\shell\open\command" /ve | tr -d '\r' | grep 'prombin.exe" "%1"' >/dev/null ||
  fail "the open command of prombin.arquivo does not pass the file"
[ "$(bin_default)" = 1 ] || fail "the installer changed the program that opens .bin"
"$wine" "$installed/Uninstall.exe" /S
# The copy goes on after the folder is gone: the Start-menu entry is its last step.
start_menu_entry() { find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name prombin.lnk | grep . >/dev/null; }
for _ in $(seq 300); do
  if [ ! -e "$installed" ] && ! start_menu_entry; then break; fi
  sleep 0.1
done
[ ! -e "$installed" ] || fail "the uninstaller left $(ls "$installed" | head -3)"
if start_menu_entry; then
  fail "the uninstaller left the Start-menu entry"
fi
for extension in "${open_with[@]}"; do
  if "$wine" reg query "$classes\\$extension\\OpenWithProgids" /v prombin.arquivo >/dev/null 2>&1; then
    fail "the uninstaller left prombin in the Abrir com of $extension"
  fi
done
if "$wine" reg query "$classes\Applications\prombin.exe" >/dev/null 2>&1 ||
  "$wine" reg query "$classes\prombin.arquivo" >/dev/null 2>&1; then
  fail "the uninstaller left prombin's registry keys"
fi
[ "$(bin_default)" = 1 ] || fail "the uninstaller removed another program's .bin"
echo "installer: installs, adds the Start-menu entry, Abrir com for ${#open_with[@]} types and the uninstaller, which removes them"

# The uninstaller's copy may still be ending, with the Wine processes it woke: the
# window starts in a prefix where nothing else runs (bounded, should one linger).
timeout 30 /usr/lib/wine/wineserver -w 2>/dev/null || true

cd "$root"
if [ -f prombin-cli.exe ]; then
  cli_version=$("$wine" prombin-cli.exe --version | tr -d '\r')
  case "$cli_version" in *"$version"*) ;; *) fail "prombin-cli.exe --version said: $cli_version" ;; esac
  echo "prombin-cli.exe: $cli_version"
fi

# The window: shown when the X window with its title is mapped. Qt's own
# complaint about a missing plugin would come in a box of another title.
title="Gerador de arquivos .BIN para PROM"
start=$(date +%s%N)
"$wine" prombin.exe >"$work/prombin.log" 2>&1 &
pid=$!
until xwininfo -name "$title" 2>/dev/null | grep IsViewable >/dev/null; do
  kill -0 "$pid" 2>/dev/null || { cat "$work/prombin.log" >&2; fail "prombin.exe ended before its window was shown"; }
  [ $(( ($(date +%s%N) - start) / 1000000000 )) -lt 60 ] || fail "no window within 60 s"
  sleep 0.05
done
echo "prombin.exe: window shown after $(( ($(date +%s%N) - start) / 1000000 )) ms"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "windows package check passed"
