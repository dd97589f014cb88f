#!/bin/sh
# The Debian package on this machine, as a producer gets it (run by ./run validate, as root):
# apt-get installs it; Ardour 7's scanner finds the VST3 in /usr/lib/vst3 and lists its presets
# (loaded, with their values), lv2ls/lv2info find the LV2 and its presets in /usr/lib/lv2, jalv
# loads each preset with its values; apt-get purge leaves no file behind. Copies in ~/.vst3 and
# ~/.lv2 are moved aside for the run and put back, and the package is removed in any case.
#   deb-check.sh PACKAGE_DIR PRESET_TABLE   (PRESET_TABLE: `morvane-presets list`)
set -eu
packages=$(cd "$1" && pwd)
table=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
uri=https://quillon-audio.com/plugins/morvane
ardour_lib=/usr/lib/ardour7
failures=0

check() { # check DESCRIPTION COMMAND...
  what=$1
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

if [ "$(id -u)" -ne 0 ]; then
  echo "deb-check.sh installs a package: run it as root"
  exit 77
fi

work=$(mktemp -d)
aside=$work/aside
# One a line: a home whose path has spaces keeps each copy whole. The preset folder holds the user's
# own presets too, so the folder with them is only ever moved, never deleted.
user_copies="$HOME/.vst3/Morvane.vst3
$HOME/.lv2/Morvane.lv2
$HOME/.lv2/Morvane-presets.lv2
$HOME/.vst3/presets/QUILLON-AUDIO/Morvane"
mkdir -p "$aside"
n=0
while IFS= read -r copy; do
  n=$((n + 1))
  if [ -e "$copy" ]; then mv "$copy" "$aside/$n"; fi
done <<EOF
$user_copies
EOF
restore() {
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq morvane morvane-dbgsym >/dev/null 2>&1 || true
  n=0
  while IFS= read -r copy; do
    n=$((n + 1))
    if [ -e "$aside/$n" ] && [ ! -e "$copy" ]; then mkdir -p "$(dirname "$copy")" && mv "$aside/$n" "$copy"; fi
  done <<EOF
$user_copies
EOF
  # Whatever could not go back stays where it is, and the run says where.
  if rmdir "$aside" 2>/dev/null; then
    rm -rf "$work"
  else
    echo "deb-check.sh: copies from your home could not be put back; they are in $aside (numbered as in user_copies)" >&2
  fi
}
trap restore EXIT

echo "== apt-get install"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$packages"/morvane_*_amd64.deb "$packages"/morvane-dbgsym_*_amd64.deb >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; exit 1; }
dpkg -L morvane morvane-dbgsym | sort >"$work/files"
check "installed: $(grep -c . "$work/files") paths" test -f /usr/lib/vst3/Morvane.vst3/Contents/x86_64-linux/Morvane.so
check "LV2 bundle and presets bundle in /usr/lib/lv2" test -f /usr/lib/lv2/Morvane-presets.lv2/manifest.ttl -a -f /usr/lib/lv2/Morvane.lv2/manifest.ttl
check "$(ls /usr/share/vst3/presets/QUILLON-AUDIO/Morvane | grep -c vstpreset) VST3 presets in /usr/share/vst3/presets/QUILLON-AUDIO/Morvane" \
  test "$(ls /usr/share/vst3/presets/QUILLON-AUDIO/Morvane | grep -c vstpreset)" -eq "$(grep -c . "$table")"
check "guide, changelog and copyright in /usr/share/doc/morvane" \
  test -f /usr/share/doc/morvane/GUIDE.md -a -f /usr/share/doc/morvane/changelog.Debian.gz -a -f /usr/share/doc/morvane/copyright

# The hosts run in a home of their own: what they find comes from the system folders alone.
export HOME=$work/home
mkdir -p "$HOME"
unset LV2_PATH

echo "== LV2: lv2ls, lv2info"
check "lv2ls lists $uri" sh -c "lv2ls | grep -qx '$uri'"
lv2info "$uri" >"$work/lv2info" 2>&1 || true
sed -n '/Presets:/,$p' "$work/lv2info"
cut -f2 "$table" | while read -r name; do
  grep -q "^[[:space:]]*$name\$" "$work/lv2info" || echo "$name" >>"$work/missing"
done
check "lv2info lists every factory preset" test ! -e "$work/missing"

echo "== LV2: jalv --preset"
if command -v jalv.gtk3 >/dev/null 2>&1 && command -v jackd >/dev/null 2>&1; then
  export JACK_NO_AUDIO_RESERVATION=1 JACK_DEFAULT_SERVER=morvane-deb-$$
  jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
  jack_pid=$!
  jack_wait --wait --timeout 60 >/dev/null 2>&1 || sleep 2
  while IFS="$(printf '\t')" read -r stem name material note enable level drive hpf key; do
    LC_ALL=C stdbuf -oL jalv.gtk3 --generic-ui --dump --preset "$uri/presets#$stem" "$uri" >"$work/jalv.log" 2>&1 &
    jalv_pid=$!
    deadline=$(($(date +%s) + 60))
    while [ "$(grep -c 'patch:value' "$work/jalv.log")" -lt 5 ] && kill -0 "$jalv_pid" 2>/dev/null \
      && [ "$(date +%s)" -lt "$deadline" ]; do
      sleep 0.1
    done
    kill -INT "$jalv_pid" 2>/dev/null || true
    wait "$jalv_pid" 2>/dev/null || true
    # The last value the plug-in reported for each parameter, in parameter order, to three decimals.
    got=$(grep -E "patch:(property|value)" "$work/jalv.log" | tr -d '\t' | paste -d ' ' - - |
      sed -n 's/.*:\(mv[A-Za-z]*\)> ; patch:value "\([^"]*\)".*/\1 \2/p' |
      awk '{ last[$1] = $2 } END { n = split("mvEnable mvLevel mvDrive mvHPF mvKey", ids, " ");
             for (i = 1; i <= n; i++) printf "%s%.3f", (i > 1 ? " " : ""), last[ids[i]] }')
    check "jalv --preset $name: $got" test "$got" = "$enable $level $drive $hpf $key"
  done <"$table"
  kill "$jack_pid" 2>/dev/null || true
else
  echo "FAIL jalv or jackd is not installed"
  failures=$((failures + 1))
fi

echo "== Ardour 7"
if [ -x "$ardour_lib/ardour-vst3-scanner" ] && command -v ardour7-lua >/dev/null 2>&1; then
  LD_LIBRARY_PATH=$ardour_lib "$ardour_lib/ardour-vst3-scanner" --force /usr/lib/vst3/Morvane.vst3 >"$work/scan.log" 2>&1 || true
  check "ardour-vst3-scanner finds Morvane in /usr/lib/vst3" grep -q "Morvane" "$work/scan.log"
  # A minute and a half is far beyond a normal run; it only ends a tool that hangs.
  timeout 90 ardour7-lua "$here/ardour-presets.lua" "$work" "$table" >"$work/ardour.log" 2>&1 || true
  grep -E '^(ok|FAIL)' "$work/ardour.log" || true
  check "Ardour lists and loads the presets" grep -q '^ardour: all checks passed' "$work/ardour.log"
else
  echo "FAIL Ardour 7 is not installed (scripts/setup.sh ardour)"
  failures=$((failures + 1))
fi

echo "== apt-get purge"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq morvane morvane-dbgsym >/dev/null 2>&1
left=$(while read -r path; do [ -f "$path" ] || [ -L "$path" ] && echo "$path"; done <"$work/files"; true)
check "no file of the package left behind" test -z "$left"
check "no Morvane folder left in /usr/lib/vst3, /usr/lib/lv2, /usr/share/vst3/presets, /usr/share/doc" \
  test ! -e /usr/lib/vst3/Morvane.vst3 -a ! -e /usr/lib/lv2/Morvane.lv2 -a ! -e /usr/lib/lv2/Morvane-presets.lv2 \
  -a ! -e /usr/share/vst3/presets/QUILLON-AUDIO -a ! -e /usr/share/doc/morvane

echo
[ $failures -eq 0 ] && echo "package checks: all passed" || echo "package checks: $failures failed"
[ $failures -eq 0 ]
