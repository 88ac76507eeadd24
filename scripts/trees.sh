# The build trees of the test command and the packaging, configured alike so
# that either reuses what the other built. Sourced; needs $top.
#
# Debug builds with line tables only (-g1): enough for a backtrace or a
# sanitizer's report to name file and line, at a fraction of the compile and
# link time of full debug information. The 32-bit tree cannot run here: it
# builds the deliverables (and with them the record layout checks) to keep
# the code 32-bit clean, not the tests, and without debug information,
# which nothing here would read.
#
# The Windows trees build on precompiled headers (KIV_PCH): the window
# layer's headers, with <windows.h>, once instead of once per window unit,
# and the test framework's once instead of once per test unit. The
# native tree does not: under the sanitizers a test unit built no faster on
# the test framework's header.
configure_tree() {  # DIR x86_64|i686|native [cmake args...]
  local dir=$1 kind=$2; shift 2
  local args=(-DCMAKE_BUILD_TYPE=Debug -DKIV_WERROR=ON -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
  case $kind in
    x86_64) args+=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-x86_64-w64-mingw32.cmake" -DKIV_PCH=ON) ;;
    i686) args+=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-i686-w64-mingw32.cmake" -DKIV_TESTS=OFF
                 -DCMAKE_C_FLAGS_DEBUG=-g0 -DCMAKE_CXX_FLAGS_DEBUG=-g0 -DKIV_PCH=ON) ;;
    native) args+=(-DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc) ;;
  esac
  cmake -S "$top" -B "$dir" -G Ninja "${args[@]}" "$@" >/dev/null
}
