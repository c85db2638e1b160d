#!/usr/bin/env bash
# Wraps a square PNG of at most 256 pixels in a Windows icon file (.ico), which may hold PNG images
# as they are, if they are 32-bit RGBA ones (ImageMagick makes it one):
#   scripts/png_to_ico.sh ICON.png ICON.ico
set -euo pipefail
ico=$2
png=$ico.rgba.png
convert "$1" PNG32:"$png"
# The PNG's width and height, big-endian at bytes 16-23 of its header.
width=$(od -An -tu1 -j16 -N4 "$png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
height=$(od -An -tu1 -j20 -N4 "$png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
size=$(stat -c %s "$png")
[ "$width" -le 256 ] && [ "$height" -le 256 ] || { echo "png_to_ico: $png is larger than 256x256" >&2; exit 1; }
byte() { printf "\\$(printf '%03o' "$1")"; }
le16() { byte $(($1 & 255)); byte $(($1 >> 8 & 255)); }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
{
  le16 0; le16 1; le16 1                       # reserved, type 1 (icon), one image
  byte $((width & 255)); byte $((height & 255)) # 0 stands for 256
  byte 0; byte 0                               # no palette, reserved
  le16 1; le16 32                              # planes, bits per pixel
  le32 "$size"; le32 22                        # the image's size, and where it starts
  cat "$png"
} > "$ico"
rm -f "$png"
