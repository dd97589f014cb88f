#!/usr/bin/env bash
# Fuzzes, one after the other, the saved-state loader, the LV2 entry point (what a host hands the
# bundle: atom input, buffer alignment, notify room, control ports), the VST3 entry point (a
# state handed to the bundle's component and controller) and a careless VST3 host's call sequences
# with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer for SECONDS each (default 180), starting from the
# committed corpora; new inputs go to build-fuzz/corpus/TARGET, crashes to build-fuzz/findings/TARGET.
# State inputs are kept to 8 KiB, where the loader does all its work; LV2 inputs to 4 KiB (the
# target extends a sequence that claims more with zeros, up to the 64 KiB the entry reads); VST3
# states to 8 KiB, twenty times a whole preset file; call sequences to 1 KiB (at most 64 calls are
# read). The corpus replays in ./run test cover larger ones.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-180}
dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_FUZZ=ON \
  -DMORVANE_SANITIZE=address,undefined -DMORVANE_BUILD_BENCH=OFF -DBUILD_TESTING=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target state_fuzzer lv2_fuzzer vst3_fuzzer vst3_host_fuzzer

findings=0
fuzz() {
  local target=$1 seeds=$2 max_len=$3
  rm -rf "$dir/findings/$target"
  mkdir -p "$dir/corpus/$target" "$dir/findings/$target"
  cp -n "$seeds"/* "$dir/corpus/$target/" 2>/dev/null || true
  # No X display (without DISPLAY the framework tries :0): the window is not fuzzed, and an X
  # server that goes away during the run would end it.
  DISPLAY=:65535 "$dir/tests/$target" -max_total_time="$seconds" -timeout=10 -max_len="$max_len" -print_final_stats=1 \
    -artifact_prefix="$dir/findings/$target/" "$dir/corpus/$target" 2>&1 | tee "$dir/$target.log" \
    | grep -E "^#[0-9]+ +(DONE|INITED)|stat::|ERROR|SUMMARY" || true

  local found
  found=$(find "$dir/findings/$target" -type f | wc -l)
  findings=$((findings + found))
  echo "$target executions: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$dir/$target.log" | grep -o '[0-9]*$')"
  echo "$target findings:   $found (in $dir/findings/$target)"
}

fuzz state_fuzzer tests/fuzz/corpus 8192
fuzz lv2_fuzzer tests/fuzz/lv2-corpus 4096
fuzz vst3_fuzzer tests/fuzz/vst3-corpus 8192
fuzz vst3_host_fuzzer tests/fuzz/vst3-host-corpus 1024
[ "$findings" -eq 0 ]
