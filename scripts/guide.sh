#!/usr/bin/env bash
# ./run guide: the guide's pictures in docs/images/, from the built bundle and tools: the window with
# numbered call-outs, the about box, and for each factory preset its material before and after (the
# demo's picture style), with the level below 100 Hz printed as the guide's table gives it.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${MORVANE_BUILD_DIR:-build}
bundle=$build_dir/Morvane_artefacts/Release/VST3/Morvane.vst3
lv2_bundle=$build_dir/Morvane_artefacts/Release/LV2/Morvane.lv2
host=$build_dir/tools/morvane-host/morvane-host
demo=$build_dir/tools/morvane-demo/morvane-demo
presets=$build_dir/tools/morvane-presets/morvane-presets
work=$build_dir/guide
images=docs/images
mkdir -p "$work" "$images"

echo "== the window"
scripts/with-display.sh "$host" snapshot "$bundle" --out "$work/window.png" >/dev/null
"$demo" callouts "$work/window.png" "$images/window-callouts.png" >/dev/null
scripts/with-display.sh "$host" snapshot "$bundle" --out "$images/about-box.png" --about >/dev/null

echo "== factory presets"
scripts/with-display.sh "$presets" write "$bundle" "$lv2_bundle" "$work/presets" >/dev/null
"$presets" table
echo
echo "| preset | material | below 100 Hz before | after | change |"
echo "|---|---|---|---|---|"
"$presets" list | while IFS="$(printf '\t')" read -r stem name material note rest; do
  [ -f "$work/$material.wav" ] || "$demo" material "$material" "$work/$material.wav" >/dev/null
  "$host" render "$bundle" --in "$work/$material.wav" --out "$work/$stem.wav" \
    --preset "$work/presets/vst3/$name.vstpreset" >/dev/null
  "$demo" plot "$work/$material.wav" "$work/$stem.wav" "$images/preset-$stem.png" "$note" >/dev/null
  "$demo" compare "$work/$material.wav" "$work/$stem.wav" |
    sed -E "s/level below 100 Hz: before (.*) dBFS, after (.*) dBFS \((.*) dB\)/| $name | $material | \1 dBFS | \2 dBFS | \3 dB |/"
done
