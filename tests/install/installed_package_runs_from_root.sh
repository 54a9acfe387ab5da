#!/usr/bin/env bash
# The Debian package as a user gets it: cpack -G DEB, unpacked with dpkg -x into
# a scratch root, started from / under Xvfb with fresh user folders. It must
# render the planet below the start point and write its caches into the user's
# folder, not into the installation.
set -u
here=$(dirname "$(readlink -f "$0")")
. "$here/../e2e/lib.bash"
program=$1
build=$(dirname "$(readlink -f "$program")")
scratch=$(mktemp -d)
trap 'stop_xserver; rm -rf "$scratch"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log"; fail "cpack -G DEB failed"; }
deb=$(ls "$scratch"/deb/velmora_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb made"

# The package names the run-time libraries, not the -dev packages of the build.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6xml6 libjpeg62-turbo libgl1 qt6-qpa-plugins; do
  grep -q "\b$p\b" <<<"$depends" || fail "Depends lacks $p"
done
grep -q -- '-dev\b' <<<"$depends" && fail "Depends names a development package"

root=$scratch/root
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
for f in usr/bin/velmora usr/share/velmora/xml/config.xml usr/share/velmora/font.bmp \
         usr/share/velmora/Water/caust00.bw usr/share/velmora/Models/jet.ms3d \
         usr/share/applications/org.velmora.Velmora.desktop \
         usr/share/metainfo/org.velmora.Velmora.metainfo.xml \
         usr/include/velmora/utmTools.h; do
  [ -e "$root/$f" ] || fail "package lacks $f"
done
for size in 16 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/org.velmora.Velmora.png
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size}x${size} icon"
done
ls "$root"/usr/lib*/libvelmora-utm.so* >/dev/null 2>&1 || fail "package lacks libvelmora-utm"
# Every library the installed program links comes from a package it depends on.
for lib in $(objdump -p "$root/usr/bin/velmora" | awk '/NEEDED/ { print $2 }'); do
  path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64/ { print $NF; exit }')
  [ -n "$path" ] || fail "no $lib on this machine"
  owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null)
  [ -n "$owner" ] || fail "no package owns $path"
  package=${owner%%:*}
  grep -q "\b$package\b" <<<"$depends" || fail "Depends lacks $package (for $lib)"
done
[ -e "$root/usr/share/velmora/cubemaps" ] && fail "the package carries a cube-image cache"
appstreamcli validate-tree --no-net "$root/usr" || fail "appstreamcli rejects the installed tree"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.velmora.Velmora.metainfo.xml" \
  || fail "appstreamcli rejects the metainfo file"
# Hints count too: one says the menu would list the program twice.
entry_check=$(desktop-file-validate "$root/usr/share/applications/org.velmora.Velmora.desktop" 2>&1)
[ $? -eq 0 ] && [ -z "$entry_check" ] || fail "desktop-file-validate: $entry_check"

# A fresh user: no settings, no data folder of their own.
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/config XDG_DATA_HOME=$scratch/home/data
mkdir -p "$HOME"
chmod -R a-w "$root/usr/share/velmora"
start_xserver
shot=$scratch/shot.png
(cd / && "$root/usr/bin/velmora" --screenshot "$shot" --frames 30 --size 640x400) >"$scratch/log" 2>&1
status=$?
chmod -R u+w "$root/usr/share/velmora"
[ "$status" -eq 0 ] || { grep -v '^searching' "$scratch/log" | tail -n 30; fail "exit status $status"; }
[ "$(identify -format '%wx%h' "$shot")" = "640x400" ] || fail "screenshot is not 640x400"

# The demo world starts close above the Earth in daylight: the lower part of the
# view (below the heads-up lines) is lit ground or sea with texture on it, not
# black space and not one flat clear colour.
region="640x200+0+200"
read -r mean spread < <(convert "$shot" -crop "$region" -colorspace Gray \
  -format '%[fx:mean] %[fx:standard_deviation]\n' info:)
echo "view below the heads-up lines: brightness $mean, spread $spread"
# (Daylit land measures about 0.44 / 0.035, the open sea from 10 km 0.09 / 0.005,
# black space with a few stars near 0.)
awk -v m="$mean" -v s="$spread" 'BEGIN { exit !(m > 0.05 && s > 0.003) }' || fail "no lit planet in the view"

[ -f "$XDG_DATA_HOME/velmora/cubemaps/Earthcube00.jpg" ] || fail "the cube cache is not in the user's folder"
# (The tests may run as root, whom the read-only bits do not stop.)
[ -e "$root/usr/share/velmora/cubemaps" ] && fail "the program wrote into the installation"
# Every file the world names comes from the installation (the cube images are
# computed: there is no cache yet).
grep -E 'Could not open (file|texture file|DEM file|BT file)|Could not initialize GLFont|Invalid ms3d' "$scratch/log" \
  && fail "a file of the installed world was not found"
# Loading progress is a developer trace, off unless asked for.
grep -E '^(Initializing solar system|Now loading file|Model has size|Please wait!)' "$scratch/log" \
  && fail "progress lines on the terminal by default"

# Started from the desktop the working directory is the home folder, where a
# Data/ folder may be the user's own: the program neither reads its world from
# there nor puts caches into it.
mkdir -p "$HOME/Data/Letters"
shot=$scratch/shot-home.png
(cd "$HOME" && "$root/usr/bin/velmora" --screenshot "$shot" --frames 5 --size 700x450) >"$scratch/log-home" 2>&1 \
  || { tail -n 30 "$scratch/log-home"; fail "the start from the home folder failed"; }
[ "$(identify -format '%wx%h' "$shot")" = "700x450" ] || fail "screenshot from the home folder is not 700x450"
[ "$(ls -A "$HOME/Data")" = Letters ] || fail "the program wrote into ~/Data: $(ls -A "$HOME/Data")"
echo ok
