#!/usr/bin/env bash
# Installs what building, running and testing Zelmora needs, and nothing twice.
# Debian packages come from apt; the Windows builds of third-party libraries that
# Debian does not ship for mingw are built from Debian's own source packages with
# our toolchain file and cached outside the work tree, keyed by the Debian
# version that was built. Prints the cache folder.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=$(sh "$here/scripts/deps-cache.sh")
mkdir -p "$cache"

log() { printf '[setup] %s\n' "$*" >&2; }
die() { printf '[setup] error: %s\n' "$*" >&2; exit 1; }

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# run.sh and test.sh may start together: one set-up at a time per cache, the
# other waits and then finds everything done. The lock lives on descriptor 9
# until this script ends; apt runs with it closed, because a service that a
# package installation starts would otherwise keep the lock for its lifetime.
exec 9>"$cache/.lock"
if ! flock -n 9; then
  log "waiting for another set-up to finish with $cache"
  flock 9
fi

index_refreshed=
refresh_index() {
  log "refreshing the package index"
  as_root apt-get update -q >&2 9>&- || log "apt-get update reported errors; going on with the index it has"
  index_refreshed=1
}

# ---------------------------------------------------------------- Debian packages
packages=(
  cmake ninja-build g++ pkg-config python3
  g++-mingw-w64-x86-64-posix
  wine wine64 xvfb xauth xdotool imagemagick x11-utils
  libgtest-dev googletest libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libwebp-dev webp gifsicle python3-pil
  chromium python3-websocket
  libavcodec-dev libavformat-dev libswscale-dev libswresample-dev libavutil-dev ffmpeg nasm
  dpkg-dev
  clang-14 libclang-rt-14-dev llvm-14 liblitehtml-dev
  # The UI engine's speed peers in the benchmarks: an HTML parser (named
  # although liblitehtml-dev pulls it in, as the benchmark links it itself)
  # and an SVG reader.
  libgumbo-dev librsvg2-dev
)
# The icons come through npm; this machine's nodejs may bring its own npm, and
# Debian's npm would then conflict with it, so it is asked for only when the
# command is missing.
if ! command -v npm >/dev/null 2>&1; then
  packages+=(npm)
fi

# One query for all of them: a process per package would cost more than the
# whole of a run with nothing to do.
installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  grep -qxF "$p installed" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing: ${missing[*]}"
  refresh_index
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}" >&2 9>&-
fi

# -------------------------------------------------- Debian source packages (deb-src)
# Source entries are derived from this machine's own binary entries for its
# release (same addresses, suites, components, keyring and verification
# options), so a machine that uses its own mirror fetches sources from it too.
# Entries the machine already has are not repeated. Backports are left out:
# what is wanted is the revision the release itself ships, with its updates.
# Third-party repositories are left out too where they are recognisable by
# components the Debian archive does not have.
# shellcheck source=/dev/null
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$release" ] || die "/etc/os-release names no release codename"
# A private view of apt that sees only the release's source entries, so that
# versions from other releases' deb-src lines never count. It reads the same
# downloaded indexes as the system's apt; it is never used for apt-get update,
# which would discard every index the view does not name.
view="$cache/apt-view"
apt_view() {
  "$@" -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$view"
}

