#!/usr/bin/env bash
# Takes the skins' screenshots of docs/: Mirabo on a fresh virtual display against hobnest-sim,
# in a fresh program folder with the shipped skins. docs/mirabo-skin-aozora.png and
# docs/mirabo-skin-sakura.png are the whole screen with each skin on (its Config.txt names it),
# docs/mirabo-skin-icon.png the iconized window and docs/mirabo-skin-off.png the plain window
# after "スキン解除"; the guide book's skin.png is the window with Aozora. Every wait is for a
# condition, with a deadline (the bobbing icon is captured once, as it never settles).
#
# MIRABO_BUILD: a build folder to use instead of build/ (it is built there).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MIRABO_BUILD:-$root/build}
if [ "$build" = "$root/build" ]; then
  "$root/tools/build.sh" --target Mirabo hobnest-sim
else
  cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j2 --target Mirabo hobnest-sim
fi

me=screenshots-skins
work=$(mktemp -d /tmp/mirabo-skin-shots-XXXXXX)
. "$root/tools/lib/sim-session.sh"
start_sim "$build"

start_display
# The desktop behind the windows shows where the shape cuts.
# (Xvfb's root is its own pattern.)

main=""
find_main() { main=$(xdotool search --onlyvisible --name '^Mirabo( Version .*)?$' 2>/dev/null | head -1); [ -n "$main" ]; }
homepage_fetched() { [ "$(grep -c 'GET /chat/log.jsp?id=taro' "$work/hobnest-sim.log")" -ge "$1" ]; }
shaped() { xwininfo -shape -id "$main" | grep -q 'Window shape extents'; }

# run INDEX N: Mirabo with skin INDEX (Config.txt), the N-th start against the sim.
run() {
  folder="$work/run"
  "$root/tools/program-folder.sh" "$folder" "$port" "$build" taro
  printf 'TAB LOCK = OFF\r\nPASSWORD SAVE = ON\r\nSKIN = [%s]\r\n' "$1" >"$folder/Config.txt"
  (cd "$folder" && exec "$build/browser/Mirabo") >"$work/mirabo.log" 2>&1 &
  mirabo=$!
  pids+=($mirabo)
  until_ok 20 find_main || fail "the main window did not appear"
  until_ok 20 homepage_fetched "$2" || fail "the homepage was not fetched"
  until_ok 10 shaped || fail "the window got no shape"
}
stop() { kill "$mirabo"; wait "$mirabo" 2>/dev/null || true; }

mkdir -p "$root/docs"
xdotool mousemove 0 0
run 0 1
shoot "$root/docs/mirabo-skin-aozora.png" -window root || fail "the skinned window did not settle"
stop
run 1 2
shoot "$root/docs/mirabo-skin-sakura.png" -window root || fail "the skinned window did not settle"
# The skin's buttons sit above the browser area's top-right corner; the window is centred on
# the 1024 x 768 screen with a browser area of two thirds of it.
eval "$(xdotool getwindowgeometry --shell "$main")"
area_w=$((1024 * 2 / 3)) area_h=$((768 * 2 / 3))
menu_bar=$((HEIGHT - (area_h + 200)))
right=$((X + 100 + area_w + 8)) top=$((Y + menu_bar + 100 - 8 - 34))
# Iconize: the first of the three buttons (its hot spot's middle).
# (The pointer comes in, rests while the marker is laid out over the spot, then clicks it.)
press_spot() { xdotool mousemove "$(($1 - 3))" "$2" sleep 0.3 mousemove "$1" "$2" sleep 0.7 click 1; }
press_spot $((right - 126 + 24)) $((top + 18))
# Iconized: the shape is the icon's, less than 100 pixels wide.
iconized() {
  local w
  w=$(xwininfo -shape -id "$main" | sed -n 's/.*Window shape extents: *\([0-9]*\)x.*/\1/p')
  [ -n "$w" ] && [ "$w" -lt 100 ]
}
until_ok 10 iconized || fail "the window did not become the icon"
xdotool mousemove 0 0
# The icon bobs and never settles: one capture.
import -window root "$root/docs/mirabo-skin-icon.png"
stop
run 1 3
press_spot $((right - 126 + 100)) $((top + 18))
unshaped() { ! shaped; }
until_ok 10 unshaped || fail "the skin did not come off"
xdotool mousemove 0 0
shoot "$root/docs/mirabo-skin-off.png" -window root || fail "the plain window did not settle"
stop
# The guide book's page on skins shows the window with Aozora.
convert "$root/docs/mirabo-skin-aozora.png" -crop 720x590+155+90 +repage \
  "$root/assets/Mirabo公式ガイドブック/skin.png"
echo "screenshots: docs/mirabo-skin-{aozora,sakura,icon,off}.png, the guide book's skin.png"
