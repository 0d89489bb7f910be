#!/usr/bin/env bash
# Makes resources/images/Earthmap.png ("Earthmap"): NASA's Blue Marble from Debian's
# marble-qt-data (2700 x 1350, public domain), resampled to 2048 x 1024 with a Lanczos filter.
# The picture keeps the source's layout (north at the top, longitude -180 = 180 at the left
# edge); the generator stores it bottom row first, so that texture row t = 0 is the south pole.
set -euo pipefail
source "$(dirname "$0")/common.sh"

orv_work_dir
orv_extract_package marble-qt-data 4:22.12.3-1
source_image="$ORV_WORK_DIR/root/usr/share/marble/data/maps/earth/bluemarble/bluemarble.jpg"
orv_check_sha256 "$source_image" 66992f97214d76aa2572050d4993d399ad193e0efa429fdb9975a51ba04bff52
# No time stamps or colour chunks: the same source gives the same file.
"$ORV_CONVERT" "$source_image" -filter Lanczos -resize '2048x1024!' -strip \
  -define png:exclude-chunks=date,time,gAMA,cHRM,sRGB,bKGD,iCCP,tEXt,zTXt,iTXt -quality 95 \
  "PNG24:$ORV_RESOURCES_DIR/images/Earthmap.png"
echo "wrote $ORV_RESOURCES_DIR/images/Earthmap.png"
