#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, starts
# what the tests need (scripts/services.sh: Xvfb, a private PulseAudio daemon, PipeWire's ALSA
# plugin and a trial PipeWire server), runs every test through ctest and stops those services
# again by their pids.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TONVALE_TEST_BUILD:-$root/build-test}
mkdir -p "$build"

# Two runs on one build folder would rebuild, reconfigure and rediscover the tests under each other
# (ctest lists a test program's cases on its first run after a build, writing into the folder):
# a second run waits for the first to end.
exec {lock}>"$build/.test-run.lock"
if ! flock -n -x "$lock"; then
  echo "test.sh: waiting for the other run of scripts/test.sh on $build to end"
  flock -x "$lock"
fi

bash "$root/scripts/install-deps.sh" build test

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONVALE_SANITIZE=ON \
  -DTONVALE_TESTS=ON -DTONVALE_BENCHMARKS=ON -DTONVALE_WERROR=ON
# A sanitized compiler process takes up to 1 GiB: run no more of them than the free memory holds,
# so a busy or small machine builds slower instead of losing compilers to the OOM killer.
jobs=${TONVALE_BUILD_JOBS:-$(awk -v cores="$(nproc)" '/^MemAvailable:/ { j = int($2 / 1048576); if (j > cores) j = cores; if (j < 1) j = 1; print j }' /proc/meminfo)}
cmake --build "$build" -j "$jobs"

services=$(mktemp -d /tmp/tonvale-test.XXXXXX)
source "$root/scripts/services.sh"
cleanup() {
  stop_services
  rm -rf "$services"
}
trap cleanup EXIT

# What this run starts does not keep the lock, so that nothing left running holds it after the run.
start_xvfb "$services" {lock}>&-
start_pulseaudio "$services" {lock}>&- || echo "warning: real-pace sound tests will be skipped"
# PipeWire tests start servers of their own from the script this exports, since they kill them.
start_pipewire "$services" "$build/pipewire-alsa" {lock}>&-

export TONVALE_TEST_SERVICES="$services"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Each test gets a home, XDG folders and TMPDIR of its own under this (tests/support/isolated.sh).
export TONVALE_TEST_HOMES="$services/h"
chmod 711 "$services"

cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@" {lock}>&-
