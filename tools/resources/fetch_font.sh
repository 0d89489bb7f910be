#!/usr/bin/env bash
# Copies the embedded font "FontSansSerif" and its licence from Debian's fonts-liberation2.
set -euo pipefail
source "$(dirname "$0")/common.sh"

orv_work_dir
orv_extract_package fonts-liberation2 2.1.5-1
font="$ORV_WORK_DIR/root/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
orv_check_sha256 "$font" 8d91388f1d3604b3b8ae0e3ee2d140e50cd6122f9214514f4aca772540a4076d
install -m 644 "$font" "$ORV_RESOURCES_DIR/fonts/LiberationSans-Regular.ttf"
# The licence part of Debian's copyright file, without its continuation-line markup.
awk '/^Files: debian/ {exit} NR >= 6' "$ORV_WORK_DIR/root/usr/share/doc/fonts-liberation2/copyright" |
  sed -e 's/^ //' -e 's/^\.$//' > "$ORV_RESOURCES_DIR/fonts/LICENSE-LiberationSans.txt"
echo "wrote $ORV_RESOURCES_DIR/fonts/LiberationSans-Regular.ttf and LICENSE-LiberationSans.txt"
