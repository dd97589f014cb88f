#!/usr/bin/env bash
# Configures and builds into build/ (Release), in parallel: everything, or only the targets named.
#   scripts/build.sh [TARGET]...
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${MORVANE_BUILD_DIR:-build}
jobs=$(nproc 2>/dev/null || echo 2)
# The framework compiles the build's date into the plug-ins (__DATE__, __TIME__): the compiler takes
# it from here instead, the release's date from the changelog, so that a rebuild gives the same bytes.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l packaging/debian/changelog -STimestamp)}
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DMORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