# derive_src_entries OUT_ALL OUT_NEW FILE... : reads apt source files (one-line
# .list and deb822 .sources), writes every derived deb-src stanza to OUT_ALL and
# those not configured already to OUT_NEW. Exits 3 when the files hold no binary
# entry for the release, 4 when every derived entry is configured already.
derive_src_entries() {
  local out_all=$1 out_new=$2
  shift 2
  awk -v release="$release" -v out_all="$out_all" -v out_new="$out_new" '
    BEGIN {
      # Options that decide how a repository is reached and verified, in the
      # order they are written; those about binary indexes do not apply.
      ncarry = split("signed-by trusted check-valid-until valid-until-min valid-until-max " \
                     "check-date date-max-future allow-insecure allow-weak " \
                     "allow-downgrade-to-insecure inrelease-path", carry, " ")
    }
    function norm(u) { sub(/\/+$/, "", u); return u }
    function wanted(s) {
      return s == release || s == release "-updates" || s == release "-security" ||
             s == release "/updates"
    }
    function canon(k,   parts, n, i, r) {
      n = split(k, parts, "-"); r = ""
      for (i = 1; i <= n; i++) r = r (i > 1 ? "-" : "") toupper(substr(parts[i], 1, 1)) substr(parts[i], 2)
      return r
    }
    # The carried options of an entry as "Field: value" lines; O maps
    # lower-case option names to values.
    function options(O,   i, r) {
      r = ""
      for (i = 1; i <= ncarry; i++) if (carry[i] in O) r = r canon(carry[i]) ": " O[carry[i]] "\n"
      return r
    }
    # One repository entry, whatever format it came in: types, uris, suites
    # and comps are whitespace-separated lists.
    function entry(types, uris, suites, comps, opts,   t, u, s, c, nt, nu, ns, nc, i, j, k, isdeb, issrc, key) {
      nt = split(types, t, " "); isdeb = issrc = 0
      for (i = 1; i <= nt; i++) { if (t[i] == "deb") isdeb = 1; if (t[i] == "deb-src") issrc = 1 }
      nu = split(uris, u, " "); ns = split(suites, s, " "); nc = split(comps, c, " ")
      for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) {
        if (!wanted(s[j])) continue
        for (k = 1; k <= nc; k++) {
          # The archive'"'"'s own components: a vendor repository that names its
          # suite after the release has others, and no sources to offer.
          if (c[k] !~ /^(main|contrib|non-free|non-free-firmware)$/) continue
          key = norm(u[i]) SUBSEP s[j] SUBSEP c[k]
          if (issrc) have[key] = 1
          if (isdeb && !(key in want)) {
            want[key] = 1; order[++nwant] = key
            uri[key] = u[i]; suite[key] = s[j]; comp[key] = c[k]; opt[key] = opts
          }
        }
      }
    }
    function flush822() {
      if (("types" in F) && tolower(F["enabled"]) != "no")
        entry(F["types"], F["uris"], F["suites"], F["components"], options(F))
      split("", F); last = ""
    }
    # emit(FILE, ONLY_NEW): the wanted entries as stanzas. Components are
    # gathered per address, options and suite, then suites with the same
    # components share a stanza; everything in the order the machine lists it.
    function emit(file, only_new,   i, key, a, b, n, comps, g, ng, gorder, gsuites, parts) {
      split("", comps); split("", a); n = 0
      for (i = 1; i <= nwant; i++) {
        key = order[i]
        if (only_new && (key in have)) continue
        b = uri[key] SUBSEP opt[key] SUBSEP suite[key]
        if (!(b in comps)) { a[++n] = b; comps[b] = "" }
        comps[b] = comps[b] " " comp[key]
      }
      ng = 0
      for (i = 1; i <= n; i++) {
        split(a[i], parts, SUBSEP)
        g = parts[1] SUBSEP parts[2] SUBSEP comps[a[i]]
        if (!(g in gsuites)) { gorder[++ng] = g; gsuites[g] = "" }
        gsuites[g] = gsuites[g] " " parts[3]
      }
      printf "# Source entries matching this machine'"'"'s %s entries; written by Zelmora'"'"'s scripts/setup.sh.\n", release > file
      for (i = 1; i <= ng; i++) {
        split(gorder[i], parts, SUBSEP)
        printf "\nTypes: deb-src\nURIs: %s\nSuites:%s\nComponents:%s\n%s", parts[1], gsuites[gorder[i]], parts[3], parts[2] > file
      }
      close(file)
      return ng
    }
    FNR == 1 { if (prev822) flush822(); is822 = FILENAME ~ /\.sources$/; prev822 = is822 }
    is822 {
      if ($0 ~ /^#/) next
      if ($0 ~ /^[ \t]*$/) { flush822(); next }
      if ($0 ~ /^[ \t]/ && last != "") { F[last] = F[last] "\n" $0; next }
      if (match($0, /^[^:]+:/)) {
        last = tolower(substr($0, 1, RLENGTH - 1))
        F[last] = substr($0, RLENGTH + 1); sub(/^[ \t]+/, "", F[last]); sub(/[ \t]+$/, "", F[last])
      }
      next
    }
    {
      line = $0; sub(/#.*/, "", line)
      n = split(line, w, " ")
      if (n < 4 || (w[1] != "deb" && w[1] != "deb-src")) next
      split("", O); i = 2
      if (substr(w[2], 1, 1) == "[") {
        o = ""
        while (i <= n) { o = o " " w[i]; if (w[i++] ~ /\]$/) break }
        gsub(/[][]/, " ", o)
        m = split(o, ow, " ")
        for (j = 1; j <= m; j++) {
          eq = index(ow[j], "=")
          if (eq) O[tolower(substr(ow[j], 1, eq - 1))] = substr(ow[j], eq + 1)
        }
      }
      comps = ""
      for (j = i + 2; j <= n; j++) comps = comps " " w[j]
      entry(w[1], w[i], w[i + 1], comps, options(O))
    }
    END {
      if (prev822) flush822()
      if (nwant == 0) exit 3
      emit(out_all, 0)
      exit emit(out_new, 1) ? 0 : 4
    }
  ' "$@"
}

