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

# The savers: a picture behind the byte that picks the saver (0 PKM ...
# 12 PNG, then the text and other palette files in table order).
mkdir -p $seeds/save
n=0
for f in pkm lbm gif bmp pcx img sc pi1 pc1 cel kcf pal png jas gpl hex txt act; do
  { printf "\\$(printf %03o $n)"; cat $seeds/gif/im-f.gif; } > $seeds/save/im-f-as-$f
  n=$((n + 1))
done
{ printf '\014'; cat $seeds/png/nb-grey.png; } > $seeds/save/nb-grey-as-png
{ printf '\003'; cat $seeds/png/im-rgb.png; } > $seeds/save/im-rgb-as-bmp

# Input scripts: the documented example and every kind of step.
mkdir -p $seeds/script
printf 'key Return\ndrag left 100 100 300 200\nidle 2\nscreenshot line.png\nclose\nkey D\n' > $seeds/script/example
printf '# every step\nmove 10 20\npress left\nrelease left\nclick right 5 6\ndrag right 1 2 3 4 5\nkey Ctrl+Shift+Alt+F12\nkeydown #65\nkeyup KP+\ntype Hello, w\303\266rld!\nidle\nidle 3\ndump page.ppm\necho done\nfullscreen\nactive 0\nactive 1\ndrop a.png b.gif\nquit\n' > $seeds/script/every-step
printf 'key Return\nmove 700 -5\nkey ;\ntype a\n' > $seeds/script/edges

# The skin: the shipped one, and a small picture that is none.
mkdir -p $seeds/skin
cp data/Skin/Default.png $seeds/skin/shipped.png
cp $seeds/png/pil-grey.png $seeds/skin/small.png

# Fonts: a TrueType file of three glyphs made here, behind the byte that
# picks the size and anti-aliasing.
mkdir -p $seeds/font
{ printf '\020'; "$python" - <<'PY'
import struct, sys
def glyph(points):
    if not points: return b''
    xs=[p[0] for p in points]; ys=[p[1] for p in points]
    g=struct.pack('>hhhhh',1,min(xs),min(ys),max(xs),max(ys))
    g+=struct.pack('>H',len(points)-1)+struct.pack('>H',0)
    g+=bytes([1]*len(points))
    px=py=0; dx=b''; dy=b''
    for x,y in points:
        dx+=struct.pack('>h',x-px); dy+=struct.pack('>h',y-py); px,py=x,y
    g+=dx+dy
    if len(g)%2: g+=b'\0'
    return g
glyphs=[b'',glyph([(50,0),(50,700),(550,700),(550,0)]),glyph([(50,0),(300,700),(550,0)]),b'']
glyf=b''.join(glyphs)
offs=[0]
for g in glyphs: offs.append(offs[-1]+len(g))
loca=b''.join(struct.pack('>H',o//2) for o in offs)
n=len(glyphs)
head=struct.pack('>IIIIHHqqhhhhHHhhh',0x00010000,0x00010000,0,0x5F0F3CF5,0x000B,1000,0,0,0,0,600,700,0,8,2,0,0)
hhea=struct.pack('>Ihhhhhhhhhhhhhhhh',0x00010000,800,-200,0,600,50,50,550,1,0,0,0,0,0,0,0,n)
hhea=hhea[:-2]+struct.pack('>H',n)
maxp=struct.pack('>IHHHHHHHHHHHHHH',0x00010000,n,4,1,0,0,2,0,0,0,0,0,0,0,0)
hmtx=b''.join(struct.pack('>Hh',600,50) for _ in range(n))
cmapping={ord('V'):1,ord('e'):2,ord('m'):1,ord('r'):2,ord('a'):1,ord(' '):3,ord('?'):2}
codes=sorted(cmapping)
segs=[(c,c,(cmapping[c]-c)&0xFFFF) for c in codes]+[(0xFFFF,0xFFFF,1)]
sc=len(segs)
import math
sr=2*(2**int(math.log2(sc))); es=int(math.log2(sr//2)); rs=2*sc-sr
sub=struct.pack('>HHHHHHH',4,0,0,2*sc,sr,es,rs)
sub+=b''.join(struct.pack('>H',s[1]) for s in segs)+b'\0\0'
sub+=b''.join(struct.pack('>H',s[0]) for s in segs)
sub+=b''.join(struct.pack('>H',s[2]) for s in segs)
sub+=b''.join(struct.pack('>H',0) for s in segs)
sub=sub[:2]+struct.pack('>H',len(sub))+sub[4:]
cmap=struct.pack('>HHHHI',0,1,3,1,12)+sub
tables={b'cmap':cmap,b'glyf':glyf,b'head':head,b'hhea':hhea,b'hmtx':hmtx,b'loca':loca,b'maxp':maxp}
tags=sorted(tables)
nt=len(tags); sr=16*(2**int(math.log2(nt))); es=int(math.log2(sr//16)); rs=16*nt-sr
out=struct.pack('>IHHHH',0x00010000,nt,sr,es,rs)
offset=12+16*nt; body=b''
for t in tags:
    d=tables[t]; 
    out+=struct.pack('>4sIII',t,0,offset+len(body),len(d))
    body+=d+b'\0'*((4-len(d)%4)%4)
sys.stdout.buffer.write(out+body)
PY
} > $seeds/font/tiny.ttf

# --convert's words, one a line, in a directory of a.png, b.gif, c.pcx,
# d/e.bmp, d/f.png and not.png.
mkdir -p $seeds/convert
printf 'a.png\nout.gif' > $seeds/convert/one
printf -- '--format\nPKM\na.png\nb.gif\nd\n.' > $seeds/convert/into-directory
printf -- '--format\nbmp\nd\nout/' > $seeds/convert/folder
printf -- '--\n-a.png\nz.sc?' > $seeds/convert/dashes
printf 'not.png\nq.png\n-x' > $seeds/convert/refused
printf 'c.pcx\nq.kcf' > $seeds/convert/palette
