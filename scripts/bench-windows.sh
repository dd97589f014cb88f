#!/usr/bin/env bash
# The benchmark of both builds on this machine, the Windows one under Wine, and their ratios side by
# side. Each build's ratios are to its own floor (the per-sample math every sample must do, with
# that build's C runtime), so they compare how close each engine runs to what its platform allows.
#   scripts/bench-windows.sh [GOOGLE BENCHMARK ARGUMENT]...
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -eq 0 ]; then
  set -- --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true
fi
linux=$(mktemp)
windows=$(mktemp)
trap 'rm -f "$linux" "$windows"' EXIT

echo "== Linux"
build/bench/morvane_bench "$@" | tee "$linux"
echo "== Windows, under Wine"
scripts/wine-run.sh build-win/bench/morvane_bench.exe "$@" | tr -d '\r' | tee "$windows"

summary() { grep -E ' / floor: |real-time factor|  BM_Floor: ' "$1" | sed 's/^ *//'; }
echo
printf '%-48s %14s %14s\n' "" Linux "Windows (Wine)"
paste -d '|' <(summary "$linux") <(summary "$windows" | sed 's/^[^:]*: //') \
  | awk -F'|' '{ split($1, left, ": "); printf "%-48s %14s %14s\n", left[1], left[2], $2 }'
