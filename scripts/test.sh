#!/usr/bin/env bash
# Runs the whole suite with ctest; the window tests get an X display (a private Xvfb if needed).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${MORVANE_BUILD_DIR:-build}

# Nothing the tests start may reach beyond this machine. Every window they open asks the maker's
# update host; these variables, which libcurl honours, send that request to a closed port on
# loopback instead, whatever proxy the caller's shell names. The update-check tests reach their own
# loopback endpoints directly.
offline_proxy=http://127.0.0.1:9
export http_proxy=$offline_proxy https_proxy=$offline_proxy HTTPS_PROXY=$offline_proxy
export all_proxy=$offline_proxy ALL_PROXY=$offline_proxy
export no_proxy=127.0.0.1,localhost NO_PROXY=127.0.0.1,localhost

cd "$build_dir"
exec ../scripts/with-display.sh ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
