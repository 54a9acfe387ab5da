#!/usr/bin/env bash
# The real program: a window titled exactly "Velmora" appears with the tool row
# above a view of at least 640 x 400 pixels, and Escape ends it with status 0.
set -u
here=$(dirname "$(readlink -f "$0")")
. "$here/lib.bash"
program=$1
out=$(mktemp -d)
trap 'stop_xserver; rm -rf "$out"' EXIT
# The user's own settings (a saved full screen, stereo) must not change what this checks.
export XDG_CONFIG_HOME=$out/config
start_xserver

"$program" >"$out/log" 2>&1 &
pid=$!
win=$(wait_for_window Velmora) || { cat "$out/log"; fail "no window titled Velmora"; }
sleep 3
kill -0 "$pid" 2>/dev/null || { cat "$out/log"; fail "program ended early"; }

eval "$(xdotool getwindowgeometry --shell "$win")"
echo "window $win: ${WIDTH}x${HEIGHT}"
[ "$WIDTH" -ge 640 ] && [ "$HEIGHT" -ge 400 ] || fail "window too small: ${WIDTH}x${HEIGHT}"

mkdir -p "$out/shots"
import -window "$win" "$out/shots/window.png" || fail "screenshot failed"
[ -n "${VELMORA_SCREENSHOT_DIR:-}" ] && cp "$out/shots/window.png" "$VELMORA_SCREENSHOT_DIR/"
# The tool row is a light widget band at the top; the view below it is drawn by GL.
row=$(convert "$out/shots/window.png" -crop "${WIDTH}x20+0+0" -colorspace Gray -format '%[fx:mean]' info:)
view=$(convert "$out/shots/window.png" -crop "640x400+0+$((HEIGHT-400))" -colorspace Gray -format '%[fx:mean]' info:)
echo "tool row brightness $row, view brightness $view"
awk -v r="$row" -v v="$view" 'BEGIN { exit !(r > 0.5 && r > v) }' || fail "no light tool row above the view"

# No window manager runs here: the pointer gives the focus, a click gives the view the keyboard.
xdotool mousemove --window "$win" 320 300 click 1
sleep 0.5
xdotool key Escape
# Loading the world can hold the event loop for a while: give the key time to arrive.
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "Escape did not end the program"; }
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { cat "$out/log"; fail "exit status $status"; }
echo "ok"
