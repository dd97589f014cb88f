#!/bin/sh
# A host that only processes audio (a render server, a command-line renderer) runs both formats
# without the plug-in going near an X server: not the one DISPLAY names, and with DISPLAY unset
# not ":0" either, which may be another user's. Every connect() of the host process and its
# threads is traced; none may reach an X socket.
#   headless-hosts.sh HOST_TOOL VST3_BUNDLE LV2_BUNDLE_DIR LV2_URI
# Exits 77 (skipped) when strace or lv2file is missing.
set -eu
host_tool=$1
vst3_bundle=$2
lv2_bundle=$3
lv2_uri=$4
skipped=77
for tool in strace lv2file sox; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed (scripts/setup.sh installs it)"; exit $skipped; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 48000 -c 2 -b 16 "$work/in.wav" synth 1 sine 55 gain -6

failures=0
# check LABEL DISPLAY_SETTING COMMAND...
check() {
  label=$1
  display=$2
  shift 2
  if [ "$display" = unset ]; then
    env -u DISPLAY strace -f -qq -e trace=connect -o "$work/trace" "$@" >"$work/output" 2>&1 || {
      echo "FAIL $label: the render failed"; cat "$work/output"; failures=$((failures + 1)); return; }
  else
    DISPLAY=$display strace -f -qq -e trace=connect -o "$work/trace" "$@" >"$work/output" 2>&1 || {
      echo "FAIL $label: the render failed"; cat "$work/output"; failures=$((failures + 1)); return; }
  fi
  if grep -q 'X11-unix' "$work/trace"; then
    echo "FAIL $label: connected to an X server:"
    grep 'X11-unix' "$work/trace"
    failures=$((failures + 1))
  else
    echo "ok   $label"
  fi
}

# A display number no server answers on: a connection attempt shows in the trace all the same.
for display in unset :64999; do
  check "VST3 render, DISPLAY $display" "$display" \
    "$host_tool" render "$vst3_bundle" --in "$work/in.wav" --out "$work/vst3.wav"
  check "LV2 render in lv2file, DISPLAY $display" "$display" \
    env LV2_PATH="$(dirname "$lv2_bundle")" lv2file -b 512 -i "$work/in.wav" -o "$work/lv2.wav" "$lv2_uri"
done
[ "$failures" -eq 0 ]
