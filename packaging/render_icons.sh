#!/bin/sh
# Renders the hicolor PNG icons from the SVG. The PNGs are kept in the
# repository so that a build needs no SVG renderer; run this after changing
# the drawing (needs librsvg2-bin).
set -e
here="$(cd "$(dirname "$0")" && pwd)"
for size in 48 64 128; do
  rsvg-convert -w "$size" -h "$size" "$here/icons/org.kivra.Kivra.svg" \
    -o "$here/icons/org.kivra.Kivra-$size.png"
done
