#!/usr/bin/env bash
# Installs what the Windows stage needs beyond scripts/bootstrap.sh: the MinGW-w64 cross
# compilers, Wine (64-bit), dpkg-dev for `apt-get source`, Ninja. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh

PACKAGES=(mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev ninja-build debian-archive-keyring)
missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=()
[ "$(id -u)" -ne 0 ] && SUDO=(sudo)
echo "bootstrap-windows: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Several builds may share the machine: one apt at a time.
apt() { "${SUDO[@]}" flock /tmp/orv-apt.lock apt-get "$@"; }
if ! apt install -y -q --no-install-recommends "${missing[@]}" >/dev/null 2>&1; then
  apt update -q
  apt install -y -q --no-install-recommends "${missing[@]}"
fi
