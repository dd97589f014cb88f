#!/usr/bin/env bash
# Configures and builds into build/ (Release), in parallel: everything, or only the targets named.
#   scripts/build.sh [TARGET]...
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${MORVANE_BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DMORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
