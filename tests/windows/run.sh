#!/usr/bin/env bash
# The Windows stage: cross-builds the program and the simulator (scripts/build-windows.sh;
# the first run also cross-builds the dependencies, cached), makes a Wine prefix in the build
# tree, and runs tests/windows/test_WindowsProgram.cpp (built in the Linux tree BUILD_DIR, which
# also gives the Linux frame to compare with) on its own Xvfb. Exit code: the tests'.
set -euo pipefail
cd "$(dirname "$0")/../.."

BUILD_DIR=${BUILD_DIR:-build}
start=$(date +%s)
tree=$(bash scripts/build-windows.sh | tail -1)
echo "windows stage: cross build ready after $(( $(date +%s) - start )) s"
source scripts/lib.sh
orv_step "windows stage: building the test program" "$BUILD_DIR/windows-test-build.log" \
  cmake --build "$BUILD_DIR" --parallel "${JOBS:-8}" --target windows_test_WindowsProgram

export WINEPREFIX="$PWD/build-windows/wineprefix"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export ORV_WINE=/usr/lib/wine/wine64
export ORV_WINDOWS_PROGRAM="$tree/src/orvanta_graphics.exe"
export ORV_WINDOWS_SIMULATOR="$tree/tools/simulator/orv_simulator.exe"
export ORV_WINDOWS_PROBE="$tree/tests/windows/probe/orv_screensaver_probe.exe"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # A new prefix takes 15-20 s; it is kept in the build tree for the next run.
  DISPLAY= "$ORV_WINE" wineboot --init >/dev/null 2>&1 || true
  wineserver --wait || true
fi
export LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=${LP_NUM_THREADS:-2}
status=0
"$BUILD_DIR/tests/windows/windows_test_WindowsProgram" || status=$?
echo "windows stage: $(( $(date +%s) - start )) s in all"
exit $status
