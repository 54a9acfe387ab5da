# Shared helpers for the end-to-end tests: the real program in its own Xvfb.
# Sourced by the test scripts; not a test itself.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts Xvfb on a free display number and exports DISPLAY.
start_xserver() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 50); do
      xdpyinfo >/dev/null 2>&1 && return 0
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null
  done
  fail "could not start Xvfb"
}

stop_xserver() { [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null; wait "${XVFB_PID:-}" 2>/dev/null || true; }

# Waits until a window with exactly this title exists; prints its id.
wait_for_window() {
  local title=$1 id
  for _ in $(seq 1 150); do
    id=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
