#!/usr/bin/env bash
# The real program against arecord and aplay, driven by its hot keys and Play button (see
# compare_program.py). run-all.sh repeats it, so each call makes one interleaved run.
# Usage: compare_program.sh BUILD_DIR [SECONDS]
set -euo pipefail
exec python3 "$(dirname "$0")/compare_program.py" "$1" "${2:-20}" --runs 1 --plays 20 --play-seconds 3
