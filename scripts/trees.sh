# The build trees of the test command and the packaging, configured alike so
# that either reuses what the other built. Sourced; needs $top.
#
# The test trees are Debug builds with line tables only (-g1): enough for a
# backtrace or a sanitizer's report to name file and line, at a fraction of
# the compile and link time of full debug information. The 32-bit tree
# cannot run here: it builds the deliverables (and with them the record
# layout checks) to keep the code 32-bit clean, not the tests, and builds
# them as they ship, optimised with line tables, as the program folder takes
# them from it. The 64-bit program folder comes from a tree of its own built
# the same way (x86_64-release), which scripts/package.sh builds.
#
# The Windows trees build on precompiled headers (KIV_PCH): the window
# layer's headers, with <windows.h>, once instead of once per window unit,
# and the test framework's once instead of once per test unit.
#
# The native tree is built by clang, with the sanitizers, and is also the
# fuzz tree (KIV_FUZZ: every unit instrumented for the fuzzer's coverage,
# the fuzz targets built beside the tests; a test's own units build without
# that coverage): the cores are built once for both, and clang builds a
# sanitized unit in about half of gcc's time, a test unit in less again on
# the test framework's precompiled header (KIV_PCH). gcc still builds every
# one of those units, warnings as errors, in the Windows trees.
configure_tree() {  # DIR x86_64|x86_64-release|i686|native [cmake args...]
  local dir=$1 kind=$2; shift 2
  local debug=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
  local release=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIV_TESTS=OFF -DKIV_PCH=ON
                 "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
  local args=(-DKIV_WERROR=ON)
  case $kind in
    x86_64) args+=("${debug[@]}" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-x86_64-w64-mingw32.cmake" -DKIV_PCH=ON) ;;
    x86_64-release) args+=("${release[@]}" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-x86_64-w64-mingw32.cmake") ;;
    i686) args+=("${release[@]}" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-i686-w64-mingw32.cmake") ;;
    native) args+=("${debug[@]}" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DKIV_FUZZ=ON -DKIV_PCH=ON) ;;
  esac
  # A native tree configured for gcc before is configured afresh: cmake
  # cannot move a configured tree to another compiler.
  if [ "$kind" = native ] && [ -f "$dir/CMakeCache.txt" ] &&
     ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake -S "$top" -B "$dir" -G Ninja "${args[@]}" "$@" >/dev/null
}
