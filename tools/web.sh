#!/bin/sh
# Builds the browser version into build-web/: a static folder (index.html,
# vemra.js, vemra.wasm, vemra.data) that any static web server serves.
# Installs what is missing with apt-get (Debian's emscripten), builds zlib,
# libpng, FreeType, SDL2 and SDL2_ttf for the browser from Debian's own
# source packages and keeps them in build-web/deps for the next run.
# Usage: tools/web.sh [extra cmake arguments]
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)
out=$top/build-web
deps=$out/deps
prefix=$deps/prefix
jobs=${VEMRA_JOBS:-$(nproc)}

required="emscripten cmake ninja-build pkg-config dpkg-dev fonts-dejavu-core python3"
missing=""
for p in $required; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends $missing
fi

# emcc runs parts of itself in Node.js and needs Debian's acorn there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Debian's emscripten ships its system libraries prebuilt in a frozen cache.
export EM_FROZEN_CACHE=1

# ---------------------------------------------------------------- the libraries
# Sources come from a deb-src list of the archive this machine installs
# from, through apt's own client with a private state in deps/apt (the
# system's apt configuration is left as it is).
fetch_sources() {
  apt_dir=$deps/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d" "$deps/src"
  : >"$apt_dir/sources.list.d/vemra-src.sources"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -n '/^Types:/s/\bdeb\b/deb-src/;p' "$f" >>"$apt_dir/sources.list.d/vemra-src.sources"
    printf '\n' >>"$apt_dir/sources.list.d/vemra-src.sources"
  done
  : >"$apt_dir/sources.list.d/vemra-src.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^deb \(.*\)/deb-src \1/p' "$f" >>"$apt_dir/sources.list.d/vemra-src.list"
  done
  apt_options="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$apt_dir/sources.list.d
    -o Dir::State::Lists=$apt_dir/lists -o Dir::Cache=$apt_dir/cache -o Debug::NoLocking=1
    -o APT::Sandbox::User=root"
  [ "$(id -u)" -eq 0 ] || apt_options="$apt_options -o APT::Sandbox::User=$(id -un)"
  # shellcheck disable=SC2086
  apt-get -q $apt_options update
  # shellcheck disable=SC2086
  (cd "$deps/src" && apt-get -q $apt_options source "$@")
}

source_dir() { ls -d "$deps/src/$1"-[0-9]* 2>/dev/null | head -n 1; }

build_libraries() {
  need=""
  for p in zlib libpng1.6 freetype libsdl2 libsdl2-ttf; do
    [ -n "$(source_dir "$p")" ] || need="$need $p"
  done
  # shellcheck disable=SC2086
  [ -z "$need" ] || fetch_sources $need
  mkdir -p "$prefix/include" "$prefix/lib" "$deps/build"
  flags="-O2"
  common="-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$prefix -DCMAKE_PREFIX_PATH=$prefix
    -DCMAKE_FIND_ROOT_PATH=$prefix -DCMAKE_C_FLAGS=$flags -DBUILD_SHARED_LIBS=OFF"

  # zlib's own build wants a Windows resource file: its sources are few.
  if [ ! -f "$prefix/lib/libz.a" ]; then
    z=$(source_dir zlib)
    rm -rf "$deps/build/zlib" && mkdir -p "$deps/build/zlib"
    for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
      emcc $flags -DHAVE_UNISTD_H -c "$z/$c.c" -o "$deps/build/zlib/$c.o"
    done
    emar rcs "$prefix/lib/libz.a" "$deps/build/zlib"/*.o
    cp "$z/zlib.h" "$z/zconf.h" "$prefix/include/"
  fi

  if [ ! -f "$prefix/lib/libpng16.a" ]; then
    # shellcheck disable=SC2086
    emcmake cmake -S "$(source_dir libpng1.6)" -B "$deps/build/png" $common -DPNG_SHARED=OFF -DPNG_STATIC=ON \
      -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
      -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DM_LIBRARY=
    cmake --build "$deps/build/png" -j "$jobs" --target install
  fi

  # FreeType uses that zlib, not the copy in its tree (the two would clash).
  if [ ! -f "$prefix/lib/libfreetype.a" ]; then
    # shellcheck disable=SC2086
    emcmake cmake -S "$(source_dir freetype)" -B "$deps/build/freetype" $common -DFT_REQUIRE_ZLIB=ON \
      -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
      -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
    cmake --build "$deps/build/freetype" -j "$jobs" --target install
  fi

  # Only what the program uses: video, events, timers.
  if [ ! -f "$prefix/lib/libSDL2.a" ]; then
    # shellcheck disable=SC2086
    emcmake cmake -S "$(source_dir libsdl2)" -B "$deps/build/sdl2" $common -DSDL_SHARED=OFF -DSDL_STATIC=ON \
      -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
      -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF \
      -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF
    cmake --build "$deps/build/sdl2" -j "$jobs" --target install
  fi

  if [ ! -f "$prefix/lib/libSDL2_ttf.a" ]; then
    # shellcheck disable=SC2086
    emcmake cmake -S "$(source_dir libsdl2-ttf)" -B "$deps/build/sdl2_ttf" $common -DSDL2TTF_VENDORED=OFF \
      -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON \
      -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
      -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
    cmake --build "$deps/build/sdl2_ttf" -j "$jobs" --target install
  fi
}

build_libraries
[ -z "${VEMRA_WEB_DEPS_ONLY:-}" ] || exit 0

# ---------------------------------------------------------------- the program
# shellcheck disable=SC2086
emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEMRA_WEB_DEPS="$prefix" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@"
cmake --build "$out" -j "$jobs" --target vemra
echo "web: built $out/index.html (serve it with: cd $out && python3 -m http.server)"
