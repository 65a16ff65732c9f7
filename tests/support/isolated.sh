#!/bin/sh
# isolated.sh ROOT COMMAND...: runs one test command (ctest's launcher for every test executable)
# with a home, XDG cache/config/data/state/runtime folders and a TMPDIR of its own, made fresh
# under ROOT (or under TONVALE_TEST_HOMES when the test run names one) and removed when the
# command ends, so that no test reads or writes the home of whoever runs it, nor leaves files in
# the shared temporary folder. The real home stays readable as TONVALE_TESTER_HOME.
set -eu
root=${TONVALE_TEST_HOMES:-$1}
shift
mkdir -p "$root"
# Short names keep the paths that programs show in their messages short.
dir=$(mktemp -d "$root/XXXXXX")
export TONVALE_TESTER_HOME="${TONVALE_TESTER_HOME:-${HOME:-}}"
export HOME="$dir/h"
export XDG_CACHE_HOME="$HOME/.cache" XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_STATE_HOME="$HOME/.local/state" XDG_RUNTIME_DIR="$dir/r" TMPDIR="$dir/t"
mkdir -p "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$HOME" "$XDG_RUNTIME_DIR"
# A test may hand a folder of its own to a helper running as another user (a compositor), which
# must be able to pass through to it.
chmod 711 "$root" "$dir"
status=0
"$@" || status=$?
# A program the test started and left running (one hung in its shutdown, say) would keep the test
# X server's hot keys or a sound server from the tests after it; everything the test started has
# this test's folder in its environment.
for environ in $(grep -l -F -s "$dir/" /proc/[0-9]*/environ 2>/dev/null); do
  pid=${environ#/proc/}
  pid=${pid%/environ}
  if [ "$pid" != "$$" ] && kill -0 "$pid" 2>/dev/null; then
    echo "isolated.sh: the test left $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)(pid $pid) running; ended it" >&2
    kill -9 "$pid" 2>/dev/null || true
  fi
done
rm -rf "$dir" 2>/dev/null || rm -rf "$dir" 2>/dev/null || true
exit "$status"
