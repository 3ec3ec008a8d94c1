#!/usr/bin/env bash
# Installs the Debian packages prombin needs, only those missing, so a ready
# machine goes straight on. Sourced by run.sh (what building and running the
# two programs need), test.sh and the other scripts (that and the test kit).

# Building both programs, their man pages, and running the window in Portuguese.
prombin_run_packages=(
  g++ cmake ninja-build pkg-config
  libcli11-dev qt6-base-dev zlib1g-dev libgraphviz-dev
  fonts-dejavu-core qt6-translations-l10n
)

# What the tests, benchmarks, fuzzers, package checks and the Windows build add.
# mame-tools: MAME's jedutil reads the fuse maps prombin writes; python3 runs
# the fuse-map checks.
prombin_packages=(
  "${prombin_run_packages[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth
  desktop-file-utils appstream dpkg-dev file
  lintian shared-mime-info xdg-utils libfile-mimeinfo-perl man-db groff-base bash-completion
  srecord mame-tools python3
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev qt6-base-dev-tools
  wine64 nsis x11-utils xz-utils bison flex
)

# The run packages and the ones named.
prombin_install_run_deps() {
  prombin_install_packages "${prombin_run_packages[@]}" "$@"
}

# The whole list and the ones named.
prombin_install_deps() {
  prombin_install_packages "${prombin_packages[@]}" "$@"
}

prombin_install_packages() {
  local missing=() pkg
  if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "prombin: this script needs a Debian or Ubuntu system with apt-get; install by hand: $*" >&2
    return 1
  fi
  for pkg in "$@"; do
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
