#!/usr/bin/env bash
# run.sh [--headless] [TONVALE-ARGUMENTS...]: installs what building and running need and is
# missing, builds Tonvale and starts it on the current desktop; with --headless it also installs
# Xvfb and starts Tonvale on a private X server of its own, for a machine without a display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TONVALE_BUILD:-$root/build}
sections=(build)
headless=0
if [ "${1:-}" = "--headless" ]; then
  headless=1
  sections+=(headless)
  shift
fi
bash "$root/scripts/install-deps.sh" "${sections[@]}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTONVALE_TESTS=OFF -DTONVALE_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target tonvale glasspane
if ((headless)); then
  exec xvfb-run -a -s '-screen 0 1024x768x24' "$build/bin/tonvale" "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tonvale needs a graphical desktop, and none was found (DISPLAY is not set); to try it without one, run: bash $0 --headless"
  exit 1
fi
exec "$build/bin/tonvale" "$@"
