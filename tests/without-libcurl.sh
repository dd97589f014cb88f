#!/bin/sh
# libcurl serves only the update check: where the system has none (or one under another name than
# Debian's), both plug-ins still load and sound exactly as they do with it. In a private mount
# namespace every libcurl 4 file is made unreadable; both formats then render, and the renders
# match the ones made with libcurl present byte for byte.
#   without-libcurl.sh HOST_TOOL VST3_BUNDLE LV2_BUNDLE_DIR LV2_URI
# Needs root and unshare (a mount namespace); exits 77 (skipped) without them.
set -eu
host_tool=$1
vst3_bundle=$2
lv2_bundle=$3
lv2_uri=$4
skipped=77

[ "$(id -u)" -eq 0 ] || { echo "needs root for a private mount namespace"; exit $skipped; }
for tool in unshare lv2file sox; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit $skipped; }
done
unshare -m true 2>/dev/null || { echo "this machine gives no private mount namespace"; exit $skipped; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 48000 -c 2 -b 16 "$work/in.wav" synth 2 sine 41 gain -6

# render SUFFIX: both formats into $work/vst3-SUFFIX.wav and $work/lv2-SUFFIX.wav
cat >"$work/render.sh" <<SCRIPT
set -eu
"$host_tool" render "$vst3_bundle" --in "$work/in.wav" --out "$work/vst3-\$1.wav" --note 40@0 --set Drive=0.4 >/dev/null
LV2_PATH="$(dirname "$lv2_bundle")" lv2file -b 512 -p mvDrive:0.4 -i "$work/in.wav" -o "$work/lv2-\$1.wav" "$lv2_uri" >/dev/null 2>&1
SCRIPT

sh "$work/render.sh" with-libcurl

libraries=$(ldconfig -p | awk '/libcurl(-gnutls)?\.so\.4 / { print $NF }' | xargs -r readlink -f | sort -u)
[ -n "$libraries" ] || { echo "no libcurl 4 on this machine to take away"; exit $skipped; }
unshare -m sh -c '
  set -eu
  for library in $1; do mount --bind /dev/null "$library"; done
  # The proof that the namespace has no usable libcurl: the loader refuses it.
  if python3 -c "import ctypes; ctypes.CDLL(\"libcurl-gnutls.so.4\")" 2>/dev/null \
     || python3 -c "import ctypes; ctypes.CDLL(\"libcurl.so.4\")" 2>/dev/null; then
    echo "FAIL: libcurl still loads inside the namespace"; exit 1
  fi
  sh "$2" without-libcurl
' sh "$libraries" "$work/render.sh" || { echo "FAIL: a render failed without libcurl"; exit 1; }

status=0
for format in vst3 lv2; do
  if cmp -s "$work/$format-with-libcurl.wav" "$work/$format-without-libcurl.wav"; then
    echo "ok   $format: loads without libcurl and renders the same bytes"
  else
    echo "FAIL $format: the render without libcurl differs"
    status=1
  fi
done
exit $status
