#!/usr/bin/env bash
# The Windows bundle under Wine against the Linux one, as a host sees them:
#   proof.sh info|state|render|presets|package|validate|window|about
# The environment names both builds (LINUX_BUILD, WINDOWS_BUILD: absolute paths) and the largest
# render difference allowed (MAX_RENDER_ULPS). Work files go to $WINDOWS_BUILD/proof, pictures to
# $WINDOWS_BUILD/pictures.
set -euo pipefail
# A failure inside a function whose output is taken ends the proof too.
shopt -s inherit_errexit
repo=$(cd "$(dirname "$0")/../.." && pwd)
: "${LINUX_BUILD:?}" "${WINDOWS_BUILD:?}" "${MAX_RENDER_ULPS:=0}"

linux_host=$LINUX_BUILD/tools/morvane-host/morvane-host
linux_bundle=$LINUX_BUILD/Morvane_artefacts/Release/VST3/Morvane.vst3
agree=$LINUX_BUILD/tools/morvane-agree/morvane-agree
windows_host=$WINDOWS_BUILD/tools/morvane-host/morvane-host.exe
windows_validate=$WINDOWS_BUILD/tools/morvane-validate/morvane-validate.exe
windows_bundle=$WINDOWS_BUILD/Morvane_artefacts/Release/VST3/Morvane.vst3
work=$WINDOWS_BUILD/proof/$1
pictures=$WINDOWS_BUILD/pictures
rm -rf "$work"
mkdir -p "$work" "$pictures"

for program in "$linux_host" "$agree" "$windows_host"; do
  [ -x "$program" ] || [ -f "$program" ] || { echo "missing $program: build both (./run test --windows)" >&2; exit 1; }
done

# Windows programs see the machine's files on drive Z:.
win() { echo "Z:$1"; }
on_windows() { "$repo/scripts/wine-run.sh" "$@"; }

# What the two factories, buses and parameters say, without the lines that name the files.
describe() { grep -v -e 'bundle' -e '\.vst3' -e '\.so' -e 'x86_64'; }

# The parameter table (ID, name, kind, default), as the plug-in declares it.
parameters() { "$LINUX_BUILD/tools/morvane-presets/morvane-presets" parameters; }

# Both builds describe themselves alike: WINDOWS_BUNDLE (a path on this machine).
same_info() {
  "$linux_host" info "$linux_bundle" | describe >"$work/linux.txt"
  on_windows "$windows_host" info "$(win "$1")" | tr -d '\r' | describe >"$work/windows.txt"
  parameters | while IFS="$(printf '\t')" read -r _ name _ _; do
    grep -q "\"$name\"" "$work/windows.txt" || { echo "no parameter $name on Windows" >&2; exit 1; }
  done
  diff -u "$work/linux.txt" "$work/windows.txt"
}

