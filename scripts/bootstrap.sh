#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the program needs.
# The one place that knows the package list. Safe to run again: installed packages are skipped.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake pkg-config git clang libclang-rt-14-dev
  # libraries the program links
  libsdl2-dev libsdl2-ttf-dev libglew-dev libglm-dev libxml2-dev libboinc-app-dev
  # the program watches its X connection and window itself (Xlib)
  libx11-dev
  # the resource generator decodes the committed PNG images
  libpng-dev
  # the text tests shape and draw their reference renderings with HarfBuzz and FreeType directly
  libharfbuzz-dev libfreetype-dev
  # tests: GoogleTest, a virtual X server with Mesa's software renderer, X input and queries
  libgtest-dev xvfb xauth libgl1-mesa-dri xdotool x11-utils
  # a small window manager: minimizing the window in the whole-program tests
  openbox
  # the whole-program memory check
  valgrind
  # tests under the real BOINC client and its X11 screensaver (tests/e2e); boincscr finds the
  # program's window in a window manager's client list. dwm, since it never reparents: a
  # reparenting window manager (openbox) often takes the window back from boincscr when it lets
  # it go. The tests start their own client; the system service is never used.
  boinc-client boinc-screensaver dwm
  # screenshots of the running program (demo, tests)
  imagemagick
  # system fonts for the scripts the bundled fonts lack, and an emoji font: the text tests
  # draw names with them through fontconfig (and hide them to see the bundled floor)
  fonts-noto-core fonts-noto-color-emoji fonts-symbola
  # the formatting check (scripts/check_format.sh)
  clang-format
  # the function-length lister (tools/metrics/function_lengths.sh)
  universal-ctags
)

source "$(dirname "$0")/lib.sh"
orv_install_missing bootstrap "${PACKAGES[@]}"
