#!/usr/bin/env bash
# Runs the suite: sets the machine up, builds the Windows programs and starts
# them under Wine on the harness's display, saving screenshots of what they show.
#
# The conference-server simulator (kivsim, with tools/sample/kivsim.ini)
# serves the manager, the conferences and two media servers; the driver
# (ridure_driver, tools/driver) starts the launcher (ridure) against it and
# works its windows as a person would: it types the sample account "alice"
# into the login window, logs in, clicks the conference with a password,
# joins, answers the password dialog, waits for the conference client's
# window, closes the client and exits the launcher, pausing after each step
# for a screenshot. Everything started here is stopped before the script ends.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIV_BUILD_DIR:-$top/build}/x86_64
shots=${KIV_SHOTS_DIR:-$top/build/screenshots}
bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-x86_64-w64-mingw32.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)"
run() { "$top/scripts/wine-run" --prefix "$build/wineprefix" "$@"; }
shot() { "$top/scripts/screenshot" --prefix "$build/wineprefix" "$shots/$1.png" >/dev/null || true; }

work=$(mktemp -d)
sim_pid=
driver_pid=
cleanup() {
  exec 7>&- 2>/dev/null || true
  [ -n "$driver_pid" ] && kill "$driver_pid" 2>/dev/null || true
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  run --stop
  rm -rf "$work"
}
trap cleanup EXIT
run --init
mkdir -p "$shots"

# The simulator stops when its standard input closes (fd 7 holds it open).
mkfifo "$work/sim-stdin"
"$top/scripts/wine-run" --prefix "$build/wineprefix" "$build/bin/kivsim.exe" --seconds 300 "$build/bin/kivsim.ini" <"$work/sim-stdin" >"$shots/kivsim.log" 2>&1 &
sim_pid=$!
exec 7>"$work/sim-stdin"
for _ in $(seq 100); do grep -q "kivsim: running" "$shots/kivsim.log" 2>/dev/null && break; sleep 0.2; done
grep -q "kivsim: running" "$shots/kivsim.log" || { echo "demo: the simulator did not start" >&2; cat "$shots/kivsim.log" >&2; exit 1; }

progress="$work/progress.txt"
: >"$progress"
winprogress="Z:$(echo "$progress" | tr / '\\')"
winbin="Z:$(echo "$build/bin" | tr / '\\')"
"$top/scripts/wine-run" --prefix "$build/wineprefix" "$build/bin/ridure_driver.exe" \
  --program "$winbin\\ridure.exe" --server 127.0.0.1:20001 --account alice --password alice123 \
  --conference 6 --conference-password review6 --pause-ms 2500 --progress "$winprogress" >/dev/null &
driver_pid=$!

# One screenshot per step, as the driver reports it.
declare -A names=([login]=ridure-1-login [list]=ridure-2-conference-list [selected]=ridure-3-selected
                  [password]=ridure-4-password [joined]=ridure-5-joined)
seen=0
status=ok
for _ in $(seq 600); do
  mapfile -t lines <"$progress"
  while [ "$seen" -lt "${#lines[@]}" ]; do
    step=${lines[$seen]}
    seen=$((seen + 1))
    echo "demo: driver: $step"
    case "$step" in
      failed*) status=failed ;;
      done) ;;
      *) sleep 0.7; [ -n "${names[$step]:-}" ] && shot "${names[$step]}" ;;
    esac
  done
  if ! kill -0 "$driver_pid" 2>/dev/null; then break; fi
  sleep 0.2
done
wait "$driver_pid" 2>/dev/null || status=failed
driver_pid=

exec 7>&-   # the simulator ends
wait "$sim_pid" 2>/dev/null || true
sim_pid=

echo "demo: simulator log in $shots/kivsim.log"
echo "demo: finished ($status); screenshots in $shots"
ls "$shots"/ridure-*.png 2>/dev/null || true
[ "$status" = ok ]
