#!/usr/bin/env bash
# The real program on a world of 64 bodies: while it is still building them,
# the window answers, and Escape ends the program (status 0) without building
# the rest.
set -u
here=$(dirname "$(readlink -f "$0")")
. "$here/lib.bash"
program=$1
root=$(pwd)
out=$(mktemp -d)
trap 'stop_xserver; rm -rf "$out"' EXIT
export XDG_CONFIG_HOME=$out/config XDG_CACHE_HOME=$out/cache
mkdir -p "$out/world/Data/xml" "$out/world/Data/cubemaps"
for item in Water blend Models font.bmp black.bmp; do ln -s "$root/Data/$item" "$out/world/Data/$item"; done
cat >"$out/world/Data/xml/config.xml" <<'XML'
<PARAMS>
<FONT FILENAME="Data/font.bmp" NUMX="16" NUMY="16" CWIDTH="32" CHEIGHT="32" CSPACE="15"/>
<PLAYER FILENAME="none" PARENT="P0"/>
<PLANETLIST FILENAME="Data/xml/planets.xml"/>
</PARAMS>
XML
{
  echo '<SOLARSYSTEM NAME="Crowd">'
  for i in $(seq 0 63); do
    echo "<PLANET NAME=\"P$i\" RADIUS=\"100000\" HEIGHT=\"1000\" ORBIT=\"$((i + 1))e8\" YEAR_DURATION=\"10\" DAY_DURATION=\"1\"/>"
  done
  echo '</SOLARSYSTEM>'
} >"$out/world/Data/xml/planets.xml"
start_xserver

cd "$out/world"
# The loading progress is a developer trace: turned on to see where loading is.
QT_LOGGING_RULES="velmora.trace=true" "$program" >"$out/log" 2>&1 &
pid=$!
win=$(wait_for_window Velmora) || { cat "$out/log"; fail "no window titled Velmora"; }
# Wait until the bodies are being built (a loaded machine may take a while).
for _ in $(seq 1 600); do grep -q "Initializing planet: P1 " "$out/log" && break; sleep 0.1; done
grep -q "Initializing planet: P1 " "$out/log" || { cat "$out/log"; fail "the world did not start loading"; }
# The click gives the view the keyboard; with no window manager, a click that
# has not arrived yet when the key is sent loses the key, so Escape is sent
# again while the program still runs.
for attempt in 1 2 3; do
  xdotool mousemove --window "$win" 320 300 click 1
  xdotool key Escape
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$pid" 2>/dev/null || break
done
for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "Escape did not end the program"; }
wait "$pid"; status=$?
[ "$status" -eq 0 ] || { cat "$out/log"; fail "exit status $status"; }
grep -q "Loading stopped after" "$out/log" || { tail -5 "$out/log"; fail "the whole world was built before Escape counted"; }
grep -q "Initializing planet: P63 " "$out/log" && fail "the last body was built"
echo "ok"
