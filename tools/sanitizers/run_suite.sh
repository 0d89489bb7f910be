#!/usr/bin/env bash
# Sanitizer stage of the test suite: builds the whole project with AddressSanitizer (leak
# detection on) and UndefinedBehaviorSanitizer in its own build directory and runs every test
# under Xvfb with Mesa's software renderer. Any report ends the reporting process with a non-zero
# code, so the test fails; the stage's exit code is ctest's.
#
#   tools/sanitizers/run_suite.sh                  # whole suite
#   SANITIZE_TESTS_REGEX='Soak|Memcheck' tools/sanitizers/run_suite.sh   # a subset (ctest -R)
#   ASAN_BUILD_DIR=/tmp/asan tools/sanitizers/run_suite.sh
#
# Only reports that are not ours are suppressed, in lsan.supp next to this script (one library
# per entry, each with its reason). `sanitizer_env` below is the one place that sets the options;
# the test programs at whose exit LeakSanitizer's own tracer crashes have their leaks checked by
# valgrind instead (ORV_LEAKS_CHECKED_UNDER_VALGRIND in tests/CMakeLists.txt adds detect_leaks=0
# for them here).
set -euo pipefail
cd "$(dirname "$0")/../.."
SOURCE_DIR=$PWD
SUPPRESSIONS_DIR=$SOURCE_DIR/tools/sanitizers

ASAN_BUILD_DIR=${ASAN_BUILD_DIR:-build-asan}
JOBS=${JOBS:-$(nproc)}

# Prints the environment of a sanitized run, one NAME=value a line (also used by tests that
# start the sanitized program themselves).
sanitizer_env() {
  # alloc_dealloc_mismatch: Mesa's shader compiler (LLVM inside llvmpipe) frees with free()
  # memory of its own taken with operator new, and this runtime cannot suppress that report by
  # library. Our code is covered by the compiler's -Wmismatched-new-delete (part of -Wall).
  # detect_leaks=1 at exit; abort_on_error=0 so that the exit code (not a core) reports.
  echo "ASAN_OPTIONS=detect_leaks=1:alloc_dealloc_mismatch=0:check_initialization_order=1:strict_string_checks=1:detect_stack_use_after_return=1:abort_on_error=0"
  echo "LSAN_OPTIONS=suppressions=$SUPPRESSIONS_DIR/lsan.supp:print_suppressions=0"
  echo "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$SUPPRESSIONS_DIR/ubsan.supp"
}

if [ "${1:-}" = "--print-env" ]; then
  sanitizer_env
  exit 0
fi

# -O1: the usual level for sanitized builds, and a quarter faster to build than -O2 on CI.
cmake -S . -B "$ASAN_BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE=ON \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" >/dev/null
source scripts/lib.sh
orv_step "sanitizers: building the suite" "$ASAN_BUILD_DIR/sanitizer-build.log" \
  cmake --build "$ASAN_BUILD_DIR" --parallel "$JOBS"

while IFS= read -r assignment; do
  export "${assignment?}"
done < <(sanitizer_env)
export LIBGL_ALWAYS_SOFTWARE=1
# The leak checker's thread-suspending tracer crashes when the software renderer's worker threads
# end with a context ("Tracer caught signal 11"): render on each test's own thread here.
export LP_NUM_THREADS=${SANITIZE_LP_NUM_THREADS:-0}

filter=()
if [ -n "${SANITIZE_TESTS_REGEX:-}" ]; then
  filter=(-R "$SANITIZE_TESTS_REGEX")
fi

# Twice as many tests as cores at a time: the whole-program tests spend most of their time
# waiting for the program's timers, not computing.
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$ASAN_BUILD_DIR" --output-on-failure --parallel $((JOBS * 2)) "${filter[@]}" || status=$?
if [ $status -ne 0 ]; then
  # LeakSanitizer's thread-suspending tracer now and then dies of its own accord under load
  # ("Tracer caught signal 11"), failing a test without a report. The failed tests run once
  # more, alone; a real report repeats (the suite is deterministic) and still fails the stage.
  echo "sanitizers: re-running the failed tests once, one at a time"
  status=0
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$ASAN_BUILD_DIR" --output-on-failure --rerun-failed || status=$?
fi
exit $status
