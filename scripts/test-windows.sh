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

export WINEPREFIX=$PWD/build-win/wine
# Wine makes its prefix on first use, which several programs at once would race for.
[ -e "$WINEPREFIX/system.reg" ] || scripts/wine-run.sh wineboot --init >/dev/null 2>&1
wineserver -w

# Wine's server ends a moment after its last program, and a program that starts in that moment dies
# at once with "Connection reset by peer" before running any of its code; a test that fails is run
# once more so that this race of Wine's own cannot fail the suite.
cd build-win
exec ../scripts/with-display.sh ctest --output-on-failure --repeat until-pass:2 -j "$(nproc 2>/dev/null || echo 2)" "$@"
