#!/bin/sh
# The window's start and memory and the present in a scaled window, under a
# private Xvfb of 1920 x 1080 (no GPU there: the window surface path).
# Usage: bench/window_bench.sh [BUILD_DIR] [RUNS]   (builds nothing itself:
#   cmake --build build --target vemra window_start window_present_bench)
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-11}
dir=$(mktemp -d /tmp/vemra-window-bench-XXXXXX)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM
# A portable copy that starts without its opening message, in a window.
cp "$build/vemra" "$dir/"
cp -r "$build/Skin" "$build/Vmr2Keyboard.ini" "$dir/"
printf '[MISCELLANEOUS]\nOpening_message = no\nFullScreen = no\n' > "$dir/VMR2.INI"
exec 3>"$dir/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for i in $(seq 50); do [ -s "$dir/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$dir/display")"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores, $(uname -sr)"
"$build/window_start" "$dir/vemra" "$runs"
"$build/window_present_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
