#!/usr/bin/env bash
# Runs a command with an X display: the caller's, or a private Xvfb started for the command and
# stopped afterwards.
set -euo pipefail

if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi

xvfb_pid=
ready=$(mktemp -d)
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$ready"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it once it accepts connections, so commands
# started side by side never share (or race for) a server, however slowly the machine starts one.
# It never resets: a reset, when its last client goes, would drop the window-manager atoms one test
# program made for the next, whatever order a busy machine connects and disconnects them in.
mkfifo "$ready/display"
Xvfb -displayfd 3 -noreset -screen 0 1920x1440x24 -nolisten tcp 3>"$ready/display" >/dev/null 2>&1 &
xvfb_pid=$!
read -r number <"$ready/display" || true
[ -n "${number:-}" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

"$@"
