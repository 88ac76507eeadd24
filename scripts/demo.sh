#!/usr/bin/env bash
# Runs the suite: sets the machine up, builds the Windows programs and starts
# them under Wine on the harness's display, saving screenshots of what they show.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIV_BUILD_DIR:-$top/build}/x86_64
shots=${KIV_SHOTS_DIR:-$top/build/screenshots}
bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-x86_64-w64-mingw32.cmake" >/dev/null
cmake --build "$build" -j "$(nproc)"
run() { "$top/scripts/wine-run" --prefix "$build/wineprefix" "$@"; }
trap 'run --stop' EXIT
run --init
mkdir -p "$shots"

run "$build/bin/smoke.exe" &
sleep 1
"$top/scripts/screenshot" --prefix "$build/wineprefix" "$shots/smoke.png" smoke || true
wait
echo "demo: finished; screenshots in $shots"
