# Helpers shared by the scripts that run the program beside the simulator, on a display of their
# own when there is none: scripts/demo.sh, tools/bench/bench.sh, tools/bench/record.sh.
# Source it (it sets no shell options). The caller keeps the process ids it starts in PROG_PID,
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
# number into the file $1; sets XVFB_PID and exports DISPLAY. Returns 1 when it does not come up
# within 20 seconds.
start_xvfb() {
  local display_file=$1
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -noreset 9>"$display_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  wait_for '[ -s "$display_file" ]' 20 || return 1
  DISPLAY=":$(head -n 1 "$display_file")"
  export DISPLAY
}
