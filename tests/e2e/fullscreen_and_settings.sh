#!/usr/bin/env bash
# The real program and its settings file: F11 takes the whole screen and gives
# it back, Escape saves the settings with the last position, a run ended in
# full screen starts in full screen and F11 then gives back the window it had,
# and a damaged settings file is reported and replaced, never fatal.
set -u
here=$(dirname "$(readlink -f "$0")")
. "$here/lib.bash"
program=$1
out=$(mktemp -d)
trap 'stop_xserver; rm -rf "$out"' EXIT
export XDG_CONFIG_HOME=$out/config
settings=$XDG_CONFIG_HOME/velmora/velmora.ini
start_xserver

geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; echo "${WIDTH}x${HEIGHT}"; }

# Waits until the view shows the loaded world (a lit view below the tool row).
wait_for_world() {
  local win=$1 shot=$out/probe.png b
  for _ in $(seq 1 300); do
    import -window "$win" "$shot" 2>/dev/null || { sleep 0.5; continue; }
    b=$(convert "$shot" -crop 400x200+100+200 -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null)
    awk -v b="${b:-0}" 'BEGIN { exit !(b > 0.05) }' && return 0
    sleep 0.5
  done
  return 1
}

# Escape, then the exit status (or a failure when the program does not end).
quit() {
  local pid=$1
  xdotool key Escape
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "Escape did not end the program"; }
  wait "$pid"
}

# --- first run: no settings yet ---
"$program" --size 800x500 >"$out/log1" 2>&1 &
pid=$!
win=$(wait_for_window Velmora) || { cat "$out/log1"; fail "no window titled Velmora"; }
wait_for_world "$win" || fail "the world did not appear"
normal=$(geometry "$win")
echo "window $normal"
# Presses F11 until the window has the wanted size: on a loaded machine the
# click that gives the view the keyboard may still be on its way when the key
# is sent, and the key then goes nowhere. A press is repeated only when the
# size has not changed for 10 s, so a late first press is not undone.
press_f11_until() {
  local wanted=$1 attempt
  for attempt in 1 2 3; do
    xdotool mousemove --window "$win" 400 300 click 1
    sleep 0.5
    xdotool key F11
    for _ in $(seq 1 50); do [ "$(geometry "$win")" = "$wanted" ] && return 0; sleep 0.2; done
  done
  return 1
}
press_f11_until 1280x1024 || fail "F11 did not fill the screen: $(geometry "$win")"
press_f11_until "$normal" || fail "the second F11 did not give the size back: $(geometry "$win")"
# Ends in full screen: the next start comes back in full screen.
press_f11_until 1280x1024 || fail "the third F11 did not fill the screen: $(geometry "$win")"
quit "$pid"; status=$?
[ "$status" -eq 0 ] || { cat "$out/log1"; fail "exit status $status"; }
[ -f "$settings" ] || fail "no settings file after Escape"
grep -qx 'version=1' "$settings" || fail "settings file without its version"
grep -qx 'body=Earth' "$settings" || { cat "$settings"; fail "the last position is not at the Earth"; }
grep -qx 'fullScreen=true' "$settings" || fail "full screen was not remembered"

# --- second run: starts in full screen; F11 gives back the window of the first run ---
"$program" >"$out/log-full" 2>&1 &
pid=$!
win=$(wait_for_window Velmora) || { cat "$out/log-full"; fail "no window after a run that ended in full screen"; }
wait_for_world "$win" || fail "the world did not appear in full screen"
for _ in $(seq 1 50); do [ "$(geometry "$win")" = 1280x1024 ] && break; sleep 0.2; done
[ "$(geometry "$win")" = 1280x1024 ] || fail "the start was not in full screen: $(geometry "$win")"
press_f11_until "$normal" || fail "F11 after a start in full screen gave $(geometry "$win"), not $normal"
quit "$pid"; status=$?
[ "$status" -eq 0 ] || { cat "$out/log-full"; fail "exit status $status after a start in full screen"; }
grep -qx 'fullScreen=false' "$settings" || fail "full screen was left on"

# --- third run: a damaged settings file ---
printf '\x89PNG\r\n[view\nfieldOfView=\xff\xfe\n' >"$settings"
"$program" --size 800x500 >"$out/log2" 2>&1 &
pid=$!
win=$(wait_for_window Velmora) || { cat "$out/log2"; fail "no window with a damaged settings file"; }
wait_for_world "$win" || fail "the world did not appear with a damaged settings file"
xdotool mousemove --window "$win" 400 300 click 1
sleep 0.5
quit "$pid"; status=$?
[ "$status" -eq 0 ] || { cat "$out/log2"; fail "exit status $status with a damaged settings file"; }
grep -q "velmora.ini is damaged and is ignored" "$out/log2" || fail "no warning about the damaged file"
grep -qx 'version=1' "$settings" || fail "the damaged file was not replaced"
echo ok
