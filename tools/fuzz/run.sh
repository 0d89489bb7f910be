#!/usr/bin/env bash
# Builds the libFuzzer targets in their own clang build and runs each for a bounded time, all
# five at once, starting from the seeds in tools/fuzz/seeds. Exit code 1 on any finding (crash,
# sanitizer report, leak, timeout, out-of-memory) or build failure.
# Usage: tools/fuzz/run.sh [SECONDS_PER_TARGET (default 30)] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/../.."

SECONDS_PER_TARGET=${1:-30}
shift || true
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
TARGETS=(gravity radio preferences initdata fieldtext)

source scripts/lib.sh
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORV_BUILD_FUZZERS=ON -DORV_BUILD_TESTS=OFF >/dev/null
orv_step "fuzz: building the targets" "$BUILD_DIR/fuzz-build.log" \
  cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}" --target "${TARGETS[@]/#/orv_fuzz_}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$BUILD_DIR/fuzz-artifacts"
mkdir -p "$artifacts"
export LSAN_OPTIONS="suppressions=$PWD/tools/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

pids=()
for target in "${TARGETS[@]}"; do
  mkdir -p "$work/$target"
  # New inputs go to the scratch corpus (first directory); the seeds stay untouched. The
  # target's slot directory goes into the scratch folder too.
  TMPDIR="$work" "$BUILD_DIR/tools/fuzz/orv_fuzz_$target" "$work/$target" "tools/fuzz/seeds/$target" \
    -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$@" >"$work/$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!TARGETS[@]}"; do
  target=${TARGETS[$i]}
  rc=0
  wait "${pids[$i]}" || rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log" | tail -1)
  seconds=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$work/$target.log" | tail -1)
  echo "fuzz $target: ${runs:-?} executions in ${seconds:-?} s, exit code $rc"
  if [ "$rc" -ne 0 ]; then
    status=1
    echo "fuzz $target: FINDING (inputs in $artifacts); log follows" >&2
    tail -n 60 "$work/$target.log" >&2
  fi
done
exit $status
