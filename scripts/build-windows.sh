#!/usr/bin/env bash
# Cross-builds the program and the simulator for 64-bit Windows into build-windows/program/
# (the dependencies from scripts/build-windows-deps.sh, the resource generator from a small
# build for this machine in build-windows/host/). Prints the Windows build tree as the last line.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib.sh
bash scripts/bootstrap-windows.sh
JOBS=${JOBS:-8}
deps=$(bash scripts/build-windows-deps.sh | tail -1)

# The resource generator runs here, so it is built for this machine (it alone: no tests).
cmake -S . -B build-windows/host -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF >/dev/null
orv_step "build-windows: building the resource generator for this machine" "$PWD/build-windows/host.log" \
  cmake --build build-windows/host --parallel "$JOBS" --target orv_resource_generator

cmake -S . -B build-windows/program -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/x86_64-w64-mingw32.cmake" \
  -DCMAKE_PREFIX_PATH="$deps" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF \
  -DORV_HOST_RESOURCE_GENERATOR="$PWD/build-windows/host/resources/orv_resource_generator" >/dev/null
orv_step "build-windows: cross-building the program and the simulator" "$PWD/build-windows/program.log" \
  cmake --build build-windows/program --parallel "$JOBS"
echo "$PWD/build-windows/program"
