#!/usr/bin/env bash
# Mirabo beside the browsers a member would otherwise use, in one interleaved run on the same
# hobnest-sim pages: GNOME Web (epiphany-browser) and surf, both on WebKitGTK too (this script
# installs them), and tests/bench/plain_view, the bare WebKitGTK view. Every program gets the GTK
# module tests/bench/load_finished_hook.cpp, which stamps each web view's load-changed at
# WEBKIT_LOAD_STARTED and WEBKIT_LOAD_FINISHED: the same WebKit events in every program. All share one session bus of the
# script's own and a virtual display of its own; each starts cold (fresh data folders).
#
# One page, RUNS (default 5) rounds, the programs taking turns in each round:
#   - exec to the homepage's load finished (ms);
#   - SETTLE (default 2) s later, Pss and private memory (Private_Clean + Private_Dirty) of the
#     program and every process below it (web, network processes, the sandbox's helpers).
# 32 pages, one round (Mirabo, GNOME Web, surf; the bare view shows one page only): Mirabo by 30
# Ctrl+Alt+N (31 homepages and its site tab), GNOME Web with 32 homepages in tabs of one window,
# surf as 32 processes of one page each (it has no tabs). When every homepage has finished and
# SETTLE32 (default 10) s have passed: memory as above, then CPU (utime + stime of every process)
# over SPAN (default 60) s as a percentage of one core.
# Prints every figure, the medians and the ratios, and the load average; run it under
# `nice -n 10` on a shared machine.
set -euo pipefail
# shellcheck source=tools/bench/lib.sh
source "$(dirname "$0")/lib.sh"
runs=${RUNS:-5}
settle=${SETTLE:-2}
settle32=${SETTLE32:-10}
span=${SPAN:-60}

bench_need epiphany-browser surf xdotool dbus-daemon
bench_build_targets Mirabo hobnest-sim plain_view load_finished_hook
hook=$bench_build/tests/libload_finished_hook.so
[ -f "$hook" ] || bench_fail "no $hook"
bench_start_sim
bench_start_xvfb
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$bench_work/bus" 4>"$bench_work/bus.pid"
bench_pids+=("$(cat "$bench_work/bus.pid")")
DBUS_SESSION_BUS_ADDRESS=$(cat "$bench_work/bus")
export DBUS_SESSION_BUS_ADDRESS
export GTK_MODULES=$hook
# A runtime folder of the script's own (GNOME Web's web processes reach its UI process through
# a socket there), and GNOME Web's settings in a key file of the script's own: no session
# restored, no question about the default browser, and nothing fetched beyond the page (no
# content filter lists, no safe-browsing lists, no search suggestions).
XDG_RUNTIME_DIR=$bench_work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
ephy_settings=$bench_work/epiphany-config
mkdir -p "$ephy_settings/glib-2.0/settings"
cat >"$ephy_settings/glib-2.0/settings/keyfile" <<'EOF'
[org/gnome/epiphany]
restore-session-policy='never'
content-filters=@as []
ask-for-default=false
use-google-search-suggestions=false

[org/gnome/epiphany/web]
enable-adblock=false
enable-safe-browsing=false
enable-spell-checking=false
EOF
epiphany() {
  GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME=$ephy_settings bench_run_traced "$@"
}
load_start=$(cut -d' ' -f1-3 /proc/loadavg)

# The µs from exec to the first load of the address that finished (or, with a third argument
# "started", to the first that started), or nothing yet.
finished_after_exec() {
  [ -f "$1" ] || return 0
  awk -v url="$2" -v event="${3:-finished}" '$2 == "exec" && !t0 { t0 = $3 }
    $1 == "bench-load:" && $2 == event && $4 == url && t0 { print $3 - t0; exit }' "$1"
}
# How many loads of the address have finished in the traces given.
finished_count() { cat "$@" 2>/dev/null | grep -c "^bench-load: finished [0-9]* $homepage\$" || true; }

# Starts a program with one page (the homepage): sets run_pid and run_trace.
launch() {
  local kind=$1 dir=$2
  mkdir -p "$dir"
  run_trace=$dir/trace.log
  case $kind in
    mirabo) bench_launch mirabo "$dir" ;;
    plain) bench_launch plain "$dir" ;;
    surf)
      # surf keeps its cookies and cache in ~/.surf (its config); a fresh HOME starts it cold.
      HOME=$dir bench_run_traced "$run_trace" /usr/bin/surf "$homepage" ;;
    epiphany)
      epiphany "$run_trace" /usr/bin/epiphany --profile="$dir/profile" "$homepage" ;;
  esac
}

# The processes of one program: the tree of each pid given.
trees() {
  local p
  for p in "$@"; do bench_tree "$p"; done | sort -u
}

# Sum of Pss and private kB of the trees of the pids given: "pss own count".
memory_of() {
  # shellcheck disable=SC2046
  bench_memory $(trees "$@") | awk '{ pss += $3; own += $4; n++ } END { print pss, own, n }'
}

kinds=(mirabo plain surf epiphany)
declare -A ms pss own
for n in $(seq 0 "$runs"); do
  for kind in "${kinds[@]}"; do
    dir=$bench_work/$kind-$n
    launch "$kind" "$dir"
    done_() { [ -n "$(finished_after_exec "$run_trace" "$homepage")" ]; }
    bench_wait 60 done_ || { sed 's/^/  /' "$run_trace" >&2; bench_fail "$kind: no homepage"; }
    t=$(finished_after_exec "$run_trace" "$homepage")
    began=$(finished_after_exec "$run_trace" "$homepage" started)
    began=${began:+$((began / 1000)) ms} # GNOME Web starts its first load at another address
    sleep "$settle"
    read -r p o _ < <(memory_of "$run_pid")
    bench_stop "$run_pid"
    [ "$n" -eq 0 ] && continue # the warm-up round
    ms[$kind]+=" $((t / 1000))"
    pss[$kind]+=" $p"
    own[$kind]+=" $o"
    echo "round $n $kind: exec to load finished $((t / 1000)) ms (started at ${began:-?})," \
      "Pss $((p / 1024)) MiB, private $((o / 1024)) MiB"
  done
