#!/bin/sh
# Redraws the artwork: builds tonvale_artwork, renders PNGs, turns them into the stored 24-bit
# BMPs (the skin and record bars also at twice the size, NAME@2x.bmp) and GIF89a pictures (grey
# 190,190,190 as the transparent index), then checks them and writes preview.png (not embedded).
#   resources/generate.sh [build-dir]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-res}
# The real ImageMagick; a different `convert` may come first on PATH.
convert=/usr/bin/convert

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build" --target tonvale_artwork

drawn=$(mktemp -d)
trap 'rm -rf "$drawn"' EXIT
"$build/bin/tonvale_artwork" render "$drawn"

mkdir -p "$here/bitmap" "$here/custom"
for name in TVSKIN RECORDBUTTONUP RECORDBUTTONDOWN RECORDBUTTONRECORDING; do
    for size in "" "@2x"; do
        "$convert" "$drawn/$name$size.png" -strip -type TrueColor "BMP3:$here/bitmap/$name$size.bmp"
    done
done
for id in 101 102 103 104 105 106 107 108 109 110 111 112; do
    "$convert" "$drawn/$id.png" -strip -dither None \
        -transparent 'rgb(190,190,190)' -transparent-color 'rgb(190,190,190)' "$here/custom/$id.gif"
done

"$build/bin/tonvale_artwork" preview "$here" "$drawn" "$here/preview.png"
echo "artwork written to $here/bitmap and $here/custom; look at $here/preview.png"
