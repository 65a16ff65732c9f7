# The private services the tests and benchmarks talk to, as bash functions for scripts/test.sh
# and the benchmark scripts to source: a private X server, a private PulseAudio daemon and a
# private headless PipeWire server. Each start_* function appends the pids it started to the
# array `service_pids` and exports what the tests read; stop_services stops them by those pids,
# newest first. Nothing here touches a service this script did not start.

service_pids=()

stop_services() {
  local i
  for ((i = ${#service_pids[@]} - 1; i >= 0; i--)); do kill "${service_pids[i]}" 2>/dev/null || true; done
  for ((i = ${#service_pids[@]} - 1; i >= 0; i--)); do wait "${service_pids[i]}" 2>/dev/null || true; done
  service_pids=()
}

# start_xvfb FOLDER: exports TONVALE_TEST_DISPLAY; fails with the server's log when it does not
# start.
start_xvfb() {
  local folder=$1 display
  exec 3< <(Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 1024x768x24 2>"$folder/xvfb.log")
  service_pids+=("$!")
  read -r -t 20 display <&3 || { echo "Xvfb did not start:"; cat "$folder/xvfb.log"; return 1; }
  export TONVALE_TEST_DISPLAY=":$display"
}

# start_pulseaudio FOLDER: a daemon with a null sink and two null sources: testsrc, capped at
# 20 ms for tests that need real pace, and testsrc_default at PulseAudio's default latency (blocks
# of about two seconds), as real inputs deliver. Exports TONVALE_TEST_PULSE_SERVER and
# TONVALE_TEST_PULSE_DEFAULT_SOURCE, or fails with the daemon's log when it does not start.
start_pulseaudio() {
  local folder=$1/pulse
  mkdir -p "$folder"
  HOME="$folder" XDG_RUNTIME_DIR="$folder" pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$folder/pa.sock" \
    -L "module-null-sink sink_name=testsink rate=44100 channels=2" \
    -L "module-null-source source_name=testsrc rate=44100 channels=2 max_latency_msec=20" \
    -L "module-null-source source_name=testsrc_default rate=44100 channels=2" \
    >"$1/pulse.log" 2>&1 &
  service_pids+=("$!")
  for _ in $(seq 100); do [ -S "$folder/pa.sock" ] && break; sleep 0.05; done
  if [ -S "$folder/pa.sock" ]; then
    export TONVALE_TEST_PULSE_SERVER="unix:$folder/pa.sock" TONVALE_TEST_PULSE_DEFAULT_SOURCE=testsrc_default
    return 0
  fi
  echo "the private PulseAudio daemon did not start:"
  cat "$1/pulse.log" || true
  return 1
}

# fetch_pipewire_alsa CACHE: prints the folder holding PipeWire's ALSA plugins. They come from the
# pipewire-alsa package of exactly the installed libpipewire's version, downloaded and unpacked
# into CACHE, never installed: on Debian 12 that package conflicts with pulseaudio and would make
# PipeWire the ALSA default of the whole machine.
fetch_pipewire_alsa() {
  local cache=$1 version plugin
  version=$(dpkg-query -W -f='${Version}' libpipewire-0.3-0 2>/dev/null) || return 1
  [ -n "$version" ] || return 1
  mkdir -p "$cache/$version"
  plugin=$(find "$cache/$version" -name libasound_module_pcm_pipewire.so -print -quit 2>/dev/null)
  if [ -z "$plugin" ]; then
    rm -f "$cache"/pipewire-alsa_*.deb
    if ! (cd "$cache" && apt-get download -qq "pipewire-alsa=$version" >/dev/null 2>&1); then
      # A machine whose package lists were never fetched knows no package to download.
      local sudo=""
      [ "$(id -u)" -eq 0 ] || sudo="sudo"
      $sudo apt-get update -qq >/dev/null 2>&1 || true
      (cd "$cache" && apt-get download -qq "pipewire-alsa=$version" >/dev/null 2>&1) || return 1
    fi
    dpkg-deb -x "$cache"/pipewire-alsa_*.deb "$cache/$version" || return 1
    plugin=$(find "$cache/$version" -name libasound_module_pcm_pipewire.so -print -quit)
  fi
  [ -n "$plugin" ] && dirname "$plugin"
}

# start_pipewire FOLDER CACHE: exports TONVALE_TEST_PIPEWIRE_SCRIPT (scripts/pipewire-instance.sh,
# for tests that start an instance of their own, since they kill it) and
# TONVALE_TEST_PIPEWIRE_PLUGIN_DIR once a trial instance has started and stopped.
start_pipewire() {
  local folder=$1/pw cache=$2 script plugins
  script=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/pipewire-instance.sh
  if ! plugins=$(fetch_pipewire_alsa "$cache"); then
    echo "warning: PipeWire's ALSA plugin could not be fetched; PipeWire tests will be skipped"
    return 0
  fi
  if ! bash "$script" start "$folder" "$plugins" >/dev/null; then
    echo "warning: a private PipeWire server did not start; PipeWire tests will be skipped"
    return 0
  fi
  bash "$script" stop "$folder"
  export TONVALE_TEST_PIPEWIRE_SCRIPT="$script" TONVALE_TEST_PIPEWIRE_PLUGIN_DIR="$plugins"
}
