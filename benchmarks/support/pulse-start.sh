# shellcheck shell=bash
# The start the CPU comparison scripts share, sourced by them: the build folder in $build, a work
# folder in $work that goes at exit, a private PulseAudio daemon (scripts/services.sh) and an ALSA
# configuration whose default PCM is that daemon, with the cache folder in the work folder.
# Usage: source .../support/pulse-start.sh BUILD_DIR WORK_PREFIX
build=$(cd "$1" && pwd)
work=$(mktemp -d "/tmp/$2.XXXXXX")
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/services.sh"
cleanup() {
  stop_services
  rm -rf "$work"
}
trap cleanup EXIT

start_pulseaudio "$work" || exit 1
export PULSE_SERVER="$TONVALE_TEST_PULSE_SERVER"

cat >"$work/asound.conf" <<CONF
pcm.default { type pulse }
CONF
export ALSA_CONFIG_PATH="$work/asound.conf" XDG_CACHE_HOME="$work/cache"
