#!/usr/bin/env bash
# Builds everything and runs the whole test suite under a virtual X server with Mesa's
# software renderer. Exit code: the suite's.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/bootstrap.sh

BUILD_DIR=${BUILD_DIR:-build}
JOBS=$(nproc)
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --parallel "$JOBS"

export LIBGL_ALWAYS_SOFTWARE=1
# Many test programs share the machine: keep each software renderer to a few threads.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
status=0
# The tree stays formatted as .clang-format says (scripts/check_format.sh lists what is not).
bash scripts/check_format.sh || status=$?
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$JOBS" || status=$?

# Fuzz stage: the readers of outside data under libFuzzer in a separate clang build, a bounded
# time each (tools/fuzz/README.md has the longer run); any finding fails the run.
bash tools/fuzz/run.sh "${FUZZ_SECONDS:-30}" || status=$?

# Sanitizer stage: the whole suite again, built with AddressSanitizer (leak detection on) and
# UndefinedBehaviorSanitizer; any report fails the run (tools/sanitizers/run_suite.sh).
if [ "${SANITIZE:-1}" != 0 ]; then
  bash tools/sanitizers/run_suite.sh || status=$?
fi

# Package stage: the Linux app version made in a Debian 11 root, its ELF check, runs in minimal
# Debian 11, 12 and 13 roots, the real-client test with it, and a second packaging that must give
# the same files (tests/package/run.sh). The roots and dependencies are cached outside the
# checkout; the first run makes them (see README.md). PACKAGE=0 skips it.
if [ "${PACKAGE:-1}" != 0 ]; then
  bash tests/package/run.sh "$BUILD_DIR" || status=$?
fi

# Windows stage: the cross-built program and simulator under Wine on their own Xvfb
# (tests/windows/run.sh; the first run cross-builds the dependencies, a few minutes, cached
# outside the checkout). WINDOWS=0 skips it.
if [ "${WINDOWS:-1}" != 0 ]; then
  bash tests/windows/run.sh || status=$?
fi
exit $status
