#!/bin/sh
# Installs Morvane for the current user, where Linux hosts look without any set-up:
#   ~/.vst3/Morvane.vst3, ~/.lv2/Morvane.lv2, ~/.lv2/Morvane-presets.lv2 (LV2 presets) and the
#   factory presets, each by its name, in ~/.vst3/presets/QUILLON-AUDIO/Morvane/ (VST3 presets).
#   ./install.sh               install, or replace an earlier installation (upgrade, reinstall)
#   ./install.sh --uninstall   remove what an installation put there, and nothing else
#
# These folders are shared: hosts save the user's own presets in the VST3 preset folder and as
# ~/.lv2/Morvane_NAME.lv2, and other makers install beside us. So every installation writes the list
# of what it put there (paths from HOME) to
#   ~/.vst3/Morvane.vst3/Contents/Resources/install-manifest.txt
# and later steps remove only what that list names: our bundles, our factory presets while their
# bytes are still ours, and the folders it made once they are empty. A factory preset the user has
# saved over is the user's from then on and is kept. An installation by the first install.sh (which
# wrote no list) is recognised by its bundles; from it only the bundles and the factory presets by
# name are removed.
#
# Nothing is written until HOME and every target folder are known to be writable. The new copy is
# first made in full inside each target folder (so putting it in place is a rename on the same file
# system); a copy that fails leaves the earlier installation as it was.
set -u
unset CDPATH
prog=install.sh
here=$(cd "$(dirname "$0")" && pwd)
tab=$(printf '\t')
maker=QUILLON-AUDIO
presets_rel=.vst3/presets/$maker/Morvane
manifest_rel=.vst3/Morvane.vst3/Contents/Resources/install-manifest.txt
bundles_rel=".vst3/Morvane.vst3
.lv2/Morvane.lv2
.lv2/Morvane-presets.lv2"
# The folders an installation may have to make, deepest first so that they are emptied in order.
folders_rel="$presets_rel
.vst3/presets/$maker
.vst3/presets
.vst3
.lv2"

refuse() { # one line, then nothing else happens
  echo "$prog: $*" >&2
  exit 1
}

case "${1:-}" in
  "" | --uninstall) mode=${1:-install} ;;
  *)
    echo "usage: $0 [--uninstall]" >&2
    exit 2
    ;;
esac

