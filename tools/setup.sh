#!/bin/sh
# Installs what is missing (Debian packages), then configures and builds
# Vemra in build/.  Usage: [VEMRA_TARGET=NAME] tools/setup.sh [extra cmake
# arguments]
set -eu
cd "$(dirname "$0")/.."

required="build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-ttf-dev libpng-dev zlib1g-dev libgtest-dev libbenchmark-dev xvfb xauth"
# For the window, interoperability, font, installation and package tests, the
# fuzz targets (clang and its fuzzer runtime) and GIMP's own palettes
# (gimp-data); they skip what is absent.
optional="fonts-dejavu-core xdotool x11-apps imagemagick graphicsmagick netpbm pngcheck giflib-tools python3-pil libgif-dev desktop-file-utils appstream lintian clang libclang-rt-dev gimp-data"

missing() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || printf '%s ' "$p"
  done
}

need_required=$(missing $required)
need_optional=$(missing $optional)
if [ -n "$need_required$need_optional" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  # Without the package lists only the optional tools may stay missing.
  $sudo apt-get update -q || [ -z "$need_required" ]
  if [ -n "$need_required" ]; then
    $sudo apt-get install -y -q --no-install-recommends $need_required
  fi
  if [ -n "$need_optional" ]; then
    $sudo apt-get install -y -q --no-install-recommends $need_optional ||
      echo "setup: optional test tools not installed ($need_optional); the tests that need them skip"
  fi
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
# VEMRA_TARGET builds one target instead of everything (tools/run.sh: the
# program alone, not the tests and benchmarks).
cmake --build build -j "${VEMRA_JOBS:-$(nproc)}" ${VEMRA_TARGET:+--target "$VEMRA_TARGET"}
