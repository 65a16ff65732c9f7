#!/usr/bin/env bash
# Installs every Debian package Tonvale needs to build, run and test, skipping what is present.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libasound2-dev libsndfile1-dev libfontconfig-dev libxcb1-dev libxcb-keysyms1-dev libx11-dev libx11-xcb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-16 libclang-rt-16-dev llvm-16
  xvfb xauth xdotool x11-utils xterm openbox imagemagick desktop-file-utils
  pulseaudio pulseaudio-utils alsa-utils libasound2-plugins
  # A private PipeWire server for tests; its ALSA plugin is unpacked by scripts/services.sh, never
  # installed (on Debian 12 pipewire-alsa removes pulseaudio).
  pipewire-bin wireplumber dbus-daemon
  lame sox ffmpeg
  lintian appstream python3
  python3-dbusmock
  # The window on Wayland (Qt's platform plugin), and a headless sway with XWayland and grim for the
  # Wayland tests; their virtual-pointer helper is built with libwayland's client and scanner.
  qt6-wayland sway swaybg xwayland grim libwayland-dev libwayland-bin
  fonts-dejavu-core tzdata
  dbus-session-bus-common at-spi2-core python3-pyatspi
)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
