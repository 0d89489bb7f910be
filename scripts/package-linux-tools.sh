#!/usr/bin/env bash
# Runs INSIDE the Debian 11 build root (scripts/package-linux.sh copies it there): builds the one
# build tool that Debian 11 ships too old, CMake (the build needs 3.25; Debian 11 has 3.18), from
# Debian 12's source package into PREFIX (scripts/package-linux.sh names it after this recipe).
# Built once per root; scripts/package-linux-deps.sh builds the libraries.
#
# Usage: package-linux-tools.sh MIRROR JOBS PREFIX
set -euo pipefail
MIRROR=$1
JOBS=$2
SOURCE_RELEASE=bookworm
PREFIX=$3
WORK=/build/tools
SOURCES=(cmake)

export DEBIAN_FRONTEND=noninteractive
# Beside this script: the fetching and the long-step helpers (scripts/lib.sh).
source "$(dirname "$0")/lib.sh"
LOGS=/build/logs/tools
orv_root_source_entries "$MIRROR" "$SOURCE_RELEASE" "$LOGS"

rm -rf "$WORK" "$PREFIX"
mkdir -p "$WORK"
cd "$WORK"
for source in "${SOURCES[@]}"; do orv_fetch_source "$WORK" "$LOGS/$source.fetch.log" "$source" >/dev/null; done
dir=$(orv_source_dir "$WORK" cmake)
cd "$dir"
# The bootstrap builds a small CMake of its own, which then configures the real build.
orv_step "tools: CMake: bootstrap" "$LOGS/cmake.log" ./bootstrap --prefix="$PREFIX" --parallel="$JOBS" \
  --no-qt-gui -- -DCMAKE_BUILD_TYPE=Release -DCMAKE_USE_OPENSSL=OFF -DBUILD_TESTING=OFF -DBUILD_CursesDialog=OFF
orv_step "tools: CMake: make" "$LOGS/cmake.log" make -j"$JOBS"
orv_step "tools: CMake: make install" "$LOGS/cmake.log" make install
echo "tools: done: CMake $(dpkg-parsechangelog -S Version)" >&2
