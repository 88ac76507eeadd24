#!/usr/bin/env bash
# Lays out the program folder to take to a Windows machine, for the 32-bit
# tree (the system's own target) and then the 64-bit one, and checks each:
#   bash scripts/package.sh [DEST]
# DEST/ARCH/program holds the deliverables with the DLLs they load and the
# pictures they read beside them; DEST/ARCH/outside the stand-ins of the
# outside libraries (and the printer driver's folders), to be copied into
# the program folder where the real libraries are not at hand. DEST is
# build/package unless given. The programs are optimised builds with line
# tables: the 32-bit ones come from the test command's 32-bit tree
# (build/i686), which builds them so, the 64-bit ones from a tree of their
# own (build/x86_64-release), as the test command's 64-bit tree is a Debug
# build for the tests. Builds only what the folders hold.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIV_BUILD_DIR:-$top/build}
dest=$(realpath -m "${1:-$build/package}")
source "$top/scripts/trees.sh"

for kind in i686 x86_64-release; do
  arch=${kind%-release}
  tree=$build/$kind
  configure_tree "$tree" "$kind"
  cmake --build "$tree" --target kiv_package -j "${KIV_JOBS:-$(nproc)}"
  python3 "$top/tests/package/check_package.py" "$tree/package" "$top/README.md" "$arch" --optimised
  rm -rf "${dest:?}/$arch"
  mkdir -p "$dest"
  cp -r "$tree/package" "$dest/$arch"
  echo "package: $dest/$arch"
done
