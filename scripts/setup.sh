#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine.
# Idempotent: on a prepared machine it checks and returns within seconds.
set -euo pipefail

DEPS_DIR=${KIV_DEPS_DIR:-/opt/kiv-deps}

PACKAGES=(
  cmake make ninja-build
  g++ clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
  wine64 xvfb xauth x11-utils
  fonts-wqy-microhei locales imagemagick
  googletest dpkg-dev python3 ccache lld
  fp-utils  # chmcmd, which compiles the user manual
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
apt_updated=0
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -q
  apt_updated=1
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine reads the ANSI code page from the locale; users run code page 936.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  echo "setup: generating zh_CN.UTF-8"
  as_root sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi

# The Windows trees link with ld.lld, which writes a test program in a
# fraction of a second where GNU ld takes ten or more. The cross compilers
# were configured with a fixed linker, so they take -fuse-ld=lld only from
# beside it, under the triple's name.
for triple in x86_64-w64-mingw32 i686-w64-mingw32; do
  if [ ! -e "/usr/bin/$triple-ld.lld" ]; then
    echo "setup: linking /usr/bin/$triple-ld.lld to ld.lld"
    as_root ln -s ld.lld "/usr/bin/$triple-ld.lld"
  fi
done

# pugixml is built from Debian's source package with our own toolchains.
if [ ! -f "$DEPS_DIR/pugixml/src/pugixml.cpp" ]; then
  if ! apt-cache showsrc pugixml >/dev/null 2>&1 || [ -z "$(apt-cache showsrc pugixml 2>/dev/null)" ]; then
    echo "setup: enabling Debian source packages"
    # Source entries mirror the machine's own binary entries, so whichever
    # mirror this machine is configured with serves the sources too.
    deb822=$(for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:([^\n]* )?deb( |\n|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
    done)
    oneline=$(for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f"
    done; true)
    if [ -z "$deb822$oneline" ]; then
      echo "setup: no package sources configured on this machine" >&2
      exit 1
    fi
    [ -z "$deb822" ] || printf '%s\n' "$deb822" | as_root tee /etc/apt/sources.list.d/kiv-deb-src.sources >/dev/null
    [ -z "$oneline" ] || printf '%s\n' "$oneline" | as_root tee /etc/apt/sources.list.d/kiv-deb-src.list >/dev/null
    as_root apt-get update -q
  elif [ $apt_updated = 0 ]; then
    as_root apt-get update -q
  fi
  work=$(mktemp -d)
  (cd "$work" && apt-get source -q --download-only pugixml >/dev/null && dpkg-source -x --no-check ./*.dsc src >/dev/null)
  as_root mkdir -p "$DEPS_DIR"
  as_root rm -rf "$DEPS_DIR/pugixml"
  as_root cp -r "$work/src" "$DEPS_DIR/pugixml"
  rm -rf "$work"
  echo "setup: pugixml source in $DEPS_DIR/pugixml"
fi
echo "setup: ready"
