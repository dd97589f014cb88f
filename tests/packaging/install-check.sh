#!/bin/sh
# The tarball's install.sh in a home that is already lived in: the user's own VST3 presets (one in a
# folder of its own), a user LV2 preset bundle as Ardour writes it, a factory preset the user saved
# over, and another maker's plug-ins and presets. Installing over the first install.sh's layout (no
# list of installed files), reinstalling, upgrading and uninstalling each leave all of that as it was,
# and the home's path has spaces. A home that cannot be used is refused with one line and nothing
# written; a copy that fails half-way leaves the installation as it was.
#   install-check.sh [PACKAGE_DIR]
# PACKAGE_DIR is an unpacked tarball (tests/packaging/package-check.sh passes the real one); without
# it a small fixture package stands in, so no build is needed.
set -eu
# The unprivileged user below must be able to read the packages made here.
umask 022
here=$(cd "$(dirname "$0")" && pwd)
failures=0
tab=$(printf '\t')

check() { # check DESCRIPTION COMMAND...
  what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

work=$(mktemp -d)
logs=$work/logs
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
# Permission cases run as an unprivileged user when the suite runs as root, who may write anywhere.
chmod 0755 "$work"
if [ "$(id -u)" -eq 0 ]; then
  unprivileged="setpriv --reuid=65534 --regid=65534 --clear-groups --"
  owner=65534:65534
else
  unprivileged=""
  owner=""
fi

mkdir "$logs"
# Every path under a folder with its bytes' checksum (or its type): two equal listings mean that
# nothing in it was added, removed or changed.
listing() {
  (cd "$1" && find . | LC_ALL=C sort | while IFS= read -r p; do
    if [ -L "$p" ]; then
      printf 'link %s -> %s\n' "$p" "$(readlink "$p")"
    elif [ -f "$p" ]; then
      printf '%s %s\n' "$(cksum <"$p" | awk '{ print $1 "." $2 }')" "$p"
    else
      printf 'dir %s\n' "$p"
    fi
  done)
}

# --- The packages: A, then B (an upgrade), then B with a file too large to copy. ---------------
pkgs="$work/un packed"
mkdir -p "$pkgs"
if [ $# -ge 1 ]; then
  cp -R "$1" "$pkgs/A"
else
  # A fixture package: the layout of the tarball, bundles that only have to be copied.
  a=$pkgs/A
  mkdir -p "$a/Morvane.vst3/Contents/x86_64-linux" "$a/Morvane.vst3/Contents/Resources" "$a/Morvane.lv2" \
    "$a/Morvane-presets.lv2" "$a/presets/vst3"
  echo "plug-in A" >"$a/Morvane.vst3/Contents/x86_64-linux/Morvane.so"
  echo "{}" >"$a/Morvane.vst3/Contents/Resources/moduleinfo.json"
  echo "<urn:morvane> a lv2:Plugin ." >"$a/Morvane.lv2/manifest.ttl"
  echo "plug-in A" >"$a/Morvane.lv2/Morvane.so"
  echo "<urn:morvane#kick> a pset:Preset ." >"$a/Morvane-presets.lv2/manifest.ttl"
  for name in "Kick Deepener" "808 Tail" "Mix Lift" "Sub Swap"; do
    echo "factory $name, A" >"$a/presets/vst3/$name.vstpreset"
  done
  cp "$here/../../packaging/install.sh" "$a/"
fi
chmod 0755 "$pkgs/A/install.sh"
# The factory presets by name, in the order the shell lists them; the first three play parts below.
set -- "$pkgs"/A/presets/vst3/*.vstpreset
[ $# -ge 3 ] || { echo "the package holds fewer than three VST3 presets"; exit 1; }
dropped=$(basename "$1")   # gone in B: an upgrade removes it
changed=$(basename "$2")   # new bytes in B: an upgrade replaces it
saved_over=$(basename "$3") # the user saves a preset of their own under this name
factory_count=$#

cp -R "$pkgs/A" "$pkgs/B"
rm "$pkgs/B/presets/vst3/$dropped"
printf 'B' >>"$pkgs/B/presets/vst3/$changed"
cp "$pkgs/B/presets/vst3/$changed" "$pkgs/B/presets/vst3/Newly Added.vstpreset"
echo "only in B" >"$pkgs/B/Morvane.vst3/Contents/upgrade.txt"
echo "only in B" >"$pkgs/B/Morvane.lv2/upgrade.txt"
cp -R "$pkgs/B" "$pkgs/B large"
head -c 1048576 /dev/zero >"$pkgs/B large/Morvane.lv2/large.bin"

presets_rel=.vst3/presets/QUILLON-AUDIO/Morvane
manifest_rel=.vst3/Morvane.vst3/Contents/Resources/install-manifest.txt

# --- The lived-in home ------------------------------------------------------------------------
# lived_in HOME: the user's files, then what the first install.sh left there (the three bundles and
# the factory presets, no list). users_files lists the user's files, the same in every such home.
lived_in() {
  h=$1
  mkdir -p "$h/$presets_rel/Live Set" "$h/.lv2/Morvane_My Preset.lv2" "$h/.lv2/other-eq.lv2" \
    "$h/.vst3/Other Synth.vst3/Contents/x86_64-linux" "$h/.vst3/presets/OTHER-MAKER/Other Synth"
  echo "the user's kick" >"$h/$presets_rel/My Kick.vstpreset"
  echo "the user's verse" >"$h/$presets_rel/Live Set/Verse.vstpreset"
  echo "<urn:morvane#my> a pset:Preset ." >"$h/.lv2/Morvane_My Preset.lv2/manifest.ttl"
  echo "the user's LV2 preset" >"$h/.lv2/Morvane_My Preset.lv2/My Preset.ttl"
  echo "<urn:other-eq> a lv2:Plugin ." >"$h/.lv2/other-eq.lv2/manifest.ttl"
  echo "another maker's plug-in" >"$h/.vst3/Other Synth.vst3/Contents/x86_64-linux/Other Synth.so"
  echo "another maker's preset" >"$h/.vst3/presets/OTHER-MAKER/Other Synth/Pad.vstpreset"
  mkdir -p "$h/.vst3/Morvane.vst3/Contents/x86_64-linux" "$h/.lv2/Morvane.lv2" "$h/.lv2/Morvane-presets.lv2"
  echo "plug-in 0" >"$h/.vst3/Morvane.vst3/Contents/x86_64-linux/Morvane.so"
  echo "plug-in 0" >"$h/.vst3/Morvane.vst3/Contents/x86_64-linux/only-in-0.txt"
  echo "plug-in 0" >"$h/.lv2/Morvane.lv2/manifest.ttl"
  echo "presets 0" >"$h/.lv2/Morvane-presets.lv2/manifest.ttl"
  for f in "$pkgs"/A/presets/vst3/*.vstpreset; do
    echo "factory, 0" >"$h/$presets_rel/$(basename "$f")"
  done
}
users_files=$(printf '%s\n' "$presets_rel/My Kick.vstpreset" "$presets_rel/Live Set/Verse.vstpreset" \
  ".lv2/Morvane_My Preset.lv2/manifest.ttl" ".lv2/Morvane_My Preset.lv2/My Preset.ttl" ".lv2/other-eq.lv2/manifest.ttl" \
  ".vst3/Other Synth.vst3/Contents/x86_64-linux/Other Synth.so" ".vst3/presets/OTHER-MAKER/Other Synth/Pad.vstpreset")
home="$work/home of a producer"
lived_in "$home"

users_listing() {
  printf '%s\n' "$users_files" | while IFS= read -r f; do
    printf '%s %s\n' "$({ cksum <"$home/$f"; } 2>/dev/null | awk '{ print $1 "." $2 }')" "$f"
  done
}
users_before=$(users_listing)

# installed_as PACKAGE: our three bundles hold exactly the package's files (and the list, whose
# folder the package's VST3 bundle may not have).
installed_as() {
  for b in .vst3/Morvane.vst3 .lv2/Morvane.lv2 .lv2/Morvane-presets.lv2; do
    expected=$(listing "$1/$(basename "$b")")
    actual=$(listing "$home/$b" | grep -v 'install-manifest.txt$')
    [ -d "$1/$(basename "$b")/Contents/Resources" ] || actual=$(printf '%s\n' "$actual" | grep -vx 'dir ./Contents/Resources')
    [ "$actual" = "$expected" ] || return 1
  done
}
same_bytes() { cmp -s "$1" "$2"; }
nothing_staged() { [ -z "$(find "$home" -name '.morvane-install-*')" ]; }
users_intact() { [ "$(users_listing)" = "$users_before" ]; }
# factory_as PACKAGE [EXCEPT]: each of the package's factory presets is installed with its bytes.
factory_as() {
  for f in "$1"/presets/vst3/*.vstpreset; do
    [ "$(basename "$f")" = "${2:-}" ] && continue
    same_bytes "$f" "$home/$presets_rel/$(basename "$f")" || return 1
  done
}
listed() { # listed KIND PATH: the list of installed files names PATH as KIND
  [ -f "$home/$manifest_rel" ] && awk -F "$tab" -v k="$1" '$1 == k { print $3 }' "$home/$manifest_rel" | grep -qxF -- "$2"
}
not_listed() { ! listed "$@"; }
installed_with_presets() { installed_as "$1" && factory_as "$1"; }

echo "== over the first install.sh's layout, in \"$home\""
HOME=$home "$pkgs/A/install.sh" >"$logs/out" 2>"$logs/err" && status=0 || status=$?
check "install.sh exits 0 and says nothing on stderr" test "$status" -eq 0 -a ! -s "$logs/err"
check "the bundles are the package's, the old bundles' files gone" installed_as "$pkgs/A"
check "the $factory_count factory presets are the package's" factory_as "$pkgs/A"
check "the user's presets, LV2 preset and other plug-ins are as they were" users_intact
check "no staging folder is left" nothing_staged
for b in .vst3/Morvane.vst3 .lv2/Morvane.lv2 .lv2/Morvane-presets.lv2; do
  check "the list of installed files names $b" listed bundle "$b"
done
check "the list names \"$changed\"" listed file "$presets_rel/$changed"
check "the list does not name the user's \"My Kick.vstpreset\"" not_listed file "$presets_rel/My Kick.vstpreset"
check "the list names the maker's preset folders, to remove once empty" listed dir "$presets_rel"
manifest_a=$(cat "$home/$manifest_rel" 2>/dev/null || true)

echo "== reinstalled"
HOME=$home "$pkgs/A/install.sh" >"$logs/out" 2>"$logs/err" && status=0 || status=$?
check "install.sh exits 0 and says nothing on stderr" test "$status" -eq 0 -a ! -s "$logs/err"
check "the bundles and the factory presets are the package's" installed_with_presets "$pkgs/A"
check "the same list of installed files" test "$(cat "$home/$manifest_rel")" = "$manifest_a"
check "the user's presets, LV2 preset and other plug-ins are as they were" users_intact
check "no staging folder is left" nothing_staged

echo "== upgraded, with \"$saved_over\" saved over by the user"
echo "the user's own, under a factory name" >"$home/$presets_rel/$saved_over"
HOME=$home "$pkgs/B/install.sh" >"$logs/out" 2>"$logs/err" && status=0 || status=$?
check "install.sh exits 0 and says nothing on stderr" test "$status" -eq 0 -a ! -s "$logs/err"
check "the bundles are the upgrade's" installed_as "$pkgs/B"
check "the factory presets are the upgrade's, \"$changed\" with its new bytes" factory_as "$pkgs/B" "$saved_over"
check "\"$dropped\", no longer in the package, is gone" test ! -e "$home/$presets_rel/$dropped"
check "\"$saved_over\" holds the user's bytes, and the output says it was kept" sh -c \
  "grep -q 'the user' '$home/$presets_rel/$saved_over' && grep -q 'Kept.*$saved_over' '$logs/out'"
check "the list does not name \"$saved_over\" any more" not_listed file "$presets_rel/$saved_over"
check "the list names \"Newly Added.vstpreset\"" listed file "$presets_rel/Newly Added.vstpreset"
check "the list does not name \"$dropped\"" not_listed file "$presets_rel/$dropped"
check "the user's presets, LV2 preset and other plug-ins are as they were" users_intact
check "no staging folder is left" nothing_staged

echo "== a copy that fails half-way (a file larger than the writer may write)"
# ulimit -f counts 512-byte blocks in sh: 128 KiB, against a 1 MiB file in the LV2 bundle.
failed_copy() { # failed_copy HOME PACKAGE: install, with the file size limited; status in $status
  (ulimit -f 256 && HOME=$1 exec "$2/install.sh") >"$logs/out" 2>"$logs/err" && status=0 || status=$?
}
fresh="$work/a fresh home"
mkdir -p "$fresh"
for case in "over the installation|$home" "into an empty home|$fresh"; do
  target=${case#*|}
  before=$(listing "$target")
  failed_copy "$target" "$pkgs/B large"
  check "${case%%|*}: exits non-zero, naming the failure" sh -c \
    "[ $status -ne 0 ] && tail -n 1 '$logs/err' | grep -q 'install.sh: .* failed. The installation in .* is as it was'"
  check "${case%%|*}: every file and folder as it was" test "$(listing "$target")" = "$before"
done

echo "== uninstalled, with \"$changed\" saved over by the user since the upgrade"
echo "the user's own, saved after the upgrade" >"$home/$presets_rel/$changed"
HOME=$home "$pkgs/B/install.sh" --uninstall >"$logs/out" 2>"$logs/err" && status=0 || status=$?
check "install.sh --uninstall exits 0 and says nothing on stderr" test "$status" -eq 0 -a ! -s "$logs/err"
ours_left=$(cd "$home" && find .vst3/Morvane.vst3 .lv2/Morvane.lv2 .lv2/Morvane-presets.lv2 2>/dev/null || true)
check "the three bundles are gone" test -z "$ours_left"
# no_factory_left PACKAGE [EXCEPT...]: none of the package's factory presets is in the preset folder.
no_factory_left() {
  package=$1
  shift
  for f in "$package"/presets/vst3/*.vstpreset; do
    n=$(basename "$f")
    for except in "$@"; do [ "$n" = "$except" ] && continue 2; done
    [ ! -e "$home/$presets_rel/$n" ] || return 1
  done
}
check "no other factory preset of the package is left" no_factory_left "$pkgs/B" "$saved_over" "$changed"
check "\"$saved_over\", the user's since the upgrade, is kept" grep -q "the user" "$home/$presets_rel/$saved_over"
check "\"$changed\", saved over after installing, is kept and the output says so" sh -c \
  "grep -q 'the user' '$home/$presets_rel/$changed' && grep -q 'Kept.*$changed' '$logs/out'"
check "the user's presets, LV2 preset and other plug-ins are as they were" users_intact
check "the preset folder, holding the user's presets, is still there" test -d "$home/$presets_rel/Live Set"
HOME=$home "$pkgs/B/install.sh" --uninstall >"$logs/out" 2>"$logs/err" && status=0 || status=$?
check "a second --uninstall finds nothing to remove and exits 0" sh -c \
  "[ $status -eq 0 ] && grep -q 'not installed' '$logs/out'"

echo "== uninstalled straight from the first install.sh's layout"
home="$work/home of a producer who leaves"
lived_in "$home"
HOME=$home "$pkgs/A/install.sh" --uninstall >"$logs/out" 2>"$logs/err" && status=0 || status=$?
check "install.sh --uninstall exits 0 and says nothing on stderr" test "$status" -eq 0 -a ! -s "$logs/err"
ours_left=$(cd "$home" && find .vst3/Morvane.vst3 .lv2/Morvane.lv2 .lv2/Morvane-presets.lv2 2>/dev/null || true)
check "the three bundles are gone" test -z "$ours_left"
check "no factory preset is left" no_factory_left "$pkgs/A"
check "the user's presets, LV2 preset and other plug-ins are as they were" users_intact
check "the preset folder, holding the user's presets, is still there" test -d "$home/$presets_rel/Live Set"

echo "== uninstalled with a list of installed files edited to name what is not ours"
home="$work/home with an edited list"
lived_in "$home"
HOME=$home "$pkgs/A/install.sh" >/dev/null
echo "outside the home" >"$work/outside.txt"
printf '%s\t%s\t%s\n' bundle - ".vst3/Other Synth.vst3" bundle - ".lv2/Morvane_My Preset.lv2" \
  file "*" ".lv2/Morvane_My Preset.lv2/My Preset.ttl" file "*" "../outside.txt" file "*" "$presets_rel/My Kick.vstpreset" \
  file "*" "$presets_rel/Live Set/Verse.vstpreset" dir - ".vst3/presets/OTHER-MAKER/Other Synth" >>"$home/$manifest_rel"
HOME=$home "$pkgs/A/install.sh" --uninstall >"$logs/out" 2>"$logs/err" && status=0 || status=$?
check "install.sh --uninstall exits 0 and says nothing on stderr" test "$status" -eq 0 -a ! -s "$logs/err"
check "the user's presets, LV2 preset and other plug-ins are as they were" users_intact
check "a file outside the home, named by the list, is as it was" test -f "$work/outside.txt"

echo "== installed and uninstalled in an empty home"
HOME=$fresh "$pkgs/A/install.sh" >/dev/null 2>&1 && HOME=$fresh "$pkgs/A/install.sh" --uninstall >/dev/null 2>&1 &&
  status=0 || status=$?
check "both exit 0 and the home is empty again, the folders made gone" \
  test "$status" -eq 0 -a -z "$(find "$fresh" -mindepth 1)"

echo "== refused before anything is written"
# One case a line: name | HOME | what is made first | install.sh's argument | who runs it.
# HOME: unset (not set at all), or a value; "refused" is a home made afresh for the case, holding a
# file of the user's. Folders are made read-only (mode 555); "unprivileged" runs the installer as
# nobody when the suite runs as root, who may write anywhere. The cases that must never reach
# /.vst3 run as the suite's own user, root included.
refusals="HOME not set|unset|||self
HOME not set, --uninstall|unset||--uninstall|self
HOME empty||||self
HOME empty, --uninstall|||--uninstall|self
HOME relative|relative home|||self
HOME /|/|||self
HOME missing|no such home|||self
HOME a file|refused/a file|||self
HOME read-only|refused|ro:.||unprivileged
~/.vst3 read-only|refused|dir:.vst3 ro:.vst3||unprivileged
~/.lv2 read-only|refused|dir:.lv2 ro:.lv2||unprivileged
~/.vst3 a file|refused|file:.vst3||self
the preset folder read-only|refused|installed ro:$presets_rel||unprivileged
the preset folder read-only, --uninstall|refused|installed ro:$presets_rel|--uninstall|unprivileged
a bundle's folder read-only|refused|installed ro:.lv2/Morvane.lv2||unprivileged
a bundle's folder read-only, --uninstall|refused|installed ro:.lv2/Morvane.lv2|--uninstall|unprivileged"
scratch="$work/scratch"
mkdir -p "$scratch"
# A root that cannot become nobody, or a temporary folder nobody cannot reach, leaves those cases
# unprovable here: they are reported as skipped rather than passed.
unprivileged_works=yes
if [ -n "$unprivileged" ] && ! $unprivileged test -x "$pkgs/A/install.sh" 2>/dev/null; then
  unprivileged_works=""
fi
while IFS='|' read -r name home_value setup argument user; do
  if [ "$user" = unprivileged ] && [ -z "$unprivileged_works" ]; then
    echo "skip $name: as root, and nobody cannot run $pkgs/A/install.sh here"
    continue
  fi
  rm -rf "$work/refused"
  mkdir -p "$work/refused/keep"
  echo "the user's" >"$work/refused/keep/file"
  echo "a file" >"$work/refused/a file"
  for step in $setup; do
    case $step in
      installed) HOME=$work/refused "$pkgs/A/install.sh" >/dev/null ;;
      file:*) echo "not a folder" >"$work/refused/${step#file:}" ;;
      dir:*) mkdir "$work/refused/${step#dir:}" ;;
    esac
  done
  as=""
  if [ "$user" = unprivileged ] && [ -n "$owner" ]; then
    chown -R "$owner" "$work/refused"
    as=$unprivileged
  fi
  for step in $setup; do
    case $step in ro:*) chmod 0555 "$work/refused/${step#ro:}" ;; esac
  done
  case $home_value in
    unset | "" | /* | relative*) ;;
    *) home_value=$work/$home_value ;;
  esac
  roots_before=$(ls -d /.vst3 /.lv2 2>/dev/null || true)
  before=$(listing "$work" | grep -v ' ./logs')
  if [ "$home_value" = unset ]; then
    (cd "$scratch" && env -u HOME $as "$pkgs/A/install.sh" $argument) >"$logs/out" 2>"$logs/err" && status=0 || status=$?
  else
    (cd "$scratch" && env HOME="$home_value" $as "$pkgs/A/install.sh" $argument) >"$logs/out" 2>"$logs/err" &&
      status=0 || status=$?
  fi
  after=$(listing "$work" | grep -v ' ./logs')
  roots_after=$(ls -d /.vst3 /.lv2 2>/dev/null || true)
  check "$name: exits non-zero with one line of install.sh's own on stderr: $(head -n 1 "$logs/err")" \
    test "$status" -ne 0 -a "$(grep -c . "$logs/err")" -eq 1 -a "$(grep -c '^install.sh: ' "$logs/err")" -eq 1 -a ! -s "$logs/out"
  check "$name: nothing written (nor /.vst3, /.lv2)" test "$after" = "$before" -a "$roots_after" = "$roots_before"
  # A failed case must not leave the machine's root with our folders in it.
  for d in /.vst3 /.lv2; do
    printf '%s\n' "$roots_before" | grep -qxF "$d" || rm -rf "$d"
  done
  chmod -R u+rwX "$work/refused"
done <<EOF
$refusals
EOF

[ "$failures" -eq 0 ]
