#!/bin/sh
# The packages without installing anything system-wide (run by ctest): scripts/package.sh builds them
# into a temporary folder; lintian finds no error in the Debian packages; the tarball's install.sh
# installs into a temporary HOME, where lv2ls/lv2info find the LV2 and its presets and the VST3
# presets load through the installed VST3 bundle with their values; --uninstall leaves nothing; the
# installer keeps a lived-in home's files through every step (tests/packaging/install-check.sh, here
# with the real tarball). The .deb has no maintainer script and no file in a home folder, and the
# Windows instructions remove the factory presets by name.
#   package-check.sh SOURCE_DIR BUILD_DIR
# Exits 77 (skipped) when dpkg-dev or lintian is missing.
set -eu
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
uri=https://quillon-audio.com/plugins/morvane
failures=0

check() { # check DESCRIPTION COMMAND...
  what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

for tool in dpkg-gencontrol lintian lv2info; do
  command -v "$tool" >/dev/null 2>&1 && continue
  echo "$tool is not installed (scripts/setup.sh installs it)"
  exit 77
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Only the Linux packages: whatever build-win/ holds is no concern of the Linux suite.
MORVANE_BUILD_DIR=$build_dir "$source_dir/scripts/package.sh" --no-windows "$work/out" >"$work/package.log" 2>&1 ||
  { cat "$work/package.log"; exit 1; }
"$build_dir/tools/morvane-presets/morvane-presets" list >"$work/table"

echo "== lintian"
lintian --no-tag-display-limit "$work"/out/*.deb >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
check "lintian reports no error" sh -c "! grep -q '^E:' '$work/lintian.log'"
# Built with Debian's hardening flags (dpkg-buildflags, through cmake/CompilerFlags.cmake).
check "lintian reports no hardening tag" sh -c "! grep -q 'hardening-' '$work/lintian.log'"
# A package's scripts run as root: one that touched a home would reach every user's presets.
for deb in "$work"/out/*.deb; do
  scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E '(preinst|postinst|prerm|postrm|config)$' || true)
  check "$(basename "$deb"): no maintainer scripts" test -z "$scripts"
  homes=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -E '^\./(home|root)(/|$)' || true)
  check "$(basename "$deb"): no file in a home folder" test -z "$homes"
done

check "no Windows zip among the Linux packages" test -z "$(find "$work/out" -maxdepth 1 -name '*.zip')"

echo "== debug symbols, paths, copyright"
# A crash report needs source lines: the dbgsym's files hold DWARF line tables naming our sources,
# by the same build IDs as the stripped plug-ins.
mkdir -p "$work/dbgsym" "$work/deb"
dpkg-deb -x "$work"/out/morvane-dbgsym_*_amd64.deb "$work/dbgsym"
dpkg-deb -x "$work"/out/morvane_*_amd64.deb "$work/deb"
for library in $(find "$work/deb" -name '*.so' | sort); do
  id=$(readelf -n "$library" | awk '/Build ID:/ { print $3 }')
  debug=$work/dbgsym/usr/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug
  rows=$(readelf --debug-dump=decodedline "$debug" 2>/dev/null | grep -cE '^DSP\.cpp +[0-9]+ ' || true)
  check "${library#"$work/deb"}: stripped; its debug file has $rows line rows of the engine's DSP.cpp" \
    sh -c "[ '$rows' -gt 0 ] && ! readelf -S '$library' | grep -q '\.debug_'"
done
# The checkout's path never reaches a binary, so two clones at different places build the same bytes.
# The debug files' sections are compressed: their strings are read through readelf.
find "$work/dbgsym" -name '*.debug' | sort | while read -r debug; do
  readelf -z -p .debug_str -p .debug_line_str "$debug" 2>/dev/null
done >"$work/debug-strings"
check "no binary names the checkout's path" \
  sh -c "! grep -rlF '$source_dir/' '$work/deb' '$work/dbgsym' && ! grep -qF '$source_dir/' '$work/debug-strings' &&
    grep -q 'source/engine/DSP.cpp' '$work/debug-strings'"
check "copyright states the framework's licences itself" sh -c \
  "! grep -q 'juce-modules-source/copyright' '$work/deb/usr/share/doc/morvane/copyright' &&
   grep -q '^License: ISC' '$work/deb/usr/share/doc/morvane/copyright' &&
   grep -q '^License: BSD-3-clause' '$work/deb/usr/share/doc/morvane/copyright'"

echo "== the guide in each package"
mkdir -p "$work/guides"
sh "$source_dir/tests/packaging/guide-check.sh" "$work/deb/usr/share/doc/morvane/GUIDE.md" deb ||
  failures=$((failures + 1))
tar -xzf "$work"/out/Morvane-*-linux-x86_64.tar.gz -C "$work/guides" --wildcards '*/GUIDE.md'
sh "$source_dir/tests/packaging/guide-check.sh" "$(echo "$work"/guides/Morvane-*-linux-x86_64/GUIDE.md)" tarball ||
  failures=$((failures + 1))

echo "== Windows instructions"
# "Removing" names every factory preset, so the user deletes those and keeps their own.
sed -n '/^Removing/,/^[^ ]/p' "$source_dir/packaging/windows/INSTALL.txt" >"$work/removing"
while IFS="$(printf '\t')" read -r stem name rest; do
  check "INSTALL.txt's Removing names \"$name.vstpreset\"" grep -qF "$name.vstpreset" "$work/removing"
done <"$work/table"

echo "== tarball into a temporary HOME"
tar -xzf "$work"/out/Morvane-*-linux-x86_64.tar.gz -C "$work"
export HOME=$work/home
mkdir -p "$HOME"
"$work"/Morvane-*-linux-x86_64/install.sh >/dev/null
vst3_presets=$HOME/.vst3/presets/QUILLON-AUDIO/Morvane
check "install.sh: the bundles in ~/.vst3 and ~/.lv2, $(ls "$vst3_presets" | grep -c vstpreset) VST3 presets" \
  test -f "$HOME/.vst3/Morvane.vst3/Contents/x86_64-linux/Morvane.so" -a -f "$HOME/.lv2/Morvane.lv2/manifest.ttl" \
  -a -f "$HOME/.lv2/Morvane-presets.lv2/manifest.ttl" -a "$(ls "$vst3_presets" | grep -c vstpreset)" -eq "$(grep -c . "$work/table")"
check "lv2ls finds the plug-in in ~/.lv2" sh -c "LV2_PATH=\$HOME/.lv2 lv2ls | grep -qx '$uri'"
LV2_PATH=$HOME/.lv2 lv2info "$uri" >"$work/lv2info" 2>&1 || true
while IFS="$(printf '\t')" read -r stem name material note enable level drive hpf key; do
  check "lv2info lists \"$name\"" grep -q "^[[:space:]]*$name\$" "$work/lv2info"
  "$source_dir/scripts/with-display.sh" "$build_dir/tools/morvane-host/morvane-host" state "$HOME/.vst3/Morvane.vst3" \
    --preset "$vst3_presets/$name.vstpreset" >"$work/state.log" 2>&1 || true
  got=$(head -5 "$work/state.log" | awk '{ printf "%s%.3f", (NR > 1 ? " " : ""), $3 }')
  check "$name.vstpreset loads as $got" test "$got" = "$enable $level $drive $hpf $key"
done <"$work/table"

"$work"/Morvane-*-linux-x86_64/install.sh --uninstall >/dev/null
left=$(find "$HOME" -iname '*morvane*' -o -iname 'QUILLON-AUDIO')
check "install.sh --uninstall leaves nothing of Morvane in HOME" test -z "$left"

echo "== the real tarball's install.sh in a lived-in home"
sh "$source_dir/tests/packaging/install-check.sh" "$(echo "$work"/Morvane-*-linux-x86_64)" || failures=$((failures + 1))

[ $failures -eq 0 ]
