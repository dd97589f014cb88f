#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, and nothing else.
# Optional groups add what some commands alone need: scripts/setup.sh fuzz | peer | ardour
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
  dpkg-dev binutils lintian                         # the packages: shlibs, control, stripping, checks
)
for group in "$@"; do
  case "$group" in
    fuzz) packages+=(clang libclang-rt-14-dev) ;;  # libFuzzer and the sanitizer runtimes
    peer) packages+=(calf-plugins) ;;              # the bass plug-in ./run bench --peer measures against
    ardour) packages+=(ardour) ;;                  # Ardour 7 and its headless Lua tool, for the DAW session test
    *) echo "setup: unknown package group $group" >&2; exit 2 ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo -n)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
