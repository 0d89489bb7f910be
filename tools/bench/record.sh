#!/usr/bin/env bash
# The performance record: one line per figure, each with its target where there is one, and the
# machine it ran on.
#   - CPU cores used at 20 and at 1 frame per second, start to first frame, peak resident memory:
#     from tools/bench/bench.sh (simulator slot, private X server);
#   - the engine's `initialize` time and its heap allocations per frame and per BOINC update: from
#     the scene's figure tests (caelora_test_CaeloraFrameCost, caelora_test_CaeloraGravityFrame);
#   - heap allocations per frame of the whole process in steady state: the program with
#     alloc_counter.c preloaded at 20 and at 1 frame per second; the per-frame figure is the
#     difference of the two allocation rates over the difference of the frame rates, so the
#     once-a-second BOINC update (the same at both rates) drops out;
#   - the clean build time: configure and build everything (program, tests, tools) in a fresh
#     directory.
#
#   tools/bench/record.sh [--build-cores N] [--no-build-time] [--seconds N]
#
# --build-cores N times the clean build with N jobs pinned to N cores (default: all cores);
# --seconds N is the measuring time of each run (default 12). BUILD_DIR (default build-record)
# holds the release build the figures are taken from.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)

BUILD_CORES=$(nproc)
BUILD_TIME=1
SECONDS_EACH=12
while [ $# -gt 0 ]; do
  case "$1" in
    --build-cores) BUILD_CORES=$2; shift 2 ;;
    --no-build-time) BUILD_TIME=0; shift ;;
    --seconds) SECONDS_EACH=$2; shift 2 ;;
    -h|--help) sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "record: unknown option $1" >&2; exit 2 ;;
  esac
done

bash "$ROOT/scripts/bootstrap.sh"
BUILD_DIR=$(realpath -m "${BUILD_DIR:-$ROOT/build-record}")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/orv-record-XXXXXX")
WORK_DIR=$WORK
source "$ROOT/scripts/lib.sh"
trap cleanup EXIT

calc() { awk "BEGIN { printf \"$1\", $2 }"; }
# "met" or "missed" for value $1 against the awk condition $2 (the value is v).
verdict() { awk -v v="$1" "BEGIN { print (($2) ? \"met\" : \"missed\") }"; }

MACHINE="$(nproc) of $(nproc --all) cores $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo), $(uname -sr), $(. /etc/os-release && echo "$PRETTY_NAME")"

# The clean build first, while nothing else of ours runs.
BUILD_LINE="not measured (--no-build-time)"
if [ "$BUILD_TIME" = 1 ]; then
  CLEAN="$WORK/clean-build"
  PIN=()
  if [ "$BUILD_CORES" -lt "$(nproc)" ]; then
    # The first N of the cores this script may use.
    CORES=$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
      awk -F- '{ for(c = $1; c <= ($2 == "" ? $1 : $2); ++c) print c }' | head -n "$BUILD_CORES" | paste -sd,)
    PIN=(taskset -c "$CORES")
  fi
  T0=$(date +%s.%N)
  "${PIN[@]}" cmake -S "$ROOT" -B "$CLEAN" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  "${PIN[@]}" cmake --build "$CLEAN" --parallel "$BUILD_CORES" >/dev/null
  T1=$(date +%s.%N)
  BUILD_LINE="$(calc '%.0f s' "$T1 - $T0") (configure and build of the program, tests and tools, RelWithDebInfo, $BUILD_CORES jobs on $BUILD_CORES cores)"
  rm -rf "$CLEAN"
fi

cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DORV_SEARCH=gravity >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target orvanta_graphics orv_simulator \
  caelora_test_CaeloraFrameCost caelora_test_CaeloraGravityFrame >/dev/null
PROGRAM="$BUILD_DIR/src/orvanta_graphics"
SIMULATOR="$BUILD_DIR/tools/simulator/orv_simulator"

# CPU, first frame and peak memory, at 20 and 1 frames per second.
bash "$ROOT/tools/bench/bench.sh" --program "$PROGRAM" --simulator "$SIMULATOR" --seconds "$SECONDS_EACH" \
  --rates "20 1" >"$WORK/bench.out" 2>&1 || { cat "$WORK/bench.out" >&2; exit 1; }
# Rows: rate, first frame "N s", CPU "N over N s", peak "N MiB", frames shown, exit.
row() { awk -v rate="$1/s" -v field="$2" '$1 == rate { print $field }' "$WORK/bench.out"; }
CPU20=$(row 20 4); CPU1=$(row 1 4)
FIRST20=$(row 20 2); FIRST1=$(row 1 2)
PEAK20=$(row 20 8); PEAK1=$(row 1 8)
PEAK=$(calc '%.1f' "($PEAK20 > $PEAK1) ? $PEAK20 : $PEAK1")
SPLIT20=$(grep -A1 '^20/s' "$WORK/bench.out" | sed -n 2p | sed 's/.*: //')
SPLIT1=$(grep -A1 '^1/s' "$WORK/bench.out" | sed -n 2p | sed 's/.*: //')

# A private X server for the figure tests and the allocation runs.
start_xvfb "$WORK/display" || { echo "record: Xvfb did not start" >&2; exit 1; }
export LIBGL_ALWAYS_SOFTWARE=1

