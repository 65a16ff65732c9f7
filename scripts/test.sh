#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, starts
# what the tests need (scripts/services.sh: Xvfb, a private PulseAudio daemon, PipeWire's ALSA
# plugin and a trial PipeWire server), runs every test through ctest and stops those services
# again by their pids.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TONVALE_TEST_BUILD:-$root/build-test}
mkdir -p "$build"

# Two runs on one build folder: one builds at a time, and a build that has work to do waits until
# no other run's tests are going, since it replaces the programs they start. Tests of two runs
# may go on side by side.
exec {build_lock}>"$build/.test-build.lock" {tests_lock}>"$build/.test-tests.lock"
take() { # take LOCK_FD -x|-s WHAT_WE_WAIT_FOR
  flock -n "$2" "$1" && return 0
  echo "test.sh: waiting for $3 in $build"
  flock "$2" "$1"
}
take "$build_lock" -x "another run's build"

bash "$root/scripts/install-deps.sh" build test

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONVALE_SANITIZE=ON \
  -DTONVALE_TESTS=ON -DTONVALE_BENCHMARKS=ON -DTONVALE_WERROR=ON
if ! cmake --build "$build" -- -n | grep -q '^ninja: no work to do'; then
  take "$tests_lock" -x "another run's tests to end before rebuilding the programs they start"
fi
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

# What this run starts keeps neither lock, so that nothing left running can hold them after it.
start_xvfb "$services" {build_lock}>&- {tests_lock}>&-
start_pulseaudio "$services" {build_lock}>&- {tests_lock}>&- || echo "warning: real-pace sound tests will be skipped"
# PipeWire tests start servers of their own from the script this exports, since they kill them.
start_pipewire "$services" "$build/pipewire-alsa" {build_lock}>&- {tests_lock}>&-

# PipeWire's plug-ins are fetched into the build folder, so the services start under the build's
# lock; the tests then hold theirs, shared with other runs' tests.
take "$tests_lock" -s "another run's build"
flock -u "$build_lock"

export TONVALE_TEST_SERVICES="$services"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Each test gets a home, XDG folders and TMPDIR of its own under this (tests/support/isolated.sh).
export TONVALE_TEST_HOMES="$services/h"
chmod 711 "$services"

cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@" {build_lock}>&- {tests_lock}>&-
