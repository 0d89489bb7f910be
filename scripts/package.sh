#!/usr/bin/env bash
# Builds an app version into dist/<platform>/ and prints its path as the last line.
# Usage: scripts/package.sh windows
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  windows) exec bash scripts/package-windows.sh ;;
  *) echo "usage: scripts/package.sh windows" >&2; exit 2 ;;
esac
