#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, and nothing else.
# Optional groups add what some commands alone need: scripts/setup.sh fuzz | peer | ardour | windows
set -euo pipefail

packages=(
  juce-modules-source g++ cmake make pkg-config   # the framework, its CMake config and juceaide
  libgtest-dev libbenchmark-dev                     # tests and benchmarks
  xvfb xauth libxtst-dev x11-utils                  # an X server for the window tests; simulated clicks; size hints
  ca-certificates                                   # HTTPS for the update check
  openssl libssl-dev                                # the update-check tests' HTTPS endpoints and their certificate
  fonts-dejavu-core                                 # the artwork generator's lettering
  fonts-ipafont-gothic libfontconfig-dev            # Japanese glyphs the framework loads; their lookup
  locales                                           # the comma-decimal locale the tests make with localedef
  liblilv-dev lilv-utils lv2file lv2-dev sordi      # the LV2 tests' host library, Debian's LV2 hosts, validator
  jalv jackd2                                       # a GTK LV2 host and the JACK server it runs on
  libgtk2.0-dev                                     # a GTK2 host process (its X error handler ends the process)
  strace sox                                        # what a headless host's process connects to; its test signal
  dpkg-dev binutils lintian                         # the packages: shlibs, control, stripping, checks
)
for group in "$@"; do
  case "$group" in
    fuzz) packages+=(clang libclang-rt-14-dev) ;;  # libFuzzer and the sanitizer runtimes
    peer) packages+=(calf-plugins) ;;              # the bass plug-in ./run bench --peer measures against
    ardour) packages+=(ardour) ;;                  # Ardour 7 and its headless Lua tool, for the DAW session test
    # The Windows cross build: the compiler with posix threads, Wine to run what it builds, zlib and
    # GoogleTest's sources for it, zip for its package; libpng, libjpeg-turbo and Google Benchmark
    # come as Debian source packages (scripts/build-windows.sh), which needs deb-src lines.
    windows) packages+=(g++-mingw-w64-x86-64-posix wine wine64 libz-mingw-w64-dev googletest dpkg-dev zip unzip)
             windows_sources=yes ;;
    *) echo "setup: unknown package group $group" >&2; exit 2 ;;
  esac
done

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo -n)
export DEBIAN_FRONTEND=noninteractive

# Source lines beside each binary line of the machine's deb822 lists, in a list of their own.
if [ "${windows_sources:-}" = yes ] && ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ \
  && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  echo "enabling Debian source packages"
  for list in /etc/apt/sources.list.d/*.sources; do
    if [ -e "$list" ]; then sed 's/^Types: deb$/Types: deb-src/' "$list"; fi
  done | "${sudo[@]}" tee /etc/apt/sources.list.d/morvane-deb-src.sources >/dev/null
  if grep -qs '^deb ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list \
      | "${sudo[@]}" tee /etc/apt/sources.list.d/morvane-deb-src.list >/dev/null
  fi
  "${sudo[@]}" apt-get update -qq
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
