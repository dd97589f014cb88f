#!/bin/sh
# Opening the window runs nothing else inside the host's process: no child process (a fork and
# exec on the host's thread, waited for), and no look at a desktop tool that could be started.
# The window opens through the VST3 view in a real X window and stays until its picture is taken;
# every execve and every file access of the host and its threads is traced.
#   window-starts-no-process.sh HOST_TOOL VST3_BUNDLE
# Needs an X display (scripts/with-display.sh gives one); exits 77 (skipped) without strace.
set -eu
host_tool=$1
vst3_bundle=$2
command -v strace >/dev/null 2>&1 || { echo "strace is not installed (scripts/setup.sh installs it)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
strace -f -qq -e trace=execve,%file -o "$work/trace" \
  "$host_tool" snapshot "$vst3_bundle" --out "$work/window.png" --wait 500 >"$work/output" 2>&1 || {
  echo "FAIL: the window did not open"; cat "$work/output"; exit 1; }
[ -s "$work/window.png" ] || { echo "FAIL: no picture of the window"; exit 1; }

# The first execve is the host's own start.
children=$(grep -c 'execve(' "$work/trace")
settings_tools=$(grep -cE '"/usr/bin/(gsettings|dconf)"' "$work/trace" || true)
if [ "$children" -ne 1 ] || [ "$settings_tools" -ne 0 ]; then
  echo "FAIL: the window started or looked for other programs:"
  grep -E 'execve\(|"/usr/bin/(gsettings|dconf)"' "$work/trace"
  exit 1
fi
echo "ok   the window opened, painted and started no process"
