#!/usr/bin/env bash
# Mirabo under load for DURATION (default 3600) seconds: 32 tabs of real pages (homepages in
# frames, and chat rooms whose log refreshes every 5 s) with the status writer posting every
# minute, on a virtual display of this script's own against hobnest-sim on loopback. The program
# is tests/bench/load_driver.cpp (mirabo_load): the real backend, logged in as taro, in a program
# folder of its own whose OnlStatus.txt sets a write interval of one minute and a sleep window no
# run reaches.
#
# Every SAMPLE (default 60) seconds it prints the memory of Mirabo and of every process below it
# (its WebKit network and web processes, and the sandbox's helpers): Pss and private memory
# (Private_Clean + Private_Dirty) from /proc/PID/smaps_rollup. At the end: the memory at the
# first and the last sample, the status posts Mirabo made against those the site recorded in
# taro's guestbook (each post once), and the page watcher's ticks (how long each took, and the
# gaps between them, against its 60 ms). Run it under `nice -n 10` on a shared machine and give
# the load average with its figures.
set -euo pipefail
# shellcheck source=tools/bench/lib.sh
source "$(dirname "$0")/lib.sh"
duration=${DURATION:-3600}
sample=${SAMPLE:-60}

bench_build_targets mirabo_load hobnest-sim
bench_start_sim
bench_start_xvfb

dir=$bench_work/mirabo
bench_program_folder "$dir"
# Five status texts, then the write interval (1 minute), a sleep window of one minute at 03:00,
# fifteen minutes to sleep, thirty to the shut-down, and no automatic shut-down.
printf 'load-status\r\nbusy\r\naway\r\nback soon\r\nasleep\r\n1,3,0,3,1,15,30,0\r\n' \
  >"$dir/OnlStatus.txt"
log=$bench_work/load.log
cd "$dir"
"$bench_build/tests/mirabo_load" "$sim_port" "$duration" >"$log" 2>&1 &
driver=$!
bench_pids+=("$driver")
cd "$bench_root"

ready() { grep -q "^load: ready" "$log"; }
bench_wait 300 ready || {
  sed 's/^/  /' "$log" >&2
  bench_fail "Mirabo did not get its 32 tabs ready"
}
echo "$(date -u +%H:%M:%S) $(grep '^load: ready' "$log"); load average: $(cut -d' ' -f1-3 /proc/loadavg)"

# One sample: "seconds total-Pss-kB total-private-kB ui-Pss web-Pss web-count net-Pss other-Pss".
take_sample() {
  local tree
  tree=$(bench_tree "$driver")
  # shellcheck disable=SC2086
  bench_memory $tree | awk -v t="$1" -v ui="$driver" '
    { pss += $3; own += $4 }
    $1 == ui { u += $3; next }
    $2 ~ /^WebKitWebProces/ { w += $3; n++; next }
    $2 ~ /^WebKitNetworkPr/ { net += $3; next }
    { other += $3 }
    END { print t, pss, own, u, w, n, net, other }'
}

samples=$bench_work/samples
start=$SECONDS
printf '%8s %10s %10s %8s %10s %4s %8s %8s  %s\n' seconds "Pss MiB" "priv MiB" "UI" web n net other \
  "load average"
while kill -0 "$driver" 2>/dev/null; do
  line=$(take_sample $((SECONDS - start)))
  if [ -n "$line" ]; then
    echo "$line" >>"$samples"
    awk -v la="$(cut -d' ' -f1-3 /proc/loadavg)" \
      '{ printf "%8d %10.1f %10.1f %8.1f %10.1f %4d %8.1f %8.1f  %s\n",
         $1, $2 / 1024, $3 / 1024, $4 / 1024, $5 / 1024, $6, $7 / 1024, $8 / 1024, la }' <<<"$line"
  fi
  bench_wait "$sample" bench_gone "$driver" || true
done
wait "$driver" || { sed 's/^/  /' "$log" >&2; bench_fail "mirabo_load failed"; }
grep '^load: minute' "$log" | sed 's/^/  /'

made=$(sed -n 's/^load: posts made \([0-9]*\)$/\1/p' "$log")
received=$(curl -s "http://127.0.0.1:$sim_port/logs/logs_list.jsp?homepage=taro" |
  grep -c '&gt; load-status <small>' || true)
echo "status posts: made $made, recorded by the site $received"
grep '^load: ticks of the run' "$log" | sed 's/^load: /page watcher: /'
awk 'NR == 1 { f = $0 } { l = $0 } END {
  split(f, a); split(l, b)
  printf "memory: first sample Pss %.1f MiB (private %.1f), last (%d s) Pss %.1f MiB" \
    " (private %.1f): %+.1f MiB\n", a[2] / 1024, a[3] / 1024, b[1], b[2] / 1024, b[3] / 1024,
    (b[2] - a[2]) / 1024 }' "$samples"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
