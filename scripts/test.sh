#!/usr/bin/env bash
# Sets up the machine, builds both Windows targets and the native tree, and
# runs every test: native (ASan/UBSan) and under Wine. Ends with ctest's summary.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${KIV_BUILD_DIR:-$top/build}
jobs=${KIV_JOBS:-$(nproc)}
# The tests mostly wait (on servers, timers and windows): on a small machine
# more of them run at once than it has cores. Under Wine two of them hold
# the two screens' turns (below), and the others need slots beside them.
test_jobs=${KIV_TEST_JOBS:-$(( jobs < 4 ? 4 : jobs ))}
wine_test_jobs=${KIV_TEST_JOBS:-$(( jobs < 5 ? 5 : jobs ))}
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

# The Windows tests' two prefixes, each with a display of its own: the
# window tests take turns on each screen (cmake/KivBuild.cmake). Their own,
# whatever DISPLAY says: two prefixes on one display (a desktop's, or one a
# remote login forwards) would cover each other's windows.
prefixes=("$build/x86_64/wineprefix" "$build/x86_64/wineprefix-2")
export KIV_OWN_DISPLAY=1
# What runs beside this script (the 32-bit build, the prefixes being made
# ready: its jobs) ends with it, however it ends, and so does all they
# started.
stop_tree() {  # PID: the process and everything it started
  local child
  kill -STOP "$1" 2>/dev/null  # it starts nothing more meanwhile
  for child in $(pgrep -P "$1"); do stop_tree "$child"; done
  kill -TERM "$1" 2>/dev/null
  kill -CONT "$1" 2>/dev/null
}
cleanup() {
  local pid prefix
  for pid in $(jobs -p); do stop_tree "$pid"; done
  for prefix in "${prefixes[@]}"; do "$top/scripts/wine-run" --prefix "$prefix" --stop; done
}
trap cleanup EXIT

stage setup bash "$top/scripts/setup.sh" || exit 1
# No engine file includes a header of a layer above its own.
stage check-layers bash "$top/scripts/check-layers.sh" || status=1
# The x86_64 tree's tests check the 32-bit tree's program folder too.
stage build-x86_64 configure_and_build "$build/x86_64" x86_64 -DKIV_I686_TREE="$build/i686" || status=1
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
# The prefix and its display first, within a bound of its own (wine-run
# bounds each of its waits and names what did not come): a prefix that is
# not ready would hold or fail every Windows test. Without it the Windows
# tests do not run, and count as one failure.
init_one() {  # PREFIX
  timeout -k 10 "${KIV_WINE_INIT_TIMEOUT:-900}" "$top/scripts/wine-run" --prefix "$1" --init </dev/null
  local rc=$?
  if [ $rc = 124 ] || [ $rc = 137 ]; then
    echo "wine-run --init did not make the prefix $1 ready within ${KIV_WINE_INIT_TIMEOUT:-900} s" >&2
  fi
  return $rc
}
wine_init() {  # both prefixes at once
  local pids=() prefix rc=0
  for prefix in "${prefixes[@]}"; do init_one "$prefix" & pids+=($!); done
  for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
  return $rc
}
# The 32-bit tree (built as it ships, optimised, and not run here) is built
# beside the Windows tests and below them in priority: they mostly wait, and
# its compiling takes their idle time instead of a stage of its own. It
# builds its program folder, the deliverables and the stand-ins (as
# scripts/package.sh does), not the simulator, the driver or the other test
# programs, which would never run. The folder is checked once it is built
# (the x86_64 tree's tests labelled i686_tree).
build_i686_folder() {
  configure_tree "$build/i686" i686 && cmake --build "$build/i686" -j "$jobs" --target kiv_package
}
build_i686() {
  renice -n 19 -p "$BASHPID" >/dev/null
  build_i686_folder
}
wait_i686() {
  wait "$background_build"
  local rc=$?
  [ $rc = 0 ] || tail -n 40 "$logs/i686-build"
  return $rc
}
if [ -d "$build/x86_64" ]; then
  build_i686 >"$logs/i686-build" 2>&1 </dev/null &
  background_build=$!
  if stage wine-init wine_init; then
    test_jobs=$wine_test_jobs stage tests-wine run_ctest "$build/x86_64" "$logs/wine" -LE i686_tree || status=1
  else
    echo "the Windows tests did not run: a Wine prefix was not made ready" | tee "$logs/wine"
    status=1
  fi
  if stage build-i686 wait_i686; then
    stage tests-i686 run_ctest "$build/x86_64" "$logs/i686" -L i686_tree || status=1
  else
    echo "the 32-bit tree was not built" | tee "$logs/i686"
    status=1
  fi
  rm -f "$logs/i686-build"
else
  stage build-i686 build_i686_folder || status=1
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
