#!/usr/bin/env bash
# Builds everything and runs the whole test suite under a virtual X server with Mesa's software
# renderer, stage by stage: the packages, the build, the format check, the CTest suite, the fuzz,
# sanitizer, package and Windows stages. Every stage runs (but those that need the build when it
# failed); the run ends with a summary of every stage (passed, FAILED or skipped, and its time),
# the first failure named in the last line. Exit code 1 when a stage failed, 0 otherwise.
# SANITIZE=0, PACKAGE=0 and WINDOWS=0 skip those stages.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

export BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}

# The names of the tests that a CTest run in build folder $1, started at $2 (seconds), failed.
failed_tests() {
  local list="$1/Testing/Temporary/LastTestsFailed.log"
  [ -f "$list" ] && [ "$(stat -c %Y "$list")" -ge "$2" ] || return 0
  cut -d: -f2- "$list" | head -n 8 | paste -sd ' ' -
  [ "$(wc -l <"$list")" -le 8 ] || echo "… ($(wc -l <"$list") in all)"
}

# A CTest stage: its failed tests are named in the summary.
ctest_stage() {
  local name=$1 dir=$2 started
  shift 2
  started=$(date +%s)
  orv_stage "$name" "$@" && return 0
  local failed
  failed=$(failed_tests "$dir" "$started" | paste -sd ' ' -)
  [ -z "$failed" ] || orv_stage_note "$name" "failed: $failed"
}

# The configuration and the build, their output in logs of this run; the compiler's warnings are
# shown on screen as well (the tree builds without any).
build() {
  rm -f "$BUILD_DIR/logs/configure.log" "$BUILD_DIR/logs/build.log"
  orv_step "configuring $BUILD_DIR" "$BUILD_DIR/logs/configure.log" \
    cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
    orv_step "building $BUILD_DIR" "$BUILD_DIR/logs/build.log" cmake --build "$BUILD_DIR" --parallel "$JOBS" || return
  if grep -q 'warning:' "$BUILD_DIR/logs/build.log"; then
    echo "build: the compiler's warnings (in $BUILD_DIR/logs/build.log):" >&2
    grep -A3 'warning:' "$BUILD_DIR/logs/build.log" >&2
  fi
}

orv_stage packages bash scripts/bootstrap.sh || true
orv_stage build build || true
built=$(orv_stage_result build)

# The tree stays formatted as .clang-format says (scripts/check_format.sh lists what is not).
orv_stage format bash scripts/check_format.sh || true

export LIBGL_ALWAYS_SOFTWARE=1
# Many test programs share the machine: keep each software renderer to a few threads.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
if [ "$built" = passed ]; then
  ctest_stage ctest "$BUILD_DIR" xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$JOBS" || true
else
  orv_stage_skip ctest "the build failed"
fi

# Fuzz stage: the readers of outside data under libFuzzer in a separate clang build, a bounded
# time each (tools/fuzz/README.md has the longer run); any finding fails the run.
orv_stage fuzz bash tools/fuzz/run.sh "${FUZZ_SECONDS:-30}" || true

# Sanitizer stage: the whole suite again, built with AddressSanitizer (leak detection on) and
# UndefinedBehaviorSanitizer; any report fails the run (tools/sanitizers/run_suite.sh).
if [ "${SANITIZE:-1}" = 0 ]; then
  orv_stage_skip sanitizers "SANITIZE=0"
else
  ctest_stage sanitizers "${ASAN_BUILD_DIR:-build-asan}" bash tools/sanitizers/run_suite.sh || true
fi

# Package stage: the Linux app version made in a Debian 11 root, its ELF check, runs in minimal
# Debian 11, 12 and 13 roots, the real-client test with it, and a second packaging that must give
# the same files (tests/package/run.sh). The roots and dependencies are cached outside the
# checkout; the first run makes them (see README.md). It needs root.
if [ "${PACKAGE:-1}" = 0 ]; then
  orv_stage_skip package "PACKAGE=0"
elif ! bash tests/package/run.sh --can-run; then
  orv_stage_skip package "needs root (chroot, mounts in a namespace of its own)"
elif [ "$built" != passed ]; then
  orv_stage_skip package "the build failed"
else
  orv_stage package bash tests/package/run.sh "$BUILD_DIR" || true
fi

# Windows stage: the cross-built program and simulator under Wine on their own Xvfb
# (tests/windows/run.sh; the first run cross-builds the dependencies, a few minutes, cached
# outside the checkout).
if [ "${WINDOWS:-1}" = 0 ]; then
  orv_stage_skip windows "WINDOWS=0"
elif [ "$built" != passed ]; then
  orv_stage_skip windows "the build failed"
else
  orv_stage windows bash tests/windows/run.sh || true
fi

orv_stage_summary
