#!/usr/bin/env bash
# CPU time of the play release (bench_playback_cpu, which also runs aplay on the same file right
# after it) through a private PulseAudio daemon with a null sink, so both keep real-time pace.
# Usage: compare_cpu.sh BUILD_DIR [SECONDS]   (goal: ratio <= 2)
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
work=$(mktemp -d /tmp/tonvale-play-cpu.XXXXXX)
source "$(dirname "$0")/../../scripts/services.sh"
cleanup() {
  stop_services
  rm -rf "$work"
}
trap cleanup EXIT

start_pulseaudio "$work" || exit 1
export PULSE_SERVER="$TONVALE_TEST_PULSE_SERVER"
# Playback ends on time only while someone reads the sink's monitor.
parec -d testsink.monitor --latency-msec=20 >/dev/null 2>&1 &
service_pids+=("$!")

cat >"$work/asound.conf" <<CONF
pcm.default { type pulse }
CONF
export ALSA_CONFIG_PATH="$work/asound.conf" XDG_CACHE_HOME="$work/cache"
# The first stream after the daemon starts stalls for about two seconds; keep that out of both.
head -c 8820 /dev/zero | aplay -q -t raw -f S16_LE -r 44100 -c 2 -D default
"$build/bin/bench_playback_cpu" "$seconds"
