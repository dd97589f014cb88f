#!/usr/bin/env bash
# Runs the Windows build's suite under Wine with ctest: its own tests and the proof against the
# Linux build. Wine gets an X display (a private Xvfb if needed) and a prefix of the build's own.
set -euo pipefail
cd "$(dirname "$0")/.."

# As on Linux, nothing the tests start may reach beyond this machine: Wine's WinHTTP falls back on
# these when Windows names no proxy.
offline_proxy=http://127.0.0.1:9
export http_proxy=$offline_proxy https_proxy=$offline_proxy
export no_proxy=127.0.0.1,localhost

# Wine makes its prefix on first use, which several programs at once would race for.
[ -e build-win/wine/system.reg ] || scripts/wine-run.sh wineboot --init >/dev/null 2>&1

cd build-win
exec ../scripts/with-display.sh ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
