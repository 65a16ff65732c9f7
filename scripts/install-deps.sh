#!/usr/bin/env bash
# install-deps.sh [SECTION...]: installs the Debian packages of the named sections that are
# missing. Sections: build (building and running Tonvale; always included), headless (an X server
# to try Tonvale on a machine without a display), test (what scripts/test.sh adds: the private
# X server, sound servers, session bus and the tools the tests drive), fuzz (clang 16 and
# libFuzzer's runtime, for the libFuzzer build). With no section it installs build.
# A new dependency goes into the one section that needs it.
set -euo pipefail

BUILD=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libasound2-dev libsndfile1-dev libsamplerate0-dev libfontconfig-dev libxcb1-dev libxcb-keysyms1-dev libxcb-shape0-dev libx11-dev libx11-xcb-dev
  # Running: sound through PulseAudio's ALSA plug-in, MP3 conversion, the skin's font, time zones,
  # and the window on Wayland (Qt's platform plugin).
  libasound2-plugins lame fonts-dejavu-core tzdata qt6-wayland
)
HEADLESS=(
  xvfb xauth
)
TEST=(
  libgtest-dev libgmock-dev libbenchmark-dev python3
  xvfb xauth xdotool x11-utils xterm openbox imagemagick desktop-file-utils
  pulseaudio pulseaudio-utils alsa-utils
  # A private PipeWire server for tests; its ALSA plugin is unpacked by scripts/services.sh, never
  # installed (on Debian 12 pipewire-alsa removes pulseaudio).
  pipewire-bin wireplumber dbus-daemon
  # Readers and encoders the saved files are checked and measured against.
  sox libsox-fmt-mp3 ffmpeg flac opus-tools
  lintian appstream
  python3-dbusmock
  dbus-session-bus-common at-spi2-core python3-pyatspi
  # A headless sway with XWayland and grim for the Wayland tests; their virtual-pointer helper is
  # built with libwayland's client and scanner.
  sway swaybg xwayland grim libwayland-dev libwayland-bin
)
FUZZ=(
  clang-16 libclang-rt-16-dev llvm-16
)

packages=("${BUILD[@]}")
for section in "$@"; do
  case $section in
  build) ;;
  headless) packages+=("${HEADLESS[@]}") ;;
  test) packages+=("${TEST[@]}") ;;
  fuzz) packages+=("${FUZZ[@]}") ;;
  *)
    echo "install-deps.sh: unknown section '$section' (build, headless, test, fuzz)" >&2
    exit 2
    ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi
