#!/usr/bin/env bash
# scripts/wine-run ends with the exit code of the program it ran, also when
# Wine kills the program's Unix side because it was slow to finish its exit
# (as on a busy machine); and when the run is ended from outside before the
# program (a time-out), the program ends too. Its waits for the display, the
# prefix's first boot, its registry settings, its services and its desktop
# end, naming what did not come; so does a stop from outside while it waits.
# Asked for a display of its own, a prefix never stays on the caller's.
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

# A display server that never takes connections, a desktop keeper that never
# reports the desktop, a first boot, a registry setting and a start of the
# prefix's services that never end: each wait gives up within its bound,
# names what did not come and ends what it started. Each on a prefix of its
# own, with a Wine that only pretends (FAKE_HANG names its one program that
# never ends, the desktop keeper unless given), on a display that is not
# looked at.
mkdir -p "$work/fake" "$work/bin"
cat >"$work/fake/Xvfb" <<SCRIPT
#!/bin/sh
echo \$\$ >"$work/xvfb.pid"
exec sleep 1000
SCRIPT
cat >"$work/fake/wine" <<SCRIPT
#!/bin/sh
case "\$*" in
  *"\${FAKE_HANG:-kivdeskhold.exe}"*) echo \$\$ >"$work/hang.pid"; exec sleep 1000;;
esac
exit 0
SCRIPT
chmod +x "$work/fake/Xvfb" "$work/fake/wine"
touch "$work/bin/kivdeskhold.exe"
# still_runs PID: whether PID has not ended within 10 s. A process ended by a
# signal ends when it is next scheduled, and one whose parent has gone
# stays a zombie until it is reaped: neither runs any more.
still_runs() {
  local deadline=$((SECONDS + 10)) state
  while [ $SECONDS -lt $deadline ]; do
    state=$(sed -E 's/^[0-9]+ \(.*\) ([A-Za-z]).*/\1/' "/proc/$1/stat" 2>/dev/null) || return 1
    case $state in Z|X|'') return 1;; esac
    sleep 0.1
  done
  return 0
}
# bounded_init WHAT WANTED_WORDS PID_FILE [VAR=VALUE...]: wine-run --init
# fails within a minute, saying WANTED_WORDS (a basic regular expression),
# and what PID_FILE names has ended. With OUTER=SECONDS, it is ended from
# outside after SECONDS instead, as the test command's bound ends it.
bounded_init() {
  local what=$1 words=$2 pids=$3; shift 3
  local t0=$SECONDS said rc outer=${OUTER:-60}
  rm -f "$work/$pids"
  said=$(env "$@" timeout -k 5 "$outer" bash "$run" --prefix "$work/$what" --init 2>&1 </dev/null)
  rc=$?
  if [ -z "${OUTER:-}" ] && { [ $rc = 124 ] || [ $rc = 137 ]; }; then
    echo "FAILED: $what: wine-run --init still waited after 60 s"; failed=1
  elif [ -n "${OUTER:-}" ] && [ $rc = 137 ]; then
    echo "FAILED: $what: wine-run --init had to be killed after its stop: $said"; failed=1
  elif [ $rc = 0 ]; then
    echo "FAILED: $what: wine-run --init succeeded: $said"; failed=1
  elif ! grep -q "$words" <<<"$said"; then
    echo "FAILED: $what: wine-run --init (status $rc, $((SECONDS - t0)) s) did not say \"$words\": $said"; failed=1
  else
    echo "ok: $what: gave up after $((SECONDS - t0)) s: $(grep "$words" <<<"$said" | tail -n 1)"
  fi
  if [ ! -f "$work/$pids" ]; then
    echo "FAILED: $what: what it waits for was never started"; failed=1
  elif still_runs "$(cat "$work/$pids")"; then
    echo "FAILED: $what: what it started still runs"; failed=1
    kill "$(cat "$work/$pids")" 2>/dev/null
  fi
}
pretend=(DISPLAY=elsewhere:0 KIV_OWN_DISPLAY=0 KIV_WINE="$work/fake/wine" KIV_WINESERVER=true)
bounded_init no-display "Xvfb took no connections" xvfb.pid \
  PATH="$work/fake:$PATH" KIV_OWN_DISPLAY=1 KIV_XVFB_WAIT=2
bounded_init no-desktop "the desktop keeper did not report the desktop" hang.pid \
  "${pretend[@]}" KIV_DESKTOP_WAIT=2
bounded_init first-boot "wineboot (making the prefix .*first-boot) did not finish within 2 s" hang.pid \
  "${pretend[@]}" FAKE_HANG=wineboot KIV_WINEBOOT_WAIT=2
bounded_init registry "reg add (the font substitute for SimSun) did not finish within 2 s" hang.pid \
  "${pretend[@]}" FAKE_HANG="reg add" KIV_WINE_REG_WAIT=2
bounded_init services "the start of the prefix's services (cmd.exe /c exit) did not finish within 2 s" hang.pid \
  "${pretend[@]}" FAKE_HANG="cmd.exe /c exit" KIV_DESKTOP_WAIT=2
# Its own bounds, longer than the caller's, do not hide what did not come.
OUTER=3 bounded_init stopped-outside "stopped from outside while waiting for wineboot (making the prefix" hang.pid \
  "${pretend[@]}" FAKE_HANG=wineboot KIV_WINEBOOT_WAIT=600
rm -rf "$work/bin"

# A prefix that an earlier run left on the caller's display moves to a
# display of its own when one is asked for (KIV_OWN_DISPLAY=1, as the test
# command asks), whatever DISPLAY says.
mkdir -p "$work/own-x" "$work/own-display.harness"
cat >"$work/own-x/Xvfb" <<SCRIPT
#!/bin/sh
echo \$\$ >"$work/own-xvfb.pid"
echo 97 >&3
exec sleep 1000
SCRIPT
chmod +x "$work/own-x/Xvfb"
echo elsewhere:0 >"$work/own-display.harness/display"
touch "$work/own-display.harness/ready"
said=$(env "${pretend[@]}" KIV_OWN_DISPLAY=1 PATH="$work/own-x:$PATH" \
       timeout -k 5 60 bash "$run" --prefix "$work/own-display" --init 2>&1 </dev/null)
rc=$?
got=$(cat "$work/own-display.harness/display" 2>/dev/null)
if [ $rc = 0 ] && [ "$got" = ":97" ]; then echo "ok: a display of its own, not the caller's"
else echo "FAILED: asked for a display of its own, the prefix is on \"$got\" (status $rc): $said"; failed=1; fi
env "${pretend[@]}" bash "$run" --prefix "$work/own-display" --stop
if [ -f "$work/own-xvfb.pid" ] && still_runs "$(cat "$work/own-xvfb.pid")"; then
  echo "FAILED: the prefix's own display runs on after --stop"; failed=1
  kill "$(cat "$work/own-xvfb.pid")" 2>/dev/null
fi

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