ensure_deb_src() {
  local list parts f files=() status=0
  eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  parts=${parts:-/etc/apt/sources.list.d/}
  system_src=${parts%/}/zelmora-src.sources
  if [ -f "${list:-}" ]; then files+=("$list"); fi
  for f in "${parts%/}"/*.list "${parts%/}"/*.sources; do
    if [ -f "$f" ] && [ "$f" != "$system_src" ]; then files+=("$f"); fi
  done
  [ ${#files[@]} -gt 0 ] || die "apt has no source files to derive deb-src entries from"
  mkdir -p "$view"
  derive_src_entries "$view/.all.tmp" "$view/.new.tmp" "${files[@]}" || status=$?
  case $status in
    0 | 4) ;;
    3) rm -f "$view/.all.tmp" "$view/.new.tmp"
       die "apt lists no deb entries for $release (looked in ${files[*]})" ;;
    *) die "could not read the apt source files ${files[*]}" ;;
  esac

  local changed=
  if [ $status = 4 ]; then
    # Every entry already has its deb-src counterpart on this machine.
    if [ -f "$system_src" ]; then
      as_root rm -f "$system_src"
    fi
    rm -f "$view/.new.tmp"
  elif ! cmp -s "$view/.new.tmp" "$system_src"; then
    log "writing deb-src entries for $release to $system_src"
    as_root install -m 644 "$view/.new.tmp" "$system_src"
    rm -f "$view/.new.tmp"
    changed=1
  else
    rm -f "$view/.new.tmp"
  fi
  if cmp -s "$view/.all.tmp" "$view/release-src.sources"; then
    rm -f "$view/.all.tmp"
  else
    mv "$view/.all.tmp" "$view/release-src.sources"
  fi
  if [ -n "$changed" ]; then refresh_index; fi
}

# current_source_version PACKAGE -> prints the highest version of the source
# package that the release's indexes offer (nothing when they offer none).
current_source_version() {
  local v best=
  while read -r v; do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done < <(apt_view apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: *//p')
  printf '%s' "$best"
}

# folder_version VERSION -> the version without its epoch: make reads a colon
# in a path as a rule separator, so no folder name may hold one.
folder_version() {
  printf '%s' "${1#*:}"
}

# resolve_source PACKAGE UPSTREAM -> sets source_version to the version apt-get
# source offers now; fails unless its upstream version is UPSTREAM or UPSTREAM.x.
resolve_source() {
  local pkg=$1 want=$2 upstream
  source_version=$(current_source_version "$pkg")
  if [ -z "$source_version" ] && [ -z "$index_refreshed" ]; then
    refresh_index
    source_version=$(current_source_version "$pkg")
  fi
  [ -n "$source_version" ] ||
    die "apt offers no source package $pkg for $release (entries: $view/release-src.sources)"
  upstream=${source_version#*:}
  upstream=${upstream%-*}
  case $upstream in
    "$want" | "$want".*) ;;
    *) die "apt offers $pkg $source_version for $release, but this set-up builds $pkg $want.x only: its build of $pkg needs updating for the new version" ;;
  esac
}

