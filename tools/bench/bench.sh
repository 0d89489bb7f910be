#!/usr/bin/env bash
# Benchmark of the graphics program: CPU use, time from start to the first presented frame,
# peak resident memory and the resident memory at the end of the measurement, at 20 and at 1
# frame per second (set through the project preferences), each run in a fresh simulator slot
# under a virtual X server of its own.
#
#   tools/bench/bench.sh [--program PATH] [--simulator PATH] [--seconds N] [--rates "20 1"]
#                        [--size WIDTHxHEIGHT] [--rounds N]
#
# --size sets the window's size through the project preferences (the screen is made large
# enough); --rounds repeats every rate and ends with the medians of the first frame and the
# peak memory over the rounds.
# Without --program/--simulator it builds both in release mode (BUILD_DIR, default build-release).
# CPU use in cores = the process's CPU time (all threads, user and system) over the wall time of
# the measurement (N seconds, at least 10, after 2 seconds of settling). The first frame is the
# first buffer swap that returns, noted by a small preloaded library (first_frame.c).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)

PROGRAM=""
SIMULATOR=""
MEASURE_SECONDS=12
RATES="20 1"
SIZE=""
ROUNDS=1
while [ $# -gt 0 ]; do
  case "$1" in
    --program) PROGRAM=$(realpath "$2"); shift 2 ;;
    --simulator) SIMULATOR=$(realpath "$2"); shift 2 ;;
    --seconds) MEASURE_SECONDS=$2; shift 2 ;;
    --rates) RATES=$2; shift 2 ;;
    --size) SIZE=$2; shift 2 ;;
    --rounds) ROUNDS=$2; shift 2 ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench: unknown option $1" >&2; exit 2 ;;
  esac
done
if [ "$MEASURE_SECONDS" -lt 10 ]; then
  echo "bench: --seconds must be at least 10" >&2
  exit 2
fi

if [ -z "$PROGRAM" ] || [ -z "$SIMULATOR" ]; then
  bash "$ROOT/scripts/bootstrap.sh"
  BUILD_DIR=$(realpath -m "${BUILD_DIR:-$ROOT/build-release}")
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF -DORV_SEARCH=gravity >/dev/null
  cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target orvanta_graphics orv_simulator >/dev/null
  PROGRAM=${PROGRAM:-$BUILD_DIR/src/orvanta_graphics}
  SIMULATOR=${SIMULATOR:-$BUILD_DIR/tools/simulator/orv_simulator}
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/orv-bench-XXXXXX")
WORK_DIR=$WORK
source "$ROOT/scripts/lib.sh"
trap cleanup EXIT

cc -shared -fPIC -O2 -o "$WORK/first_frame.so" "$ROOT/tools/bench/first_frame.c" -ldl

now() { date +%s.%N; }
# Prints the awk expression $2 with the printf format $1.
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
# utime + stime of the process, in clock ticks (fields 14 and 15 of its stat line).
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
# One line per thread: id, CPU ticks, name.
thread_ticks() {
  local task
  for task in /proc/"$1"/task/*; do
    printf '%s %s %s\n' "${task##*/}" "$(sed 's/^.*) //' "$task/stat" | awk '{print $12 + $13}')" \
      "$(tr ' ' '_' <"$task/comm")"
  done 2>/dev/null
}
# CPU in cores per thread group between two thread_ticks snapshots: the main thread (the
# event loop, the engine and the GL command stream), SDL's timer thread, the software
# rasteriser's worker threads and the rest.
thread_split() {
  awk -v pid="$3" -v ticks="$TICKS" -v wall="$4" '
    FNR == NR { before[$1] = $2; next }
    { used = ($2 - before[$1]) / ticks / wall
      group = ($1 == pid) ? "main" : ($3 == "SDLTimer") ? "timer" : ($3 ~ /^llvmpipe/) ? "rasteriser" : "other"
      sum[group] += used }
    END { printf "main %.4f, timer %.4f, rasteriser %.4f, other %.4f", sum["main"], sum["timer"], sum["rasteriser"], sum["other"] }
  ' "$1" "$2"
}
TICKS=$(getconf CLK_TCK)

