#!/usr/bin/env bash
# Fuzzes the saved-state loader with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer
# for SECONDS (default 180), starting from the committed corpus; new inputs go to build-fuzz/corpus.
# Inputs are kept to 8 KiB, where the loader does all its work; the corpus replay covers larger ones.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-180}
dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_FUZZ=ON \
  -DMORVANE_SANITIZE=address,undefined -DMORVANE_BUILD_BENCH=OFF -DBUILD_TESTING=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target state_fuzzer

rm -rf "$dir/findings"
mkdir -p "$dir/corpus" "$dir/findings"
cp -n tests/fuzz/corpus/* "$dir/corpus/" 2>/dev/null || true
"$dir/tests/state_fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=8192 -print_final_stats=1 -artifact_prefix="$dir/findings/" \
  "$dir/corpus" 2>&1 | tee "$dir/fuzz.log" | grep -E "^#[0-9]+ +(DONE|INITED)|stat::|ERROR|SUMMARY" || true

echo "executions: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$dir/fuzz.log" | grep -o '[0-9]*$')"
echo "findings:   $(find "$dir/findings" -type f | wc -l) (in $dir/findings)"
