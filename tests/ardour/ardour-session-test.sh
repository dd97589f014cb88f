#!/bin/sh
# Morvane in a real DAW: Ardour 7's headless Lua tool with its dummy audio backend scans the bundle,
# builds a session around it, and renders, saves and reopens it and loads a preset into it, in one
# process per step; then the same for the LV2 bundle when one is given (session.lua,
# lv2-session.lua). All of it happens in a throw-away home folder, so no user setting, plug-in cache
# or preset takes part.
# Usage: ardour-session-test.sh VST3_BUNDLE [LV2_BUNDLE], or ardour-session-test.sh --lv2-controls
# LV2_BUNDLE for the LV2 session's first phase alone (Ardour's controls for the five ports; it
# renders nothing, so Ardour's export, which crashes now and then, takes no part). Exits 77
# (skipped) when Ardour is not installed.
set -eu

controls_only=
if [ "$1" = --lv2-controls ]; then
  controls_only=yes
  shift
  set -- "" "$1"
fi
bundle=${1:+$(cd "$1" && pwd)}
lv2_bundle=${2:+$(cd "$2" && pwd)}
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
mkdir -p "$HOME/.config/ardour7/export" "$HOME/.config/ardour7/scripts"
cp "$here/float-wav.preset" "$HOME/.config/ardour7/export/"
cp "$here/test-tone.lua" "$HOME/.config/ardour7/scripts/"

# Ardour 7.3's own export crashes now and then, inside Ardour (a double free of the export's
# channels or of the sound file writer; a race between its audio thread and the tempo map), with or
# without Morvane in the session. A phase whose process died of a signal is therefore run again, up
# to twice, from the state the previous phase saved; a crash that repeats still fails the test.
max_attempts=3

# A phase takes seconds; one that has not ended after this long has frozen (as Ardour 7.3 did when a
# preset's load asked it for a lock it held), and is stopped.
phase_deadline=120
timed_out=124

# A phase passes only on its closing line: the tool's status alone does not tell a script error.
run_phase () {
  timeout "$phase_deadline" ardour7-lua "$here/$1" "$2" "$work" >"$log" 2>&1
}

# Damages Morvane's state in the saved session the way a bad disk or a careless edit might: Ardour
# keeps it as a VST3 preset in base64, the component's state at byte 48, and the framework's chunk
# size at 0xAC inside that becomes 0x80000000 (the framework, unchecked, read far past the state).
damage_vst3_state () {
  session_file=$1
  chunk=$(sed -n 's|.*<chunk>\([^<]*\)</chunk>.*|\1|p' "$session_file" | head -n 1)
  printf '%s' "$chunk" | base64 -d >"$work/state.bin"
  printf '\200\000\000\000' | dd of="$work/state.bin" bs=1 seek=$((48 + 0xAC)) conv=notrunc 2>/dev/null
  damaged=$(base64 -w 0 "$work/state.bin")
  sed -i "s|<chunk>$chunk</chunk>|<chunk>$damaged</chunk>|" "$session_file"
}

# run_session SCRIPT PHASE...: each phase in a process of its own, from a fresh session.
run_session () {
  script=$1
  shift
  rm -rf "$work/session" "$work/renders"
  for phase in "$@"; do
    echo "== $script $phase"
    log="$work/$phase.log"
    attempt=1
    while :; do
      [ "$phase" = create ] && rm -rf "$work/session"
      [ "$phase" = damaged ] && damage_vst3_state "$work/session/morvane.ardour"
      status=0
      run_phase "$script" "$phase" || status=$?
      [ $status -le 128 ] || [ $attempt -ge $max_attempts ] && break
      echo "   (Ardour died of signal $((status - 128)); running the $phase phase again)"
      attempt=$((attempt + 1))
    done
    grep -E '^(ok|FAIL|     |ardour:)' "$log" || true
    [ $status -eq $timed_out ] && echo "the $phase phase froze: Ardour did not come back within $phase_deadline s"
    if [ $status -ne 0 ] || ! grep -q '^ardour: all checks passed' "$log"; then
      echo "the $phase phase failed (exit status $status); Ardour's output:"
      cat "$log"
      exit 1
    fi
  done
}

if [ -n "$bundle" ]; then
  installed="$HOME/.vst3/Morvane.vst3"
  mkdir -p "$HOME/.vst3"
  cp -r "$bundle" "$installed"
  # Ardour only believes a scan whose cache file is newer than the module, in whole seconds; a
  # bundle copied and scanned within the same second would be taken for one never scanned.
  touch -d '1 minute ago' "$installed/Contents/x86_64-linux/Morvane.so"
  LD_LIBRARY_PATH=$ardour_lib "$ardour_lib/ardour-vst3-scanner" --force --quiet "$installed"
  run_session session.lua create on off level reload preset damaged
fi
if [ -n "$lv2_bundle" ]; then
  mkdir -p "$HOME/.lv2"
  cp -r "$lv2_bundle" "$HOME/.lv2/"
  if [ -n "$controls_only" ]; then
    run_session lv2-session.lua create
  else
    run_session lv2-session.lua create automated reload
  fi
fi
