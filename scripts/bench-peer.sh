#!/usr/bin/env bash
# ./run bench --peer: what Morvane's LV2 build costs against the calf Bass Enhancer, a bass plug-in
# producers already use. Both render the same 60-second 48 kHz stereo file under Debian's lv2file
# at their default settings, several runs each, alternating (and swapping who goes first) so that
# whatever else the machine does falls on both alike. lv2file's own reading and writing is in both
# figures. Prints CPU seconds (user + system) per minute of audio and Morvane's share of the peer's,
# with and without that host share.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: scripts/bench-peer.sh [RUNS]" >&2; exit 2; }
build_dir=${MORVANE_BUILD_DIR:-build}
seconds=60
block=512
target_ratio=0.5
morvane_uri=https://quillon-audio.com/plugins/morvane
peer_uri=http://calf.sourceforge.net/plugins/BassEnhancer
demo=$build_dir/tools/morvane-demo/morvane-demo
work=$build_dir/bench-peer
mkdir -p "$work"
export LV2_PATH="$PWD/$build_dir/Morvane_artefacts/Release/LV2:/usr/lib/lv2"

"$demo" synth "$work/input.wav" "$seconds" >/dev/null

# CPU seconds of one render of the input through a plug-in: URI [lv2file options].
cpu_seconds() {
  local TIMEFORMAT='%3U %3S' timing
  if ! timing=$( { time lv2file --ignore-clipping -b "$block" "${@:2}" -i "$work/input.wav" -o "$work/output.wav" "$1" \
                     >"$work/lv2file.log" 2>&1; } 2>&1 ); then
    echo "lv2file failed on $1:" >&2
    cat "$work/lv2file.log" >&2
    exit 1
  fi
  awk '{ printf "%.3f\n", $1 + $2 }' <<<"$timing"
}

# lv2file's own reading, writing and hosting, measured with the peer bypassed, is in both figures;
# the last line takes it out.
morvane_times=()
peer_times=()
host_times=()
for run in $(seq "$runs"); do
  if (( run % 2 )); then
    morvane_times+=("$(cpu_seconds "$morvane_uri")")
    peer_times+=("$(cpu_seconds "$peer_uri")")
  else
    peer_times+=("$(cpu_seconds "$peer_uri")")
    morvane_times+=("$(cpu_seconds "$morvane_uri")")
  fi
  host_times+=("$(cpu_seconds "$peer_uri" -p bypass:1)")
done

echo "== Morvane (LV2) against the calf Bass Enhancer, both under lv2file =="
echo "input: $seconds s of 48 kHz stereo (kick and bass in E), blocks of $block, $runs runs each, alternating"
echo "CPU seconds per run, Morvane: ${morvane_times[*]}"
echo "CPU seconds per run, peer:    ${peer_times[*]}"
echo "CPU seconds per run, lv2file alone (peer bypassed): ${host_times[*]}"
awk -v minutes="$(awk -v s="$seconds" 'BEGIN { print s / 60 }')" -v target="$target_ratio" \
    -v morvane="${morvane_times[*]}" -v peer="${peer_times[*]}" -v host="${host_times[*]}" '
  function mean(list,   values, count, i, sum) {
    count = split(list, values, " ")
    for (i = 1; i <= count; ++i) sum += values[i]
    return sum / count
  }
  BEGIN {
    m = mean(morvane) / minutes
    p = mean(peer) / minutes
    h = mean(host) / minutes
    printf "Morvane: %.3f CPU s per minute of audio\n", m
    printf "peer:    %.3f CPU s per minute of audio\n", p
    printf "of which lv2file itself: %.3f CPU s per minute of audio\n", h
    printf "ratio Morvane / peer: %.2f (target at most %.2f: %s)\n", m / p, target, m / p <= target ? "met" : "missed"
    printf "ratio without the host: %.2f\n", (m - h) / (p - h)
  }'