# As root with an empty HOME, "$HOME/.vst3" is /.vst3: only a real home folder is accepted.
[ -n "${HOME+set}" ] || refuse "HOME is not set, so there is no home folder to install into; set HOME and run it again"
[ -n "$HOME" ] || refuse "HOME is empty, so there is no home folder to install into; set HOME and run it again"
case $HOME in
  /*) ;;
  *) refuse "HOME ($HOME) is not an absolute path; set HOME to your home folder and run it again" ;;
esac
home=$HOME
while [ "${home%/}" != "$home" ]; do home=${home%/}; done
[ -n "$home" ] || refuse "HOME is /, which is not a home folder; set HOME to your home folder and run it again"
[ -d "$home" ] || refuse "HOME ($home) is not a folder; set HOME to your home folder and run it again"

if [ "$mode" = install ]; then
  for item in Morvane.vst3 Morvane.lv2 Morvane-presets.lv2 presets/vst3; do
    [ -d "$here/$item" ] || refuse "$here/$item is missing: run install.sh from the unpacked Morvane tarball"
  done
  set -- "$here"/presets/vst3/*.vstpreset
  [ -f "$1" ] || refuse "$here/presets/vst3 holds no .vstpreset: run install.sh from the unpacked Morvane tarball"
fi

# The nearest folder that exists on the way to $1: where a missing folder would be made.
existing_ancestor() {
  d=$1
  while [ ! -e "$d" ] && [ ! -L "$d" ]; do d=$(dirname "$d"); done
  printf '%s\n' "$d"
}

# Every folder inside a bundle must let us remove its entries (and rename the bundle aside).
first_locked_folder() {
  [ -d "$1" ] || return 0
  find "$1" -type d 2>/dev/null | while IFS= read -r d; do
    if [ ! -w "$d" ] || [ ! -x "$d" ] || [ ! -r "$d" ]; then
      printf '%s\n' "$d"
      break
    fi
  done
}

preflight() {
  for rel in .vst3 .lv2 "$presets_rel"; do
    d=$(existing_ancestor "$home/$rel")
    [ -d "$d" ] || refuse "$d is a file, not a folder, so nothing can be installed under it; nothing was changed"
    if [ ! -w "$d" ] || [ ! -x "$d" ]; then
      refuse "cannot write in $d (read-only or not yours); nothing was changed"
    fi
  done
}

# The check runs in a pipe, which cannot exit the script: the locked folder comes back as text.
check_bundles_writable() {
  locked=$(printf '%s\n' "$bundles_rel" | while IFS= read -r rel; do
    found=$(first_locked_folder "$home/$rel")
    if [ -n "$found" ]; then
      printf '%s\n' "$found"
      break
    fi
  done)
  [ -z "$locked" ] || refuse "cannot change $locked (read-only or not yours); nothing was changed"
}

checksum() { # the CRC and length of a file, as one word
  cksum <"$1" | awk '{ print $1 "." $2 }'
}

old_manifest=""
[ -f "$home/$manifest_rel" ] && old_manifest=$(cat "$home/$manifest_rel" 2>/dev/null)

any_bundle_present() {
  printf '%s\n' "$bundles_rel" | while IFS= read -r rel; do
    [ -e "$home/$rel" ] && echo yes && break
  done | grep -q yes
}

# Only what an installation can have written is ever taken from a list: a damaged or edited list
# must not make us remove anything else.
is_ours() { # is_ours KIND PATH
  case $1 in
    bundle) printf '%s\n' "$bundles_rel" | grep -qxF -- "$2" ;;
    dir) printf '%s\n' "$folders_rel" | grep -qxF -- "$2" ;;
    file)
      case $2 in
        "$presets_rel"/*/* | "$presets_rel"/.*) return 1 ;;
        "$presets_rel"/*.vstpreset) return 0 ;;
        *) return 1 ;;
      esac
      ;;
    *) return 1 ;;
  esac
}

# The previous installation, as KIND<TAB>SUM<TAB>PATH lines: from its list, or for an installation
# by the first install.sh (its bundles here, no list), the bundles, the factory presets by name and
# the maker's preset folders it made.
previous_installation() {
  if [ -n "$old_manifest" ]; then
    printf '%s\n' "$old_manifest" | while IFS="$tab" read -r kind sum path; do
      case $kind in "#"* | "") continue ;; esac
      # "*" (remove whatever the bytes) is only ever meant for the first installer's presets.
      [ "$sum" = "*" ] && continue
      is_ours "$kind" "$path" && printf '%s\t%s\t%s\n' "$kind" "$sum" "$path"
    done
  elif any_bundle_present; then
    printf '%s\n' "$bundles_rel" | while IFS= read -r rel; do printf 'bundle\t-\t%s\n' "$rel"; done
    for f in "$here"/presets/vst3/*.vstpreset; do
      [ -f "$f" ] && printf 'file\t*\t%s/%s\n' "$presets_rel" "$(basename "$f")"
    done
    printf 'dir\t-\t%s\ndir\t-\t%s\n' "$presets_rel" ".vst3/presets/$maker"
  fi
}

uninstall() {
  for rel in .vst3 .lv2 "$presets_rel"; do
    d=$(existing_ancestor "$home/$rel")
    [ "$d" = "$home/$rel" ] || continue
    if [ ! -w "$d" ] || [ ! -x "$d" ]; then
      refuse "cannot write in $d (read-only or not yours); nothing was changed"
    fi
  done
  check_bundles_writable
  previous=$(previous_installation)
  if [ -z "$previous" ]; then
    echo "Morvane is not installed in $home; nothing was removed."
    return 0
  fi
  kept=""
  failed=0
  while IFS="$tab" read -r kind sum path; do
    target=$home/$path
    case $kind in
      bundle) rm -rf "$target" || failed=1 ;;
      file)
        [ -f "$target" ] || continue
        if [ "$sum" = "*" ] || [ "$(checksum "$target")" = "$sum" ]; then
          rm -f "$target" || failed=1
        else
          kept="$kept \"$(basename "$path")\""
        fi
        ;;
    esac
  done <<EOF
$previous
EOF
  while IFS="$tab" read -r kind sum path; do
    [ "$kind" = dir ] && rmdir "$home/$path" 2>/dev/null
  done <<EOF
$previous
EOF
  [ "$failed" -eq 0 ] || refuse "some of Morvane's files in $home could not be removed"
  echo "Morvane removed from $home/.vst3 and $home/.lv2; your own presets and other plug-ins are left as they were."
  [ -z "$kept" ] || echo "Kept, because they were changed after installing:$kept (in $home/$presets_rel)."
}

# Everything made so far is taken back when an installation stops half-way.
stage_vst3=""
stage_lv2=""
stage_presets=""
made_folders=""
committing=""
take_back() {
  for s in "$stage_vst3" "$stage_lv2" "$stage_presets"; do
    [ -z "$s" ] || rm -rf "$s"
  done
  printf '%s\n' "$made_folders" | while IFS= read -r d; do
    [ -z "$d" ] || rmdir "$d" 2>/dev/null
  done
}

# Whatever stops an installation half-way, the old installation is what is left.
undo_all() {
  [ -z "$committing" ] || undo_bundles
  take_back
}

stop_installing() {
  undo_all
  trap - EXIT INT TERM HUP
  refuse "$* The installation in $home is as it was."
}

# Each bundle: the stage folder beside it, its name, the folder it goes into.
each_bundle() {
  "$@" "$stage_vst3" Morvane.vst3 "$home/.vst3"
  "$@" "$stage_lv2" Morvane.lv2 "$home/.lv2"
  "$@" "$stage_lv2" Morvane-presets.lv2 "$home/.lv2"
}

# The old bundle renamed aside, the new one renamed in: the gap between is two renames.
put_bundle() {
  if [ -e "$3/$2" ] || [ -L "$3/$2" ]; then
    mv "$3/$2" "$1/$2.old" || stop_installing "Could not move $3/$2 aside."
  fi
  mv "$1/$2.part" "$3/$2" || stop_installing "Could not put $3/$2 in place."
}

# A bundle put in place comes out again, and the old one it replaced goes back.
undo_bundle() {
  [ -n "$1" ] && [ -d "$1" ] || return 0
  if [ ! -e "$1/$2.part" ] && [ -e "$3/$2" ]; then rm -rf "${3:?}/$2"; fi
  if [ -e "$1/$2.old" ] && [ ! -e "$3/$2" ]; then mv "$1/$2.old" "$3/$2"; fi
}
undo_bundles() { each_bundle undo_bundle; }

install() {
  preflight
  check_bundles_writable
  previous=$(previous_installation)

  # The folders made now, and those an earlier installation made, are ours to remove when empty.
  created=$(printf '%s\n' "$folders_rel" | while IFS= read -r rel; do
    if [ ! -e "$home/$rel" ] || printf '%s\n' "$previous" | grep -qxF -- "dir$tab-$tab$rel"; then
      printf 'dir\t-\t%s\n' "$rel"
    fi
  done)

  trap undo_all EXIT
  trap 'stop_installing "Stopped."' INT TERM HUP
  for rel in "$presets_rel" .lv2; do
    # mkdir -p makes the missing parents too; each one made is remembered, deepest first.
    d=$home/$rel
    missing=""
    while [ ! -e "$d" ]; do
      missing="$d
$missing"
      d=$(dirname "$d")
    done
    mkdir -p "$home/$rel" || stop_installing "Could not make $home/$rel."
    made_folders="$(printf '%s' "$missing" | sed '/^$/d' | sort -r)
$made_folders"
  done

  # The new copy, complete, beside each target before anything of the old one is touched.
  # Set only once mkdir has made them, so that a stop removes nothing it did not make.
  for rel in .vst3 .lv2 "$presets_rel"; do
    s=$home/$rel/.morvane-install-$$
    mkdir "$s" || stop_installing "Could not make $s."
    case $rel in
      .vst3) stage_vst3=$s ;;
      .lv2) stage_lv2=$s ;;
      *) stage_presets=$s ;;
    esac
  done
  # The staged bundles' names do not end in .vst3 or .lv2, so no host scanning now picks them up.
  cp -R "$here/Morvane.vst3" "$stage_vst3/Morvane.vst3.part" &&
    cp -R "$here/Morvane.lv2" "$stage_lv2/Morvane.lv2.part" &&
    cp -R "$here/Morvane-presets.lv2" "$stage_lv2/Morvane-presets.lv2.part" ||
    stop_installing "Copying the plug-ins failed."
  for f in "$here"/presets/vst3/*.vstpreset; do
    cp "$f" "$stage_presets/$(basename "$f")" || stop_installing "Copying the presets failed."
  done

  # Which factory presets go in: a file of that name the user has saved over stays theirs.
  placed=""
  kept=""
  manifest_body=$(printf '%s\n' "$bundles_rel" | while IFS= read -r rel; do printf 'bundle\t-\t%s\n' "$rel"; done)
  for f in "$stage_presets"/*.vstpreset; do
    name=$(basename "$f")
    rel=$presets_rel/$name
    target=$home/$rel
    new_sum=$(checksum "$f")
    old_sum=$(printf '%s\n' "$previous" | ENTRY=$rel awk -F "$tab" '$1 == "file" && $3 == ENVIRON["ENTRY"] { print $2; exit }')
    if [ -e "$target" ] || [ -L "$target" ]; then
      if [ ! -f "$target" ]; then
        kept="$kept \"$name\""
        continue
      fi
      current=$(checksum "$target")
      if [ "$old_sum" != "*" ] && [ "$current" != "$old_sum" ] && [ "$current" != "$new_sum" ]; then
        kept="$kept \"$name\""
        continue
      fi
    fi
    placed="$placed$name
"
    manifest_body="$manifest_body
file$tab$new_sum$tab$rel"
  done
  [ -z "$created" ] || manifest_body="$manifest_body
$created"
  mkdir -p "$stage_vst3/Morvane.vst3.part/Contents/Resources" &&
    {
      echo "# What Morvane's install.sh put in this home (paths from HOME): its --uninstall removes these"
      echo "# and nothing else. A preset is removed only while it still has the bytes written (CRC.length)."
      printf '%s\n' "$manifest_body"
    } >"$stage_vst3/Morvane.vst3.part/Contents/Resources/install-manifest.txt" ||
    stop_installing "Writing the list of installed files failed."

  # In place: if a bundle cannot be, the bundles already swapped go back.
  committing=yes
  each_bundle put_bundle
  committing=""
  # A rename over the old file: a host never sees a half-written preset.
  failed=$(printf '%s' "$placed" | while IFS= read -r name; do
    [ -z "$name" ] || mv -f "$stage_presets/$name" "$home/$presets_rel/$name" || echo "\"$name\""
  done)

  # A factory preset the earlier installation had and this package has not, unchanged, goes.
  printf '%s\n' "$previous" | while IFS="$tab" read -r kind sum path; do
    [ "$kind" = file ] || continue
    [ ! -e "$here/presets/vst3/$(basename "$path")" ] || continue
    target=$home/$path
    [ -f "$target" ] || continue
    if [ "$sum" = "*" ] || [ "$(checksum "$target")" = "$sum" ]; then rm -f "$target"; fi
  done

  made_folders=""
  take_back
  trap - EXIT INT TERM HUP
  count=$(printf '%s' "$placed" | grep -c .)
  echo "Morvane installed: $home/.vst3/Morvane.vst3, $home/.lv2/Morvane.lv2, $home/.lv2/Morvane-presets.lv2"
  echo "and $count factory presets in $home/$presets_rel (your own presets there are left as they are)."
  [ -z "$kept" ] || echo "Kept, because they were changed after installing:$kept (this package's copies are in $here/presets/vst3)."
  echo "What was installed is listed in $home/$manifest_rel; ./install.sh --uninstall removes only that."
  echo "Rescan plug-ins in your host."
  [ -z "$failed" ] || refuse "could not put the factory presets $(printf "%s " "$failed" | tr "\n" " ")in $home/$presets_rel"
}

if [ "$mode" = install ]; then install; else uninstall; fi
