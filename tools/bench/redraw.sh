#!/usr/bin/env bash
# What a frame drawn only on change saves, and what a frame costs beside a peer. At each window
# size, interleaved over several rounds under one private X server, at the preferences' frame
# rate (20 by default):
#   - "program": the graphics program at its defaults (roll stopped, a live status from the
#     simulator): CPU per second, frames presented per second; then the delay from a key press
#     (taken from SDL's queue) and from a status read (the BOINC update) to the next presented
#     frame; then with the roll on (key H), and during a right-button drag (zoom): CPU per frame
#     and frames per second;
#   - "always": the same program forced to draw every frame (ORV_BENCH_DRAW_EVERY_FRAME=1, read
#     by nothing but this measurement), at its defaults;
#   - "glplanet": the peer (Debian's xscreensaver-gl-extra) at the same size, with its delay
#     set for the same rate;
#   - "before" (with --before): another build of the program, measured as "program" is (the
#     code before drawing on change, say), in the same rotation;
#   - "threads-N" (with --threads "N ..."): the program measured as "program" is with
#     LP_NUM_THREADS=N, the software renderer's threads ("cores" for one per core, its own
#     default); these replace "program" and "always".
# Then medians over the rounds and the ratios the targets name: defaults/always CPU per second,
# roll and drag CPU per frame / glplanet's.
#
#   tools/bench/redraw.sh [--program PATH] [--simulator PATH] [--rounds N] [--seconds N]
#                         [--sizes "640x480 1024x768 1920x1080"] [--rate N] [--no-peer]
#                         [--before PATH --before-simulator PATH] [--threads "cores 1 2"]
#
# CPU is the process's CPU time (all threads, user and system); wake-ups are the context switches
# of all its threads (voluntary and not) a second; frames are counted by a preloaded library
# (swap_clock.c). Mesa's software renderer under Xvfb, on a screen large enough for the largest
# size. On a shared machine only the ratios mean anything.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)

PROGRAM=""
SIMULATOR=""
ROUNDS=2
MEASURE_SECONDS=8
SIZES="640x480 1024x768 1920x1080"
RATE=20
PEER=1
BEFORE=""
BEFORE_SIMULATOR=""
THREADS=""
while [ $# -gt 0 ]; do
  case "$1" in
    --program) PROGRAM=$(realpath "$2"); shift 2 ;;
    --simulator) SIMULATOR=$(realpath "$2"); shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    --seconds) MEASURE_SECONDS=$2; shift 2 ;;
    --sizes) SIZES=$2; shift 2 ;;
    --rate) RATE=$2; shift 2 ;;
    --no-peer) PEER=0; shift ;;
    --before) BEFORE=$(realpath "$2"); shift 2 ;;
    --before-simulator) BEFORE_SIMULATOR=$(realpath "$2"); shift 2 ;;
    --threads) THREADS=$2; shift 2 ;;
    -h|--help) sed -n '2,32p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "redraw: unknown option $1" >&2; exit 2 ;;
  esac
done

if [ -z "$PROGRAM" ] || [ -z "$SIMULATOR" ]; then
  bash "$ROOT/scripts/bootstrap.sh"
  BUILD_DIR=$(realpath -m "${BUILD_DIR:-$ROOT/build-release}")
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF -DORV_SEARCH=gravity >/dev/null
  cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target orvanta_graphics orv_simulator >/dev/null
  PROGRAM=${PROGRAM:-$BUILD_DIR/src/orvanta_graphics}
  SIMULATOR=${SIMULATOR:-$BUILD_DIR/tools/simulator/orv_simulator}
fi
GLPLANET=/usr/libexec/xscreensaver/glplanet
if [ "$PEER" = 1 ]; then
  bash "$ROOT/scripts/bootstrap-bench.sh"
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/orv-redraw-XXXXXX")
WORK_DIR=$WORK
source "$ROOT/scripts/lib.sh"
RUN_PID=""
trap 'stop_pid "$RUN_PID"; cleanup' EXIT

cc -shared -fPIC -O2 -o "$WORK/swap_clock.so" "$ROOT/tools/bench/swap_clock.c" -ldl

calc() { awk "BEGIN { printf \"$1\", $2 }"; }
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
# Context switches of all the process's threads so far.
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { s += $2 } END { print s + 0 }'; }
TICKS=$(getconf CLK_TCK)
# Field $2 (0-7, see swap_clock.c) of the counter file $1.
figure() { od -An -t u8 -j $(($2 * 8)) -N8 "$1" 2>/dev/null | tr -d ' ' | grep . || echo 0; }

