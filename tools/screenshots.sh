#!/usr/bin/env bash
# Takes the screenshots of docs/: Mirabo on a fresh virtual display against hobnest-sim, in a
# fresh program folder. docs/mirabo-main.png is the main window at taro's homepage;
# docs/mirabo-login.png the same after a click on its ログイン button, with the login manager
# in front. Every wait is for a condition, with a deadline.
#
# MIRABO_BUILD: a build folder to use instead of build/ (it is built there).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MIRABO_BUILD:-$root/build}
"$root/tools/deps.sh"
if [ "$build" = "$root/build" ]; then
  "$root/tools/build.sh" --target Mirabo hobnest-sim
else
  cmake -S "$root" -B "$build" >/dev/null
  cmake --build "$build" -j "$(nproc)" --target Mirabo hobnest-sim
fi

me=screenshots
work=$(mktemp -d /tmp/mirabo-shots-XXXXXX)
. "$root/tools/lib/sim-session.sh"

# The stand-in site on a free port.
start_sim "$build"

# The program folder: the add-ins it ships, the hosts, a member who has started before.
folder="$work/run"
"$root/tools/program-folder.sh" "$folder" "$port" "$build" taro

# A fresh virtual display.
start_display

(cd "$folder" && exec "$build/browser/Mirabo") >"$work/mirabo.log" 2>&1 &
pids+=($!)

window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
main=""
find_main() { main=$(window_named '^Mirabo( Version .*)?$'); [ -n "$main" ]; }
until_ok 20 find_main || fail "the main window did not appear"
# The homepage and its frames, the chat room's last, have been fetched.
homepage_fetched() {
  grep -q 'GET /chat/input.jsp?id=taro' "$work/hobnest-sim.log" &&
    grep -q 'GET /chat/log.jsp?id=taro' "$work/hobnest-sim.log"
}
until_ok 20 homepage_fetched || fail "the homepage was not fetched"

mkdir -p "$root/docs"
shoot "$root/docs/mirabo-main.png" -window "$main" || fail "the main window did not settle"

# The login button sits on the tool bar at (180, 14), 70 × 22, in the client area, which is
# 550 pixels high under the menu bar.
eval "$(xdotool getwindowgeometry --shell "$main")"
menu_bar=$((HEIGHT - 550))
xdotool mousemove --window "$main" $((180 + 35)) $((menu_bar + 14 + 11)) click 1
login=""
find_login() { login=$(window_named 'ログインマネージャ'); [ -n "$login" ]; }
until_ok 10 find_login || fail "the login manager did not appear"
# Both windows as the screen shows them: the main window's area, the login manager in front.
xdotool mousemove 0 0
shoot "$root/docs/mirabo-login.png" -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage ||
  fail "the login manager did not settle"

echo "screenshots: docs/mirabo-main.png, docs/mirabo-login.png"
