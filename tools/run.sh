#!/bin/sh
# Sets up, builds and starts Vemra.
set -eu
cd "$(dirname "$0")/.."
tools/setup.sh
exec build/vemra "$@"
