#!/usr/bin/env bash
# Makes the two head-up logos, our own artwork, lettered with the embedded Liberation Sans:
#   resources/images/Logo_ORV.png ("Logo_ORV"), 178 x 115: the word "Orvanta" under a small
#     emblem (a globe in an orbit ring with a star), a gold bar along the bottom;
#   resources/images/Logo_OCL.png ("Logo_OCL"), 330 x 150: a plain "OpenCL" text badge, the
#     word in a thin rounded frame with a blue bar under it.
# Both are drawn at twice their size on a transparent canvas and halved; the generator stores
# them as blue, green, red, alpha, bottom row first.
set -euo pipefail
source "$(dirname "$0")/common.sh"

font="$ORV_RESOURCES_DIR/fonts/LiberationSans-Regular.ttf"
png_options=(-strip -define png:exclude-chunks=date,time,gAMA,cHRM,sRGB,bKGD,iCCP,tEXt,zTXt,iTXt -quality 95)

"$ORV_CONVERT" -size 356x230 xc:none \
  -fill '#2a7bd8' -stroke '#9fdcff' -strokewidth 4 -draw 'circle 178,64 178,108' \
  -stroke none -fill '#45a852' \
  -draw 'polygon 150,40 176,30 190,42 182,62 192,80 176,100 166,98 162,78 146,66 140,52' \
  -draw 'polygon 196,36 214,46 218,70 204,66 198,52 190,46' \
  -fill none -stroke '#ffd36a' -strokewidth 5 -draw 'translate 178,64 rotate -20 ellipse 0,0 82,22 0,360' \
  -stroke none -fill '#fff6d8' -draw 'polygon 262,26 267,40 281,45 267,50 262,64 257,50 243,45 257,40' \
  -font "$font" -pointsize 66 -fill '#ffffff' -gravity north -annotate +0+120 'Orvanta' -gravity northwest \
  -fill '#ffd36a' -draw 'roundrectangle 60,206 296,216 5,5' \
  -resize 50% "${png_options[@]}" "PNG32:$ORV_RESOURCES_DIR/images/Logo_ORV.png"

"$ORV_CONVERT" -size 660x300 xc:none \
  -fill none -stroke '#e8eef7' -strokewidth 6 -draw 'roundrectangle 16,16 644,284 44,44' \
  -stroke none -font "$font" -pointsize 150 -fill '#ffffff' -gravity center -annotate +0-22 'OpenCL' \
  -gravity northwest -fill '#7cc4ff' -draw 'roundrectangle 120,238 540,252 7,7' \
  -resize 50% "${png_options[@]}" "PNG32:$ORV_RESOURCES_DIR/images/Logo_OCL.png"

echo "wrote $ORV_RESOURCES_DIR/images/Logo_ORV.png and Logo_OCL.png"
