#!/usr/bin/env bash
# scripts/wine-run ends with the exit code of the program it ran, also when
# Wine kills the program's Unix side because it was slow to finish its exit
# (as on a busy machine); and when the run is ended from outside before the
# program (a time-out), the program ends too.
#   wine_run_test.sh WINE_RUN PREFIX EXITWITH_EXE
set -u
run=$1 prefix=$2 exe=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
win() { echo "Z:${1//\//\\}"; }
failed=0
expect() {  # WHAT WANTED GOT
  if [ "$2" = "$3" ]; then echo "ok: $1"
  else echo "FAILED: $1: status $3, not $2"; failed=1; fi
}

# Wine through a wrapper whose processes take a second to finish their exit:
# past the half second after which the Wine server kills them.
cc -shared -fPIC -o "$work/slowexit.so" -x c - <<'CODE' || exit 1
#include <unistd.h>
__attribute__((destructor)) static void slow_exit(void) { usleep(1000000); }
CODE
cat >"$work/slowwine" <<SCRIPT
#!/bin/sh
LD_PRELOAD="$work/slowexit.so" exec ${KIV_WINE:-/usr/lib/wine/wine64} "\$@"
SCRIPT
chmod +x "$work/slowwine"

# Each code with the Unix status Wine gives it: its low byte, 1 when that is 0.
for case in 0:0 3:3 256:1 3221225477:5; do
  code=${case%%:*} wanted=${case#*:}
  bash "$run" --prefix "$prefix" "$exe" $code </dev/null
  expect "exit code $code" $wanted $?
  KIV_WINE="$work/slowwine" bash "$run" --prefix "$prefix" "$exe" $code </dev/null
  expect "exit code $code, slow to finish its exit" $wanted $?
done

# A failing program's whole code is named: its status keeps the low byte only.
said=$(bash "$run" --prefix "$prefix" "$exe" 3221225473 2>&1 </dev/null)
if grep -q "exit code was 3221225473 (0xC0000001)" <<<"$said"; then echo "ok: the whole code is named"
else echo "FAILED: the whole code is not named: $said"; failed=1; fi

# The run ended from outside while its program holds: the program's process
# ends too (Wine names it by its command line, which names this work folder).
started=$(win "$work/started")
bash "$run" --prefix "$prefix" "$exe" hold "$started" </dev/null &
harness=$!
while [ ! -e "$work/started" ]; do
  kill -0 $harness 2>/dev/null || { echo "FAILED: the holding program did not start"; exit 1; }
  sleep 0.1
done
holding() { pgrep -f "exitwith.exe hold ${started//\\/.}" >/dev/null; }
holding || { echo "FAILED: the holding program's process is not found"; exit 1; }
# Where the machine allows it, the program runs with the address-space layout
# fixed (ADDR_NO_RANDOMIZE), so that Wine's loader heap never lies where its
# shared data page goes.
if setarch "$(uname -m)" -R true 2>/dev/null; then
  layout=$(cat "/proc/$(pgrep -f "^Z:.*exitwith.exe hold ${started//\\/.}" | head -n 1)/personality")
  if (( 0x$layout & 0x0040000 )); then echo "ok: the layout is fixed"
  else echo "FAILED: the program runs with a random layout (personality $layout)"; failed=1; fi
fi
pkill -KILL -P $harness
wait $harness
for _ in $(seq 600); do holding || break; sleep 0.1; done
if holding; then echo "FAILED: the program ran on a minute after its run was ended"; failed=1
else echo "ok: the program ended with its run"; fi
exit $failed