# Large enough for the largest size; no window manager: the windows stay where they are put.
SCREEN=$(echo "$SIZES" | tr ' ' '\n' | awk -F x '{ if ($1 > w) w = $1; if ($2 > h) h = $2 }
  END { printf "%dx%d", (w + 0 > 2048) ? w : 2048, (h + 0 > 1200) ? h : 1200 }')
Xvfb -displayfd 9 -screen 0 "${SCREEN}x24" -nolisten tcp -noreset 9>"$WORK/display" >/dev/null 2>&1 &
XVFB_PID=$!
wait_for '[ -s "$WORK/display" ]' 20 || { echo "redraw: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$WORK/display")"
export LIBGL_ALWAYS_SOFTWARE=1
# The program centres its window on the screen: the pointer rests there for keys and drags.
CENTRE="$((${SCREEN%x*} / 2)) $((${SCREEN#*x} / 2))"

# start_run NAME WIDTH HEIGHT: the program (fresh simulator slot) or the peer, with the swap
# clock preloaded; waits for its first frame. Sets RUN_PID, SWAPS.
start_run() {
  local name=$1 width=$2 height=$3 dir="$WORK/$1-$2x$3"
  rm -rf "$dir"
  mkdir -p "$dir"
  SWAPS="$dir/swaps"
  if [ "$name" = glplanet ]; then
    # Its delay is the pause after each frame, in microseconds.
    (cd "$dir" && exec env LD_PRELOAD="$WORK/swap_clock.so" ORV_BENCH_SWAPS="$SWAPS" "$GLPLANET" -window \
        -geometry "${width}x${height}+0+0" -delay "$PEER_DELAY") >"$dir/run.out" 2>&1 &
  else
    local program=$PROGRAM simulator=$SIMULATOR
    [ "$name" = before ] && program=$BEFORE simulator=$BEFORE_SIMULATOR
    "$simulator" --slot-dir "$dir" --fps "$RATE" --width "$width" --height "$height" \
      --user "Bench Volunteer" >"$dir/simulator.out" 2>&1 &
    SIM_PID=$!
    wait_for 'grep -qs "^ready" "$dir/simulator.out"' 20 || { echo "redraw: simulator not ready" >&2; exit 1; }
    local always=()
    [ "$name" = always ] && always=(ORV_BENCH_DRAW_EVERY_FRAME=1)
    case "$name" in
      threads-cores) always=(LP_NUM_THREADS="$(nproc)") ;;
      threads-*) always=(LP_NUM_THREADS="${name#threads-}") ;;
    esac
    (cd "$dir" && exec env LD_PRELOAD="$WORK/swap_clock.so" ORV_BENCH_SWAPS="$SWAPS" "${always[@]}" "$program") \
      >"$dir/run.out" 2>&1 &
  fi
  RUN_PID=$!
  if ! wait_for '[ "$(figure "$SWAPS" 0)" -gt 0 ]' 120; then
    echo "redraw: $name made no frame within 120 s:" >&2
    tail -n 20 "$dir/run.out" >&2 || true
    exit 1
  fi
}

# measure SECONDS: CPU seconds, frames and wake-ups a second of the running process over that
# time. Sets CPU, SHOWN, WAKE.
measure() {
  local c0 c1 f0 f1 w0 w1
  c0=$(cpu_ticks "$RUN_PID"); f0=$(figure "$SWAPS" 0); w0=$(switches "$RUN_PID")
  sleep "$1"
  c1=$(cpu_ticks "$RUN_PID"); f1=$(figure "$SWAPS" 0); w1=$(switches "$RUN_PID")
  CPU=$(calc %.4f "($c1 - $c0) / $TICKS")
  SHOWN=$((f1 - f0))
  WAKE=$(calc %.1f "($w1 - $w0) / $1")
}

stop_run() {
  if [ "$1" = glplanet ]; then
    stop_pid "$RUN_PID"
  else
    xdotool mousemove $CENTRE key Escape >/dev/null 2>&1 || true
    wait_for '! kill -0 "$RUN_PID" 2>/dev/null' 10 || kill "$RUN_PID" 2>/dev/null || true
    wait "$RUN_PID" 2>/dev/null || true
  fi
  RUN_PID=""
  stop_pid "$SIM_PID"
  SIM_PID=""
}

# A right-button drag up and down over the window, a step every 20 ms, for about $1 seconds.
drag() {
  local steps=$(($1 * 50)) commands=(mousemove $CENTRE mousedown 3) i
  for ((i = 0; i < steps; ++i)); do
    if (((i / 25) % 2)); then commands+=(mousemove_relative -- 0 -2); else commands+=(mousemove_relative -- 0 2); fi
    commands+=(sleep 0.02)
  done
  xdotool "${commands[@]}" mouseup 3 >/dev/null 2>&1
}

