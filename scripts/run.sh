#!/usr/bin/env bash
# Installs what is missing, builds Tonvale and starts it on the current desktop.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TONVALE_BUILD:-$root/build}
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTONVALE_TESTS=OFF -DTONVALE_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tonvale glasspane
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tonvale needs a graphical desktop, and none was found (DISPLAY is not set); to try it without one, run: xvfb-run -s '-screen 0 1024x768x24' $0"
  exit 1
fi
exec "$build/bin/tonvale" "$@"
