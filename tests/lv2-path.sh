# Sourced by the LV2 host checks: use_built_lv2 BUNDLE WORK_DIR exports an LV2_PATH with the built
# bundle's folder and the system's LV2 bundles, except a Morvane the packages may have installed in
# /usr/lib/lv2 (lilv would list its presets, or take it for ours).
use_built_lv2() {
  system_lv2="$2/system-lv2"
  mkdir -p "$system_lv2"
  for installed in /usr/lib/lv2/*.lv2; do
    case "$(basename "$installed")" in
      Morvane*.lv2) ;;
      *) ln -s "$installed" "$system_lv2/" ;;
    esac
  done
  LV2_PATH="$(dirname "$1"):$system_lv2"
  export LV2_PATH
}
