#!/usr/bin/env bash
# Makes the desktop icon's pictures, packaging/icons/SIZExSIZE/varnplot.png
# for the sizes desktops ask for, from its drawing, packaging/icons/
# varnplot.svg: four isotherms round the outer corner of a wall, in the
# plot's colours, bold enough to be told apart at 16 pixels. Needs
# rsvg-convert (librsvg2-bin).
#   tools/make-icon.sh
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "packaging/icons/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" packaging/icons/varnplot.svg \
    --output "packaging/icons/${size}x${size}/varnplot.png"
  echo "packaging/icons/${size}x${size}/varnplot.png"
done
