#!/bin/sh
# Makes the set of real photographs on which the true-colour reduction is
# measured (build/reduction_compare --photos DIR): the nature photographs of
# Debian's mate-backgrounds package and the colour photographs among the
# sample pictures of python3-skimage, as 8-bit RGB PNG files in DIR.
# Needs apt-get (to download the two packages, nothing is installed) and
# ImageMagick's convert.  Usage: tools/photo_set.sh DIR
set -eu
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download -q mate-backgrounds python3-skimage >/dev/null)
for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$work/root"; done
nature=$work/root/usr/share/backgrounds/mate/nature
samples=$(find "$work/root" -path '*/skimage/data' -type d | head -n 1)
for f in "$nature"/*.jpg "$samples/astronaut.png" "$samples/chelsea.png" "$samples/coffee.png" \
         "$samples/motorcycle_left.png" "$samples/rocket.jpg"; do
  name=$(basename "$f")
  convert "$f" -strip -colorspace sRGB -depth 8 -type TrueColor "PNG24:$out/${name%.*}.png"
done
ls "$out"
