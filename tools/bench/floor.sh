#!/usr/bin/env bash
# The graphics program held against its floor: a minimal SDL2 + OpenGL 3.3 core program with the
# same window attributes, timers and wait loop (orv_bench_floor, floor.cpp), once only clearing
# and swapping ("clear") and once drawing geometry of the program's size ("draw"). The three run
# one after another, interleaved, for several rounds at each frame rate, each under one private
# X server, so that a load on the machine falls on all of them alike: only the ratios hold on a
# shared machine. Then the program's CPU use with its window unmapped, and covered by another
# window, against the same run shown.
#
#   tools/bench/floor.sh [--program PATH] [--simulator PATH] [--floor PATH] [--rounds N]
#                        [--seconds N] [--rates "20 1"]
#
# Per run: CPU per frame shown (process CPU time, all threads, over the frames presented in the
# measurement), the peak resident memory, the time from start to the first presented frame.
# Printed per round and as medians over the rounds, with program / floor ratios.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)

PROGRAM=""
SIMULATOR=""
FLOOR=""
ROUNDS=3
MEASURE_SECONDS=8
RATES="20 1"
while [ $# -gt 0 ]; do
  case "$1" in
    --program) PROGRAM=$(realpath "$2"); shift 2 ;;
    --simulator) SIMULATOR=$(realpath "$2"); shift 2 ;;
    --floor) FLOOR=$(realpath "$2"); shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --seconds) MEASURE_SECONDS=$2; shift 2 ;;
    --rates) RATES=$2; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "floor: unknown option $1" >&2; exit 2 ;;
  esac
done

if [ -z "$PROGRAM" ] || [ -z "$SIMULATOR" ] || [ -z "$FLOOR" ]; then
  bash "$ROOT/scripts/bootstrap.sh"
  BUILD_DIR=$(realpath -m "${BUILD_DIR:-$ROOT/build-release}")
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF >/dev/null
  cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target orvanta_graphics orv_simulator orv_bench_floor >/dev/null
  PROGRAM=${PROGRAM:-$BUILD_DIR/src/orvanta_graphics}
  SIMULATOR=${SIMULATOR:-$BUILD_DIR/tools/simulator/orv_simulator}
  FLOOR=${FLOOR:-$BUILD_DIR/tools/bench/orv_bench_floor}
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/orv-floor-XXXXXX")
XVFB_PID=""
SIM_PID=""
RUN_PID=""
stop_pid() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  stop_pid "$RUN_PID"
  stop_pid "$SIM_PID"
  stop_pid "$XVFB_PID"
  rm -rf "$WORK"
}
trap cleanup EXIT

cc -shared -fPIC -O2 -o "$WORK/first_frame.so" "$ROOT/tools/bench/first_frame.c" -ldl
cc -shared -fPIC -O2 -o "$WORK/frame_counter.so" "$ROOT/tests/support/frame_counter.c" -ldl

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
wait_for() {
  local end
  end=$(calc %.3f "$(now) + $2")
  until eval "$1"; do
    if [ "$(calc %d "($(now) > $end)")" -eq 1 ]; then return 1; fi
    sleep 0.01
  done
}
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
frames() { od -An -t u8 -N8 "$1" 2>/dev/null | tr -d ' ' || echo 0; }
TICKS=$(getconf CLK_TCK)

Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -noreset 9>"$WORK/display" >/dev/null 2>&1 &
XVFB_PID=$!
wait_for '[ -s "$WORK/display" ]' 20 || { echo "floor: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$WORK/display")"
export LIBGL_ALWAYS_SOFTWARE=1

