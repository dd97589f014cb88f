#!/usr/bin/env bash
# ./run package: the Debian package (with its debug symbols beside it), the tarball with install.sh,
# the Windows zip from a proven Windows build, and SHA256SUMS, from the Release bundles and the
# factory presets written from them.
#   scripts/package.sh [--windows | --no-windows] [OUT_DIR]   (default build/package)
# The zip is made with --windows (the Windows build must be there), never with --no-windows, and
# otherwise only when the last full `./run test --windows` passed on the module as it is now (its
# stamp is newer than the module): a build-win/ left half-built by an interrupted build is not packed.
# Needs dpkg-dev (dpkg-shlibdeps, dpkg-gencontrol) and binutils; downloads nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

windows=auto
case "${1:-}" in
  --windows) windows=yes; shift ;;
  --no-windows) windows=no; shift ;;
esac
build_dir=${MORVANE_BUILD_DIR:-build}
windows_build_dir=${MORVANE_WINDOWS_BUILD_DIR:-build-win}
out=$(realpath -m "${1:-$build_dir/package}")
vst3_bundle=$build_dir/Morvane_artefacts/Release/VST3/Morvane.vst3
lv2_bundle=$build_dir/Morvane_artefacts/Release/LV2/Morvane.lv2
presets_tool=$build_dir/tools/morvane-presets/morvane-presets
maker=QUILLON-AUDIO

full_version=$(dpkg-parsechangelog -l packaging/debian/changelog -SVersion)
version=${full_version%-*}
grep -q "project(Morvane VERSION $version " CMakeLists.txt ||
  { echo "package: packaging/debian/changelog says $version, CMakeLists.txt another version" >&2; exit 1; }
# Every date in the packages is the changelog's, so the same tree packs to the same bytes.
export SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/debian/changelog -STimestamp)

windows_bundle=$windows_build_dir/Morvane_artefacts/Release/VST3/Morvane.vst3
windows_module=$windows_bundle/Contents/x86_64-win/Morvane.vst3
windows_stamp=$windows_build_dir/windows-suite-passed
case $windows in
  yes)
    [ -f "$windows_module" ] ||
      { echo "package: no Windows module at $windows_module (./run build --windows)" >&2; exit 1; } ;;
  auto)
    if [ -f "$windows_module" ] && [ -f "$windows_stamp" ] && [ "$windows_stamp" -nt "$windows_module" ]; then
      windows=yes
    else
      windows=no
      echo "Windows: no zip, the Windows build in $windows_build_dir has not passed ./run test --windows as it is"
    fi ;;
  no) ;;
esac

