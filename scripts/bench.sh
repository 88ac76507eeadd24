#!/usr/bin/env bash
# Builds the benchmark programs (native, Release, no sanitizers) and runs
# them one after the other, each printing one line per figure: the project's
# figure, the raw baseline measured in the same run, and their ratio.
# Not part of the test command: figures depend on the machine and its load.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIV_BUILD_DIR:-$top/build}/bench
jobs=${KIV_JOBS:-$(nproc)}
mkdir -p "$build"
if ! { cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIV_TESTS=OFF -DKIV_BENCH=ON \
         -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc &&
       cmake --build "$build" -j "$jobs"; } >"$build/build.log" 2>&1; then
  grep -E -B2 -A12 'error|FAILED' "$build/build.log" | head -n 80
  echo "bench: build FAILED"; exit 1
fi
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
status=0
while read -r b; do
  [ -n "$b" ] || continue
  echo "=== $b"
  "$build/bin/bench_$b" || status=1
done <"$build/benches.txt"
exit $status
