#!/usr/bin/env bash
# Regenerates the skin: paints the 21 PNGs into resources/ and a contact sheet of all of them into
# the build directory's art-sheet.png. The output is deterministic, so an unchanged generator
# leaves resources/ byte-identical. MORVANE_BUILD_DIR picks another build directory than build/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
fi

cmake --build "$build" --target morvane-artgen
"$build/tools/artgen/morvane-artgen" "$root/resources" --sheet "$build/art-sheet.png"
echo "art: wrote $root/resources/*.png and $build/art-sheet.png"
