# Shared by the scripts that start the programs against hobnest-sim; sourced, not run. The
# script sets `me` (the name its messages start with) and `work` (its temporary folder) before
# sourcing it. On exit every process named in `pids` is ended and `work` is removed.

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# fail MESSAGE: says what went wrong, with the ends of the logs in `work`, and stops.
fail() {
  echo "$me: $*" >&2
  for log in "$work"/*.log; do [ -f "$log" ] && sed 's/^/  /' "$log" | tail -20 >&2; done
  exit 1
}

# until_ok SECONDS COMMAND...: runs the command every 0.1 s until it succeeds.
until_ok() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# start_sim BUILD: the stand-in site of the build folder BUILD on a free loopback port, which
# it prints; sets `port`. Its log is hobnest-sim.log in `work`.
start_sim() {
  "$1/hobnest-sim/hobnest-sim" --port 0 >"$work/hobnest-sim.log" 2>&1 &
  pids+=($!)
  until_ok 10 grep -qs '^hobnest-sim: http://127.0.0.1:[0-9]*/' "$work/hobnest-sim.log" ||
    fail "hobnest-sim did not start"
  port=$(sed -n 's|^hobnest-sim: http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/hobnest-sim.log" | head -1)
}

# start_display: a fresh virtual display of 1024 × 768; Xvfb names the free display it took,
# which is exported as DISPLAY once it answers. Its log is xvfb.log in `work`.
start_display() {
  exec {displayfd}<> <(:)
  Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  local number
  read -r -t 10 -u "$displayfd" number || fail "Xvfb did not start"
  exec {displayfd}<&-
  export DISPLAY=:$number
  until_ok 10 xdpyinfo >/dev/null 2>&1 || fail "the display did not come up"
}

# shoot FILE ARGS...: captures with import until two captures in a row are the same picture
# (the window has finished drawing), then keeps the last.
shoot() {
  local out=$1
  shift
  local previous="$work/previous.png" current="$work/current.png"
  local deadline=$((SECONDS + 20))
  import "$@" "$previous"
  while :; do
    sleep 0.3
    import "$@" "$current"
    if [ "$(compare -metric AE "$previous" "$current" null: 2>&1 || true)" = "0" ]; then
      mv "$current" "$out"
      return 0
    fi
    mv "$current" "$previous"
    [ "$SECONDS" -lt "$deadline" ] || return 1
  done
}
