#!/usr/bin/env bash
# Configures and builds everything into build/ (Release), in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${MORVANE_BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DMORVANE_BUILD_BENCH=ON "$@" >/dev/null
cmake --build "$build_dir" -j "$jobs"
