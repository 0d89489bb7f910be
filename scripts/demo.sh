#!/usr/bin/env bash
# The program's main job. For now: build it, print its version report and start it once
# (at this stage it ends right after starting its libraries).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/bootstrap.sh
BUILD_DIR=${BUILD_DIR:-build-release}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target orvanta_graphics

SLOT="$BUILD_DIR/slot"
mkdir -p "$SLOT"
cd "$SLOT"
"../src/orvanta_graphics" --version
if [ -n "${DISPLAY:-}" ]; then
  "../src/orvanta_graphics" "$@"
else
  xvfb-run -a "../src/orvanta_graphics" "$@"
fi
echo "log: $(pwd)/orvss_stderr.txt"
