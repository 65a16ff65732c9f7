#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, starts
# what the tests need (Xvfb, a private PulseAudio daemon), runs every test through ctest and
# stops those services again by their pids.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TONVALE_TEST_BUILD:-$root/build-test}
bash "$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONVALE_SANITIZE=ON \
  -DTONVALE_TESTS=ON -DTONVALE_BENCHMARKS=ON
cmake --build "$build" -j "$(nproc)"

services=$(mktemp -d /tmp/tonvale-test.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$services"
}
trap cleanup EXIT

# A private X server for the desktop tests.
exec 3< <(Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 1024x768x24 2>"$services/xvfb.log")
xvfb_pid=$!
pids+=("$xvfb_pid")
read -r -t 20 display <&3 || { echo "Xvfb did not start:"; cat "$services/xvfb.log"; exit 1; }
export TONVALE_TEST_DISPLAY=":$display"

# A private PulseAudio daemon with a null sink and a null source, for real-pace sound tests.
mkdir -p "$services/pulse"
HOME="$services/pulse" XDG_RUNTIME_DIR="$services/pulse" pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$services/pulse/pa.sock" \
  -L "module-null-sink sink_name=testsink rate=44100 channels=2" \
  -L "module-null-source source_name=testsrc rate=44100 channels=2 max_latency_msec=20" \
  >"$services/pulse.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do [ -S "$services/pulse/pa.sock" ] && break; sleep 0.05; done
if [ -S "$services/pulse/pa.sock" ]; then
  export TONVALE_TEST_PULSE_SERVER="unix:$services/pulse/pa.sock"
else
  echo "warning: the private PulseAudio daemon did not start; real-pace sound tests will be skipped"
  cat "$services/pulse.log" || true
fi

export TONVALE_TEST_SERVICES="$services"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR="$services/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
