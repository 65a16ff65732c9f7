#!/usr/bin/env bash
# CPU time of the play release (bench_playback_cpu, which also runs aplay on the same file right
# after it) through a private PulseAudio daemon with a null sink, so both keep real-time pace.
# Usage: compare_cpu.sh BUILD_DIR [SECONDS]   (goal: ratio <= 2)
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
work=$(mktemp -d /tmp/tonvale-play-cpu.XXXXXX)
pids=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/pulse"
HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/pa.sock" \
  -L "module-null-sink sink_name=testsink rate=44100 channels=2" \
  >"$work/pulse.log" 2>&1 &
pids="$!"
for _ in $(seq 100); do [ -S "$work/pulse/pa.sock" ] && break; sleep 0.05; done
[ -S "$work/pulse/pa.sock" ] || { echo "PulseAudio did not start"; cat "$work/pulse.log"; exit 1; }
export PULSE_SERVER="unix:$work/pulse/pa.sock"
# Playback ends on time only while someone reads the sink's monitor.
parec -d testsink.monitor --latency-msec=20 >/dev/null 2>&1 &
pids="$! $pids"

cat >"$work/asound.conf" <<CONF
pcm.default { type pulse }
CONF
export ALSA_CONFIG_PATH="$work/asound.conf" XDG_CACHE_HOME="$work/cache"
# The first stream after the daemon starts stalls for about two seconds; keep that out of both.
head -c 8820 /dev/zero | aplay -q -t raw -f S16_LE -r 44100 -c 2 -D default
"$build/bin/bench_playback_cpu" "$seconds"
