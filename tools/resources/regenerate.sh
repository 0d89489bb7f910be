#!/usr/bin/env bash
# Makes every derived resource file again from its public source or drawing script; see
# resources/SOURCES.md. The results are byte for byte the committed files when the pinned
# packages and Debian's ImageMagick are the same.
set -euo pipefail
here="$(dirname "$0")"
for script in fetch_font fetch_fallback_fonts make_earthmap make_earthmap_bump make_icon make_logos; do
  bash "$here/$script.sh"
done