done

# 32 pages: sets pids (the programs) and traces.
open32() {
  local kind=$1 dir=$bench_work/$kind-32 i
  pids=() traces=()
  mkdir -p "$dir"
  case $kind in
    mirabo)
      launch mirabo "$dir"
      pids=("$run_pid") traces=("$run_trace")
      first_() { [ "$(finished_count "$run_trace")" -ge 1 ]; }
      bench_wait 60 first_ || bench_fail "mirabo: no homepage"
      local window
      window=$(xdotool search --onlyvisible --pid "$run_pid" | head -1)
      xdotool windowfocus --sync "$window"
      for _ in $(seq 30); do xdotool key --clearmodifiers ctrl+alt+n; done
      want=31 ;;
    epiphany)
      local urls=()
      for i in $(seq 32); do urls+=("$homepage"); done
      epiphany "$dir/trace.log" /usr/bin/epiphany --profile="$dir/profile" "${urls[@]}"
      pids=("$run_pid") traces=("$dir/trace.log")
      want=32 ;;
    surf)
      for i in $(seq 32); do
        mkdir -p "$dir/$i"
        HOME=$dir/$i bench_run_traced "$dir/$i/trace.log" /usr/bin/surf "$homepage"
        pids+=("$run_pid") traces+=("$dir/$i/trace.log")
      done
      want=32 ;;
  esac
  all_() { [ "$(finished_count "${traces[@]}")" -ge "$want" ]; }
  bench_wait 240 all_ || bench_fail "$kind: only $(finished_count "${traces[@]}") of $want homepages"
}

declare -A pss32 own32 nproc32 cpu32 mp mo
for kind in mirabo epiphany surf; do
  open32 "$kind"
  sleep "$settle32"
  read -r p o c < <(memory_of "${pids[@]}")
  pss32[$kind]=$p own32[$kind]=$o nproc32[$kind]=$c
  # shellcheck disable=SC2046
  bench_cpu_ticks $(trees "${pids[@]}") | sort >"$bench_work/before"
  sleep "$span"
  # shellcheck disable=SC2046
  bench_cpu_ticks $(trees "${pids[@]}") | sort >"$bench_work/after"
  cpu32[$kind]=$(join "$bench_work/before" "$bench_work/after" |
    awk -v hz="$(getconf CLK_TCK)" -v span="$span" '{ d += $5 - $3 } END { printf "%.2f", 100 * d / hz / span }')
  echo "32 pages $kind: Pss $((p / 1024)) MiB, private $((o / 1024)) MiB, $c processes," \
    "idle CPU ${cpu32[$kind]} % of one core"
  for p in "${pids[@]}"; do bench_stop "$p"; done
done

med() { bench_median $1; }
echo
echo "figures (medians of $runs rounds; load average $load_start at the start," \
  "$(cut -d' ' -f1-3 /proc/loadavg) at the end):"
printf '%-22s %10s %10s %10s %10s\n' "" Mirabo "bare view" surf "GNOME Web"
printf '%-22s %10s %10s %10s %10s\n' "exec to load (ms)" "$(med "${ms[mirabo]}")" \
  "$(med "${ms[plain]}")" "$(med "${ms[surf]}")" "$(med "${ms[epiphany]}")"
for k in mirabo plain surf epiphany; do mp[$k]=$(awk -v v="$(med "${pss[$k]}")" 'BEGIN { printf "%.0f", v / 1024 }'); done
printf '%-22s %10s %10s %10s %10s\n' "1 page Pss (MiB)" "${mp[mirabo]}" "${mp[plain]}" "${mp[surf]}" "${mp[epiphany]}"
for k in mirabo plain surf epiphany; do mo[$k]=$(awk -v v="$(med "${own[$k]}")" 'BEGIN { printf "%.0f", v / 1024 }'); done
printf '%-22s %10s %10s %10s %10s\n' "1 page private (MiB)" "${mo[mirabo]}" "${mo[plain]}" "${mo[surf]}" "${mo[epiphany]}"
printf '%-22s %10s %10s %10s %10s\n' "32 pages Pss (MiB)" "$((pss32[mirabo] / 1024))" - \
  "$((pss32[surf] / 1024))" "$((pss32[epiphany] / 1024))"
printf '%-22s %10s %10s %10s %10s\n' "32 pages private (MiB)" "$((own32[mirabo] / 1024))" - \
  "$((own32[surf] / 1024))" "$((own32[epiphany] / 1024))"
printf '%-22s %10s %10s %10s %10s\n' "32 pages idle CPU (%)" "${cpu32[mirabo]}" - "${cpu32[surf]}" \
  "${cpu32[epiphany]}"
awk -v me="$(med "${ms[mirabo]}")" -v mb="$(med "${ms[plain]}")" \
  -v pe="$(med "${pss[mirabo]}")" -v pb="$(med "${pss[plain]}")" \
  -v p32="${pss32[mirabo]}" -v e32="${pss32[epiphany]}" -v cpu="${cpu32[mirabo]}" 'BEGIN {
    printf "ratios: exec %.2f x the bare view (goal 0.9), one page Pss %.2f x the bare view" \
      " (goal 1.1), 32 pages Pss %.2f x GNOME Web (goal 0.9), idle CPU %.2f %% (goal under 0.5)\n",
      me / mb, pe / pb, p32 / e32, cpu }'
