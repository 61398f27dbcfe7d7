#!/usr/bin/env bash
# Makes the desktop icon, packaging/varnplot.png, from the program's own
# screen: the plot of the wall-corner example at its final pause, the corner
# of the grid where the isotherms bend, cut square and scaled to 256 x 256
# with whole pixels kept sharp. Needs a release build and ImageMagick.
#   tools/make-icon.sh [build/release/varnplot]
set -euo pipefail
cd "$(dirname "$0")/.."
prog=$(realpath "${1:-build/release/varnplot}")
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
(cd examples/wall-corner && printf '\n\n1\n0\n\n' |
  "$prog" --display=plain --snapshot-dir "$shots" >/dev/null)
# The 128 x 128 pixels of the 640 x 480 plot where the isotherms turn round
# the corner, each pixel doubled.
convert "$shots/005.png" -crop 128x128+152+150 +repage -filter point -resize 256x256 \
  -define png:exclude-chunks=date,time packaging/varnplot.png
echo "packaging/varnplot.png"
