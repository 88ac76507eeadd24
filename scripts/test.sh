#!/usr/bin/env bash
# Sets up the machine, builds both Windows targets and the native tree, and
# runs every test: native (ASan/UBSan) and under Wine. Ends with ctest's summary.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${KIV_BUILD_DIR:-$top/build}
jobs=${KIV_JOBS:-$(nproc)}
# The tests mostly wait (on servers, timers and windows): on a small machine
# more of them run at once than it has cores.
test_jobs=${KIV_TEST_JOBS:-$(( jobs < 4 ? 4 : jobs ))}
status=0
declare -a timings

stage() {  # stage NAME COMMAND...
  local name=$1; shift
  local t0=$SECONDS
  echo "=== $name"
  "$@"; local rc=$?
  timings+=("$(printf '%-16s %4ds  %s' "$name" $((SECONDS - t0)) "$([ $rc = 0 ] && echo ok || echo "FAILED ($rc)")")")
  return $rc
}

source "$top/scripts/trees.sh"
configure_and_build() {  # DIR KIND [cmake args...]
  configure_tree "$@" && cmake --build "$1" -j "$jobs"
}

cleanup() { "$top/scripts/wine-run" --prefix "$build/x86_64/wineprefix" --stop; }
trap cleanup EXIT

stage setup bash "$top/scripts/setup.sh" || exit 1
# No engine file includes a header of a layer above its own.
stage check-layers bash "$top/scripts/check-layers.sh" || status=1
# The x86_64 tree's tests check the 32-bit tree's program folder too.
stage build-x86_64 configure_and_build "$build/x86_64" x86_64 -DKIV_I686_TREE="$build/i686" || status=1
stage build-i686 configure_and_build "$build/i686" i686 || status=1
stage build-native configure_and_build "$build/native" native || status=1

run_ctest() {  # DIR LOG [ctest args...]
  local dir=$1 log=$2; shift 2
  ctest --test-dir "$dir" -j "$test_jobs" --output-on-failure --no-tests=error "$@" 2>&1 | tee "$log"
  return "${PIPESTATUS[0]}"
}
logs=$(mktemp -d)
if [ -d "$build/native" ]; then
  stage tests-native run_ctest "$build/native" "$logs/native" || status=1
fi
# Every fuzz target replays its corpus and regressions, then runs briefly.
# Each runs at most KIV_FUZZ_SECONDS, all of them within KIV_FUZZ_BUDGET.
stage fuzz env KIV_FUZZ_BUDGET="${KIV_FUZZ_BUDGET:-35}" \
  bash -c 'bash "$1/scripts/fuzz.sh" "$2" 2>&1 | tee "$3"; exit "${PIPESTATUS[0]}"' _ \
  "$top" "${KIV_FUZZ_SECONDS:-15}" "$logs/fuzz" || status=1
if [ -d "$build/x86_64" ]; then
  "$top/scripts/wine-run" --prefix "$build/x86_64/wineprefix" --init
  stage tests-wine run_ctest "$build/x86_64" "$logs/wine" || status=1
fi

echo "=== timings"
printf '%s\n' "${timings[@]}"
# ctest ends each run with "N% tests passed, F tests failed out of T".
passed=0 failed=0
for log in "$logs"/*; do
  line=$(grep -E '^fuzz: [0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    passed=$((passed + $(sed -E 's/fuzz: ([0-9]+) passed.*/\1/' <<<"$line")))
    failed=$((failed + $(sed -E 's/.* ([0-9]+) failed$/\1/' <<<"$line")))
    continue
  fi
  line=$(grep -E 'tests failed out of [0-9]+' "$log" | tail -n 1)
  [ -n "$line" ] || { failed=$((failed + 1)); continue; }
  f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
  t=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
  passed=$((passed + t - f)); failed=$((failed + f))
done
rm -rf "$logs"
[ $status = 0 ] || echo "some stage FAILED"
echo "tests: $passed passed, $failed failed"
exit $status
