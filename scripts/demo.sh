#!/usr/bin/env bash
# The main job: install the bundle for DAWs, render a demo groove through it and say what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

bundle=build/Morvane_artefacts/Release/VST3/Morvane.vst3
lv2_bundle=build/Morvane_artefacts/Release/LV2/Morvane.lv2
host=build/tools/morvane-host/morvane-host
demo=build/tools/morvane-demo/morvane-demo
out=build/demo
key_note=40 # E: the demo's bass line is in E
mkdir -p "$out" "$HOME/.vst3" "$HOME/.lv2"

rm -rf "$HOME/.vst3/Morvane.vst3" "$HOME/.lv2/Morvane.lv2"
cp -r "$bundle" "$HOME/.vst3/"
cp -r "$lv2_bundle" "$HOME/.lv2/"

"$demo" synth "$out/demo-input.wav"
# A note-on for E at the first sample sets the key, as a producer's MIDI track would.
"$host" render "$bundle" --in "$out/demo-input.wav" --out "$out/demo-output.wav" --block 512 \
  --note "$key_note@0" --set Level=0.6 --set Drive=0.3 | tee "$out/render.log"
# What it did, as a picture: the spectra around the key, and the sub following the low band.
"$demo" plot "$out/demo-input.wav" "$out/demo-output.wav" "$out/demo-picture.png" "$key_note" >/dev/null
# The window with the same settings, as a producer would see it after the render.
scripts/with-display.sh "$host" snapshot "$bundle" --out "$out/window.png" --note "$key_note" --set Level=0.6 --set Drive=0.3 >/dev/null
# The same window as a host on a high-density screen shows it: 960 x 1280, drawn from the 2x artwork.
scripts/with-display.sh "$host" snapshot "$bundle" --out "$out/window-2x.png" --scale 2 --note "$key_note" --set Level=0.6 --set Drive=0.3 >/dev/null

echo
echo "== Morvane demo =="
echo "bundle installed: $HOME/.vst3/Morvane.vst3 (from $bundle)"
echo "LV2 bundle installed: $HOME/.lv2/Morvane.lv2 (from $lv2_bundle)"
echo "input:  $out/demo-input.wav"
echo "output: $out/demo-output.wav"
echo "key used: E (41.2 Hz), chosen by a MIDI note-on $key_note at the first sample"
"$demo" compare "$out/demo-input.wav" "$out/demo-output.wav"
grep "real-time factor" "$out/render.log"
echo "window snapshot: $out/window.png"
echo "window snapshot at a host scale of 2: $out/window-2x.png"
echo "picture of what it did: $out/demo-picture.png"
