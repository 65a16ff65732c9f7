#!/usr/bin/env bash
# CPU time of the play release (bench_playback_cpu, which also runs aplay on the same file right
# after it) through a private PulseAudio daemon with a null sink, so both keep real-time pace.
# Usage: compare_cpu.sh BUILD_DIR [SECONDS]   (goal: ratio <= 2)
set -euo pipefail
seconds=${2:-60}
source "$(dirname "$0")/../support/pulse-start.sh" "$1" tonvale-play-cpu
# Playback ends on time only while someone reads the sink's monitor.
parec -d testsink.monitor --latency-msec=20 >/dev/null 2>&1 &
service_pids+=("$!")
# The first stream after the daemon starts stalls for about two seconds; keep that out of both.
head -c 8820 /dev/zero | aplay -q -t raw -f S16_LE -r 44100 -c 2 -D default
"$build/bin/bench_playback_cpu" "$seconds"
