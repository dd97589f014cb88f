#!/bin/sh
# Debian's own LV2 tools on the built bundle, the way a Linux producer meets it:
#   lv2-debian-tools.sh listed BUNDLE URI      lv2ls lists the plug-in and lv2info describes it
#   lv2-debian-tools.sh validates BUNDLE URI   lv2_validate finds no error in its metadata
# Exits 77, which ctest reports as skipped, when a tool is not installed.
set -eu
check=$1
bundle=$2
uri=$3
skipped=77

need() {
  command -v "$1" >/dev/null 2>&1 && return
  echo "$1 is not installed (scripts/setup.sh installs it)"
  exit $skipped
}

expect_line() {
  printf '%s\n' "$2" | grep -qE "$1" && return
  printf 'lv2info does not say %s:\n%s\n' "$1" "$2"
  exit 1
}

case "$check" in
  listed)
    need lv2ls
    need lv2info
    # The system's LV2 specifications name the plug-in classes lv2info prints.
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    . "$(dirname "$0")/lv2-path.sh"
    use_built_lv2 "$bundle" "$work"
    if ! lv2ls | grep -qxF "$uri"; then
      echo "lv2ls does not list $uri:"
      lv2ls
      exit 1
    fi
    info=$(lv2info "$uri")
    expect_line "Name: +Morvane$" "$info"
    expect_line "Author: +QUILLON-AUDIO$" "$info"
    expect_line "Extension Data: +http://lv2plug.in/ns/ext/state#interface$" "$info"
    expect_line "Symbol: +audio_in_2$" "$info"
    expect_line "Symbol: +audio_out_2$" "$info"
    for symbol in mvEnable mvLevel mvDrive mvHPF mvKey; do
      expect_line "Symbol: +$symbol$" "$info"
    done
    expect_line "Class: +Generator Plugin$" "$info"
    # The framework's one program would be an LV2 preset without a name; none is listed (lv2info
    # prints one line per preset after its "Presets:" heading).
    if ! printf '%s\n' "$info" | awk '/Presets:/ { getline; if ($0 != "") found = 1 } END { exit found }'; then
      printf 'lv2info lists presets:\n%s\n' "$info"
      exit 1
    fi
    ;;
  validates)
    need lv2_validate
    need sord_validate
    lv2_validate "$bundle"/*.ttl
    ;;
  *)
    echo "usage: $0 listed|validates BUNDLE URI" >&2
    exit 2
    ;;
esac
