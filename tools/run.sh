#!/bin/sh
# Sets up, builds the program (only it: the tests and benchmarks wait for
# tools/test.sh) and starts it.  It opens a window, so it needs a display;
# without one, build/vemra --script FILE runs an input script.
set -eu
cd "$(dirname "$0")/.."
VEMRA_TARGET=vemra tools/setup.sh
exec build/vemra "$@"
