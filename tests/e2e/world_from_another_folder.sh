#!/usr/bin/env bash
# --world naming a world kept in a Data/ tree of its own elsewhere: its files
# come from that tree first (its own planet list, not the demo world's of the
# same name), the rest from the usual places. Its player names a model that is
# not there: a screenshot run warns on the terminal instead of waiting for
# someone to close the message box, and still saves its picture.
set -u
here=$(dirname "$(readlink -f "$0")")
. "$here/lib.bash"
program=$(readlink -f "$1")
source_tree=$(pwd)
out=$(mktemp -d)
trap 'stop_xserver; rm -rf "$out"' EXIT
export XDG_CONFIG_HOME=$out/config XDG_DATA_HOME=$out/data
world=$out/elsewhere/Data
mkdir -p "$world/xml" "$out/work/Data"
# The working directory lends the shared pictures but holds no worlds.
for item in Water blend Models Textures Terrain font.bmp black.bmp; do
  ln -s "$source_tree/Data/$item" "$out/work/Data/$item"
done
sed 's/PARENT="Earth"/PARENT="Vulcan"/' "$source_tree/Data/xml/config.xml" >"$world/xml/config.xml"
sed 's/NAME="Earth"/NAME="Vulcan"/; s/CENTER="Earth"/CENTER="Vulcan"/' \
  "$source_tree/Data/xml/planets.xml" >"$world/xml/planets.xml"
cat >"$world/xml/player.xml" <<'XML'
<MODEL DIR="Data/Models/" FILE="gone.ms3d" SIZE="20"/>
XML
start_xserver
shot=$out/shot.png
(cd "$out/work" && QT_LOGGING_RULES="velmora.trace=true" timeout 200 "$program" \
  --world "$world/xml/config.xml" --screenshot "$shot" --frames 10 --size 640x400) >"$out/log" 2>&1
status=$?
[ "$status" -eq 124 ] && fail "the screenshot run did not end (a message box waiting for a click?)"
[ "$status" -eq 0 ] || { grep -v '^velmora.trace: searching' "$out/log" | tail -n 20; fail "exit status $status"; }
grep -q '^No valid ms3d model!!!$' "$out/log" || fail "no warning about the missing model"
grep -q 'Initializing planet: Vulcan \.\.\.' "$out/log" || fail "the world's own planet list was not read"
grep -q 'Initializing planet: Earth \.\.\.' "$out/log" && fail "the demo world's planet list was read"
[ "$(identify -format '%wx%h' "$shot" 2>/dev/null)" = 640x400 ] || fail "no 640x400 screenshot"
echo ok