FRAME_COST=$( (cd "$WORK" && "$BUILD_DIR/tests/caelora_test_CaeloraFrameCost") 2>&1 || true)
GRAVITY=$( (cd "$WORK" && "$BUILD_DIR/tests/caelora_test_CaeloraGravityFrame") 2>&1 || true)
RENDERER=$(echo "$FRAME_COST" | sed -n 's/^renderer: //p' | head -n 1)
INIT_MS=$(echo "$FRAME_COST" | sed -n 's/^initialize (\([^)]*\)): \([0-9.]*\) ms/\2/p' | head -n 1)
INIT_WHAT=$(echo "$FRAME_COST" | sed -n 's/^initialize (\([^)]*\)): .*/\1/p' | head -n 1)
REINIT_MS=$(echo "$FRAME_COST" | sed -n 's/^initialize again[^:]*: \([0-9.]*\) ms/\1/p' | head -n 1)
FRAME_MS=$(echo "$FRAME_COST" | sed -n 's/^one frame[^:]*: \([0-9.]*\) ms/\1/p' | head -n 1)
ENGINE_FRAMES=$(echo "$GRAVITY" | sed -n 's/^\[ figures  \] \([0-9]*\) frames, .*, \([0-9]*\) allocations$/\1 \2/p' | head -n 1)
UPDATE_ALLOCS=$(echo "$GRAVITY" | sed -n 's/^\[ figures  \] .* and \([0-9.]*\) allocations per BOINC update.*/\1/p' | head -n 1)

# Whole-process allocations at two frame rates.
cc -shared -fPIC -O2 -o "$WORK/alloc_counter.so" "$ROOT/tools/bench/alloc_counter.c" -ldl
allocation_run() {
  local rate=$1 seconds=$2 warmup=$3 slot="$WORK/alloc-slot-$1"
  mkdir -p "$slot"
  "$SIMULATOR" --slot-dir "$slot" --fps "$rate" --credit-step 0.5 >"$slot/simulator.out" 2>&1 &
  SIM_PID=$!
  wait_for 'grep -q "^ready" "$slot/simulator.out"' 20 || { echo "record: simulator not ready" >&2; exit 1; }
  (cd "$slot" && exec env LD_PRELOAD="$WORK/alloc_counter.so" ORV_ALLOC_WARMUP_FRAMES="$warmup" \
      ORV_ALLOC_REPORT="$slot/allocations" "$PROGRAM") >"$slot/program.out" 2>&1 &
  PROG_PID=$!
  sleep "$seconds"
  xdotool mousemove 640 512 key Escape >/dev/null 2>&1 || true
  wait_for '! kill -0 "$PROG_PID" 2>/dev/null' 10 || kill "$PROG_PID"
  wait "$PROG_PID" 2>/dev/null || true
  PROG_PID=""
  stop_pid "$SIM_PID"
  SIM_PID=""
  cat "$slot/allocations" 2>/dev/null || echo "0 1 0 0 0 0"
}
# frames seconds allocations main-thread-allocations main-thread-allocations-outside-the-driver
# frames-without-an-allocation-outside-the-driver
read -r F20 S20 A20 M20 O20 C20 < <(allocation_run 20 $((SECONDS_EACH + 4)) 60)
read -r F1 S1 A1 M1 O1 C1 < <(allocation_run 1 $((SECONDS_EACH * 2 + 4)) 3)
per_frame() { calc '%.2f' "($1 / $S20 - $2 / $S1) / ($F20 / $S20 - $F1 / $S1)"; }
PER_FRAME=$(per_frame "$A20" "$A1")
PER_FRAME_MAIN=$(per_frame "$M20" "$M1")
PER_FRAME_OURS=$(per_frame "$O20" "$O1")
PER_SECOND_1=$(calc '%.1f' "$A1 / $S1")

echo "machine: $MACHINE; renderer ${RENDERER:-Mesa software} under Xvfb"
echo "CPU at 20 frames/s: $CPU20 cores ($SPLIT20)"
echo "CPU at 1 frame/s: $CPU1 cores ($SPLIT1); target at most 0.05: $(verdict "$CPU1" 'v <= 0.05')"
echo "start to first frame: $FIRST20 s at 20 frames/s, $FIRST1 s at 1 frame/s; target under 1.5 s: $(verdict "$(calc '%f' "($FIRST20 > $FIRST1) ? $FIRST20 : $FIRST1")" 'v < 1.5')"
echo "initialize: ${INIT_MS:-?} ms (${INIT_WHAT:-first build}); ${REINIT_MS:-?} ms again on a resize; one frame ${FRAME_MS:-?} ms"
echo "peak resident memory: $PEAK MiB ($PEAK20 at 20 frames/s, $PEAK1 at 1 frame/s); target under 150 MiB: $(verdict "$PEAK" 'v < 150')"
echo "heap allocations per frame, steady state: engine $(echo "${ENGINE_FRAMES:-? ?}" | awk '{print $2 " over " $1 " frames"}'); whole program outside the GL driver and X libraries none in $C20 of $F20 frames at 20 frames/s (the others hold the once-a-second BOINC update; rate difference $PER_FRAME_OURS per frame); target 0: $(verdict "$(calc '%f' "$C20 / $F20")" 'v >= 0.9'); inside the software GL driver's draw calls and the X libraries $PER_FRAME per frame (main thread $PER_FRAME_MAIN)"
echo "heap allocations per second at 1 frame/s (the BOINC update): whole process $PER_SECOND_1, engine ${UPDATE_ALLOCS:-?} per update"
echo "clean build: $BUILD_LINE"
