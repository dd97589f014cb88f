#!/bin/sh
# Morvane in a real DAW: Ardour 7's headless Lua tool with its dummy audio backend scans the bundle,
# builds a session around it, renders, saves, and reopens the session in a second process. All of
# it happens in a throw-away home folder, so no user setting or plug-in cache takes part.
# Usage: ardour-session-test.sh BUNDLE. Exits 77 (skipped) when Ardour is not installed.
set -eu

bundle=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
ardour_lib=/usr/lib/ardour7
skip=77

if ! command -v ardour7-lua >/dev/null 2>&1 || [ ! -x "$ardour_lib/ardour-vst3-scanner" ]; then
  echo "Ardour 7 is not installed (scripts/setup.sh ardour)"
  exit $skip
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
installed="$HOME/.vst3/Morvane.vst3"
mkdir -p "$HOME/.vst3" "$HOME/.config/ardour7/export" "$HOME/.config/ardour7/scripts"
cp -r "$bundle" "$installed"
cp "$here/float-wav.preset" "$HOME/.config/ardour7/export/"
cp "$here/test-tone.lua" "$HOME/.config/ardour7/scripts/"

# Ardour only believes a scan whose cache file is newer than the module, in whole seconds; a bundle
# copied and scanned within the same second would be taken for one never scanned.
touch -d '1 minute ago' "$installed/Contents/x86_64-linux/Morvane.so"
LD_LIBRARY_PATH=$ardour_lib "$ardour_lib/ardour-vst3-scanner" --force --quiet "$installed"

# The tool may end with status 0 after a script error, so a phase passes only on its closing line.
for phase in create reload; do
  echo "== $phase"
  log="$work/$phase.log"
  status=0
  ardour7-lua "$here/session.lua" "$phase" "$work" >"$log" 2>&1 || status=$?
  grep -E '^(ok|FAIL|     |ardour:)' "$log" || true
  if [ $status -ne 0 ] || ! grep -q '^ardour: all checks passed' "$log"; then
    echo "the $phase phase failed (exit status $status); Ardour's output:"
    cat "$log"
    exit 1
  fi
done
