#!/usr/bin/env bash
# ./run test --sanitize [thread]: builds everything instrumented into a directory of its own and
# runs the suite there. The default is AddressSanitizer with UndefinedBehaviorSanitizer over the
# whole suite (build-asan); "thread" is ThreadSanitizer (build-tsan) over the tests where the audio
# thread, the message thread and the update worker meet. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=address
if [ "${1:-}" = thread ]; then
  mode=thread
  shift
fi

suppressions=$PWD/tests/sanitizers
if [ "$mode" = thread ]; then
  build_dir=build-tsan
  flags=thread
  # The window and its timer against processing, the update check's worker, and the validator's
  # window opened while another thread processes.
  selection=(-R 'Editor|UpdateCheck|Validation.ShortRun')
  # Only the programs those tests run: the realtime tests' counting allocator replaces malloc, which
  # ThreadSanitizer's runtime must own, so that program cannot run under it.
  targets=(--target editor_tests notice_tests host_tests morvane-host morvane-validate Morvane_VST3)
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$suppressions/tsan.supp"
else
  build_dir=build-asan
  flags=address,undefined
  selection=()
  targets=()
  # Debian's LV2 hosts (lv2file, lv2info) are not instrumented; without verify_asan_link_order=0 the
  # runtime refuses to start inside them when they load the instrumented plug-in.
  export ASAN_OPTIONS="detect_leaks=1 abort_on_error=1 strict_init_order=1 verify_asan_link_order=0"
  export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"
fi

jobs=${MORVANE_SANITIZE_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZE="$flags" -DBUILD_TESTING=ON \
  -DMORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
MORVANE_BUILD_DIR=$build_dir scripts/test.sh "${selection[@]}" "$@"
