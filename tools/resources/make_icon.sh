#!/usr/bin/env bash
# Makes the program's icons from one drawing, a small globe under stars on a 256 x 256 canvas:
#   resources/images/AppIcon.bmp ("AppIconBMP"): the window icon, drawn 8 times larger and
#     reduced to 32 x 32, a 24-bit uncompressed BMP (54-byte header and 3072 bytes of pixels);
#   resources/images/AppIcon.ico: the Windows executable's icon, the drawing at 256 x 256 and
#     reduced to 48, 32, 24 and 16 pixels (the sizes Explorer and the taskbar pick from).
set -euo pipefail
source "$(dirname "$0")/common.sh"

# The globe is centred at (128, 160).
drawing=(-size 256x256 gradient:'#0b1640-#02040d'
  -fill '#fff6d8' -stroke none
  -draw 'circle 36,34 36,43' -draw 'circle 128,18 128,24' -draw 'circle 232,96 232,102'
  -draw 'circle 22,112 22,117' -draw 'circle 82,58 82,62' -draw 'circle 160,50 160,54'
  -draw 'polygon 206,18 213,37 232,44 213,51 206,70 199,51 180,44 199,37'
  -fill '#1f6fd0' -stroke '#8fd3ff' -strokewidth 8 -draw 'circle 128,160 128,240'
  -stroke none -fill '#3f9d4a'
  -draw 'polygon 86,122 120,106 142,120 132,148 146,172 128,208 112,206 106,172 84,158 74,138'
  -draw 'polygon 158,110 194,122 202,156 182,154 170,134 152,128'
  -draw 'polygon 168,180 194,172 190,204 172,206')

out="$ORV_RESOURCES_DIR/images/AppIcon.bmp"
"$ORV_CONVERT" "${drawing[@]}" \
  -filter Box -resize 32x32 -alpha off -type TrueColor -define bmp:format=bmp3 -compress none \
  "BMP3:$out"
size=$(stat -c %s "$out")
if [ "$size" -ne 3126 ]; then
  echo "unexpected icon size $size (expected 3126 bytes)" >&2
  exit 1
fi
echo "wrote $out"

# The reductions with the same box filter as the window icon; the 256-pixel image is stored
# PNG-compressed (as Windows expects that size), without time stamps so that a second run gives
# the same bytes.
ico="$ORV_RESOURCES_DIR/images/AppIcon.ico"
sizes=()
for side in 48 32 24 16; do
  sizes+=('(' -clone 0 -filter Box -resize "${side}x${side}" ')')
done
"$ORV_CONVERT" "${drawing[@]}" -alpha off "${sizes[@]}" -depth 8 -define png:exclude-chunks=date,time "ICO:$ico"
echo "wrote $ico"
