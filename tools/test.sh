#!/bin/sh
# Sets up, builds and runs the whole test suite, then the speed comparison
# against its goals, then runs the tests labelled "asan" (bad input) again
# and the random-input tests labelled "monkey" in an AddressSanitizer build,
# then the browser version in headless Chromium, then the fuzz targets from
# their seeds (where clang is installed).
set -eu
cd "$(dirname "$0")/.."
jobs=${VEMRA_JOBS:-$(nproc)}
# Line tables only: the backtraces keep their lines and the build of the
# whole suite takes a quarter less time.
tools/setup.sh -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
ctest --test-dir build -j "$jobs" --output-on-failure -LE monkey

# Vemra beside libpng and giflib, alone on the machine; the goals doubled,
# since CI machines are small and loaded, still catch a load many times
# slower than it should be.
if [ -x build/compare ]; then
  build/compare --slack 2
else
  echo "compare: not built (giflib's development files, libgif-dev, are missing); speed comparison skipped"
fi

# Only the executables of the asan- and monkey-labelled tests are built with
# the sanitizer.
asan_targets=$(grep -lE '^// ctest-labels:.*(asan|monkey)' tests/*_test.cpp 2>/dev/null | xargs -r -n1 basename | sed 's/\.cpp$//' | tr '\n' ' ')
if [ -n "$asan_targets" ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEMRA_ASAN=ON >/dev/null
  # The window test runs the program itself.
  cmake --build build-asan -j "$jobs" --target vemra $asan_targets
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-asan -L 'asan|monkey' -LE window -j "$jobs" --output-on-failure
  # The real window with the leak check on: every run of the program must
  # end with status 0.
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-asan -L window --output-on-failure
fi

# The browser version, built and tried in headless Chromium.
tools/web_test.sh

tools/fuzz.sh
