#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need, only
# those missing, so a ready machine goes straight on. Sourced by run.sh and test.sh.

prombin_packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  clang libclang-rt-14-dev
  qt6-base-dev fonts-dejavu-core zlib1g-dev libgraphviz-dev
  xvfb xauth
  desktop-file-utils appstream dpkg-dev file
  lintian shared-mime-info xdg-utils libfile-mimeinfo-perl man-db groff-base bash-completion
  qt6-translations-l10n
  srecord mame-tools python3
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev qt6-base-dev-tools
  wine64 nsis x11-utils xz-utils bison flex
)

prombin_install_deps() {
  local missing=() pkg
  if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "prombin: this script needs a Debian or Ubuntu system with apt-get; install by hand: ${prombin_packages[*]}" >&2
    return 1
  fi
  for pkg in "${prombin_packages[@]}" "$@"; do
    if [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" != "install ok installed" ]; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "prombin: missing packages (${missing[*]}) and no sudo to install them as $(id -un)" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "prombin: installing ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
