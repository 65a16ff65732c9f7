#!/usr/bin/env bash
# Time from a Ctrl+Alt+R press (xdotool, on a private Xvfb) to the first captured sample of the
# real program (its test-only build, which answers the save dialog itself) recording through
# ALSA into a private PulseAudio daemon's null source. The first
# frames show in the recording's cache file once the first read of the capture returns; that
# read took its frames at real-time pace, so the first sample was taken that many frames before
# the file grew. The size is read once it holds still, so a write in progress is never counted.
# Median of RUNS presses (goal: under 50 ms).
# Usage: hotkey_latency.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-20}
[ "$runs" -ge 5 ] 2>/dev/null || runs=20
work=$(mktemp -d /tmp/tonvale-hotkey.XXXXXX)
source "$(dirname "$0")/../../scripts/services.sh"
cleanup() {
  stop_services
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home" "$work/cache"
start_pulseaudio "$work" || exit 1
export PULSE_SERVER="$TONVALE_TEST_PULSE_SERVER"
cat >"$work/asound.conf" <<CONF
pcm.default { type asym capture.pcm "source" playback.pcm "sink" }
pcm.source { type pulse device "testsrc" }
pcm.sink { type pulse device "testsink" }
CONF
export ALSA_CONFIG_PATH="$work/asound.conf"

start_xvfb "$work" || exit 1
export DISPLAY="$TONVALE_TEST_DISPLAY"

# The first stream after the daemon starts stalls for a while; keep that out of the figures.
arecord -q -D default -f S16_LE -r 44100 -c 2 -d 1 /dev/null

HOME="$work/home" XDG_CACHE_HOME="$work/cache" QT_QPA_PLATFORM=xcb TONVALE_SAVE_AS="$work/saved.wav" \
  TONVALE_STATE_FILE="$work/state" "$build/bin/tonvale-testable" >"$work/tonvale.log" 2>&1 &
service_pids+=("$!")

python3 - "$work" "$runs" "$(dirname "$0")/../mainwindow" <<'PY'
import glob, os, statistics, subprocess, sys, time
work, runs = sys.argv[1], int(sys.argv[2])
sys.path.insert(0, sys.argv[3])
from compare_program import settled_frames
cache = os.path.join(work, "cache", "tonvale")
state = os.path.join(work, "state")

def wait_for(test, limit=10.0):
    until = time.monotonic() + limit
    while not test():
        if time.monotonic() > until:
            raise SystemExit("timed out; state file:\n" + (open(state).read() if os.path.exists(state) else ""))
        time.sleep(0.0005)

def recordings():
    return set(glob.glob(os.path.join(cache, "recording-*.wav")))

wait_for(lambda: os.path.exists(state) and "window" in open(state).read())
time.sleep(1.0)
raw, first = [], []
for _ in range(runs):
    before = recordings()
    pressed = time.monotonic()
    subprocess.run(["xdotool", "key", "--delay", "0", "ctrl+alt+r"], check=True)
    wait_for(lambda: recordings() - before)
    (path,) = recordings() - before
    wait_for(lambda: settled_frames(path) > 0)
    grown = time.monotonic()
    frames = settled_frames(path)
    raw.append((grown - pressed) * 1000)
    first.append((grown - pressed - frames / 44100) * 1000)
    subprocess.run(["xdotool", "key", "--delay", "0", "ctrl+alt+s"], check=True)
    wait_for(lambda: not os.path.exists(path))
    time.sleep(0.3)

def line(name, values):
    print(f"{name}: median {statistics.median(values):.1f} ms (min {min(values):.1f}, max {max(values):.1f}, n={len(values)})")
line("key press to first frames in the recording file", raw)
line("key press to first captured sample", first)
print(f"goal: first captured sample under 50 ms: {'met' if statistics.median(first) < 50 else 'missed'}")
PY
