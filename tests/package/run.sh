#!/usr/bin/env bash
# The package stage of scripts/test.sh: makes the Linux package (scripts/package.sh), checks its
# ELF files (elf_check.sh), runs it in minimal Debian 11, 12 and 13 roots (roots.sh, the test
# program tests/package/test_package.cpp), runs the real-client test with it when the build has
# one, and makes the package a second time to see that the same files come out.
# Roots and the packaging's dependencies are cached (scripts/debian-root.sh): the first run
# makes them. Usage: tests/package/run.sh BUILD_DIR (the build that holds the test programs).
set -euo pipefail
cd "$(dirname "$0")/../.."
# Usage: tests/package/run.sh --can-run : exit code 0 when the stage can run here.

# It needs root: chroot, and mounts in a namespace of its own.
can_run() { [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; }
if [ "${1:-}" = "--can-run" ]; then
  can_run
  exit
fi
BUILD_DIR=$(realpath "${1:-build}")

if ! can_run; then
  echo "package stage: skipped, it needs root (chroot and mounts in a namespace of its own)" >&2
  exit 0
fi

status=0
clock() { date +%s; }
stage_started=$(clock)

started=$(clock)
dist=$(bash scripts/package.sh linux | tail -n 1)
echo "package stage: package made in $(($(clock) - started)) s: $dist"
ls -l "$dist"

bash tests/package/elf_check.sh "$dist" || status=1

started=$(clock)
roots=$(bash tests/package/roots.sh | tr ' ' '=' | tr '\n' ' ')
echo "package stage: roots ready in $(($(clock) - started)) s: $roots"

started=$(clock)
ORV_PACKAGE_DIR="$dist" ORV_PACKAGE_ROOTS="$roots" LIBGL_ALWAYS_SOFTWARE=1 \
  "$BUILD_DIR/tests/package_test_package" || status=1
echo "package stage: tests in the roots took $(($(clock) - started)) s"

# The real BOINC client's test, given this package as the app version (when the build has it).
if ctest --test-dir "$BUILD_DIR" -N -L e2e 2>/dev/null | grep -q "Total Tests: [1-9]"; then
  started=$(clock)
  ORV_E2E_APP_DIR="$dist" xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$BUILD_DIR" -L e2e --output-on-failure --parallel "${JOBS:-8}" || status=1
  echo "package stage: real-client test with the package took $(($(clock) - started)) s"
else
  echo "package stage: the build has no real-client test (label e2e); not run"
fi

# The same sources packaged again give the same files.
(cd "$dist" && sha256sum -- *) >"$BUILD_DIR/package-first.sha256"
first_files=$(ls "$dist")
started=$(clock)
bash scripts/package.sh linux >/dev/null
echo "package stage: package made again in $(($(clock) - started)) s"
if [ "$(ls "$dist")" = "$first_files" ] && (cd "$dist" && sha256sum --quiet -c "$BUILD_DIR/package-first.sha256"); then
  echo "package stage: the second package is identical to the first"
else
  echo "package stage: FAIL: the second package differs from the first" >&2
  status=1
fi

echo "package stage: $(($(clock) - stage_started)) s in all"
exit $status
