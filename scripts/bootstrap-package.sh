#!/usr/bin/env bash
# Installs what making and testing the Linux package needs on this machine (Debian 12), beside
# scripts/bootstrap.sh: mmdebstrap for the Debian roots, util-linux's unshare for running in
# them, binutils' readelf for the ELF check. Safe to run again.
set -euo pipefail

PACKAGES=(mmdebstrap debian-archive-keyring util-linux binutils git xz-utils)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi
echo "bootstrap-package: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if ! "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}" >/dev/null 2>&1; then
  "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
  "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi
