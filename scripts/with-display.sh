#!/usr/bin/env bash
# Runs a command with an X display: the caller's, or a private Xvfb started for the command and
# stopped afterwards.
set -euo pipefail

if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi

xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

for n in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1920x1440x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  kill -0 "$xvfb_pid" 2>/dev/null || { xvfb_pid=; continue; } # lost a race for this number
  export DISPLAY=":$n"
  break
done
[ -n "${DISPLAY:-}" ] || { echo "no free X display number for Xvfb" >&2; exit 1; }

"$@"
