#!/bin/sh
# Debian's jalv (GTK) runs the bundle under JACK's dummy backend, as a producer's desktop would, and
# asks for the parameters' values with patch:Get at start-up; the plug-in must answer each of the
# five with its default. Runs under the X display ./run test provides.
#   lv2-jalv.sh BUNDLE URI
# Exits 77, which ctest reports as skipped, when jalv or JACK is not installed.
set -eu
bundle=$1
uri=$2
skipped=77

for tool in jalv.gtk3 jackd; do
  command -v "$tool" >/dev/null 2>&1 && continue
  echo "$tool is not installed (scripts/setup.sh installs it)"
  exit $skipped
done

work=$(mktemp -d)
server=morvane-test-$$
jack_pid=
jalv_pid=
cleanup() {
  [ -n "$jalv_pid" ] && kill "$jalv_pid" 2>/dev/null || true
  [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export JACK_NO_AUDIO_RESERVATION=1 JACK_DEFAULT_SERVER=$server
jackd --no-realtime -n "$server" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jack_pid=$!
# jack_wait comes with the server; without it, give the server a moment.
if command -v jack_wait >/dev/null 2>&1; then
  jack_wait --wait --timeout 60 >/dev/null 2>&1 || true
else
  sleep 2
fi

# The generic controls: jalv's own window, which learns the values only from the answers. The
# test waits for the five answers themselves, however long a busy machine takes to start jalv; the
# minute only ends a run that would hang.
# jalv's output is line-buffered so that the answers show as they come.
LV2_PATH=$(dirname "$bundle"):/usr/lib/lv2 LC_ALL=C stdbuf -oL jalv.gtk3 --generic-ui --dump "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
deadline=$(($(date +%s) + 60))
while [ "$(grep -cE 'patch:value' "$work/jalv.log")" -lt 5 ] && kill -0 "$jalv_pid" 2>/dev/null \
  && [ "$(date +%s)" -lt "$deadline" ]; do
  sleep 0.1
done
kill -INT "$jalv_pid" 2>/dev/null || true
wait "$jalv_pid" 2>/dev/null || true

answers=$(grep -E "patch:(property|value)" "$work/jalv.log" | tr -d '\t' | paste -d ' ' - -)
expected="patch:property <$uri:mvEnable> ; patch:value \"1.0\"^^xsd:float .
patch:property <$uri:mvLevel> ; patch:value \"0.5\"^^xsd:float .
patch:property <$uri:mvDrive> ; patch:value \"0.0\"^^xsd:float .
patch:property <$uri:mvHPF> ; patch:value \"0.0\"^^xsd:float .
patch:property <$uri:mvKey> ; patch:value \"0.80000001\"^^xsd:float ."
if [ "$(printf '%s\n' "$answers" | head -5)" != "$expected" ]; then
  echo "jalv did not learn the five values; its log:"
  cat "$work/jalv.log"
  exit 1
fi
printf '%s\n' "$answers" | head -5