# start_run NAME RATE: starts the program (in a fresh simulator slot) or a floor variant with the
# swap counters preloaded, and waits for its first frame. Sets RUN_PID, FIRST (seconds).
start_run() {
  local name=$1 rate=$2 dir="$WORK/$1-$2"
  rm -rf "$dir"
  mkdir -p "$dir"
  COUNTER="$dir/frames"
  local first_file="$dir/first"
  local start
  if [ "$name" = program ]; then
    "$SIMULATOR" --slot-dir "$dir" --fps "$rate" --user "Bench Volunteer" >"$dir/simulator.out" 2>&1 &
    SIM_PID=$!
    wait_for 'grep -qs "^ready" "$dir/simulator.out"' 20 || { echo "floor: simulator not ready" >&2; exit 1; }
    start=$(now)
    (cd "$dir" && exec env LD_PRELOAD="$WORK/first_frame.so $WORK/frame_counter.so" \
        ORV_BENCH_FIRST_FRAME="$first_file" ORV_FRAME_COUNTER="$COUNTER" "$PROGRAM") >"$dir/run.out" 2>&1 &
  else
    start=$(now)
    (cd "$dir" && exec env LD_PRELOAD="$WORK/first_frame.so $WORK/frame_counter.so" \
        ORV_BENCH_FIRST_FRAME="$first_file" ORV_FRAME_COUNTER="$COUNTER" "$FLOOR" --fps "$rate" "${name#floor-}") \
        >"$dir/run.out" 2>&1 &
  fi
  RUN_PID=$!
  if ! wait_for '[ -s "$first_file" ]' 120; then
    echo "floor: $name made no frame within 120 s:" >&2
    tail -n 20 "$dir/run.out" >&2 || true
    exit 1
  fi
  FIRST=$(calc %.3f "$(cat "$first_file") - $start")
}

# measure: CPU seconds and frames over MEASURE_SECONDS of the running process. Sets CPU, SHOWN.
measure() {
  local c0 c1 f0 f1
  c0=$(cpu_ticks "$RUN_PID"); f0=$(frames "$COUNTER")
  sleep "$MEASURE_SECONDS"
  c1=$(cpu_ticks "$RUN_PID"); f1=$(frames "$COUNTER")
  CPU=$(calc %.4f "($c1 - $c0) / $TICKS")
  SHOWN=$((f1 - f0))
}

stop_run() {
  PEAK_MIB=$(awk '/^VmHWM:/ {printf "%.1f", $2 / 1024}' "/proc/$RUN_PID/status")
  xdotool mousemove 640 512 key Escape >/dev/null 2>&1 || true
  if ! wait_for '! kill -0 "$RUN_PID" 2>/dev/null' 10; then kill "$RUN_PID" 2>/dev/null || true; fi
  wait "$RUN_PID" 2>/dev/null || true
  RUN_PID=""
  stop_pid "$SIM_PID"
  SIM_PID=""
}

echo "program: $PROGRAM"
echo "floor:   $FLOOR"
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), load $(cut -d' ' -f1-3 /proc/loadavg); Mesa software rendering under Xvfb"
echo "rounds: $ROUNDS, $MEASURE_SECONDS s measured per run after 2 s of settling"
RESULTS="$WORK/results"
: >"$RESULTS"
printf '%-5s %-6s %-12s %-16s %-10s %-12s %-10s\n' round rate run "CPU/frame (ms)" "frames/s" "peak (MiB)" "first (s)"
for ROUND in $(seq 1 "$ROUNDS"); do
  for RATE in $RATES; do
    # Rotate the order each round so that no run always follows the same one.
    case $((ROUND % 3)) in
      1) ORDER="program floor-clear floor-draw" ;;
      2) ORDER="floor-clear floor-draw program" ;;
      0) ORDER="floor-draw program floor-clear" ;;
    esac
    for NAME in $ORDER; do
      start_run "$NAME" "$RATE"
      sleep 2
      measure
      stop_run
      PER_FRAME=$(calc %.3f "($SHOWN > 0) ? 1000 * $CPU / $SHOWN : 0")
      printf '%-5s %-6s %-12s %-16s %-10s %-12s %-10s\n' "$ROUND" "$RATE/s" "$NAME" "$PER_FRAME" \
        "$(calc %.2f "$SHOWN / $MEASURE_SECONDS")" "$PEAK_MIB" "$FIRST"
      echo "$RATE $NAME $PER_FRAME $PEAK_MIB $FIRST $CPU" >>"$RESULTS"
    done
  done
