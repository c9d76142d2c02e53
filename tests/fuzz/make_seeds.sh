#!/bin/sh
# Remakes the generated seeds under tests/fuzz/seeds/ from a 16 x 12 test
# picture: files written by Debian's tools (ImageMagick, netpbm, Pillow) and
# by Vemra itself.  Crash inputs kept as regression seeds are not touched.
# Usage: tests/fuzz/make_seeds.sh [path of the vemra executable]
set -eu
cd "$(dirname "$0")/../.."
vemra=${1:-build/vemra}
seeds=tests/fuzz/seeds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert=/usr/bin/convert  # ImageMagick's own
python=/usr/bin/python3

# An asymmetric picture in 5 colours, and a grey and a two-colour one.
/usr/bin/python3 - "$work" <<'PY'
import sys
d = sys.argv[1]
w, h = 16, 12
colors = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]
def c(x, y):
    if 3 <= x <= 5 and 1 <= y <= 10: return 1
    if 3 <= x <= 13 and 1 <= y <= 2: return 2
    if 3 <= x <= 10 and 5 <= y <= 6: return 3
    return 4 if (x + y) % 7 == 0 else 0
with open(d + "/f.ppm", "wb") as f:
    f.write(b"P6 %d %d 255\n" % (w, h))
    for y in range(h):
        for x in range(w):
            f.write(bytes(colors[c(x, y)]))
with open(d + "/mono.pbm", "wb") as f:
    f.write(b"P1 %d %d\n" % (w, h))
    for y in range(h):
        f.write((" ".join("1" if c(x, y) else "0" for x in range(w)) + "\n").encode())
PY
cd "$work"
"$convert" f.ppm f.png
"$convert" f.ppm -colorspace gray grey.pgm

run() { "$@" 2>/dev/null || echo "make_seeds: skipped: $*" >&2; }
ours() {  # ours TARGET NAME: Vemra's own save of the test picture
  mkdir -p "$OLDPWD/$seeds/$1"
  run "$OLDPWD/$vemra" --convert f.png "$2" >/dev/null && cp "$2" "$OLDPWD/$seeds/$1/vemra-$2"
}
put() {  # put TARGET FILE
  mkdir -p "$OLDPWD/$seeds/$1"
  [ -s "$2" ] && cp "$2" "$OLDPWD/$seeds/$1/$2" || true
}

ours pkm f.pkm
ours lbm f.lbm; ours lbm f.pbm
run ppmtoilbm f.ppm > nb-f.lbm; put lbm nb-f.lbm
run ppmtoilbm -24force f.ppm > nb-f24.lbm; put lbm nb-f24.lbm
ours gif f.gif
run "$convert" f.ppm im-f.gif; put gif im-f.gif
run "$convert" f.ppm -interlace GIF im-interlaced.gif; put gif im-interlaced.gif
run "$convert" f.ppm -transparent black im-transparent.gif; put gif im-transparent.gif
run "$convert" -delay 10 f.ppm grey.pgm im-two-frames.gif; put gif im-two-frames.gif
run pamtogif < grey.pgm > nb-grey.gif; put gif nb-grey.gif
ours bmp f.bmp
for d in 1 4 8 24; do run "$convert" f.ppm -depth 8 -type "$( [ $d = 24 ] && echo TrueColor || echo Palette)" -colors $((d == 1 ? 2 : 16)) "BMP3:im-f$d.bmp"; put bmp "im-f$d.bmp"; done
run "$convert" f.ppm -compress RLE BMP3:im-rle8.bmp; put bmp im-rle8.bmp
run "$convert" f.ppm BMP:im-v5.bmp; put bmp im-v5.bmp
run ppmtobmp -bpp 4 f.ppm > nb-f4.bmp; put bmp nb-f4.bmp
run ppmtobmp -windows -bpp 24 f.ppm > nb-f24.bmp; put bmp nb-f24.bmp
ours pcx f.pcx
run ppmtopcx f.ppm > nb-f.pcx; put pcx nb-f.pcx
run ppmtopcx -24bit f.ppm > nb-f24.pcx; put pcx nb-f24.pcx
run "$convert" f.ppm im-f.pcx; put pcx im-f.pcx
ours img f.img
ours sc f.sci
ours pi1 f.pi1
run ppmtopi1 f.ppm > nb-f.pi1; put pi1 nb-f.pi1
ours pc1 f.pc1
ours cel f.cel
ours kcf f.kcf
ours pal f.pal
ours png g.png
run pnmtopng grey.pgm > nb-grey.png; put png nb-grey.png
run "$convert" f.ppm -interlace PNG im-interlaced.png; put png im-interlaced.png
run "$convert" f.ppm PNG24:im-rgb.png; put png im-rgb.png
run "$convert" f.ppm -alpha on PNG32:im-rgba.png; put png im-rgba.png
run "$convert" mono.pbm PNG8:im-mono.png; put png im-mono.png
if "$python" -c 'import PIL' 2>/dev/null; then
  "$python" - <<'PY'
from PIL import Image
im = Image.open("f.ppm")
im.convert("P").save("pil-f.gif")
im.convert("P").save("pil-f.bmp")
im.save("pil-f24.bmp")
im.convert("P").save("pil-f.pcx")
im.convert("P").save("pil-f.png")
im.convert("L").save("pil-grey.png")
PY
  put gif pil-f.gif; put bmp pil-f.bmp; put bmp pil-f24.bmp; put pcx pil-f.pcx; put png pil-f.png; put png pil-grey.png
fi

# The settings and shortcut files: the shipped ones and the program's own writes.
cd "$OLDPWD"
mkdir -p $seeds/settings_read $seeds/settings_write $seeds/shortcuts $seeds/shortcuts_write $seeds/key_text
cp data/Vmr2Keyboard.ini $seeds/shortcuts/shipped.ini
head -c 4000 data/Vmr2Keyboard.ini > $seeds/shortcuts/start.ini
cp $seeds/shortcuts/start.ini $seeds/shortcuts_write/start.ini
printf '[MOUSE]\n\nX_sensitivity=3\n\n[MISCELLANEOUS]\nBackup = yes # keep old\nUndo_pages = 12 ; my note\n' > $seeds/settings_read/small.ini
printf '[mouse] ; options\nx_SENSITIVITY = 7\n[Menu]\nDark_color = 300,-5\n[LOADING]\nClear_palette=no\n' > $seeds/settings_read/cases.ini
cp $seeds/settings_read/*.ini $seeds/settings_write/
for t in "Ctrl+Shift+F1" "'a'" "Alt+Kpad0" "Shift+Ctrl+Alt+KpadMultiply" "'''" "F12 F1" "Escape+'+'"; do
  n=$(printf '%s' "$t" | cksum | cut -d' ' -f1)
  printf '%s' "$t" > $seeds/key_text/$n.txt
done
