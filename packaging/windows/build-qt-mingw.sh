#!/usr/bin/env bash
# Builds the Qt for 64-bit Windows that the windows preset needs (qtbase 6.4.2:
# Core, Gui, Widgets, Test; the windows, offscreen and minimal platform plugins;
# the windowsvista style) with Debian's MinGW-w64, from the source Debian builds
# its own Qt from, against Debian's host Qt tools of the same version.
# About 45 minutes on 2 cores; the result is a Qt prefix to give PROMBIN_QT_MINGW.
#   bash packaging/windows/build-qt-mingw.sh [PREFIX] [WORKDIR]
# PREFIX defaults to ~/.cache/prombin/qt-6.4.2-mingw, WORKDIR to ~/.cache/prombin/qt-build.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/prombin
prefix=$(realpath -m "${1:-$cache/qt-6.4.2-mingw}")
work=$(realpath -m "${2:-$cache/qt-build}")

if [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ] && [ -f "$prefix/bin/Qt6Widgets.dll" ]; then
  echo "Qt for MinGW is ready in $prefix; use it with: export PROMBIN_QT_MINGW=$prefix"
  exit 0
fi

. "$repo/tools/deps.sh"
prombin_install_deps qt6-base-dev-tools curl

mkdir -p "$work" && cd "$work"
# Where the source package lies comes from apt's own index of Debian's sources
# (a deb-src entry kept in a private folder: the machine's sources stay as they are).
mkdir -p apt/lists/partial
mirror=$(sed -n 's/^URIs: //p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}
cat >apt/src.sources <<SRC
Types: deb-src
URIs: $mirror
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt" -o Dir::State::Lists="$work/apt/lists")
apt-get "${opts[@]}" update -qq
url=$(apt-get "${opts[@]}" source --print-uris qt6-base | grep -o "'[^']*qt6-base_6.4.2[^']*orig.tar.xz'" | tr -d "'")
[ -n "$url" ] || { echo "no qt6-base 6.4.2 source in Debian's index" >&2; exit 1; }
if [ ! -f qtbase.tar.xz ]; then
  curl -fsSL -o qtbase.tar.xz.part "$url"
  mv qtbase.tar.xz.part qtbase.tar.xz
fi
[ -d qtbase-everywhere-src-6.4.2 ] || tar -xJf qtbase.tar.xz

# The project's own toolchain file, without a Qt prefix: this builds that prefix.
# tabletevent: Debian's source drops the wintab headers. dynamicgl: 6.4.2's windows
# plugin does not build with it when OpenGL is off. Bundled third-party libraries:
# MinGW has none of them. Modules the programs do not use are left out.
env -u PROMBIN_QT_MINGW cmake -S qtbase-everywhere-src-6.4.2 -B build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF \
  -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DFEATURE_tabletevent=OFF -DFEATURE_vulkan=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_doubleconversion=OFF
cmake --build build --parallel "$(nproc)"
cmake --install build
echo "Qt for MinGW installed in $prefix; use it with: export PROMBIN_QT_MINGW=$prefix"
