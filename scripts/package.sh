#!/usr/bin/env bash
# Lays out the program folder to take to a Windows machine, for the 32-bit
# tree (the system's own target) and then the 64-bit one, and checks each:
#   bash scripts/package.sh [DEST]
# DEST/ARCH/program holds the deliverables with the DLLs they load and the
# pictures they read beside them; DEST/ARCH/outside the stand-ins of the
# outside libraries (and the printer driver's folders), to be copied into
# the program folder where the real libraries are not at hand. DEST is
# build/package unless given. Builds only what the folder holds, in the
# same trees as the test command (build/i686, build/x86_64).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIV_BUILD_DIR:-$top/build}
dest=$(realpath -m "${1:-$build/package}")
source "$top/scripts/trees.sh"

for arch in i686 x86_64; do
  tree=$build/$arch
  [ -f "$tree/build.ninja" ] || configure_tree "$tree" "$arch"
  cmake --build "$tree" --target kiv_package -j "${KIV_JOBS:-$(nproc)}"
  python3 "$top/tests/package/check_package.py" "$tree/package" "$top/README.md" "$arch"
  rm -rf "${dest:?}/$arch"
  mkdir -p "$dest"
  cp -r "$tree/package" "$dest/$arch"
  echo "package: $dest/$arch"
done
