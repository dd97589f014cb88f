#!/usr/bin/env bash
# Runs the whole suite with ctest. Tests that open windows need an X server: without a display we
# start a private Xvfb for the run and stop it afterwards.
set -euo pipefail
cd "$(dirname "$0")/../build"

xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    break
  done
fi

ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
