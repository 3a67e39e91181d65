#!/usr/bin/env bash
# Builds the unit and integration tests with clang's AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (configured once, then incremental) and runs them; any report fails the run.
# Arguments go to the test binary (e.g. --gtest_filter=TextFilesTest.*).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
flags="-O1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$root/build-asan" -j "$(nproc)" --target mirabo_unit
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$root/build-asan/tests"
./mirabo_unit "$@"
