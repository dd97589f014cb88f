#!/usr/bin/env bash
# Runs the whole suite with ctest; the window tests get an X display (a private Xvfb if needed).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${MORVANE_BUILD_DIR:-build}
cd "$build_dir"
exec ../scripts/with-display.sh ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
