#!/usr/bin/env bash
# CPU time of a real-pace recording with the service's recorder (tonvale-record) against arecord
# on the same PCM, both through a private PulseAudio daemon with a null source, run side by side.
# Usage: compare_cpu.sh BUILD_DIR [SECONDS]   (goal: ratio <= 1.5)
set -euo pipefail
seconds=${2:-30}
source "$(dirname "$0")/../support/pulse-start.sh" "$1" tonvale-mci-cpu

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
