#!/usr/bin/env bash
# Installs what tools/bench/redraw.sh needs beyond scripts/bootstrap.sh: the peer it measures the
# program against, glplanet (in Debian's xscreensaver-gl-extra). Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh

PACKAGES=(xscreensaver-gl-extra)
source scripts/lib.sh
orv_install_missing bootstrap-bench "${PACKAGES[@]}"