# Each .vstpreset in PRESET_DIR loads in both builds (the Windows one at WINDOWS_BUNDLE) with the
# same parameters; prints how many there were.
same_presets() {
  local count=0 preset
  for preset in "$2"/*.vstpreset; do
    [ -f "$preset" ] || continue
    "$linux_host" state "$linux_bundle" --preset "$preset" | grep -v '\.vstpreset' >"$work/linux-preset.txt"
    on_windows "$windows_host" state "$(win "$1")" --preset "$(win "$preset")" | tr -d '\r' \
      | grep -v '\.vstpreset' | diff -u "$work/linux-preset.txt" - >&2
    count=$((count + 1))
  done
  echo "$count"
}

case "$1" in
  info)
    same_info "$windows_bundle"
    echo "info: the same $(wc -l <"$work/linux.txt") lines from both builds"
    ;;

  state)
    # Every parameter away from its default: a switch flipped, a continuous value moved by 0.35.
    read -ra settings <<<"$(parameters | awk -F '\t' '{ v = $3 == "switch" ? 1 - $4 : $4 + 0.35; if (v > 1) v -= 1;
      printf "--set %s=%.3f ", $2, v }')"
    "$linux_host" state "$linux_bundle" --save "$work/linux.vststate" "${settings[@]}" >/dev/null
    on_windows "$windows_host" state "$(win "$windows_bundle")" --save "$(win "$work/windows.vststate")" \
      "${settings[@]}" >/dev/null
    cmp "$work/linux.vststate" "$work/windows.vststate"
    echo "state: $(stat -c %s "$work/linux.vststate") bytes, byte-identical"
    # Each build restores the other's state and reports the same parameters.
    "$linux_host" state "$linux_bundle" --load "$work/windows.vststate" >"$work/linux-loads-windows.txt"
    on_windows "$windows_host" state "$(win "$windows_bundle")" --load "$(win "$work/linux.vststate")" \
      | tr -d '\r' >"$work/windows-loads-linux.txt"
    "$linux_host" state "$linux_bundle" --load "$work/linux.vststate" >"$work/linux-loads-linux.txt"
    grep -v '\.vststate' "$work/linux-loads-linux.txt" >"$work/expected.txt"
    grep -v '\.vststate' "$work/linux-loads-windows.txt" | diff -u "$work/expected.txt" -
    grep -v '\.vststate' "$work/windows-loads-linux.txt" | diff -u "$work/expected.txt" -
    echo "state: each build loads the other's and reports the same parameters"
    ;;

  render)
    demo=$LINUX_BUILD/tools/morvane-demo/morvane-demo
    "$demo" synth "$work/groove.wav" 8 >/dev/null
    for material in kick 808 bass; do
      "$demo" material "$material" "$work/$material.wav" >/dev/null
    done
    # name | input | settings and notes
    cases=(
      "groove-default|groove|"
      "groove-key-b|groove|--set Key=1"
      "groove-drive|groove|--set Drive=1 --set Level=1"
      "kick-hpf|kick|--set HPF=1 --set Key=0.3"
      "808-notes|808|--note 36@0 --note 43@48000 --note 30@96000:64"
      "bass-drive-hpf|bass|--set Drive=0.7 --set HPF=0.5 --set Key=0.8"
      "bass-bypassed|bass|--set Enable=0"
    )
    status=0
    for entry in "${cases[@]}"; do
      IFS='|' read -r name input options <<<"$entry"
      read -ra extra <<<"$options"
      "$linux_host" render "$linux_bundle" --in "$work/$input.wav" --out "$work/$name-linux.wav" "${extra[@]}" >/dev/null
      on_windows "$windows_host" render "$(win "$windows_bundle")" --in "$(win "$work/$input.wav")" \
        --out "$(win "$work/$name-windows.wav")" "${extra[@]}" >/dev/null
      "$agree" audio "$work/$name-linux.wav" "$work/$name-windows.wav" --max-ulps "$MAX_RENDER_ULPS" || status=1
    done
    exit $status
    ;;

  presets)
    # The factory presets, written through the Linux bundle as the packages ship them, load in the
    # Windows build's preset reader with the same parameters as in the Linux build's.
    presets_tool=$LINUX_BUILD/tools/morvane-presets/morvane-presets
    linux_lv2=$LINUX_BUILD/Morvane_artefacts/Release/LV2/Morvane.lv2
    "$presets_tool" write "$linux_bundle" "$linux_lv2" "$work/presets" >/dev/null
    count=$(same_presets "$windows_bundle" "$work/presets/vst3")
    [ "$count" -gt 0 ] || { echo "no presets were written" >&2; exit 1; }
    echo "presets: $count factory presets read the same in both builds"
    ;;

  package)
    # The Windows zip as a user unpacks it: what it holds, a stripped module that imports nothing but
    # Windows' own DLLs and loads as the built one does, and presets that read the same.
    MORVANE_BUILD_DIR=$LINUX_BUILD MORVANE_WINDOWS_BUILD_DIR=$WINDOWS_BUILD "$repo/scripts/package.sh" --windows "$work/out" \
      >"$work/package.log" 2>&1 || { cat "$work/package.log" >&2; exit 1; }
    zip_file=$(echo "$work"/out/Morvane-*-windows-x64.zip)
    grep -q " ${zip_file##*/}\$" "$work/out/SHA256SUMS"
    unzip -q "$zip_file" -d "$work/unzipped"
    root=$(echo "$work"/unzipped/Morvane-*-windows-x64)
    module=$root/Morvane.vst3/Contents/x86_64-win/Morvane.vst3
    for file in "$module" "$root/INSTALL.txt" "$root/LICENSE" "$root/GUIDE.md"; do
      [ -f "$file" ] || { echo "the zip has no ${file#"$root"/}" >&2; exit 1; }
    done
    sh "$repo/tests/packaging/guide-check.sh" "$root/GUIDE.md" zip >"$work/guide.log" ||
      { cat "$work/guide.log" >&2; exit 1; }
    x86_64-w64-mingw32-objdump -p "$module" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort >"$work/imports.txt"
    system_dlls="advapi32 comdlg32 crypt32 dxgi gdi32 imm32 kernel32 msvcrt ole32 oleaut32 shell32 shlwapi user32
      version winhttp wininet winmm ws2_32 wsock32"
    while read -r dll; do
      case " $(echo $system_dlls) " in *" ${dll%.dll} "*) ;; *) echo "the module imports $dll" >&2; exit 1 ;; esac
    done <"$work/imports.txt"
    same_info "$root/Morvane.vst3"
    count=$(same_presets "$root/Morvane.vst3" "$root/presets")
    [ "$count" -gt 0 ] || { echo "the zip has no presets" >&2; exit 1; }
    echo "package: ${zip_file##*/}, $(stat -c %s "$zip_file") bytes; module $(stat -c %s "$module") bytes" \
      "importing $(wc -l <"$work/imports.txt") system DLLs; $count presets read as on Linux"
    ;;

  validate)
    on_windows "$windows_validate" "$(win "$windows_bundle")" --short | tr -d '\r' | tail -n 5
    ;;

  window)
    # The same window at scale 1, once the opening animation is over, from both builds.
    "$linux_host" snapshot "$linux_bundle" --out "$work/linux.png" >/dev/null
    on_windows "$windows_host" snapshot "$(win "$windows_bundle")" --out "$(win "$pictures/window.png")" >/dev/null
    cp "$work/linux.png" "$pictures/window-linux.png"
    "$agree" pictures "$work/linux.png" "$pictures/window.png" --tile 32 --max-mean 2
    ;;

  about)
    # The about box in both languages: Windows takes its language from the locale Wine starts in.
    for language in en_US ja_JP; do
      LC_ALL=$language.UTF-8 LANG=$language.UTF-8 on_windows "$windows_host" snapshot "$(win "$windows_bundle")" \
        --about --out "$(win "$pictures/about-${language%_*}.png")"
    done
    # The Japanese box is set in other words (and a Japanese face): the two pictures differ.
    if cmp -s "$pictures/about-en.png" "$pictures/about-ja.png"; then
      echo "the about box looks the same in both languages" >&2
      exit 1
    fi
    ;;

  *)
    echo "usage: proof.sh info|state|render|presets|package|validate|window|about" >&2
    exit 2
    ;;
esac
