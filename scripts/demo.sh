#!/usr/bin/env bash
# Runs the whole suite: sets the machine up, builds the Windows programs and
# works them under Wine on the harness's display as two people would, saving
# a screenshot of every step and a one-page summary of what each showed.
#
# The conference-server simulator (kivsim, with tools/sample/kivsim.ini)
# serves the manager, the conferences and two media servers. The driver
# (ridure_driver, tools/driver) works the real windows from outside: Alice
# logs in with the launcher (ridure), picks the conference with a password
# and answers its dialog; the launcher starts the conference client, which
# joins; Bob joins from a second terminal (the real engine with the video
# and voice stand-ins, in a small window of the driver's at the lower right:
# the client runs once per Windows session); each sees the other's moving
# camera and hears the other's tone (measured from the playout recordings);
# they chat with faces; Alice applies for the chair and synchronises a
# layout, which Bob's terminal is sent; she draws a filled rectangle on
# the whiteboard, which Bob's board (his engine's, at the upper right)
# shows; she opens a page of the driver's own web server in the shared
# browser, which Bob's browser follows; she shares a file, which Bob takes (compared byte for
# byte); she records a few seconds (the AVI's frames counted); both leave; Alice joins again,
# that client is made to crash and the launcher restarts it; the launcher
# exits.
# Everything started here is stopped before the script ends.
#
# Results in build/screenshots/: NN-step.png, summary.html (the pictures
# with what each step showed), summary.txt, the playout recordings
# (work/playout-MEMBER.wav) and the simulator's log.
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
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }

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
# wine-run bounds each of its waits; this bounds them all, and wine-run
# then says what it was waiting for.
timeout -k 10 "${KIV_WINE_INIT_TIMEOUT:-900}" "$top/scripts/wine-run" --prefix "$build/wineprefix" --init </dev/null ||
  { echo "demo: the Wine prefix was not made ready (bound: ${KIV_WINE_INIT_TIMEOUT:-900} s)" >&2; exit 1; }
rm -rf "$shots"
mkdir -p "$shots/work"

# The simulator stops when its standard input closes (fd 7 holds it open).
mkfifo "$work/sim-stdin"
run "$build/bin/kivsim.exe" --seconds 600 "$build/bin/kivsim.ini" <"$work/sim-stdin" >"$shots/kivsim.log" 2>&1 &
sim_pid=$!
exec 7>"$work/sim-stdin"
for _ in $(seq 100); do grep -q "kivsim: running" "$shots/kivsim.log" 2>/dev/null && break; sleep 0.2; done
grep -q "kivsim: running" "$shots/kivsim.log" || { echo "demo: the simulator did not start" >&2; cat "$shots/kivsim.log" >&2; exit 1; }

progress="$work/progress.txt"
summary="$shots/summary.tsv"
: >"$progress"
: >"$summary"
# The ports are those of tools/sample/kivsim.ini.
run "$build/bin/ridure_driver.exe" --folder "$(winpath "$build/bin")" --server 127.0.0.1:20001 \
  --signal-port 20002 --video-port 20003 --audio-port 20004 --work "$(winpath "$shots/work")" \
  --pause-ms 2500 --progress "$(winpath "$progress")" --summary "$(winpath "$summary")" >"$shots/driver.log" 2>&1 &
driver_pid=$!

# One screenshot per step, as the driver reports it.
seen=0
status=failed
shots_taken=()
for _ in $(seq 3000); do
  mapfile -t lines <"$progress"
  while [ "$seen" -lt "${#lines[@]}" ]; do
    line=${lines[$seen]}
    seen=$((seen + 1))
    echo "demo: $line"
    case "$line" in
      "end ok") status=ok ;;
      end*) ;;
      *) sleep 0.7
         name=$(printf '%02d-%s' "$seen" "${line%% *}")
         shot "$name"
         shots_taken+=("$name") ;;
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

# The one-page summary: each step's picture and what it showed.
{
  echo "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>The suite end to end</title>"
  echo "<style>body{font-family:sans-serif;max-width:1000px} td{vertical-align:top;padding:4px}"
  echo ".done{color:#060} .failed{color:#a00} .na{color:#777}</style></head><body>"
  echo "<h1>The suite end to end ($status)</h1><table>"
  i=0
  while IFS=$'\t' read -r step state shows; do
    name=${shots_taken[$i]:-}
    i=$((i + 1))
    class=done; [ "$state" = failed ] && class=failed; [ "$state" = "not played" ] && class=na
    shows=$(printf '%s' "$shows" | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g')
    echo "<tr><td><b>$i. $step</b><br><span class=\"$class\">$state</span><br>$shows</td>"
    [ -n "$name" ] && echo "<td><a href=\"$name.png\"><img src=\"$name.png\" width=\"400\"></a></td>"
    echo "</tr>"
  done <"$summary"
  echo "</table></body></html>"
} >"$shots/summary.html"
awk -F'\t' '{ printf "%2d. %-14s %-14s %s\n", NR, $1, $2, $3 }' "$summary" >"$shots/summary.txt"

cat "$shots/summary.txt"
echo "demo: finished ($status); screenshots and summary.html in $shots"
[ "$status" = ok ]