RESULTS="$WORK/results"
: >"$RESULTS"
row() { printf '%-6s %-10s %-13s %-9s %-12s %-14s %-9s %-9s %s\n' "$@"; }
# note SIZE RUN STATE CPU FRAMES SECONDS: prints the line and keeps it for the medians.
note() {
  local per_second per_frame fps load
  load=$(cut -d' ' -f1 /proc/loadavg)
  per_second=$(calc %.4f "$4 / $6")
  per_frame=$(calc %.2f "($5 > 0) ? 1000 * $4 / $5 : 0")
  fps=$(calc %.2f "$5 / $6")
  row "$ROUND" "$1" "$2" "$3" "$per_second" "$per_frame" "$fps" "${WAKE:-0}" "$load"
  echo "$1 $2 $3 $per_second $per_frame $fps ${PEER_DELAY:-0} $load ${WAKE:-0}" >>"$RESULTS"
}

# A program's run (program or before): defaults, key and status delays, roll, drag.
program_states() {
  local size=$1 run=$2 keys=0 before
  # The status reads of the measurement alone, not those of the start (the first reads come
  # before the window can be seen); the largest delay is the run's.
  local reads0 sum0 missed0 reads sum largest missed
  reads0=$(figure "$SWAPS" 4); sum0=$(figure "$SWAPS" 5); missed0=$(figure "$SWAPS" 7)
  measure "$MEASURE_SECONDS"
  note "$size" "$run" defaults "$CPU" "$SHOWN" "$MEASURE_SECONDS"
  reads=$(($(figure "$SWAPS" 4) - reads0)); sum=$(($(figure "$SWAPS" 5) - sum0))
  largest=$(figure "$SWAPS" 6); missed=$(($(figure "$SWAPS" 7) - missed0))
  echo "$size $run status $(calc %.1f "($reads > 0) ? $sum / $reads / 1e6 : 0") $(calc %.1f "$largest / 1e6") $reads $missed" >>"$RESULTS"
  # Layer C off and on again, five times: each press must bring its frame.
  for keys in 1 2 3 4 5 6 7 8 9 10; do
    before=$(figure "$SWAPS" 1)
    xdotool mousemove $CENTRE key c >/dev/null 2>&1
    wait_for '[ "$(figure "$SWAPS" 1)" -gt "$before" ]' 5 || true
    echo "$size $run key $(calc %.1f "$(figure "$SWAPS" 2) / 1e6")" >>"$RESULTS"
    sleep 0.3
  done
  xdotool mousemove $CENTRE key h >/dev/null 2>&1
  sleep 1
  measure "$MEASURE_SECONDS"
  note "$size" "$run" roll "$CPU" "$SHOWN" "$MEASURE_SECONDS"
  xdotool mousemove $CENTRE key h >/dev/null 2>&1
  sleep 1
  drag "$MEASURE_SECONDS" &
  local drag_pid=$!
  sleep 0.5
  measure $((MEASURE_SECONDS - 1))
  note "$size" "$run" drag "$CPU" "$SHOWN" $((MEASURE_SECONDS - 1))
  wait "$drag_pid" 2>/dev/null || true
}

