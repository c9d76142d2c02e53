#!/bin/sh
# Builds the browser version (tools/web.sh) and runs the browser test in
# Debian's headless Chromium against the desktop program in build/.  Skips,
# saying so, only when emscripten or Chromium cannot be installed.
set -eu
cd "$(dirname "$0")/.."

installed() { dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q "install ok installed"; }
need=""
for p in emscripten chromium; do installed "$p" || need="$need $p"; done
if [ -n "$need" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  if ! { $sudo apt-get update -q && $sudo apt-get install -y -q --no-install-recommends $need; }; then
    echo "web: skipped: emscripten or chromium could not be installed (${need# })"
    exit 0
  fi
fi

[ -x build/vemra ] || tools/setup.sh
tools/web.sh
python3 tests/web/browser_test.py build-web build/vemra ${VEMRA_WEB_SHOTS:+"$VEMRA_WEB_SHOTS"}