# fetch_source PACKAGE VERSION -> prints the unpacked source folder; fails when
# the archive does not have that version (any more).
fetch_source() {
  local pkg=$1 ver=$2 dir
  dir="$cache/src/$1-$(folder_version "$2")"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    if ! (cd "$dir" && apt_view apt-get source -q "$pkg=$ver" >&2); then
      rm -rf "$dir"
      return 1
    fi
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# obtain_source PACKAGE UPSTREAM [BUILD_TAG]: sets source_version to the
# current version, build_key to the name of its Windows build (the version
# without epoch, then -BUILD_TAG when given: a build whose options can change
# names them there), build_prefix to where that build goes and, unless it is
# done already, source_dir to its unpacked sources. The local index may still
# name a revision that a security update has since replaced and the archive
# dropped; then the index is refreshed once and the newer revision is taken.
obtain_source() {
  local pkg=$1 want=$2 tag=${3:-}
  source_dir=
  resolve_source "$pkg" "$want"
  build_key=$(folder_version "$source_version")${tag:+-$tag}
  build_prefix="$cache/win64/$pkg-$build_key"
  if [ -f "$build_prefix/.built" ]; then return 0; fi
  if source_dir=$(fetch_source "$pkg" "$source_version"); then return 0; fi
  [ -z "$index_refreshed" ] || die "apt-get source $pkg=$source_version failed"
  refresh_index
  resolve_source "$pkg" "$want"
  build_key=$(folder_version "$source_version")${tag:+-$tag}
  build_prefix="$cache/win64/$pkg-$build_key"
  if [ -f "$build_prefix/.built" ]; then return 0; fi
  source_dir=$(fetch_source "$pkg" "$source_version") ||
    die "apt-get source $pkg=$source_version failed"
}

# prune_old PACKAGE VERSION [BUILD_KEY]: drops the sources of other versions
# and every build but BUILD_KEY's (by default the version's).
prune_old() {
  local d src build
  src=$1-$(folder_version "$2")
  build=$1-${3:-$(folder_version "$2")}
  for d in "$cache"/src/"$1"-*; do
    [ -e "$d" ] || continue
    [ "${d##*/}" = "$src" ] || rm -rf "$d"
  done
  for d in "$cache"/win64/"$1"-*; do
    [ -e "$d" ] || continue
    [ "${d##*/}" = "$build" ] || rm -rf "$d"
  done
}

ensure_deb_src
toolchain="$here/cmake/mingw-w64-x86_64.cmake"

# -------------------------------------------------------------- libwebp (Windows)
obtain_source libwebp 1.2
webp_version=$source_version
webp_prefix=$build_prefix
if [ -n "$source_dir" ]; then
  log "building libwebp $webp_version for Windows"
  rm -rf "$webp_prefix" "$cache/build/libwebp"
  cmake -S "$source_dir" -B "$cache/build/libwebp" -G Ninja \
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
  prune_old libwebp "$webp_version"
fi

# ---------------------------------------------------------------- FFmpeg (Windows)
# Only what the codec component uses: Media Foundation's H.264 encoder (the
# shipped candidate), AAC, MPEG-4 part 2 (the test build's candidate that runs
# under Wine), the MP4 muxer and the file protocol. Nothing is detected from
# the build machine, so the build is the same everywhere.
ffmpeg_options=(
  --target-os=mingw32 --arch=x86_64 --cross-prefix=x86_64-w64-mingw32-
  --disable-everything --disable-autodetect --enable-w32threads --enable-mediafoundation
  --enable-encoder=h264_mf,aac,mpeg4 --enable-muxer=mp4 --enable-protocol=file
  --enable-swscale --enable-swresample --disable-programs --disable-doc --disable-network
)
# The build is named after the version and the options: changing a line above
# gives a new build instead of reusing one made with other options.
ffmpeg_tag=$(printf '%s\n' "${ffmpeg_options[@]}" | sha256sum | cut -c1-12)
obtain_source ffmpeg 5.1 "$ffmpeg_tag"
ffmpeg_version=$source_version
ffmpeg_key=$build_key
ffmpeg_prefix=$build_prefix

# build_ffmpeg EXTRA_OPTION... : configures and builds into ffmpeg_prefix.
build_ffmpeg() {
  local dir="$cache/build/ffmpeg"
  rm -rf "$ffmpeg_prefix" "$dir" && mkdir -p "$dir"
  (cd "$dir" && "$source_dir/configure" --prefix="$ffmpeg_prefix" "${ffmpeg_options[@]}" "$@" >&2) || return 1
  make -C "$dir" -j "$(nproc 2>/dev/null || echo 2)" >&2 || return 1
  make -C "$dir" install >&2 || return 1
  printf '%s\n' "${ffmpeg_options[@]}" "$@" > "$ffmpeg_prefix/configure-options"
  rm -rf "$dir"
}

if [ -n "$source_dir" ]; then
  log "building FFmpeg $ffmpeg_version for Windows"
  # Assembly (nasm) makes swscale's conversion faster; a nasm that cannot
  # build it must not stop the set-up, so the C code is the fallback.
  if ! build_ffmpeg; then
    log "FFmpeg with assembly failed to build; building it without"
    build_ffmpeg --disable-x86asm || die "FFmpeg $ffmpeg_version did not build for Windows"
  fi
  touch "$ffmpeg_prefix/.built"
  prune_old ffmpeg "$ffmpeg_version" "$ffmpeg_key"
fi

# ------------------------------------------------------ icons (both builds)
# The main window's icons are files of the Lucide set (lucide-static, ISC),
# taken from the npm registry as its published archive and kept in the cache
# keyed by version, never in the work tree. Only the icons the window shows
# and the licence are unpacked; the two the set does not hold (rec, stop) are
# the project's own, in app/res/icons.
icons_version=0.460.0
icon_names=(
  monitor scan square-dashed-mouse-pointer app-window square-mouse-pointer globe pipette
  image film file-text clipboard cloud-upload printer picture-in-picture-2
  chevron-down folder-open settings camera x rec stop
)
icon_dir="$cache/icons/lucide-static-$icons_version"
if [ ! -f "$icon_dir/.unpacked" ]; then
  log "fetching lucide-static $icons_version from the npm registry"
  work="$cache/build/lucide-static"
  rm -rf "$work" "$icon_dir" && mkdir -p "$work" "$icon_dir"
  # npm pack prints the archive's name as its last line; the registry is named
  # so that a user's own npm configuration cannot send the fetch elsewhere.
  archive=$(cd "$work" && npm pack --silent --registry=https://registry.npmjs.org/ \
    "lucide-static@$icons_version" | tail -n 1) || die "npm pack lucide-static@$icons_version failed"
  [ -n "$archive" ] && [ -f "$work/$archive" ] || die "npm pack lucide-static@$icons_version gave no archive"
  listing=$(tar -tzf "$work/$archive") || die "cannot read $work/$archive"
  members=(package/LICENSE)
  for name in "${icon_names[@]}"; do
    if grep -qxF "package/icons/$name.svg" <<<"$listing"; then
      members+=("package/icons/$name.svg")
    fi
  done
  tar -xzf "$work/$archive" -C "$work" "${members[@]}" ||
    die "could not unpack the icons from $work/$archive"
  for member in "${members[@]}"; do
    cp "$work/$member" "$icon_dir/"
  done
  rm -rf "$work"
  touch "$icon_dir/.unpacked"
  for d in "$cache"/icons/lucide-static-*; do
    [ -e "$d" ] || continue
    [ "$d" = "$icon_dir" ] || rm -rf "$d"
  done
fi

# Written for CMake to pick up; the build never looks anywhere else for them.
cat > "$cache/deps.cmake.tmp" <<CM
set(ZM_WIN_LIBWEBP_PREFIX "$webp_prefix")
set(ZM_WIN_FFMPEG_PREFIX "$ffmpeg_prefix")
set(ZM_ICON_DIR "$icon_dir")
CM
if ! cmp -s "$cache/deps.cmake.tmp" "$cache/deps.cmake" 2>/dev/null; then
  mv "$cache/deps.cmake.tmp" "$cache/deps.cmake"
else
  rm -f "$cache/deps.cmake.tmp"
fi
echo "$cache"
