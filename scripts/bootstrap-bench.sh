#!/usr/bin/env bash
# Installs what tools/bench/redraw.sh needs beyond scripts/bootstrap.sh: the peer it measures the
# program against, glplanet (in Debian's xscreensaver-gl-extra). Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh

PACKAGES=(xscreensaver-gl-extra)
missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=()
[ "$(id -u)" -ne 0 ] && SUDO=(sudo)
echo "bootstrap-bench: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Several builds may share the machine: one apt at a time.
apt() { "${SUDO[@]}" flock /tmp/orv-apt.lock apt-get "$@"; }
if ! apt install -y -q --no-install-recommends "${missing[@]}" >/dev/null 2>&1; then
  apt update -q
  apt install -y -q --no-install-recommends "${missing[@]}"
fi
