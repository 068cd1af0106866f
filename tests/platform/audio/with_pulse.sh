#!/bin/sh
# Runs a command against a private sound server: a PulseAudio daemon of its own in a temporary
# folder (never the user's), reached through PULSE_SERVER, stopped afterwards. Without the
# pulseaudio program the command runs without PULSE_SERVER and its server tests skip.
set -u
if ! command -v pulseaudio >/dev/null 2>&1; then
  WHZ04_TEST_PULSE= exec "$@"
fi
dir=$(mktemp -d /tmp/whz04-pulse.XXXXXX)
mkdir -p -m 0700 "$dir/run" "$dir/config" "$dir/home"
export XDG_RUNTIME_DIR="$dir/run" XDG_CONFIG_HOME="$dir/config" HOME="$dir/home"
unset DBUS_SESSION_BUS_ADDRESS
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
  -L "module-native-protocol-unix socket=$dir/pulse.sock auth-anonymous=1" \
  --log-target="file:$dir/pulse.log" &
pid=$!
export PULSE_SERVER="unix:$dir/pulse.sock" WHZ04_TEST_PULSE=1 WHZ04_TEST_PULSE_PID=$pid
tries=0
while [ ! -S "$dir/pulse.sock" ] && [ $tries -lt 100 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
"$@"
rc=$?
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
[ $rc -ne 0 ] && [ -f "$dir/pulse.log" ] && tail -n 20 "$dir/pulse.log" >&2
rm -rf "$dir"
exit $rc
