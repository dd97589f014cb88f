#!/usr/bin/env bash
# ./run validate [--seed N]: the validator's full run over the built bundle (a few minutes; the
# window part under a private Xvfb if there is no display), then the Ardour session test. Both
# always run; the command fails if either did.
set -uo pipefail
cd "$(dirname "$0")/.."

build_dir=${MORVANE_BUILD_DIR:-build}
bundle=$build_dir/Morvane_artefacts/Release/VST3/Morvane.vst3
lv2_bundle=$build_dir/Morvane_artefacts/Release/LV2/Morvane.lv2

scripts/with-display.sh "$build_dir/tools/morvane-validate/morvane-validate" "$bundle" "$@"
validator=$?
echo
echo "== Ardour 7 sessions (VST3, LV2)"
sh tests/ardour/ardour-session-test.sh "$bundle" "$lv2_bundle"
ardour=$?

echo
echo "validator: $([ $validator -eq 0 ] && echo passed || echo FAILED), Ardour session: $([ $ardour -eq 0 ] && echo passed || echo FAILED)"
[ $validator -eq 0 ] && [ $ardour -eq 0 ]
