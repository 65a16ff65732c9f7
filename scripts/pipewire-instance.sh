#!/usr/bin/env bash
# Starts and stops a private, headless PipeWire server with its session manager in a folder of
# the caller's, for tests that need a server they may kill. The server has two static nodes and
# no real device: "testsrc" (a 440 Hz sine) and "testsink" (a null sink).
#
#   pipewire-instance.sh start DIR [PLUGIN_DIR]   prints key=value lines: pipewire_pid,
#       wireplumber_pid, dbus_pid, server (the socket) and alsa_config (a file for
#       ALSA_CONFIG_PATH whose "default" PCM and control reach this server)
#   pipewire-instance.sh stop DIR                 stops what start started, by pid, newest first
#
# PLUGIN_DIR (or TONVALE_TEST_PIPEWIRE_PLUGIN_DIR) holds libasound_module_pcm_pipewire.so.
# DIR must be short: a unix socket path has at most 107 bytes, and pipewire exits past it.
# Exits 1 with the reason on stderr when the server cannot start.
set -uo pipefail

usage() {
  echo "usage: $0 start DIR [PLUGIN_DIR] | stop DIR" >&2
  exit 2
}

stop_instance() {
  local dir=$1 pid
  [ -f "$dir/pids" ] || return 0
  # Newest first: the session manager, then the server, then the bus.
  for pid in $(tac "$dir/pids"); do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $(tac "$dir/pids"); do
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.02
    done
    kill -9 "$pid" 2>/dev/null || true
  done
  rm -f "$dir/pids"
}

fail() {
  echo "pipewire-instance: $*" >&2
  stop_instance "$dir"
  exit 1
}

# Polls `$@` every 20 ms for up to 5 seconds.
wait_for() {
  for _ in $(seq 250); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.02
  done
  return 1
}

lists() { "$1" "$2" 2>/dev/null | grep -qx "$3"; }
names_node() { pw-metadata 0 "$1" 2>/dev/null | grep -q "\"name\":\"$2\""; }

[ $# -ge 2 ] || usage
command=$1
dir=$2
case "$command" in
  stop)
    stop_instance "$dir"
    exit 0
    ;;
  start) ;;
  *) usage ;;
esac

plugins=${3:-${TONVALE_TEST_PIPEWIRE_PLUGIN_DIR:-}}
[ -n "$plugins" ] && [ -f "$plugins/libasound_module_pcm_pipewire.so" ] \
  || { echo "pipewire-instance: no libasound_module_pcm_pipewire.so in '${plugins}'" >&2; exit 1; }
for program in pipewire wireplumber dbus-daemon pw-link pw-metadata; do
  command -v "$program" >/dev/null || { echo "pipewire-instance: $program is not installed" >&2; exit 1; }
done

mkdir -p "$dir/run" "$dir/cfg/pipewire/pipewire.conf.d" "$dir/cfg/wireplumber/main.lua.d" \
  "$dir/cfg/wireplumber/bluetooth.lua.d" "$dir/state" "$dir/home"
# pipewire does not make its runtime folder itself.
chmod 700 "$dir/run"
dir=$(cd "$dir" && pwd)
run=$dir/run
: >"$dir/pids"

cat >"$dir/cfg/pipewire/pipewire.conf.d/50-test-nodes.conf" <<'EOF'
context.spa-libs = { audiotestsrc = audiotestsrc/libspa-audiotestsrc }
context.objects = [
  { factory = adapter args = { factory.name = audiotestsrc node.name = "testsrc"
      media.class = "Audio/Source" audio.position = [ FL FR ] priority.session = 3000 } }
  { factory = adapter args = { factory.name = support.null-audio-sink node.name = "testsink"
      media.class = "Audio/Sink" audio.position = [ FL FR ] priority.session = 3000 } }
]
EOF
# WirePlumber 0.4 with its stock configuration and no session bus exits at once (status 70);
# without the device monitors and the portal it needs no bus. These files must sort before the
# stock 90-enable-all.lua, which reads the switches.
cat >"$dir/cfg/wireplumber/main.lua.d/80-test.lua" <<'EOF'
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
EOF
echo 'bluez_monitor.enabled = false' >"$dir/cfg/wireplumber/bluetooth.lua.d/80-test.lua"

cat >"$dir/asound.conf" <<EOF
pcm_type.pipewire { lib "$plugins/libasound_module_pcm_pipewire.so" }
ctl_type.pipewire { lib "$plugins/libasound_module_ctl_pipewire.so" }
pcm.!default { type pipewire server "$run/pipewire-0" playback_node "-1" capture_node "-1" }
ctl.!default { type pipewire server "$run/pipewire-0" }
EOF

# The daemons see only their own folders: no display, no outside session bus.
daemon_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u PULSE_SERVER -u ALSA_CONFIG_PATH
  XDG_RUNTIME_DIR="$run" PIPEWIRE_RUNTIME_DIR="$run" XDG_CONFIG_HOME="$dir/cfg" XDG_STATE_HOME="$dir/state"
  HOME="$dir/home")

"${daemon_env[@]}" setsid dbus-daemon --session --nofork --address="unix:path=$run/bus" \
  >"$dir/dbus.log" 2>&1 </dev/null &
echo $! >>"$dir/pids"
wait_for test -S "$run/bus" || fail "the session bus did not start: $(cat "$dir/dbus.log")"
daemon_env+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus")

"${daemon_env[@]}" setsid pipewire >"$dir/pipewire.log" 2>&1 </dev/null &
pipewire_pid=$!
echo "$pipewire_pid" >>"$dir/pids"
wait_for test -S "$run/pipewire-0" || fail "pipewire did not start: $(tail -5 "$dir/pipewire.log")"

"${daemon_env[@]}" setsid wireplumber >"$dir/wireplumber.log" 2>&1 </dev/null &
wireplumber_pid=$!
echo "$wireplumber_pid" >>"$dir/pids"

export PIPEWIRE_RUNTIME_DIR=$run XDG_RUNTIME_DIR=$run
wait_for lists pw-link -o testsrc:capture_FR || fail "no test source: $(tail -5 "$dir/pipewire.log")"
wait_for lists pw-link -i testsink:playback_FR || fail "no test sink: $(tail -5 "$dir/pipewire.log")"
wait_for names_node default.audio.source testsrc \
  || fail "wireplumber chose no default source: $(tail -5 "$dir/wireplumber.log")"
wait_for names_node default.audio.sink testsink || fail "wireplumber chose no default sink"
kill -0 "$wireplumber_pid" 2>/dev/null || fail "wireplumber exited: $(tail -5 "$dir/wireplumber.log")"

echo "pipewire_pid=$pipewire_pid"
echo "wireplumber_pid=$wireplumber_pid"
echo "dbus_pid=$(head -1 "$dir/pids")"
echo "server=$run/pipewire-0"
echo "alsa_config=$dir/asound.conf"
