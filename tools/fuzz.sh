#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz/ with clang into build-fuzz/ and runs each for a set
# number of executions, starting from its seed corpus (tests/fuzz/corpus/<target>/) and its
# dictionary (tests/fuzz/dict/<target>.dict) where it has one, with leak detection.
# Fails on any crash, leak, time-out or sanitizer report; the input is kept in
# build-fuzz/artifacts/.
#
#   tools/fuzz.sh [RUNS [TARGET...]]    RUNS defaults to 2000; TARGET e.g. hosts, page_report
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-2000}
shift || true
"$root/tools/deps.sh"

build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DMIRABO_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target mirabo_fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in "$root"/tests/fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

mkdir -p "$build/artifacts" "$build/logs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=0
printf '%-16s %10s %9s  %s\n' target execs seconds result
for t in "${targets[@]}"; do
  bin="$build/tests/fuzz/${t}_fuzz"
  [ -x "$bin" ] || { echo "fuzz: no target $t"; exit 2; }
  # New inputs go to a working corpus in the build folder; the seeds stay as they are.
  work="$build/corpus/$t"
  mkdir -p "$work"
  args=(-runs="$runs" -detect_leaks=1 -timeout=10 -rss_limit_mb=2048 -max_len=8192
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-")
  dict="$root/tests/fuzz/dict/$t.dict"
  [ -f "$dict" ] && args+=(-dict="$dict")
  log="$build/logs/$t.log"
  start=$(date +%s%N)
  if "$bin" "${args[@]}" "$work" "$root/tests/fuzz/corpus/$t" >"$log" 2>&1; then
    result=ok
  else
    result="FAILED (see $log)"
    failed=1
  fi
  ms=$((($(date +%s%N) - start) / 1000000))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  printf '%-16s %10s %5d.%03d  %s\n' "$t" "${execs:-?}" $((ms / 1000)) $((ms % 1000)) "$result"
done
exit $failed
