#!/usr/bin/env bash
# Runs Windows tests of a built tree over and over on a loaded machine, to
# bring out what fails only under load, and keeps each failing run's output:
#   bash scripts/loadtest.sh [--busy N] [--runs N] [--cpus LIST] [--tree DIR] REGEX
# --busy N     busy loops beside the tests (default: one per core)
# --runs N     runs at the most (default 10); the first failing run ends it
# --cpus LIST  pins the tests and the loops to these cores (taskset), as a
#              small machine would have them
# --tree DIR   the x86_64 tree (default build/x86_64)
# The tests of REGEX run at the test command's concurrency; each run's
# output goes to DIR/loadtest/run-K.log, and the first failing run's name is
# printed. Ends with status 1 when a run failed.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
busy=$(nproc) runs=10 cpus= tree=$top/build/x86_64
while [ $# -gt 1 ]; do
  case $1 in
    --busy) busy=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --tree) tree=$(realpath "$2"); shift 2 ;;
    *) break ;;
  esac
done
[ $# = 1 ] || { sed -n '2,12p' "$0"; exit 2; }
regex=$1
pin=()
[ -z "$cpus" ] || pin=(taskset -c "$cpus")
jobs=${KIV_TEST_JOBS:-$(( $(nproc) < 4 ? 4 : $(nproc) ))}
logs=$tree/loadtest
mkdir -p "$logs"

# Both prefixes of the tree, each on a display of its own as in the test
# command, made ready before the runs (and outside their pinning), and
# stopped at the end.
prefixes=("$tree/wineprefix" "$tree/wineprefix-2")
export KIV_OWN_DISPLAY=1
loops=()
stop_all() {
  [ ${#loops[@]} = 0 ] || kill "${loops[@]}" 2>/dev/null
  wait 2>/dev/null
  local prefix
  for prefix in "${prefixes[@]}"; do "$top/scripts/wine-run" --prefix "$prefix" --stop; done
}
trap stop_all EXIT
for _ in $(seq "$busy"); do
  "${pin[@]}" bash -c 'while :; do :; done' &
  loops+=($!)
done

for prefix in "${prefixes[@]}"; do
  timeout -k 10 "${KIV_WINE_INIT_TIMEOUT:-900}" "$top/scripts/wine-run" --prefix "$prefix" --init </dev/null ||
    { echo "loadtest: the prefix $prefix was not made ready"; exit 1; }
done
for k in $(seq "$runs"); do
  log=$logs/run-$k.log
  t0=$SECONDS
  "${pin[@]}" ctest --test-dir "$tree" -R "$regex" -j "$jobs" --output-on-failure --no-tests=error >"$log" 2>&1
  rc=$?
  echo "loadtest: run $k: $(grep -E 'tests passed' "$log" | tail -n 1) ($((SECONDS - t0)) s, load $(cut -d' ' -f1-3 /proc/loadavg))"
  if [ $rc != 0 ]; then
    echo "loadtest: run $k failed: $log"
    grep -E '^\s+[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Exception|Not Run)' "$log"
    exit 1
  fi
done
echo "loadtest: $runs runs passed"
