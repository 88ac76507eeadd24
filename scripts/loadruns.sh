#!/usr/bin/env bash
# Runs the whole test command on fresh clones, several at once, each in its
# slot of cores beside a busy loop per pinned slot, until RUNS have run:
#   bash scripts/loadruns.sh [--out DIR] [--no-loops] COMMIT RUNS SLOT...
# SLOT is a core list for taskset ("0,1") or "all" (unpinned, no loop of
# its own). With --no-loops the pinned slots get no busy loop: the other
# runs, which may use every core, are their load. Each slot runs one clone
# at a time and takes the next run when its clone is done; every run is a
# fresh clone of this repository at COMMIT. Each run's output stays in
# DIR/run-K.log (default build/loadruns) with its Windows tests' logs;
# DIR/table gets a line per run: commit, cores, start, exit status, time,
# the test count, the load. The clones are removed when their run is done.
# Where it may (as root), each run sees its clone at one path, DIR/clone,
# in a mount namespace of its own, so that the compiler cache serves every
# run what the first compiled: built under different paths, no two runs
# share an object.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/build/loadruns
if [ "${1:-}" = --out ]; then out=$(realpath -m "$2"); shift 2; fi
busy_loops=yes
if [ "${1:-}" = --no-loops ]; then busy_loops=; shift; fi
[ $# -ge 3 ] || { sed -n '2,16p' "$0"; exit 2; }
commit=$(git -C "$top" rev-parse --short "$1") || exit 2
total=$2; shift 2
mkdir -p "$out"
echo 0 > "$out/next"

loops=()
stop_loops() { [ ${#loops[@]} = 0 ] || kill "${loops[@]}" 2>/dev/null; }
trap stop_loops EXIT
for slot in "$@"; do
  [ "$slot" = all ] || [ -z "$busy_loops" ] || { taskset -c "$slot" bash -c 'while :; do :; done' & loops+=($!); }
done

take() {  # the next run's number, or nothing when all are taken
  ( flock 9; local n=$(( $(cat "$out/next") + 1 )); echo $n > "$out/next"; [ $n -le "$total" ] && echo $n ) \
    9>"$out/lock"
}
mkdir -p "$out/clone"
in_clone() {  # DIR COMMAND...: runs COMMAND in the clone DIR, seen at $out/clone where it can be
  local dir=$1; shift
  if unshare --mount --propagation private true 2>/dev/null; then
    unshare --mount --propagation private bash -c \
      'mount --bind "$1" "$2" && cd "$2" && shift 2 && exec "$@"' _ "$dir" "$out/clone" "$@"
  else
    cd "$dir" && "$@"
  fi
}
slot_runs() {  # SLOT
  local slot=$1 pin=() k
  [ "$slot" = all ] || pin=(taskset -c "$slot")
  while k=$(take); do
    local dir=$out/run-$k
    rm -rf "$dir"
    git clone -q "$top" "$dir" && git -C "$dir" checkout -q "$commit"
    local t0=$SECONDS start
    start=$(date -u +%H:%M)
    ( in_clone "$dir" "${pin[@]}" bash .ci/run ) >"$out/run-$k.log" 2>&1
    local rc=$? t=$((SECONDS - t0))
    echo "run $k | $commit | cores $slot | start $start | exit $rc | $((t / 60)) min $((t % 60)) s |" \
         "$(grep -E '^tests: ' "$out/run-$k.log" | tail -n 1) | load $(cut -d' ' -f1-3 /proc/loadavg)" >>"$out/table"
    cp -r "$dir/build/x86_64/Testing" "$out/run-$k.Testing" 2>/dev/null
    rm -rf "$dir"
  done
}
slots=()
for slot in "$@"; do slot_runs "$slot" & slots+=($!); done
status=0
wait "${slots[@]}" || status=1
cat "$out/table"
! grep -q -v ' exit 0 ' "$out/table" && exit $status
exit 1
