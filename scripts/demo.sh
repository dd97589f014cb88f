#!/usr/bin/env bash
# The main job: install the bundle for DAWs, render a demo groove through it and say what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

bundle=build/Morvane_artefacts/Release/VST3/Morvane.vst3
host=build/tools/morvane-host/morvane-host
demo=build/tools/morvane-demo/morvane-demo
out=build/demo
mkdir -p "$out" "$HOME/.vst3"

rm -rf "$HOME/.vst3/Morvane.vst3"
cp -r "$bundle" "$HOME/.vst3/"

"$demo" synth "$out/demo-input.wav"
# A note-on for E (MIDI 40) at the first sample sets the key, as a producer's MIDI track would.
"$host" render "$bundle" --in "$out/demo-input.wav" --out "$out/demo-output.wav" --block 512 \
  --note 40@0 --set Level=0.6 --set Drive=0.3 | tee "$out/render.log"
# The window with the same settings, as a producer would see it after the render.
scripts/with-display.sh "$host" snapshot "$bundle" --out "$out/window.png" --note 40 --set Level=0.6 --set Drive=0.3 >/dev/null

echo
echo "== Morvane demo =="
echo "bundle installed: $HOME/.vst3/Morvane.vst3 (from $bundle)"
echo "input:  $out/demo-input.wav"
echo "output: $out/demo-output.wav"
echo "key used: E (41.2 Hz), chosen by a MIDI note-on 40 at the first sample"
"$demo" compare "$out/demo-input.wav" "$out/demo-output.wav"
grep "real-time factor" "$out/render.log"
echo "window snapshot: $out/window.png"
