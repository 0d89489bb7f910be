#!/usr/bin/env bash
# Makes (once; cached) the minimal Debian roots the package is tried in and prints one line per
# root: "<release> <path>". Only what a desktop has for running a GL program: Mesa's GL driver
# and the X11 client libraries; nothing for developers, no SDL, no libxml2, no BOINC.
set -euo pipefail
source "$(dirname "$0")/../../scripts/debian-root.sh"

RUNTIME_PACKAGES=(
  libgl1 libglx-mesa0 libgl1-mesa-dri
  libx11-6 libx11-xcb1 libxext6 libxrandr2 libxi6 libxcursor1 libxfixes3 libxrender1 libxss1
  libxxf86vm1 libxinerama1
)

releases=("$@")
[ ${#releases[@]} -gt 0 ] || releases=(bullseye bookworm trixie)
pids=()
for release in "${releases[@]}"; do
  orv_debian_root "$release" minbase "${RUNTIME_PACKAGES[@]}" >"$ORV_LINUX_CACHE/roots/.$release.path" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
[ $status -eq 0 ] || exit 1
for release in "${releases[@]}"; do
  echo "$release $(cat "$ORV_LINUX_CACHE/roots/.$release.path")"
done