done

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
pick() { awk -v r="$1" -v n="$2" -v c="$3" '$1 == r && $2 == n { print $c }' "$RESULTS" | median; }
echo
echo "medians over $ROUNDS rounds, and program / floor ratios:"
for RATE in $RATES; do
  P_CPU=$(pick "$RATE" program 3); C_CPU=$(pick "$RATE" floor-clear 3); D_CPU=$(pick "$RATE" floor-draw 3)
  P_MEM=$(pick "$RATE" program 4); C_MEM=$(pick "$RATE" floor-clear 4); D_MEM=$(pick "$RATE" floor-draw 4)
  P_FIRST=$(pick "$RATE" program 5); C_FIRST=$(pick "$RATE" floor-clear 5); D_FIRST=$(pick "$RATE" floor-draw 5)
  ratio() { calc %.2f "($2 > 0) ? $1 / $2 : 0"; }
  echo "$RATE/s: CPU per frame program $P_CPU ms, floor clear $C_CPU ms, floor draw $D_CPU ms;" \
    "program/draw floor $(ratio "$P_CPU" "$D_CPU"), program/clear floor $(ratio "$P_CPU" "$C_CPU")"
  echo "$RATE/s: peak program $P_MEM MiB, floor clear $C_MEM MiB, floor draw $D_MEM MiB;" \
    "program/draw floor $(ratio "$P_MEM" "$D_MEM")"
  echo "$RATE/s: first frame program $P_FIRST s, floor clear $C_FIRST s, floor draw $D_FIRST s;" \
    "program/draw floor $(ratio "$P_FIRST" "$D_FIRST")"
done

# Hidden: the same run shown, then with its window unmapped, shown again, then covered whole by
# another window (the X server reports it fully obscured), uncovered. Longer measurements: the
# hidden program's CPU time is a few clock ticks.
HIDDEN_SECONDS=$((MEASURE_SECONDS * 3))
hidden_figure() { # label cpu frames shown_cpu shown_frames
  echo "$RATE/s $1: CPU $(calc %.4f "$2 / $HIDDEN_SECONDS") cores ($3 frames in $HIDDEN_SECONDS s) against" \
    "$(calc %.4f "$4 / $MEASURE_SECONDS") cores shown ($5 frames in $MEASURE_SECONDS s): hidden/shown" \
    "$(calc %.4f "($4 > 0) ? ($2 / $HIDDEN_SECONDS) / ($4 / $MEASURE_SECONDS) : 0"); $AGAIN"
}
echo
for RATE in $RATES; do
  start_run program "$RATE"
  sleep 2
  measure
  SHOWN_CPU=$CPU; SHOWN_FRAMES=$SHOWN
  WINDOW=$(xdotool search --onlyvisible --pid "$RUN_PID" 2>/dev/null | head -n 1 || true)
  if [ -z "$WINDOW" ]; then
    echo "$RATE/s hidden: the program's window was not found" >&2
    stop_run
    continue
  fi
  SHOWN_SECONDS=$MEASURE_SECONDS
  MEASURE_SECONDS=$HIDDEN_SECONDS
  xdotool windowunmap --sync "$WINDOW"
  sleep 1
  measure
  MEASURE_SECONDS=$SHOWN_SECONDS
  xdotool windowmap --sync "$WINDOW"
  BEFORE=$(frames "$COUNTER")
  if wait_for '[ "$(frames "$COUNTER")" -gt "$BEFORE" ]' 10; then AGAIN="draws again when shown"; else AGAIN="NO frame within 10 s of being shown"; fi
  hidden_figure "unmapped" "$CPU" "$SHOWN" "$SHOWN_CPU" "$SHOWN_FRAMES"

  # A window over the whole screen, with no window manager to place it elsewhere.
  xmessage -geometry 1280x1024+0+0 -center "covering the program" >/dev/null 2>&1 &
  COVER_PID=$!
  sleep 2
  MEASURE_SECONDS=$HIDDEN_SECONDS
  measure
  MEASURE_SECONDS=$SHOWN_SECONDS
  BEFORE=$(frames "$COUNTER")
  stop_pid "$COVER_PID"
  if wait_for '[ "$(frames "$COUNTER")" -gt "$BEFORE" ]' 10; then AGAIN="draws again when uncovered"; else AGAIN="NO frame within 10 s of being uncovered"; fi
  hidden_figure "covered" "$CPU" "$SHOWN" "$SHOWN_CPU" "$SHOWN_FRAMES"
  stop_run
done
