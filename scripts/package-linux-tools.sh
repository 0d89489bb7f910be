#!/usr/bin/env bash
# Runs INSIDE the Debian 11 build root (scripts/package-linux.sh copies it there): builds the one
# build tool that Debian 11 ships too old, CMake (the build needs 3.25; Debian 11 has 3.18), from
# Debian 12's source package into /opt/orv-tools. Built once per root; scripts/package-linux-deps.sh
# builds the libraries.
#
# Usage: package-linux-tools.sh MIRROR JOBS
set -euo pipefail
MIRROR=$1
JOBS=$2
SOURCE_RELEASE=bookworm
PREFIX=/opt/orv-tools
WORK=/build/tools
SOURCES=(cmake)

export DEBIAN_FRONTEND=noninteractive
# A source entry of this root's own; the machine's apt sources stay as they are.
cat >/etc/apt/sources.list.d/orv-sources.list <<EOF
deb-src $MIRROR $SOURCE_RELEASE main
deb-src $MIRROR $SOURCE_RELEASE-updates main
deb-src ${MIRROR}-security $SOURCE_RELEASE-security main
EOF
apt-get update -q >/dev/null

rm -rf "$WORK" "$PREFIX"
mkdir -p "$WORK"
cd "$WORK"
for source in "${SOURCES[@]}"; do
  apt-get source -q "$source" >"$source.fetch.log" 2>&1 || { cat "$source.fetch.log" >&2; exit 1; }
done
# Source directory of a source package, e.g. "libsdl2-2.26.5+dfsg".
srcdir() {
  local dir
  dir=$(find "$WORK" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1)
  [ -n "$dir" ] || { echo "no source directory for $1" >&2; exit 1; }
  echo "$dir"
}
# Enters the source directory of a source package (fails the script when there is none).
enter() {
  local dir
  dir=$(srcdir "$1")
  cd "$dir"
}

log() { echo "deps: $*" >&2; }
# Runs the rest of the line with its output in $WORK/<name>.log, shown when it fails.
quiet() {
  local name=$1
  shift
  "$@" >>"$WORK/$name.log" 2>&1 || { tail -n 40 "$WORK/$name.log" >&2; exit 1; }
}

log "CMake"
enter cmake
quiet cmake ./bootstrap --prefix="$PREFIX" --parallel="$JOBS" --no-qt-gui -- \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_USE_OPENSSL=OFF -DBUILD_TESTING=OFF -DBUILD_CursesDialog=OFF
quiet cmake make -j"$JOBS"
quiet cmake make install

log "done: $(cd "$(srcdir cmake)" && dpkg-parsechangelog -S Version)"
