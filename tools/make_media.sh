#!/bin/sh
# Remakes the pictures the repository ships of the program itself: the
# packaged icons from the program's own pixel icon (16 and 32 pixels) and
# from packaging/icons/vemra.svg (the larger sizes, with rsvg-convert of
# Debian's librsvg2-bin), and the README's screenshots, which the program
# takes itself running docs/screenshots.vms without a display.
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)
cmake --build build -j "${VEMRA_JOBS:-4}" --target vemra icon_png

for size in 16 32; do build/icon_png $size packaging/icons/vemra-$size.png; done
if command -v rsvg-convert >/dev/null; then
  for size in 48 64 128 256; do
    rsvg-convert -w $size -h $size packaging/icons/vemra.svg -o packaging/icons/vemra-$size.png
  done
else
  echo "make_media: rsvg-convert is missing (apt-get install librsvg2-bin): larger icons kept" >&2
fi

# A program directory of its own, with the shipped files and default
# settings, so that the user's settings change nothing; the working
# directory holds what the file dialog lists.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/program" "$work/pictures"
cp build/vemra build/Vmr2Keyboard.ini "$work/program/"
cp -r build/Skin "$work/program/"
printf '[MISCELLANEOUS]\nOpening_message=no\n' > "$work/program/VMR2.INI"
build/icon_png 32 "$work/pictures/icon_of_the_program.png"
cp packaging/icons/vemra-256.png "$work/pictures/icon_large.png"
(cd "$work/pictures" && "$work/program/vemra" --script "$top/docs/screenshots.vms")
for shot in main help load; do cp "$work/pictures/screenshot-$shot.png" docs/; done
echo "make_media: icons in packaging/icons/, screenshots in docs/"
