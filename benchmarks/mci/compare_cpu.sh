#!/usr/bin/env bash
# CPU time of a real-pace recording with the service's recorder (tonvale-record) against arecord
# on the same PCM, both through a private PulseAudio daemon with a null source, run side by side.
# Usage: compare_cpu.sh BUILD_DIR [SECONDS]   (goal: ratio <= 1.5)
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-30}
work=$(mktemp -d /tmp/tonvale-mci-cpu.XXXXXX)
pulse_pid=""
cleanup() {
  if [ -n "$pulse_pid" ]; then kill "$pulse_pid" 2>/dev/null || true; wait "$pulse_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/pulse"
HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/pa.sock" \
  -L "module-null-sink sink_name=testsink rate=44100 channels=2" \
  -L "module-null-source source_name=testsrc rate=44100 channels=2 max_latency_msec=20" \
  >"$work/pulse.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 100); do [ -S "$work/pulse/pa.sock" ] && break; sleep 0.05; done
[ -S "$work/pulse/pa.sock" ] || { echo "PulseAudio did not start"; cat "$work/pulse.log"; exit 1; }

cat >"$work/asound.conf" <<CONF
pcm.default { type pulse }
CONF
export ALSA_CONFIG_PATH="$work/asound.conf" PULSE_SERVER="unix:$work/pulse/pa.sock" XDG_CACHE_HOME="$work/cache"

/usr/bin/time -f "%U %S %M" -o "$work/ours.time" "$build/bin/tonvale-record" "$seconds" "$work/ours.wav" &
ours=$!
/usr/bin/time -f "%U %S %M" -o "$work/arecord.time" arecord -q -D default -f S16_LE -r 44100 -c 2 -d "$seconds" "$work/arecord.wav" &
theirs=$!
wait "$ours" "$theirs"

read -r ou os om <"$work/ours.time"
read -r au as am <"$work/arecord.time"
echo "tonvale-record: user ${ou}s system ${os}s max RSS ${om} KiB, $(stat -c %s "$work/ours.wav") bytes"
echo "arecord:        user ${au}s system ${as}s max RSS ${am} KiB, $(stat -c %s "$work/arecord.wav") bytes"
awk -v o="$ou+$os" -v a="$au+$as" 'BEGIN { split(o, x, "+"); split(a, y, "+"); ot = x[1] + x[2]; at = y[1] + y[2];
  if (at < 0.01) at = 0.01; printf "CPU ratio (ours / arecord): %.2f (goal <= 1.5)\n", ot / at }'
