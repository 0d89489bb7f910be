#!/usr/bin/env bash
# The program's main job on an embedded default: builds the program and the science-application
# simulator (release), prepares a BOINC slot in the build tree, starts the simulator there (init
# data with a sample volunteer, the "OrvantaHS" status with a moving sky position) and starts the
# program in the slot. Options are passed to the program (e.g. --demo, --fullscreen).
# SEARCH=radio builds and shows the radio search's program (status "OrvantaRadio" with a power
# spectrum) instead of the gravitational-wave search's (SEARCH=gravity, the default).
#
# With a display the window opens and the demo ends when the program does (Escape or closing the
# window). With no display at all the program runs under a virtual X server for DEMO_SECONDS
# seconds (default 8); a screenshot is saved as a PNG and its path printed.
# The simulator is stopped when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

SEARCH=${SEARCH:-gravity}
case "$SEARCH" in
  gravity|radio) ;;
  *) echo "demo: SEARCH must be gravity or radio, not '$SEARCH'" >&2; exit 2 ;;
esac

bash scripts/bootstrap.sh
BUILD_DIR=$(realpath -m "${BUILD_DIR:-build-release}")
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF -DORV_SEARCH="$SEARCH" >/dev/null
source "$ROOT/scripts/lib.sh"
orv_step "demo: building the program and the simulator" "$BUILD_DIR/demo-build.log" \
  cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target orvanta_graphics orv_simulator
PROGRAM="$BUILD_DIR/src/orvanta_graphics"
SIMULATOR="$BUILD_DIR/tools/simulator/orv_simulator"

SLOT="$BUILD_DIR/slot"
rm -rf "$SLOT"
mkdir -p "$SLOT"

trap cleanup EXIT

# A sample volunteer whose credit grows a little at every update, and a search that sweeps the
# whole sky in two minutes.
"$SIMULATOR" --slot-dir "$SLOT" --user "Mira Castell" --team "Orvanta Team" \
  --user-credit 48211.5 --user-rac 312.75 --credit-step 0.25 \
  --wu-name "orv_demo_wu_0001" --sweep-seconds 120 --search "$SEARCH" >"$SLOT/simulator.out" 2>&1 &
SIM_PID=$!
wait_for 'grep -q "^ready" "$SLOT/simulator.out"' 20 || {
  echo "demo: the simulator did not start:" >&2
  cat "$SLOT/simulator.out" >&2
  exit 1
}

(cd "$SLOT" && "$PROGRAM" --version) | head -n 3

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  status=0
  (cd "$SLOT" && exec "$PROGRAM" "$@") || status=$?
  echo "log: $SLOT/orvss_stderr.txt"
  exit $status
fi

# No display: a virtual X server of our own, on the first free display number.
start_xvfb "$SLOT/display" || { echo "demo: Xvfb did not start" >&2; exit 1; }
export LIBGL_ALWAYS_SOFTWARE=1

(cd "$SLOT" && exec "$PROGRAM" "$@") >"$SLOT/program.out" 2>&1 &
PROG_PID=$!
sleep "${DEMO_SECONDS:-8}"
if ! kill -0 "$PROG_PID" 2>/dev/null; then
  status=0
  wait "$PROG_PID" || status=$?
  PROG_PID=""
  echo "demo: the program ended before the screenshot (exit code $status); log: $SLOT/orvss_stderr.txt" >&2
  exit $status
fi
SCREENSHOT="$BUILD_DIR/screenshot-$SEARCH.png"
# The program's window alone (found by its class, the executable's name); the screen otherwise.
WINDOW=$(xdotool search --onlyvisible --classname orvanta_graphics 2>/dev/null | head -n 1 || true)
import -window "${WINDOW:-root}" "$SCREENSHOT"

# End it as a volunteer would: Escape in the window.
xdotool mousemove 640 512 key Escape >/dev/null 2>&1 || true
status=0
if wait_for '! kill -0 "$PROG_PID" 2>/dev/null' 10; then
  wait "$PROG_PID" || status=$?
else
  echo "demo: the program did not end on Escape" >&2
  status=1
fi
PROG_PID=""
echo "log: $SLOT/orvss_stderr.txt"
echo "screenshot: $SCREENSHOT"
exit $status
