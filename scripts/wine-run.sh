#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, in the build's own Wine prefix
# (build-win/wine, made on first use), without Wine's diagnostics on stderr.
#   scripts/wine-run.sh PROGRAM.exe [ARGUMENT]...
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$repo/build-win/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No menu entries, no file associations and no Mono or Gecko prompts: the prefix is for tests only.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}
exec wine "$@"
