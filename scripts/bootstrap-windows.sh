#!/usr/bin/env bash
# Installs what the Windows stage needs beyond scripts/bootstrap.sh: the MinGW-w64 cross
# compilers, Wine (64-bit), dpkg-dev for `apt-get source`, Ninja. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh

PACKAGES=(mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev ninja-build debian-archive-keyring)
source scripts/lib.sh
orv_install_missing bootstrap-windows "${PACKAGES[@]}"
