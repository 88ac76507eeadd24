#!/usr/bin/env bash
# The test command (scripts/test.sh) asks for each prefix a display of its
# own; ended from outside while the prefixes are being made ready and the
# 32-bit tree builds beside them, it stops them, with everything they
# started, and the prefixes.
#   test_command_test.sh SCRIPTS_DIR
# It runs the command's own script on a tree of stand-ins: setup, checks,
# cmake, ctest and wine-run pretend, and what stands for the 32-bit build
# and for each prefix's --init never ends.
set -u
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
mkdir -p "$work/tree/scripts" "$work/fake"
cp "$scripts/test.sh" "$scripts/trees.sh" "$work/tree/scripts/"
for s in setup.sh check-layers.sh; do echo 'exit 0' >"$work/tree/scripts/$s"; done
echo 'echo "fuzz: 1 passed, 0 failed"' >"$work/tree/scripts/fuzz.sh"
cat >"$work/tree/scripts/wine-run" <<SCRIPT
#!/bin/bash
name=\$(basename "\$2")
case \$3 in
  --init) echo "\$name own=\${KIV_OWN_DISPLAY:-}" >>"$work/inits"
          sleep 1000 & echo \$! >"$work/init-\$name.pid"; wait;;
  --stop) echo "\$name" >>"$work/stopped";;
esac
SCRIPT
cat >"$work/fake/cmake" <<SCRIPT
#!/bin/bash
if [ "\$1" = --build ]; then
  case \$2 in
    */i686) sleep 1000 & echo \$! >"$work/i686.pid"; wait;;
  esac
  exit 0
fi
while [ \$# -gt 0 ]; do [ "\$1" = -B ] && mkdir -p "\$2"; shift; done
SCRIPT
cat >"$work/fake/ctest" <<SCRIPT
#!/bin/sh
echo "100% tests passed, 0 tests failed out of 1"
SCRIPT
chmod +x "$work/tree/scripts/wine-run" "$work/fake/cmake" "$work/fake/ctest"

PATH="$work/fake:$PATH" KIV_BUILD_DIR="$work/build" KIV_JOBS=2 \
  bash "$work/tree/scripts/test.sh" >"$work/out" 2>&1 </dev/null &
command=$!
waited=(init-wineprefix.pid init-wineprefix-2.pid i686.pid)
deadline=$((SECONDS + 120))
for f in "${waited[@]}"; do
  while [ ! -s "$work/$f" ]; do
    if [ $SECONDS -ge $deadline ] || ! kill -0 $command 2>/dev/null; then
      echo "FAILED: $f never came; the command said:"; cat "$work/out"; exit 1
    fi
    sleep 0.1
  done
done
kill -TERM $command
deadline=$((SECONDS + 60))
while kill -0 $command 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
if kill -0 $command 2>/dev/null; then
  echo "FAILED: the command runs on a minute after it was ended"; failed=1
  kill -KILL $command
fi
# still_runs PID: whether PID has not ended within 10 s (a zombie has ended).
still_runs() {
  local deadline=$((SECONDS + 10)) state
  while [ $SECONDS -lt $deadline ]; do
    state=$(sed -E 's/^[0-9]+ \(.*\) ([A-Za-z]).*/\1/' "/proc/$1/stat" 2>/dev/null) || return 1
    case $state in Z|X|'') return 1;; esac
    sleep 0.1
  done
  return 0
}
for f in "${waited[@]}"; do
  pid=$(cat "$work/$f")
  if still_runs "$pid"; then
    echo "FAILED: ${f%.pid} runs on after the command ended"; failed=1
    kill "$pid"
  else
    echo "ok: ${f%.pid} ended with the command"
  fi
done
for prefix in wineprefix wineprefix-2; do
  if grep -qx "$prefix" "$work/stopped" 2>/dev/null; then echo "ok: $prefix stopped"
  else echo "FAILED: $prefix was not stopped"; failed=1; fi
done
# Each prefix is asked for a display of its own, whatever DISPLAY says.
for prefix in wineprefix wineprefix-2; do
  if grep -qx "$prefix own=1" "$work/inits"; then echo "ok: $prefix on a display of its own"
  else echo "FAILED: $prefix was not asked for a display of its own: $(grep "^$prefix " "$work/inits")"; failed=1; fi
done
exit $failed
