#!/bin/sh
# Debian's jalv (GTK) runs the bundle under JACK's dummy backend, as a producer's desktop would.
# Runs under the X display ./run test provides.
#   lv2-jalv.sh values BUNDLE URI       jalv's generic controls: Level is given on its control port
#                                       (-c), and jalv asks for the values with patch:Get at
#                                       start-up; the answers must carry that Level from the first
#                                       block and the other four defaults
#   lv2-jalv.sh fixed-size BUNDLE URI   jalv showing the plug-in's own window: its window's size
#                                       hints must pin it to one size (minimum = maximum), so the
#                                       user cannot stretch it
#   lv2-jalv.sh no-process BUNDLE URI   jalv showing the plug-in's own window, every execve of its
#                                       process and threads traced: opening the window starts no
#                                       other program (gsettings, dconf) inside the host
# Exits 77, which ctest reports as skipped, when jalv, JACK or the X tools are not installed.
set -eu
check=$1
bundle=$2
uri=$3
skipped=77

for tool in jalv.gtk3 jackd xprop xwininfo strace; do
  command -v "$tool" >/dev/null 2>&1 && continue
  echo "$tool is not installed (scripts/setup.sh installs it)"
  exit $skipped
done

work=$(mktemp -d)
server=morvane-test-$$
jack_pid=
jalv_pid=
cleanup() {
  [ -n "$jalv_pid" ] && kill -INT "$jalv_pid" 2>/dev/null || true
  [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A test stopped by a signal (a time-out, a cancelled run) still stops its JACK server: JACK refuses
# to start more once enough of them are left running.
trap 'exit 1' INT TERM HUP

export JACK_NO_AUDIO_RESERVATION=1 JACK_DEFAULT_SERVER=$server LC_ALL=C
. "$(dirname "$0")/lv2-path.sh"
use_built_lv2 "$bundle" "$work"
jackd --no-realtime -n "$server" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jack_pid=$!
# jack_wait comes with the server; without it, give the server a moment.
if command -v jack_wait >/dev/null 2>&1; then
  jack_wait --wait --timeout 60 >/dev/null 2>&1 || true
else
  sleep 2
fi

# Waits for jalv's window (titled with the plug-in's name) to be mapped and prints its id; 30 s is
# only a guard.
jalv_window() {
  window=
  deadline=$(($(date +%s) + 30))
  while [ -z "$window" ] && [ "$(date +%s)" -lt "$deadline" ]; do
    window=$(xwininfo -root -children 2>/dev/null | awk '/"Morvane"/ { print $1; exit }')
    [ -n "$window" ] || sleep 0.2
  done
  if [ -z "$window" ]; then
    echo "jalv showed no window; its log:" >&2
    cat "$work/jalv.log" >&2
    return 1
  fi
  echo "$window"
}

case "$check" in
  values)
    # The test waits for the five answers themselves, however long a busy machine takes to start
    # jalv (line-buffered, so that they show as they come); the minute only ends a run that would hang.
    stdbuf -oL jalv.gtk3 --generic-ui -c mvLevel=0.8 --dump "$uri" >"$work/jalv.log" 2>&1 &
    jalv_pid=$!
    deadline=$(($(date +%s) + 60))
    while [ "$(grep -cE 'patch:value' "$work/jalv.log")" -lt 5 ] && kill -0 "$jalv_pid" 2>/dev/null \
      && [ "$(date +%s)" -lt "$deadline" ]; do
      sleep 0.1
    done
    kill -INT "$jalv_pid" 2>/dev/null || true
    wait "$jalv_pid" 2>/dev/null || true
    jalv_pid=
    answers=$(grep -E "patch:(property|value)" "$work/jalv.log" | tr -d '\t' | paste -d ' ' - -)
    expected="patch:property <$uri:mvEnable> ; patch:value \"1.0\"^^xsd:float .
patch:property <$uri:mvLevel> ; patch:value \"0.80000001\"^^xsd:float .
patch:property <$uri:mvDrive> ; patch:value \"0.0\"^^xsd:float .
patch:property <$uri:mvHPF> ; patch:value \"0.0\"^^xsd:float .
patch:property <$uri:mvKey> ; patch:value \"0.80000001\"^^xsd:float ."
    if [ "$(printf '%s\n' "$answers" | head -5)" != "$expected" ]; then
      echo "jalv did not learn the five values with Level from its port; its log:"
      cat "$work/jalv.log"
      exit 1
    fi
    printf '%s\n' "$answers" | head -5
    ;;
  fixed-size)
    jalv.gtk3 "$uri" >"$work/jalv.log" 2>&1 &
    jalv_pid=$!
    window=$(jalv_window)
    hints=$(xprop -id "$window" WM_NORMAL_HINTS)
    minimum=$(printf '%s\n' "$hints" | sed -n 's/.*minimum size: //p')
    maximum=$(printf '%s\n' "$hints" | sed -n 's/.*maximum size: //p')
    printf '%s\n' "$hints"
    if [ -z "$minimum" ] || [ "$minimum" != "$maximum" ]; then
      echo "jalv lets the user resize the plug-in's window"
      exit 1
    fi
    ;;
  no-process)
    strace -f -qq -e trace=execve -o "$work/trace" jalv.gtk3 "$uri" >"$work/jalv.log" 2>&1 &
    jalv_pid=$!
    window=$(jalv_window)
    # The plug-in's own window is inside jalv's once it has drawn: a child window of our size.
    deadline=$(($(date +%s) + 30))
    until xwininfo -id "$window" -tree 2>/dev/null | grep -q ' 480x640+'; do
      [ "$(date +%s)" -lt "$deadline" ] || { echo "the plug-in's window did not open in jalv"; exit 1; }
      sleep 0.2
    done
    # jalv is strace's child; strace ends with it, its trace complete.
    pkill -INT -P "$jalv_pid" jalv.gtk3 || true
    wait "$jalv_pid" 2>/dev/null || true
    jalv_pid=
    if grep -E 'execve\("/usr/bin/(gsettings|dconf)"' "$work/trace"; then
      echo "opening the window started a settings tool inside jalv"
      exit 1
    fi
    echo "opening the window in jalv started no program"
    ;;
  *)
    echo "usage: $0 values|fixed-size|no-process BUNDLE URI" >&2
    exit 2
    ;;
esac
