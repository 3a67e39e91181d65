#!/usr/bin/env bash
# Draws the programs' icons from their SVG sources in data/icons/: a PNG in each of the icon
# theme's sizes (data/icons/hicolor/SIZExSIZE/apps/NAME.png) and Mirabo's window icon
# (data/icons/mirabo.ico, 16, 32 and 48 pixels), which is built into the program, and Grabbit's
# (assets/AddIn/007Grabbit/grabbit.ico, the same sizes). The results
# are committed; run this after changing an SVG and look at them before committing.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert.
set -euo pipefail
icons=$(cd "$(dirname "$0")/../data/icons" && pwd)
for tool in rsvg-convert convert; do
  command -v "$tool" >/dev/null || { echo "icons: $tool missing" >&2; exit 1; }
done

sizes=(16 22 24 32 48 64 128 256)
for svg in "$icons"/*.svg; do
  name=$(basename "$svg" .svg)
  for size in "${sizes[@]}"; do
    mkdir -p "$icons/hicolor/${size}x${size}/apps"
    rsvg-convert --width "$size" --height "$size" "$svg" \
      --output "$icons/hicolor/${size}x${size}/apps/$name.png"
  done
done

# The window's icon list takes the 32 and 16 pixel pictures; 48 serves larger task bars.
convert "$icons"/hicolor/{16x16,32x32,48x48}/apps/mirabo.png "$icons/mirabo.ico"
# Grabbit's, for its window and its add-in button, lives with the add-in it ships as.
convert "$icons"/hicolor/{16x16,32x32,48x48}/apps/mirabo-grabbit.png \
  "$icons/../../assets/AddIn/007Grabbit/grabbit.ico"
echo "icons: drawn in $icons"
