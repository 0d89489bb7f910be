#!/usr/bin/env bash
# Pictures of two builds' antialiasing side by side, under Mesa's software renderer: each program
# at its defaults beside a fresh simulator slot, in a 1024 x 768 window on a private X server; the
# screen is taken once the start hint has gone and the program is quiet. Writes into OUT_DIR:
#   NAME_A.png, NAME_B.png       the whole windows
#   side.png                     the Earth and the sky around it, A left, B right, 3 x larger
#   detail.png                   the Earth's rim, lines and points, A left, B right, 6 x larger
#
#   tools/bench/aa_pictures.sh PROGRAM_A SIMULATOR_A NAME_A PROGRAM_B SIMULATOR_B NAME_B OUT_DIR
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -eq 7 ] || { sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
OUT=$(realpath -m "$7")
mkdir -p "$OUT"
# The real ImageMagick tools, wherever a stand-in is first on the path.
IM_CONVERT=$(command -v convert-im6.q16 || command -v convert)

WORK=$(mktemp -d "${TMPDIR:-/tmp}/orv-aa-XXXXXX")
WORK_DIR=$WORK
source "$ROOT/scripts/lib.sh"
trap cleanup EXIT
cc -shared -fPIC -O2 -o "$WORK/swap_clock.so" "$ROOT/tools/bench/swap_clock.c" -ldl
figure() { od -An -t u8 -j $(($2 * 8)) -N8 "$1" 2>/dev/null | tr -d ' ' | grep . || echo 0; }

start_xvfb "$WORK/display" || { echo "aa_pictures: Xvfb did not start" >&2; exit 1; }
export LIBGL_ALWAYS_SOFTWARE=1

# shoot PROGRAM SIMULATOR NAME
shoot() {
  local dir="$WORK/$3"
  mkdir -p "$dir"
  "$2" --slot-dir "$dir" --width 1024 --height 768 --user "Picture Volunteer" >"$dir/simulator.out" 2>&1 &
  SIM_PID=$!
  wait_for 'grep -qs "^ready" "$dir/simulator.out"' 20 || { echo "aa_pictures: simulator not ready" >&2; exit 1; }
  (cd "$dir" && exec env LD_PRELOAD="$WORK/swap_clock.so" ORV_BENCH_SWAPS="$dir/swaps" "$1") >"$dir/run.out" 2>&1 &
  PROG_PID=$!
  wait_for '[ "$(figure "$dir/swaps" 0)" -gt 0 ]' 120 || { echo "aa_pictures: no frame from $3" >&2; exit 1; }
  # The start hint lasts ten seconds from the first frame.
  sleep 11
  local window
  window=$(xdotool search --pid "$PROG_PID" | head -n 1)
  import -window "$window" "$OUT/$3.png"
  stop_pid "$PROG_PID"
  PROG_PID=""
  stop_pid "$SIM_PID"
  SIM_PID=""
}

shoot "$(realpath "$1")" "$(realpath "$2")" "$3"
shoot "$(realpath "$4")" "$(realpath "$5")" "$6"
# The window's centre: the Earth, the grid and stars around it.
"$IM_CONVERT" \( "$OUT/$3.png" -crop 300x220+362+274 +repage -filter point -resize 300% \) \
  \( "$OUT/$6.png" -crop 300x220+362+274 +repage -filter point -resize 300% \) \
  -bordercolor grey50 -border 4 +append "$OUT/side.png"
"$IM_CONVERT" \( "$OUT/$3.png" -crop 120x80+430+300 +repage -filter point -resize 600% \) \
  \( "$OUT/$6.png" -crop 120x80+430+300 +repage -filter point -resize 600% \) \
  -bordercolor grey50 -border 4 +append "$OUT/detail.png"
echo "aa_pictures: $OUT/$3.png $OUT/$6.png $OUT/side.png $OUT/detail.png"
