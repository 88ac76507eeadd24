#!/usr/bin/env bash
# Builds the fuzz targets (in the native tree, clang, libFuzzer with
# ASan/UBSan) and runs each for SECONDS (default 300): first the inputs that
# once failed and the seed corpus, then new inputs. A target passes when
# libFuzzer ends without a crash, leak, undefined behaviour, out-of-memory
# or time-out.
#   fuzz.sh [SECONDS] [TARGET...]
# With KIV_FUZZ_BUDGET set (seconds of the whole run, as the test command
# sets it), each target runs for its share of the budget (the targets run
# nproc at a time), at least 4 s and at most SECONDS, so that the run stays
# within the budget as targets are added.
# New inputs go to a scratch corpus, never into the repository; the crash
# artifacts of a failing target are kept in build/fuzz/artifacts/. The
# native tree is configured as the test command configures it
# (scripts/trees.sh); after the test command's build of it, nothing is left
# to build here.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}; shift || true
tree=${KIV_BUILD_DIR:-$top/build}/native
build=${KIV_BUILD_DIR:-$top/build}/fuzz
jobs=${KIV_JOBS:-$(nproc)}

mkdir -p "$build" "$tree"
build=$(cd "$build" && pwd)
tree=$(cd "$tree" && pwd)
source "$top/scripts/trees.sh"
build_fuzzers() {
  if [ ! -f "$tree/build.ninja" ] || [ ! -f "$tree/fuzzers.txt" ]; then configure_tree "$tree" native || return 1; fi
  local wanted
  mapfile -t wanted < <(grep -v '^$' "$tree/fuzzers.txt" | sed 's/^/fuzz_/')
  cmake --build "$tree" -j "$jobs" --target "${wanted[@]}"
}
if ! build_fuzzers >"$build/build.log" 2>&1; then
  grep -E -B2 -A12 'error|FAILED' "$build/build.log" | head -n 80
  echo "fuzz: build FAILED"; echo "fuzz: 0 passed, 1 failed"; exit 1
fi

if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < <(grep -v '^$' "$tree/fuzzers.txt"); fi
if [ -n "${KIV_FUZZ_BUDGET:-}" ]; then
  share=$(( KIV_FUZZ_BUDGET * jobs / ${#targets[@]} ))
  [ "$share" -lt 4 ] && share=4
  [ "$share" -lt "$seconds" ] && seconds=$share
  echo "fuzz: ${#targets[@]} targets, $jobs at a time, $seconds s each"
fi
scratch=$(mktemp -d)
mkdir -p "$build/artifacts"
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

run_one() {  # TARGET -> 0 when it held
  local t=$1 seeds=() d
  for d in "$top/fuzz/regressions/$t" "$top/fuzz/corpus/$t"; do [ -d "$d" ] && seeds+=("$d"); done
  mkdir -p "$scratch/$t" "$scratch/$t.tmp"
  # Whatever a target writes (files a receiver stores) stays in the scratch
  # folder, never where the script was started.
  cd "$scratch/$t.tmp" && TMPDIR="$scratch/$t.tmp" "$tree/bin/fuzz_$t" "$scratch/$t" "${seeds[@]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=70000 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" >"$scratch/$t.log" 2>&1
}

export -f run_one
export top tree build seconds scratch
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"; echo $? >"$scratch/$1.rc"' _ {}

passed=0 failed=0
for t in "${targets[@]}"; do
  if [ "$(cat "$scratch/$t.rc" 2>/dev/null)" = 0 ]; then
    passed=$((passed + 1))
    printf 'fuzz: %-24s ok   %s\n' "$t" "$(grep -E 'stat::number_of_executed_units|cov:' "$scratch/$t.log" | tail -n 2 | tr '\n' ' ')"
  else
    failed=$((failed + 1))
    printf 'fuzz: %-24s FAILED\n' "$t"
    tail -n 40 "$scratch/$t.log"
  fi
done
rm -rf "$scratch"
echo "fuzz: $passed passed, $failed failed"
[ "$failed" = 0 ]
