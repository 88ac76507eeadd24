#!/usr/bin/env bash
# The load runs (scripts/loadtest.sh) make both prefixes of the tree ready,
# each asked for a display of its own, before the first run, and stop them
# at the end.
#   load_runs_test.sh SCRIPTS_DIR
# It runs the script itself on a tree of stand-ins: wine-run and ctest
# write what they were asked into one log.
set -u
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/fake" "$work/x86_64"
cp "$scripts/loadtest.sh" "$work/tree/scripts/"
cat >"$work/tree/scripts/wine-run" <<SCRIPT
#!/bin/sh
echo "\$3 \$(basename "\$2") own=\${KIV_OWN_DISPLAY:-}" >>"$work/log"
SCRIPT
cat >"$work/fake/ctest" <<SCRIPT
#!/bin/sh
echo "ctest" >>"$work/log"
echo "100% tests passed, 0 tests failed out of 1"
SCRIPT
chmod +x "$work/tree/scripts/wine-run" "$work/fake/ctest"
PATH="$work/fake:$PATH" timeout -k 5 120 bash "$work/tree/scripts/loadtest.sh" --busy 0 --runs 1 \
  --tree "$work/x86_64" SomeTest >"$work/out" 2>&1 </dev/null
rc=$?
wanted="--init wineprefix own=1
--init wineprefix-2 own=1
ctest
--stop wineprefix own=1
--stop wineprefix-2 own=1"
got=$(cat "$work/log" 2>/dev/null)
if [ $rc = 0 ] && [ "$got" = "$wanted" ]; then
  echo "ok: both prefixes made ready on displays of their own before the run, and stopped after it"
  exit 0
fi
echo "FAILED: status $rc; wine-run and ctest were asked:"
echo "$got"
echo "not:"
echo "$wanted"
echo "the script said:"
cat "$work/out"
exit 1
