#!/usr/bin/env bash
# ./run validate [--seed N]: the validator's full run over the built bundle (a few minutes; the
# window part under a private Xvfb if there is no display), the Ardour session test, then the
# Debian package installed on this machine (root), found with its presets and removed again. All
# always run; the command fails if any did.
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
echo "== The Debian package on this machine"
"$build_dir/tools/morvane-presets/morvane-presets" list >"$build_dir/package/presets.tsv"
scripts/with-display.sh sh tests/packaging/deb-check.sh "$build_dir/package" "$build_dir/package/presets.tsv"
package=$?

echo
echo "validator: $([ $validator -eq 0 ] && echo passed || echo FAILED), Ardour session: $([ $ardour -eq 0 ] && echo passed || echo FAILED), package: $([ $package -eq 0 ] && echo passed || echo FAILED)"
[ $validator -eq 0 ] && [ $ardour -eq 0 ] && [ $package -eq 0 ]