work=$out/work
rm -rf "$work"
mkdir -p "$work"
rm -f "$out"/*.deb "$out"/*.tar.gz "$out"/*.zip "$out/SHA256SUMS"

echo "== factory presets"
scripts/with-display.sh "$presets_tool" write "$vst3_bundle" "$lv2_bundle" "$work/presets" >/dev/null
scripts/with-display.sh "$presets_tool" check "$vst3_bundle" "$work/presets"

# The bundles as they ship: the plug-ins stripped, their symbols kept by build ID under `debug`.
#   stage_bundles VST3_DIR LV2_DIR DEBUG_DIR
stage_bundles() {
  local debug=$3
  cp -R "$vst3_bundle" "$1/"
  cp -R "$lv2_bundle" "$work/presets/lv2/Morvane-presets.lv2" "$2/"
  find "$1/Morvane.vst3" "$2/Morvane.lv2" -name '*.so' | sort | while read -r library; do
    local id
    id=$(readelf -n "$library" | awk '/Build ID:/ { print $3 }')
    mkdir -p "$debug/${id:0:2}"
    objcopy --only-keep-debug --compress-debug-sections "$library" "$debug/${id:0:2}/${id:2}.debug"
    chmod 0644 "$debug/${id:0:2}/${id:2}.debug"
    strip --remove-section=.comment --remove-section=.note --strip-unneeded "$library"
    chmod 0644 "$library"
  done
}

# The guide as one package's reader needs it: docs/GUIDE.md holds what differs between the packages
# (how to install, where the licence is) in blocks marked `<!-- package: deb tarball zip -->` up to
# `<!-- package: end -->`, and each package keeps only its own.
#   docs_into DIR deb|tarball|zip
docs_into() {
  mkdir -p "$1/images"
  awk -v package="$2" '
    BEGIN { keep = 1 }
    /^<!-- package: .* -->$/ {
      packages = $0
      sub(/^<!-- package: /, "", packages)
      sub(/ -->$/, "", packages)
      keep = packages == "end" || index(" " packages " ", " " package " ") > 0
      next
    }
    keep' docs/GUIDE.md >"$1/GUIDE.md"
  cp docs/images/*.png "$1/images/"
}

echo "== Debian package"
# The folders dpkg-shlibdeps and dpkg-gencontrol expect: debian/PACKAGE beside debian/control.
deb_root=$work/debian/morvane
dbg_root=$work/debian/morvane-dbgsym
doc=$deb_root/usr/share/doc/morvane
mkdir -p "$deb_root/usr/lib/vst3" "$deb_root/usr/lib/lv2" "$deb_root/usr/share/vst3/presets/$maker/Morvane" "$doc" \
  "$dbg_root/usr/lib/debug/.build-id" "$dbg_root/usr/share/doc"
stage_bundles "$deb_root/usr/lib/vst3" "$deb_root/usr/lib/lv2" "$dbg_root/usr/lib/debug/.build-id"
cp "$work"/presets/vst3/*.vstpreset "$deb_root/usr/share/vst3/presets/$maker/Morvane/"
docs_into "$doc" deb
cp packaging/debian/copyright "$doc/"
gzip -9n <packaging/debian/changelog >"$doc/changelog.Debian.gz"
ln -s morvane "$dbg_root/usr/share/doc/morvane-dbgsym"
find "$deb_root" "$dbg_root" -type d -exec chmod 0755 {} +
find "$deb_root" "$dbg_root" -type f -exec chmod 0644 {} +

cp packaging/debian/control packaging/debian/changelog "$work/debian/"
(
  cd "$work"
  dpkg-shlibdeps -Tdebian/morvane.substvars $(find debian/morvane -name '*.so' | sort)
  build_ids=$(find debian/morvane-dbgsym -name '*.debug' | sed 's|.*/\(..\)/\(.*\)\.debug$|\1\2|' | sort | tr '\n' ' ')
  for package in morvane morvane-dbgsym; do
    mkdir -p "debian/$package/DEBIAN"
    (cd "debian/$package" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
  done
  dpkg-gencontrol -pmorvane -Tdebian/morvane.substvars -Pdebian/morvane -fdebian/files
  dpkg-gencontrol -pmorvane-dbgsym -Pdebian/morvane-dbgsym -fdebian/files \
    -DBuild-Ids="${build_ids% }" -DAuto-Built-Package=debug-symbols
)
for package in morvane morvane-dbgsym; do
  chmod 0644 "$work/debian/$package/DEBIAN/"*
  dpkg-deb --root-owner-group -Zxz --build "$work/debian/$package" "$out/${package}_${full_version}_amd64.deb" >/dev/null
done

echo "== tarball"
name=Morvane-$version-linux-x86_64
tar_root=$work/tar/$name
mkdir -p "$tar_root/presets/vst3" "$work/tar-debug"
stage_bundles "$tar_root" "$tar_root" "$work/tar-debug"
cp "$work"/presets/vst3/*.vstpreset "$tar_root/presets/vst3/"
docs_into "$tar_root" tarball
cp LICENSE packaging/install.sh "$tar_root/"
chmod 0755 "$tar_root/install.sh"
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" -C "$work/tar" -cf - "$name" |
  gzip -9n >"$out/$name.tar.gz"

# The Windows zip: the bundle with its module stripped, the same presets (a .vstpreset names its
# class in text, the same on Windows), the guide, the licence and how to install.
if [ $windows = yes ]; then
  echo "== Windows zip"
  name=Morvane-$version-windows-x64
  zip_root=$work/zip/$name
  mkdir -p "$zip_root/presets"
  cp -R "$windows_bundle" "$zip_root/"
  x86_64-w64-mingw32-strip --strip-unneeded "$zip_root/Morvane.vst3/Contents/x86_64-win/Morvane.vst3"
  cp "$work"/presets/vst3/*.vstpreset "$zip_root/presets/"
  docs_into "$zip_root" zip
  cp LICENSE "$zip_root/"
  sed 's/$/\r/' packaging/windows/INSTALL.txt >"$zip_root/INSTALL.txt" # Windows line ends
  find "$zip_root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$work/zip" && find "$name" | LC_ALL=C sort | TZ=UTC zip -X -D -q -9 "$out/$name.zip" -@)
fi
(cd "$out" && sha256sum -- *.deb *.tar.gz $(find . -maxdepth 1 -name '*.zip' -printf '%f\n') >SHA256SUMS)
echo
ls -l "$out"/*.deb "$out"/*.tar.gz "$out/SHA256SUMS"
if [ $windows = yes ]; then ls -l "$out"/*.zip; fi
