#!/usr/bin/env bash
# Builds an app version of the graphics program for one platform into dist/<platform>/ and
# prints that directory as its last line. Usage: scripts/package.sh [linux|windows]
# (default linux). Each platform has its own script, scripts/package-<platform>.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
platform=${1:-linux}
case "$platform" in
  linux | windows) ;;
  *)
    echo "package: unknown platform '$platform' (linux or windows)" >&2
    exit 2
    ;;
esac
script="scripts/package-$platform.sh"
if [ ! -f "$script" ]; then
  echo "package: no packaging for $platform in this tree ($script is missing)" >&2
  exit 2
fi
shift || true
exec bash "$script" "$@"