# A private X server on the first free display: no other program's input or windows meet ours.
SCREEN_W=1280 SCREEN_H=1024
SIZE_OPTIONS=()
if [ -n "$SIZE" ]; then
  SIZE_OPTIONS=(--width "${SIZE%x*}" --height "${SIZE#*x}")
  [ "${SIZE%x*}" -gt "$SCREEN_W" ] && SCREEN_W=${SIZE%x*}
  [ "${SIZE#*x}" -gt "$SCREEN_H" ] && SCREEN_H=${SIZE#*x}
fi
start_xvfb "$WORK/display" "${SCREEN_W}x${SCREEN_H}" || { echo "bench: Xvfb did not start" >&2; exit 1; }
export LIBGL_ALWAYS_SOFTWARE=1

echo "program: $PROGRAM"
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'); Mesa software rendering under Xvfb"
echo "window: ${SIZE:-the default size} on a ${SCREEN_W}x${SCREEN_H} screen; LP_NUM_THREADS ${LP_NUM_THREADS-not set}; load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-6s %-22s %-20s %-14s %-14s %-16s %s\n' "rate" "start to first frame" "CPU (cores)" "peak resident" "resident" "frames/s shown" "exit"
FIGURES="$WORK/figures"
: >"$FIGURES"

for ROUND_RATE in $(for ((r = 0; r < ROUNDS; ++r)); do echo $RATES; done); do
  RATE=$ROUND_RATE
  SLOT="$WORK/slot-$RATE"
  mkdir -p "$SLOT"
  rm -rf "$SLOT" "$WORK/first-frame-$RATE" "$WORK/frames-$RATE"
  mkdir -p "$SLOT"
  "$SIMULATOR" --slot-dir "$SLOT" --fps "$RATE" "${SIZE_OPTIONS[@]}" --user "Bench Volunteer" \
    >"$WORK/simulator-$RATE.out" 2>&1 &
  SIM_PID=$!
  wait_for 'grep -q "^ready" "$WORK/simulator-$RATE.out"' 20 || { echo "bench: simulator not ready" >&2; exit 1; }

  FIRST_FILE="$WORK/first-frame-$RATE"
  FRAMES_FILE="$WORK/frames-$RATE"
  START=$(now)
  (cd "$SLOT" && exec env LD_PRELOAD="$WORK/first_frame.so" ORV_BENCH_FIRST_FRAME="$FIRST_FILE" \
      ORV_BENCH_FRAMES="$FRAMES_FILE" "$PROGRAM") >"$WORK/program-$RATE.out" 2>&1 &
  PROG_PID=$!
  MAIN_TID=$PROG_PID
  if ! wait_for '[ -s "$FIRST_FILE" ]' 120; then
    echo "bench: no frame within 120 s; the program's last lines:" >&2
    tail -n 20 "$WORK/program-$RATE.out" "$SLOT/stderrgfx.txt" >&2 2>/dev/null || true
    exit 1
  fi
  FIRST=$(cat "$FIRST_FILE")

  sleep 2
  thread_ticks "$PROG_PID" >"$WORK/threads0-$RATE"
  C0=$(cpu_ticks "$PROG_PID"); T0=$(now)
  sleep "$MEASURE_SECONDS"
  C1=$(cpu_ticks "$PROG_PID"); T1=$(now)
  thread_ticks "$PROG_PID" >"$WORK/threads1-$RATE"
  PEAK_KIB=$(awk '/^VmHWM:/ {print $2}' "/proc/$PROG_PID/status")
  RESIDENT_KIB=$(awk '/^VmRSS:/ {print $2}' "/proc/$PROG_PID/status")

  # End it the way a volunteer does: Escape in the window (centred on the screen).
  xdotool mousemove $((SCREEN_W / 2)) $((SCREEN_H / 2)) key Escape >/dev/null 2>&1 || true
  END=$(now)
  if wait_for '! kill -0 "$PROG_PID" 2>/dev/null' 10; then
    CODE=0
    wait "$PROG_PID" || CODE=$?
  else
    kill "$PROG_PID"
    CODE="killed"
    wait "$PROG_PID" 2>/dev/null || true
  fi
  PROG_PID=""
  FRAMES=$(cat "$FRAMES_FILE" 2>/dev/null || echo 0)
  stop_pid "$SIM_PID"
  SIM_PID=""

  echo "$RATE $(calc %.4f "$FIRST - $START") $PEAK_KIB $RESIDENT_KIB" >>"$FIGURES"
  printf '%-6s %-22s %-20s %-14s %-14s %-16s %s\n' "$RATE/s" \
    "$(calc '%.3f s' "$FIRST - $START")" \
    "$(calc '%.4f over %.1f s' "($C1 - $C0) / $TICKS / ($T1 - $T0), $T1 - $T0")" \
    "$(calc '%.1f MiB' "$PEAK_KIB / 1024")" \
    "$(calc '%.1f MiB' "$RESIDENT_KIB / 1024")" \
    "$(calc '%.2f' "($FRAMES - 1) / ($END - $FIRST)")" \
    "$CODE"
  echo "       by thread (cores): $(thread_split "$WORK/threads0-$RATE" "$WORK/threads1-$RATE" "$MAIN_TID" "$(calc %.6f "$T1 - $T0")")"
done

if [ "$ROUNDS" -gt 1 ]; then
  median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  for RATE in $RATES; do
    echo "$RATE/s, medians over $ROUNDS rounds: first frame $(awk -v r="$RATE" '$1 == r {print $2}' "$FIGURES" | median) s," \
      "peak resident $(awk -v r="$RATE" '$1 == r {print $3 / 1024}' "$FIGURES" | median) MiB," \
      "resident $(awk -v r="$RATE" '$1 == r {print $4 / 1024}' "$FIGURES" | median) MiB"
  done
fi
