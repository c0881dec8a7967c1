#!/usr/bin/env bash
# Installs what building, running and testing Zelmora needs, and nothing twice.
# Debian packages come from apt; the Windows builds of third-party libraries that
# Debian does not ship for mingw are built from Debian's own source packages with
# our toolchain file and cached outside the work tree, keyed by version.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${ZELMORA_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zelmora-deps}
mkdir -p "$cache"

log() { printf '[setup] %s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# ---------------------------------------------------------------- Debian packages
packages=(
  cmake ninja-build g++ pkg-config python3
  g++-mingw-w64-x86-64-posix
  wine wine64 xvfb xauth xdotool imagemagick x11-utils
  libgtest-dev googletest libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libwebp-dev webp
  dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing: ${missing[*]}"
  as_root apt-get update -q >&2
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi

# -------------------------------------------------- Debian source packages (deb-src)
ensure_deb_src() {
  local f=/etc/apt/sources.list.d/zelmora-src.sources
  if [ ! -f "$f" ]; then
    log "adding deb-src entries for bookworm"
    as_root tee "$f" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    as_root apt-get update -q >&2
  fi
}

# fetch_source PACKAGE VERSION -> prints the unpacked source folder
fetch_source() {
  local pkg=$1 ver=$2 dir="$cache/src/$1-$2"
  if [ ! -f "$dir/.unpacked" ]; then
    ensure_deb_src
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -q "$pkg=$ver" >&2) || {
      # the index may be older than the pin: refresh once and try again
      as_root apt-get update -q >&2
      (cd "$dir" && apt-get source -q "$pkg=$ver" >&2)
    }
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

toolchain="$here/cmake/mingw-w64-x86_64.cmake"

# -------------------------------------------------------------- libwebp (Windows)
LIBWEBP_VERSION=1.2.4-0.2+deb12u1
webp_prefix="$cache/win64/libwebp-$LIBWEBP_VERSION"
if [ ! -f "$webp_prefix/.built" ]; then
  src=$(fetch_source libwebp "$LIBWEBP_VERSION")
  log "building libwebp $LIBWEBP_VERSION for Windows"
  rm -rf "$webp_prefix" "$cache/build/libwebp"
  cmake -S "$src" -B "$cache/build/libwebp" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$webp_prefix" -DBUILD_SHARED_LIBS=OFF \
    -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF \
    -DWEBP_BUILD_LIBWEBPMUX=ON >&2
  cmake --build "$cache/build/libwebp" >&2
  cmake --install "$cache/build/libwebp" >&2
  rm -rf "$cache/build/libwebp"
  touch "$webp_prefix/.built"
fi

# Written for CMake to pick up; the build never looks anywhere else for them.
cat > "$cache/deps.cmake.tmp" <<CM
set(ZM_WIN_LIBWEBP_PREFIX "$webp_prefix")
CM
if ! cmp -s "$cache/deps.cmake.tmp" "$cache/deps.cmake" 2>/dev/null; then
  mv "$cache/deps.cmake.tmp" "$cache/deps.cmake"
else
  rm -f "$cache/deps.cmake.tmp"
fi
echo "$cache"
