#!/usr/bin/env bash
# Cross-builds the Windows VST3 and the programs that prove it into build-win/ with Debian's
# MinGW-w64. The image libraries the framework reads PNG and JPEG with, and Google Benchmark, are
# built first from Debian's own source packages (build-win/deps), once.
#   scripts/build-windows.sh [TARGET]...
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build-win
deps=$PWD/$build_dir/deps
prefix=$deps/prefix
toolchain=$PWD/cmake/MinGW.cmake
jobs=$(nproc 2>/dev/null || echo 2)
# The framework compiles the build's date into the plug-ins (__DATE__, __TIME__): the compiler takes
# it from here instead, the release's date from the changelog, so that a rebuild gives the same bytes.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l packaging/debian/changelog -STimestamp)}

# Unpacks the newest version of a Debian source package that the mirrors still serve.
fetch_source() {
  local package=$1 version
  mkdir -p "$deps/src"
  if compgen -G "$deps/src/$package-*/" >/dev/null; then
    return
  fi
  for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rV); do
    if (cd "$deps/src" && apt-get source -qq "$package=$version" >/dev/null 2>&1); then
      return
    fi
  done
  echo "build-windows: no source of $package could be fetched (are deb-src lines enabled?)" >&2
  exit 1
}

# Builds one CMake project of the sources for Windows and installs it into the prefix.
build_dependency() {
  local package=$1 marker=$prefix/.$1
  shift
  [ -e "$marker" ] && return
  fetch_source "$package"
  local source
  source=$(compgen -G "$deps/src/$package-*/" | head -n 1)
  cmake -S "$source" -B "$deps/build/$package" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS=-ffp-contract=off "$@" >/dev/null
  cmake --build "$deps/build/$package" -j "$jobs" >/dev/null
  cmake --install "$deps/build/$package" >/dev/null
  touch "$marker"
}

zlib=(-DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include)
build_dependency libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DSKIP_INSTALL_PROGRAMS=ON \
  -DSKIP_INSTALL_FILES=ON "${zlib[@]}"
build_dependency libjpeg-turbo -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
# The framework's loader reads the library's private declarations, which Debian's -dev package adds.
# It also includes the library inside a namespace of its own after windows.h, whose global `boolean`
# makes jconfig.h skip its typedef, so the namespace would have none: the typedef is made
# unconditional (the same unsigned char either way, so the library's interface is unchanged).
cp "$(compgen -G "$deps/src/libjpeg-turbo-*/" | head -n 1)jpegint.h" "$prefix/include/"
sed -i '/#ifndef __RPCNDR_H__/{N;N;s/#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif/\1/}' \
  "$prefix/include/jconfig.h"
grep -q '^typedef unsigned char boolean;' "$prefix/include/jconfig.h"
build_dependency benchmark -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
  -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DGIT_VERSION=0.0.0 # Debian's sources have no git

# The test programs are run under Wine as they are built (to list their tests); Wine makes its prefix
# on first use, which takes a while and which two programs at once would race for.
[ -e "$build_dir/wine/system.reg" ] || scripts/wine-run.sh wineboot --init >/dev/null 2>&1

targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
# Debian's framework package is found by its path; its juceaide is a Linux program, run as it is.
cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DMORVANE_WINDOWS_PREFIX="$prefix" \
  -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
  -DMORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
