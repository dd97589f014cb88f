#!/usr/bin/env bash
# Runs the Windows build's suite under Wine with ctest: its own tests and the proof against the
# Linux build. Wine gets an X display (a private Xvfb if needed) and a prefix of the build's own.
# When the whole suite passes (no ctest arguments), it leaves a stamp that scripts/package.sh takes
# as the proof that the Windows build is complete and good to pack.
set -euo pipefail
cd "$(dirname "$0")/.."
# Wine's desktop, started below before ctest, needs the X display the tests use.
[ -n "${DISPLAY:-}" ] || exec scripts/with-display.sh "$PWD/scripts/test-windows.sh" "$@"

# As on Linux, nothing the tests start may reach beyond this machine: Wine's WinHTTP falls back on
# these when Windows names no proxy.
offline_proxy=http://127.0.0.1:9
export http_proxy=$offline_proxy https_proxy=$offline_proxy
export no_proxy=127.0.0.1,localhost

export WINEPREFIX=$PWD/build-win/wine
stamp=$PWD/build-win/windows-suite-passed
rm -f "$stamp"
# A persistent server that a stopped run left behind would never end by itself.
wineserver -k 2>/dev/null || true
wineserver -w
# Wine makes its prefix on first use, which several programs at once would race for.
[ -e "$WINEPREFIX/system.reg" ] || scripts/wine-run.sh wineboot --init >/dev/null 2>&1
wineserver -w

# Wine's server ends a moment after its last program, and a program that starts in that moment dies
# at once with "Connection reset by peer" before running any of its code. So one server stays up for
# the whole run (-p: persistent) and every test program joins it. It returns once it listens, and
# gets no stream of ours: a daemon holding ctest's pipes would keep ctest waiting for their end.
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true; wineserver -w' EXIT
# Wine starts its services and the desktop's explorer when a program first needs them; they then live
# as long as the server and keep the standard streams of the program that started them. A test that
# started them would leave them holding the pipe ctest reads its output from, and ctest (and the
# listing of a test program's tests) would wait for that pipe's end until the time-out. So they are
# started here, holding /dev/null: wineboot starts the services, and the first window-system call
# (rundll32 calling GetDesktopWindow) the desktop.
scripts/wine-run.sh wineboot </dev/null >/dev/null 2>&1
scripts/wine-run.sh rundll32 user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1

cd build-win
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
if [ $# -eq 0 ]; then
  touch "$stamp"
fi
