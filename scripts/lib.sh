# Helpers shared by the scripts. First those that run the program beside the simulator, on a
# display of their own when there is none: scripts/demo.sh, tools/bench/bench.sh,
# tools/bench/record.sh; then, below, those of the build and install scripts (long steps, the
# install-what-is-missing loop, Debian source packages); last, the stages of scripts/test.sh. Source it (it sets no shell options). The caller keeps the process ids it starts in PROG_PID,
# SIM_PID and XVFB_PID (empty when not running) and may name a scratch directory in WORK_DIR;
# `trap cleanup EXIT` then stops them all and removes the directory.

PROG_PID=""
SIM_PID=""
XVFB_PID=""
WORK_DIR=${WORK_DIR:-}

# Stops the process $1 (nothing when empty) and reaps it.
stop_pid() {
  [ -n "${1:-}" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

cleanup() {
  stop_pid "$PROG_PID"
  stop_pid "$SIM_PID"
  stop_pid "$XVFB_PID"
  if [ -n "$WORK_DIR" ]; then
    rm -rf "$WORK_DIR"
  fi
}

# Waits at most $2 seconds (a decimal number is fine) for the command $1 to succeed; polls
# every 0.05 s. Returns 1 when the time is up.
wait_for() {
  local end
  end=$(awk -v now="$(date +%s.%N)" -v limit="$2" 'BEGIN { printf "%.3f", now + limit }')
  until eval "$1"; do
    if awk -v now="$(date +%s.%N)" -v end="$end" 'BEGIN { exit !(now > end) }'; then
      return 1
    fi
    sleep 0.05
  done
}

# Starts a virtual X server of our own on the first free display number (no TCP), writing the
# number into the file $1, with a screen of $2 (WIDTHxHEIGHT, 1280x1024 by default); sets
# XVFB_PID and exports DISPLAY. Returns 1 when it does not come up
# within 20 seconds.
start_xvfb() {
  local display_file=$1 screen=${2:-1280x1024}
  Xvfb -displayfd 9 -screen 0 "${screen}x24" -nolisten tcp -noreset 9>"$display_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  wait_for '[ -s "$display_file" ]' 20 || return 1
  DISPLAY=":$(head -n 1 "$display_file")"
  export DISPLAY
}

# ---- long steps --------------------------------------------------------------------------------
# Sourced also by the build and install scripts (scripts/bootstrap*.sh, the Debian source-package
# builds here and inside the Debian 11 build root): a step that may take more than half a minute
# says what it does and then prints a line with its elapsed time at least every
# ORV_PROGRESS_SECONDS, and its bulky output goes to a log file named on screen.
ORV_PROGRESS_SECONDS=${ORV_PROGRESS_SECONDS:-30}

# orv_ticker LABEL STARTED : prints "LABEL: still running after N s" on standard error every
# ORV_PROGRESS_SECONDS (N counted from the time STARTED); run in the background, ended with TERM.
# Its sleeps hold none of the caller's pipes, and it ends by itself when this script has ended.
orv_ticker() {
  local label=$1 started=$2 sleeper=""
  trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
  while true; do
    sleep "$ORV_PROGRESS_SECONDS" </dev/null >/dev/null 2>&1 &
    sleeper=$!
    wait "$sleeper"
    kill -0 "$$" 2>/dev/null || exit 0
    echo "$label: still running after $(($(date +%s) - started)) s" >&2
  done
}

# orv_logged LABEL LOG COMMAND [ARG...] : runs COMMAND with its output appended to LOG while the
# ticker says on screen that LABEL is still running; returns COMMAND's exit code.
orv_logged() {
  local label=$1 log=$2 ticker status=0
  shift 2
  mkdir -p "$(dirname "$log")"
  orv_ticker "$label" "$(date +%s)" >/dev/null &
  ticker=$!
  "$@" >>"$log" 2>&1 || status=$?
  kill "$ticker" 2>/dev/null || true
  wait "$ticker" 2>/dev/null || true
  return "$status"
}

# orv_step LABEL LOG COMMAND [ARG...] : orv_logged, announced as "LABEL (output in LOG)" and ended
# with a line of its time; when it fails, the last lines of LOG are shown as well.
orv_step() {
  local label=$1 log=$2 started status=0
  echo "$label (output in $log)" >&2
  started=$(date +%s)
  orv_logged "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "$label: FAILED after $(($(date +%s) - started)) s (exit code $status; output in $log)" >&2
  else
    echo "$label: done in $(($(date +%s) - started)) s" >&2
  fi
  return "$status"
}

# orv_install_missing TAG PACKAGE... : installs those of the Debian packages that are not
# installed yet with apt-get (through sudo when not root), one apt at a time on this machine;
# TAG begins its lines. Says nothing when every package is there. ORV_APT_LOCK names the lock file
# (tests give one of their own).
orv_install_missing() {
  local tag=$1 package log
  shift
  local missing=()
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  local apt=(env DEBIAN_FRONTEND=noninteractive flock "${ORV_APT_LOCK:-/tmp/orv-apt.lock}" apt-get -q -o DPkg::Lock::Timeout=600)
  [ "$(id -u)" -eq 0 ] || apt=(sudo "${apt[@]}")
  log=$(mktemp "${TMPDIR:-/tmp}/orv-$tag.XXXXXX.log")
  echo "$tag: installing ${missing[*]}" >&2
  # One update when the package lists are missing or cannot serve what is asked for.
  if ! orv_logged "$tag: apt-get install" "$log" "${apt[@]}" install -y --no-install-recommends "${missing[@]}"; then
    orv_step "$tag: apt-get update" "$log" "${apt[@]}" update
    orv_step "$tag: apt-get install" "$log" "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
  fi
  rm -f "$log"
}

# ---- Debian source packages --------------------------------------------------------------------
# The steps that fetch and unpack a Debian source package, shared by the Windows dependency build
# (scripts/build-windows-deps.sh) and the builds in the Debian 11 root
# (scripts/package-linux-tools.sh, scripts/package-linux-deps.sh). Those scripts hold what is
# built and how; their caches are keyed on their own text and on these functions' code.

# orv_root_source_entries MIRROR RELEASE LOGS : inside a Debian root, gives apt a source list of
# the root's own for RELEASE (with its updates and security archives) from MIRROR, and reads it;
# the machine's own package sources stay as they are.
orv_root_source_entries() {
  local mirror=$1 release=$2
  {
    echo "deb-src $mirror $release main"
    echo "deb-src $mirror $release-updates main"
    echo "deb-src ${mirror}-security $release-security main"
  } >/etc/apt/sources.list.d/orv-sources.list
  orv_step "reading the $release source lists" "$3/apt-update.log" apt-get update -q
}

# orv_source_dir DIR SOURCE : prints the folder of the source package SOURCE unpacked in DIR
# (e.g. "libsdl2-2.26.5+dfsg"); fails with a message when there is none.
orv_source_dir() {
  local found
  found=$(find "$1" -mindepth 1 -maxdepth 1 -type d -name "$2-[0-9]*" | head -n 1)
  [ -n "$found" ] || { echo "no source folder of $2 in $1" >&2; return 1; }
  echo "$found"
}

# orv_fetch_source DIR LOG SOURCE[=VERSION] [COMMAND...] : fetches and unpacks the source package
# into DIR with `COMMAND source` (COMMAND defaults to apt-get), its output in LOG, and prints the
# folder it was unpacked into.
orv_fetch_source() {
  local dir=$1 log=$2 wanted=$3
  shift 3
  [ $# -gt 0 ] || set -- apt-get
  mkdir -p "$dir"
  (cd "$dir" && orv_step "fetching the source package $wanted" "$log" "$@" source -q --only-source "$wanted") ||
    return 1
  orv_source_dir "$dir" "${wanted%%=*}"
}

# ---- stages of a suite -------------------------------------------------------------------------
# scripts/test.sh runs its stages through orv_stage (or records one as skipped) and ends with
# orv_stage_summary: every stage with its result and time, and the first failure named last, so
# that a failed run does not end with a later stage's passes.
ORV_STAGE_NAMES=()
ORV_STAGE_RESULTS=()
ORV_STAGE_SECONDS=()
ORV_STAGE_NOTES=()
ORV_STAGES_STARTED=$(date +%s)

# orv_stage_record NAME RESULT SECONDS NOTE : adds a line to the summary.
orv_stage_record() {
  ORV_STAGE_NAMES+=("$1")
  ORV_STAGE_RESULTS+=("$2")
  ORV_STAGE_SECONDS+=("$3")
  ORV_STAGE_NOTES+=("$4")
}

# orv_stage NAME COMMAND [ARG...] : runs COMMAND as the stage NAME, its output on screen between a
# line that announces it and one with its result and time, and records it for the summary.
# Returns COMMAND's exit code.
orv_stage() {
  local name=$1 started status=0 seconds
  shift
  echo "==== $name: $*" >&2
  started=$(date +%s)
  "$@" || status=$?
  seconds=$(($(date +%s) - started))
  if [ "$status" -eq 0 ]; then
    orv_stage_record "$name" passed "$seconds" ""
    echo "==== $name: passed in $seconds s" >&2
  else
    orv_stage_record "$name" FAILED "$seconds" "exit code $status"
    echo "==== $name: FAILED after $seconds s (exit code $status)" >&2
  fi
  return "$status"
}

# orv_stage_skip NAME REASON : records the stage NAME as skipped, and why.
orv_stage_skip() {
  echo "==== $1: skipped ($2)" >&2
  orv_stage_record "$1" skipped "" "$2"
}

# orv_stage_note NAME TEXT : adds TEXT to the note of the stage NAME (the failed tests, say).
orv_stage_note() {
  local i
  for i in "${!ORV_STAGE_NAMES[@]}"; do
    if [ "${ORV_STAGE_NAMES[$i]}" = "$1" ]; then
      ORV_STAGE_NOTES[i]="${ORV_STAGE_NOTES[$i]:+${ORV_STAGE_NOTES[$i]}; }$2"
    fi
  done
}

# orv_stage_result NAME : prints the recorded result of the stage NAME (passed, FAILED, skipped).
orv_stage_result() {
  local i
  for i in "${!ORV_STAGE_NAMES[@]}"; do
    [ "${ORV_STAGE_NAMES[$i]}" = "$1" ] && echo "${ORV_STAGE_RESULTS[$i]}"
  done
  return 0
}

# orv_stage_summary : prints every recorded stage (result, time, note) on standard output, then
# the first failed stage in the last line; returns 1 when a stage failed, 0 otherwise.
orv_stage_summary() {
  local i first="" failed=0 passed=0 skipped=0 time
  echo
  echo "==== summary ($(($(date +%s) - ORV_STAGES_STARTED)) s in all)"
  for i in "${!ORV_STAGE_NAMES[@]}"; do
    time=${ORV_STAGE_SECONDS[$i]:+${ORV_STAGE_SECONDS[$i]} s}
    printf '%-12s %-8s %7s%s\n' "${ORV_STAGE_NAMES[$i]}" "${ORV_STAGE_RESULTS[$i]}" "$time" \
      "${ORV_STAGE_NOTES[$i]:+  ${ORV_STAGE_NOTES[$i]}}"
    case ${ORV_STAGE_RESULTS[$i]} in
      FAILED)
        failed=$((failed + 1))
        [ -n "$first" ] || first="${ORV_STAGE_NAMES[$i]} (${ORV_STAGE_NOTES[$i]})"
        ;;
      passed) passed=$((passed + 1)) ;;
      *) skipped=$((skipped + 1)) ;;
    esac
  done
  if [ "$failed" -gt 0 ]; then
    echo "FAILED: $failed of ${#ORV_STAGE_NAMES[@]} stages failed; the first: $first"
    return 1
  fi
  echo "PASSED: $passed passed, $skipped skipped"
}
