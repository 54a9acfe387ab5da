#!/usr/bin/env bash
# A display without OpenGL: the program cannot draw a frame, says so once and
# ends with status 1, instead of repeating the warning at every frame and
# leaving a screenshot run waiting for its frames forever.
set -u
here=$(dirname "$(readlink -f "$0")")
. "$here/lib.bash"
program=$1
out=$(mktemp -d)
trap 'stop_xserver; rm -rf "$out"' EXIT
export XDG_CONFIG_HOME=$out/config XDG_DATA_HOME=$out/data
start_xserver
for run in screenshot window; do
  args=()
  [ "$run" = screenshot ] && args=(--screenshot "$out/shot.png" --frames 5)
  QT_XCB_GL_INTEGRATION=none timeout 120 "$program" "${args[@]}" >"$out/log" 2>&1
  status=$?
  [ "$status" -eq 124 ] && fail "$run run: the program did not end without OpenGL"
  [ "$status" -eq 1 ] || { tail -n 20 "$out/log"; fail "$run run: exit status $status, not 1"; }
  count=$(grep -c '^Could not create an OpenGL context$' "$out/log")
  [ "$count" -eq 1 ] || fail "$run run: the warning came $count times"
  [ -e "$out/shot.png" ] && fail "$run run: a screenshot without a frame"
done
echo ok
