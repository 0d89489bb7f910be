#!/usr/bin/env bash
# Installs what making and testing the Linux package needs on this machine (Debian 12), beside
# scripts/bootstrap.sh: mmdebstrap for the Debian roots, util-linux's unshare for running in
# them, binutils' readelf for the ELF check. Safe to run again.
set -euo pipefail

PACKAGES=(mmdebstrap debian-archive-keyring util-linux binutils git xz-utils)

source "$(dirname "$0")/lib.sh"
orv_install_missing bootstrap-package "${PACKAGES[@]}"
