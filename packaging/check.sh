#!/usr/bin/env bash
# Checks what a user installs: the installed tree (desktop entry, AppStream
# metadata, icons), then the .deb built by CPack, installed with dpkg into a
# throw-away root, whose prombin-cli must run and write a .BIN.
#   bash packaging/check.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/stage" >/dev/null
stage=$work/stage
desktop-file-validate "$stage/share/applications/io.github.prombin.prombin.desktop"
appstreamcli validate --no-net --strict "$stage/share/metainfo/io.github.prombin.prombin.metainfo.xml" >/dev/null
for size in 16 32 128; do
  icon=$stage/share/icons/hicolor/${size}x${size}/apps/prombin.png
  file "$icon" | grep -q "PNG image data, $size x $size" || { echo "bad icon: $icon" >&2; exit 1; }
done

(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$build"/prombin_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "package: $(basename "$deb"); Depends: $depends"
case "$depends" in *libqt6widgets6*) ;; *) echo "Depends lacks the Qt libraries" >&2; exit 1 ;; esac

# A root of its own: an empty dpkg database, so nothing on this machine changes.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_opts=(--root="$root" --force-depends --force-script-chrootless)
[ "$(id -u)" -eq 0 ] || dpkg_opts+=(--force-not-root)
# Only the programs are run from there, with this machine's libraries.
dpkg "${dpkg_opts[@]}" -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; exit 1; }
dpkg --root="$root" -L prombin | grep -qx /usr/bin/prombin

cli=$root/usr/bin/prombin-cli
version=$("$cli" --version)
echo "installed: $version"
expected=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
case "$version" in *"$expected"*) ;; *) echo "version $version, expected $expected" >&2; exit 1 ;; esac
printf '1A2B3C4D\n' | "$cli" build -o "$work/one.bin"
[ "$(od -An -tx1 "$work/one.bin" | tr -d ' \n')" = 11aa22bb33cc44dd ] || { echo "wrong bytes from the installed prombin-cli" >&2; exit 1; }
echo "package check passed"
