#!/bin/sh
# Installs Morvane for the current user, where Linux hosts look without any set-up:
#   ~/.vst3/Morvane.vst3, ~/.lv2/Morvane.lv2, ~/.lv2/Morvane-presets.lv2 (LV2 presets) and
#   ~/.vst3/presets/QUILLON-AUDIO/Morvane/ (VST3 presets).
#   ./install.sh               install, replacing an earlier installation
#   ./install.sh --uninstall   remove everything the installation put there
set -eu
here=$(cd "$(dirname "$0")" && pwd)
vst3_dir=$HOME/.vst3
lv2_dir=$HOME/.lv2
vst3_presets=$vst3_dir/presets/QUILLON-AUDIO/Morvane

uninstall() {
  rm -rf "$vst3_dir/Morvane.vst3" "$lv2_dir/Morvane.lv2" "$lv2_dir/Morvane-presets.lv2" "$vst3_presets"
  # The maker's preset folder goes too once nothing else of the maker's is left in it.
  rmdir "$vst3_dir/presets/QUILLON-AUDIO" 2>/dev/null || true
}

case "${1:-}" in
  --uninstall)
    uninstall
    echo "Morvane removed from $vst3_dir and $lv2_dir"
    ;;
  "")
    uninstall
    mkdir -p "$vst3_dir" "$lv2_dir" "$vst3_presets"
    cp -R "$here/Morvane.vst3" "$vst3_dir/"
    cp -R "$here/Morvane.lv2" "$here/Morvane-presets.lv2" "$lv2_dir/"
    cp "$here"/presets/vst3/*.vstpreset "$vst3_presets/"
    echo "Morvane installed: $vst3_dir/Morvane.vst3, $lv2_dir/Morvane.lv2 (presets: $vst3_presets, $lv2_dir/Morvane-presets.lv2)"
    echo "Rescan plug-ins in your host; ./install.sh --uninstall removes it all."
    ;;
  *)
    echo "usage: $0 [--uninstall]" >&2
    exit 2
    ;;
esac
