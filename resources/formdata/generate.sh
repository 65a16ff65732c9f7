#!/bin/sh
# Writes GlassCut's design-time picture (its normal picture, faded) and the main window's stored
# form data ShapedForm.frd with the design-time tool. Usage: generate.sh BUILD-DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: generate.sh BUILD-DIR}
ninja -C "$build" tonvale_formdata_tool
/usr/bin/convert "$here/../custom/105.gif" -modulate 100,25 \
    -transparent 'rgb(190,190,190)' -transparent-color 'rgb(190,190,190)' "$here/GlassCutDesign.gif"
"$build/bin/tonvale_formdata" "$here/../custom" "$here/GlassCutDesign.gif" "$here/ShapedForm.frd"
echo "stored form data written to $here/ShapedForm.frd"