echo "program: $PROGRAM"
[ -n "$BEFORE" ] && echo "before: $BEFORE"
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), load $(cut -d' ' -f1-3 /proc/loadavg); Mesa software rendering under Xvfb"
echo "rate $RATE/s, $ROUNDS rounds, $MEASURE_SECONDS s per measurement after 2 s of settling"
row round size run state "CPU/s" "CPU/frame ms" "frames/s" "wakes/s" load
RUNS="program always"
[ -n "$THREADS" ] && RUNS=$(for t in $THREADS; do printf 'threads-%s ' "$t"; done)
[ "$PEER" = 1 ] && RUNS="$RUNS glplanet"
[ -n "$BEFORE" ] && RUNS="$RUNS before"
# The peer's pause after a frame, per size: first 80 % of the interval, then corrected by the
# frame rate it reached in its last run, so that it presents about as many frames as asked.
INTERVAL_US=$((1000000 / RATE))
for ROUND in $(seq 1 "$ROUNDS"); do
  for SIZE in $SIZES; do
    WIDTH=${SIZE%x*}
    HEIGHT=${SIZE#*x}
    # Rotate the order each round so that no run always follows the same one.
    set -- $RUNS
    ORDER=$(for ((i = 0; i < $#; ++i)); do k=$(((i + ROUND) % $# + 1)); echo "${!k}"; done)
    for NAME in $ORDER; do
      if [ "$NAME" = glplanet ]; then
        PEER_DELAY=$(awk -v s="$SIZE" -v i="$INTERVAL_US" '$1 == s && $2 == "glplanet" { d = $7; f = $6 }
          END { if (d == "") d = 0.8 * i; else if (f > 0) d += i - 1000000 / f; printf "%d", (d > 1000) ? d : 1000 }' "$RESULTS")
      fi
      start_run "$NAME" "$WIDTH" "$HEIGHT"
      sleep 2
      case "$NAME" in
        program | before | threads-*) program_states "$SIZE" "$NAME" ;;
        always) measure "$MEASURE_SECONDS"; note "$SIZE" always defaults "$CPU" "$SHOWN" "$MEASURE_SECONDS" ;;
        glplanet) measure "$MEASURE_SECONDS"; note "$SIZE" glplanet running "$CPU" "$SHOWN" "$MEASURE_SECONDS" ;;
      esac
      stop_run "$NAME"
    done
  done
done

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# pick SIZE RUN STATE COLUMN (4 CPU/s, 5 CPU/frame, 6 frames/s, 8 load, 9 wake-ups/s)
pick() { awk -v s="$1" -v r="$2" -v t="$3" -v c="$4" '$1 == s && $2 == r && $3 == t { print $c }' "$RESULTS" | median; }
ratio() { calc %.3f "($2 > 0) ? $1 / $2 : 0"; }
echo
echo "medians over $ROUNDS rounds (load: the median of the 1-minute load averages at those measurements):"
MEASURED="program"
[ -n "$BEFORE" ] && MEASURED="program before"
[ -n "$THREADS" ] && MEASURED=$(for t in $THREADS; do printf 'threads-%s ' "$t"; done)
for SIZE in $SIZES; do
  A_CPU=$(pick "$SIZE" always defaults 4)
  [ -z "$THREADS" ] && echo "$SIZE always drawing: $A_CPU cores at $(pick "$SIZE" always defaults 6) frames/s, load $(pick "$SIZE" always defaults 8)"
  P=$(pick "$SIZE" glplanet running 5)
  [ "$PEER" = 1 ] && echo "$SIZE glplanet: $P ms per frame at $(pick "$SIZE" glplanet running 6) frames/s, load $(pick "$SIZE" glplanet running 8)"
  for RUN in $MEASURED; do
    D_CPU=$(pick "$SIZE" "$RUN" defaults 4)
    ALWAYS_RATIO=""
    [ -z "$THREADS" ] && ALWAYS_RATIO="; $RUN/always $(ratio "$D_CPU" "$A_CPU")"
    echo "$SIZE $RUN defaults (at rest): $D_CPU cores at $(pick "$SIZE" "$RUN" defaults 6) frames/s," \
      "$(pick "$SIZE" "$RUN" defaults 9) wake-ups/s, load $(pick "$SIZE" "$RUN" defaults 8)$ALWAYS_RATIO"
    for STATE in roll drag; do
      F=$(pick "$SIZE" "$RUN" $STATE 5)
      PEER_RATIO=""
      [ "$PEER" = 1 ] && PEER_RATIO="; $RUN/glplanet per frame $(ratio "$F" "$P")"
      echo "$SIZE $RUN $STATE: $F ms per frame, $(pick "$SIZE" "$RUN" $STATE 4) cores at $(pick "$SIZE" "$RUN" $STATE 6) frames/s," \
        "load $(pick "$SIZE" "$RUN" $STATE 8)$PEER_RATIO"
    done
    KEYS=$(awk -v s="$SIZE" -v r="$RUN" '$1 == s && $2 == r && $3 == "key" { print $4 }' "$RESULTS")
    echo "$SIZE $RUN key press to frame: median $(echo "$KEYS" | median) ms, largest $(echo "$KEYS" | sort -g | tail -n 1) ms" \
      "($(echo "$KEYS" | grep -c .) presses)"
    awk -v s="$SIZE" -v r="$RUN" '$1 == s && $2 == r && $3 == "status" { n++; mean += $4; if ($5 > big) big = $5; reads += $6; missed += $7 }
      END { if (n) printf "%s %s status read to frame: mean %.1f ms, largest %.1f ms (%d reads answered, %d without a frame)\n", s, r, mean / n, big, reads, missed }' "$RESULTS"
  done
done
if [ -n "$THREADS" ]; then
  set -- $THREADS
  FIRST_RUN=threads-$1
  echo
  echo "against $FIRST_RUN (CPU per frame rolling; wake-ups a second at rest):"
  for SIZE in $SIZES; do
    for T in $THREADS; do
      RUN=threads-$T
      echo "$SIZE $RUN: rolling $(ratio "$(pick "$SIZE" "$RUN" roll 5)" "$(pick "$SIZE" "$FIRST_RUN" roll 5)") x per frame" \
        "at $(pick "$SIZE" "$RUN" roll 6) frames/s; at rest $(pick "$SIZE" "$RUN" defaults 9) wake-ups/s" \
        "($(pick "$SIZE" "$FIRST_RUN" defaults 9) with $FIRST_RUN)"
    done
  done
fi
