#!/usr/bin/env bash
# Makes resources/images/EarthmapBump.png ("EarthmapBump") from NOAA's ETOPO5 grid in Debian's
# ferret-datasets (public domain); see make_earthmap_bump.py for the conversion.
set -euo pipefail
source "$(dirname "$0")/common.sh"

orv_work_dir
orv_extract_package ferret-datasets 7.6.0-5
grid="$ORV_WORK_DIR/root/usr/share/ferret-vis/data/etopo5.cdf"
orv_check_sha256 "$grid" 1455d5e5feebd183d0bef5538a750ca8a44801e1503f964df900831c224459ce
python3 "$(dirname "$0")/make_earthmap_bump.py" "$grid" "$ORV_RESOURCES_DIR/images/EarthmapBump.png"
