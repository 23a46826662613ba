#!/usr/bin/env bash
# Builds the libraries that the program links, as static libraries, into a
# cache outside the work tree, and prints the prefix that holds them on its
# last line of output (everything else goes to stderr).
#
#   scripts/build-windows-deps.sh x86_64     64-bit Windows: libcurl (Schannel), libarchive
#                                            (zip with deflate), expat, PCRE2 (8 and 16 bit),
#                                            libogg, libvorbis and miniaudio
#   scripts/build-windows-deps.sh i686       32-bit x86 Windows: what the updater links (libcurl)
#   scripts/build-windows-deps.sh miniaudio  the Linux build's miniaudio (Debian 12 has none)
#
# The sources are Debian's own source packages (apt-get source): for each
# library the newest version that Debian 12 or Debian 13 carries (with their
# updates and security updates) whose files the mirror can give; when the
# newest revision cannot be fetched, the next newest. They are downloaded once
# into the cache. miniaudio is the header package of Debian 13, unpacked and
# never installed. Each prefix is kept under $VDJVLT_DEPS_CACHE (default
# ~/.cache/vdjvlt-windeps) in a folder named by a hash of this script, the
# toolchain file and the versions built, so it is built again whenever one of
# them changes and only then; the versions are printed on every run.
set -euo pipefail

what=${1:?usage: build-windows-deps.sh x86_64|i686|miniaudio}
case $what in x86_64|i686|miniaudio) ;; *) echo "unknown target: $what" >&2; exit 2 ;; esac

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${VDJVLT_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vdjvlt-windeps}
jobs=${VDJVLT_DEPS_JOBS:-$(nproc)}
mkdir -p "$cache"

log() { echo "build-windows-deps: $*" >&2; }

# ---------------------------------------------------------------------------
# Private APT set-ups: source entries made from the system's own mirror
# addresses (never written into the repository), state and lists kept in the
# cache, so the system's APT configuration is left as it is.

# The URIs of the system's Debian entries: deb822 files first, then the
# one-line format.
system_uris() {  # $1: "debian" or "debian-security"
  local want=$1 uris=""
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uris+=" $(awk -v want="$want" '
      BEGIN { RS=""; FS="\n" }
      {
        u=""; s=""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^URIs:/) { u = $i; sub(/^URIs:[ \t]*/, "", u) }
          if ($i ~ /^Suites:/) { s = $i }
        }
        if (u == "") next
        if (want == "debian-security" && s ~ /-security/) print u
        if (want == "debian" && s ~ /[ \t]bookworm([ \t]|$)/) print u
      }' "$f")"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    uris+=" $(awk -v want="$want" '
      $1 == "deb" {
        i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if (want == "debian-security" && $(i+1) ~ /-security/) print $i
        if (want == "debian" && $(i+1) == "bookworm") print $i
      }' "$f")"
  done
  echo "$uris" | tr ' ' '\n' | grep -v '^$' | sort -u | tr '\n' ' '
}

# Makes a private APT configuration in $1 with the given sources text and
# refreshes its lists when they are missing or older than a day.
private_apt() {  # $1: folder, $2: sources text
  local dir=$1 sources=$2
  mkdir -p "$dir/lists/partial" "$dir/archives/partial" "$dir/etc/sources.list.d" "$dir/etc/preferences.d"
  if [ ! -f "$dir/etc/sources.list.d/private.sources" ] ||
     [ "$(cat "$dir/etc/sources.list.d/private.sources")" != "$sources" ]; then
    printf '%s\n' "$sources" > "$dir/etc/sources.list.d/private.sources"
    rm -f "$dir/updated"
  fi
  : > "$dir/etc/sources.list"
  cat > "$dir/apt.conf" <<EOF
Dir::State "$dir";
Dir::State::lists "$dir/lists";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$dir";
Dir::Cache::archives "$dir/archives";
Dir::Etc::sourcelist "$dir/etc/sources.list";
Dir::Etc::sourceparts "$dir/etc/sources.list.d";
Dir::Etc::preferencesparts "$dir/etc/preferences.d";
APT::Sandbox::User "root";
Acquire::Languages "none";
Acquire::IndexTargets::deb::Contents-deb::DefaultEnabled "false";
EOF
  if [ ! -f "$dir/updated" ] || [ -n "$(find "$dir/updated" -mmin +1440)" ]; then
    log "refreshing package lists in $dir"
    APT_CONFIG="$dir/apt.conf" apt-get update -qq >&2
    touch "$dir/updated"
  fi
}

keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# Source entries of Debian 12 and Debian 13 with their updates and security
# updates, from the mirror addresses of the system's Debian 12 entries.
sources_apt() {
  local main security sources
  main=$(system_uris debian)
  security=$(system_uris debian-security)
  [ -n "$main" ] || { log "no Debian bookworm entry found in /etc/apt"; exit 1; }
  sources="Types: deb-src
URIs: $main
Suites: bookworm bookworm-updates trixie trixie-updates
Components: main
Signed-By: $keyring"
  if [ -n "$security" ]; then
    sources+="

Types: deb-src
URIs: $security
Suites: bookworm-security trixie-security
Components: main
Signed-By: $keyring"
  fi
  private_apt "$cache/apt-sources" "$sources"
  echo "$cache/apt-sources/apt.conf"
}

trixie_apt() {
  local main
  main=$(system_uris debian)
  [ -n "$main" ] || { log "no Debian entry found in /etc/apt"; exit 1; }
  private_apt "$cache/apt-trixie" "Types: deb
URIs: $main
Suites: trixie
Components: main
Architectures: amd64
Signed-By: $keyring"
  echo "$cache/apt-trixie/apt.conf"
}

# Every source version of a package in the private set-up, newest first.
source_versions() {  # $1: apt.conf, $2: source package
  APT_CONFIG=$1 apt-cache showsrc --only-source "$2" 2>/dev/null | awk '/^Version:/ { print $2 }' |
    sort -rV | uniq | tr '\n' ' '
}

# The upstream part of a Debian version: no epoch, no Debian revision.
upstream_version() {  # $1: Debian version
  local v=${1#*:}
  [[ $v == *-* ]] && v=${v%-*}
  echo "$v"
}

# Keeps the upstream tarballs that a failed fetch of Debian version $3 left in
# $4, when each one matches the SHA-256 that the signed package lists give for
# it, in $cache/sources/<package>_<upstream>.upstream.
keep_upstream_tarballs() {  # $1: apt.conf, $2: package, $3: version, $4: folder
  local conf=$1 package=$2 v=$3 dir=$4 up updir f sums want
  up=$(upstream_version "$v")
  [ "$up" != "$v" ] || return 0
  updir=$cache/sources/${package}_$up.upstream
  [ -f "$updir/.complete" ] && return 0
  ls "$dir"/*.orig*.tar.* > /dev/null 2>&1 || return 0
  sums=$(APT_CONFIG=$conf apt-cache showsrc --only-source "$package" 2>/dev/null | awk -v v="$v" '
    /^Package:/ { take = 0 }
    /^Version:/ { take = ($2 == v) }
    /^[^ \t]/ { sha = ($1 == "Checksums-Sha256:"); next }
    take && sha && NF == 3 { print $1, $3 }')
  for f in "$dir"/*.orig*.tar.*; do
    want=$(echo "$sums" | awk -v n="$(basename "$f")" '$2 == n { print $1; exit }')
    [ -n "$want" ] && [ "$(sha256sum < "$f" | cut -d' ' -f1)" = "$want" ] || {
      log "$package: $(basename "$f") does not match the package lists; not kept"
      return 0
    }
  done
  rm -rf "$updir"
  mkdir -p "$updir"
  mv "$dir"/*.orig*.tar.* "$updir/"
  echo "$v" > "$updir/debian-version"
  touch "$updir/.complete"
}

# Fetches the files of one Debian source version into
# $cache/sources/<package>_<version>; true when they are all there. The mirror
# does not always carry the files of the newest revision; such a version is
# asked for again after a day.
fetch_debian_source() {  # $1: apt.conf, $2: source package, $3: version
  local conf=$1 package=$2 v=$3 dir
  dir=$cache/sources/${package}_$v
  [ -f "$dir/.complete" ] && { touch "$dir/.complete"; return 0; }
  [ -f "$dir.missing" ] && [ -z "$(find "$dir.missing" -mmin +1440)" ] && return 1
  rm -rf "$dir" "$dir.missing"
  mkdir -p "$dir"
  if (cd "$dir" && APT_CONFIG=$conf apt-get source --download-only -qq --only-source "$package=$v") \
       > "$dir.log" 2>&1 && ls "$dir"/*.dsc > /dev/null 2>&1; then
    touch "$dir/.complete"
    rm -f "$dir.log"
    return 0
  fi
  log "$package $v: the mirror lacks its files"
  keep_upstream_tarballs "$conf" "$package" "$v" "$dir"
  rm -rf "$dir"
  mv "$dir.log" "$dir.missing"
  return 1
}

# The newest source of a package that can be fetched, downloaded (checked
# against the signed package lists) into $cache/sources; prints its version.
# That is the newest Debian version whose files the mirror gives, unless the
# mirror lacks every Debian version of a newer upstream release but gives that
# release's own tarball: then the upstream release alone, without Debian's
# changes, in $cache/sources/<package>_<upstream>.upstream (a newer release
# carries its own fixes; Debian's changes to an older one are mostly fixes
# that the newer release already has).
newest_fetchable_source() {  # $1: apt.conf, $2: source package
  local conf=$1 package=$2 v up upstream=""
  for v in $(source_versions "$conf" "$package"); do
    up=$(upstream_version "$v")
    if fetch_debian_source "$conf" "$package" "$v"; then
      if [ -n "$upstream" ] && dpkg --compare-versions "$upstream" gt "$up"; then
        log "$package: the upstream release $upstream alone (no Debian files of it can be fetched)"
        echo "$upstream"
      else
        echo "$v"
      fi
      return 0
    fi
    if [ -z "$upstream" ] && [ -f "$cache/sources/${package}_$up.upstream/.complete" ]; then
      upstream=$up
    fi
  done
  if [ -n "$upstream" ]; then
    log "$package: the upstream release $upstream alone (no Debian files of it can be fetched)"
    echo "$upstream"
    return 0
  fi
  log "no fetchable sources of $package"
  return 1
}

# ---------------------------------------------------------------------------
# What each target needs, and its cache key.

case $what in
  x86_64) packages=(curl libarchive expat pcre2 libogg libvorbis); toolchain=$repo/cmake/toolchains/mingw-w64-x86_64.cmake ;;
  i686) packages=(curl); toolchain=$repo/cmake/toolchains/mingw-w64-i686.cmake ;;
  miniaudio) packages=(); toolchain="" ;;
esac
with_miniaudio=0
[ "$what" = i686 ] || with_miniaudio=1

versions=""
if [ ${#packages[@]} -gt 0 ]; then
  # One run at a time refreshes the lists and fetches sources.
  exec 8>"$cache/sources.lock"
  flock 8
  sources_conf=$(sources_apt)
  for p in "${packages[@]}"; do
    v=$(newest_fetchable_source "$sources_conf" "$p")
    versions+="$p=$v "
  done
  flock -u 8
fi
if [ $with_miniaudio = 1 ]; then
  trixie_conf=$(trixie_apt)
  v=$(APT_CONFIG=$trixie_conf apt-cache policy libminiaudio-dev | awk '/Candidate:/ { print $2 }')
  [ -n "$v" ] && [ "$v" != "(none)" ] || { log "libminiaudio-dev not found in Debian 13"; exit 1; }
  versions+="libminiaudio-dev=$v "
fi

key=$( { cat "$0"; [ -z "$toolchain" ] || cat "$toolchain" "$(dirname "$toolchain")"/mingw-w64-common.cmake
         echo "$what $versions"; } |
       sha256sum | cut -c1-16)
prefix=$cache/$what-$key

# One build of a prefix at a time: a second caller waits and then finds it done.
exec 9>"$prefix.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  touch "$prefix/.complete"
  log "$what: up to date: $versions"
  echo "$prefix"
  exit 0
fi

log "$what: building into $prefix ($versions)"
started=$(date +%s)
rm -rf "$prefix"
work=$(mktemp -d "$cache/work-$what.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$prefix/include" "$prefix/lib"

fetch_source() {  # $1: package, $2: log file; prints the unpacked folder
  local package=$1 v dir from
  v=$(echo " $versions" | tr ' ' '\n' | awk -F= -v p="$package" '$1 == p { print $2 }')
  dir=$work/src-$package
  rm -rf "$dir"
  from=$cache/sources/${package}_$v
  if [ -f "$from/.complete" ]; then
    dpkg-source -x "$from"/*.dsc "$dir" >> "$2" 2>&1 || {
      log "could not unpack the sources of $package $v"
      return 1
    }
    echo "$package $v" >> "$work/built-versions"
  else
    # An upstream release alone: its main tarball (the one without a component).
    mkdir -p "$dir"
    tar -xf "$(ls "$from.upstream"/*.orig.tar.* | head -1)" -C "$dir" --strip-components=1 >> "$2" 2>&1 || {
      log "could not unpack the sources of $package $v"
      return 1
    }
    echo "$package $v (upstream release; Debian's files of $(cat "$from.upstream/debian-version") are missing)" \
      >> "$work/built-versions"
  fi
  echo "$dir"
}

if [ "$what" != miniaudio ]; then
  triplet=$what-w64-mingw32
  zlib_args=(-DZLIB_LIBRARY=/usr/$triplet/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$triplet/include)
  cmake_args=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
              -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
              -DVDJ_WINDEPS_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
              -DCMAKE_POLICY_DEFAULT_CMP0074=NEW)
fi

build_cmake() {  # $1: name, $2: source folder, rest: configure arguments
  local name=$1 src=$2
  shift 2
  cmake -S "$src" -B "$work/build-$name" "${cmake_args[@]}" "$@" > "$work/$name.log" 2>&1
  cmake --build "$work/build-$name" -j "$jobs" >> "$work/$name.log" 2>&1
}

build_curl() {
  local src; src=$(fetch_source curl "$work/curl.log")
  # Schannel: TLS through Windows itself, with the Windows certificate store.
  build_cmake curl "$src" "${zlib_args[@]}" -DCURL_ZLIB=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DENABLE_MANUAL=OFF -DCURL_STATICLIB=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
    -DCURL_WINDOWS_SSPI=ON -DENABLE_UNICODE=ON -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF \
    -DUSE_WIN32_IDN=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF \
    -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DCURL_USE_GSSAPI=OFF -DCURL_DISABLE_LDAP=ON \
    -DCURL_DISABLE_LDAPS=ON -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none
  cmake --install "$work/build-curl" >> "$work/curl.log" 2>&1
}

build_archive() {
  local src; src=$(fetch_source libarchive "$work/archive.log")
  local off=()
  for o in OPENSSL MBEDTLS NETTLE CNG LIBB2 LZ4 LZO LZMA ZSTD BZip2 LIBXML2 EXPAT PCREPOSIX \
           LIBGCC XATTR ACL ICONV TAR CPIO CAT TEST WERROR; do
    off+=("-DENABLE_$o=OFF")
  done
  # Only the static library is built and installed: the rest of the project
  # (tools, shared library, tests) would double the time.
  cmake -S "$src" -B "$work/build-archive" "${cmake_args[@]}" "${zlib_args[@]}" -DENABLE_ZLIB=ON \
    "${off[@]}" -DPOSIX_REGEX_LIB=NONE -DCMAKE_CROSSCOMPILING_EMULATOR=/bin/false \
    > "$work/archive.log" 2>&1
  cmake --build "$work/build-archive" -j "$jobs" --target archive_static >> "$work/archive.log" 2>&1
  cp "$src/libarchive/archive.h" "$src/libarchive/archive_entry.h" "$prefix/include/"
  # The static library's file name differs between releases.
  local built=""
  for f in libarchive_static.a libarchive.a; do
    [ -f "$work/build-archive/libarchive/$f" ] && { built=$work/build-archive/libarchive/$f; break; }
  done
  [ -n "$built" ] || { echo "no static libarchive was built" >> "$work/archive.log"; return 1; }
  cp "$built" "$prefix/lib/libarchive.a"
}

build_expat() {
  local src; src=$(fetch_source expat "$work/expat.log")
  [ -d "$src/expat" ] && src=$src/expat
  # Debian's patches test "#if XML_DTD == 1"; CMake's template defines it empty.
  sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$src/expat_config.h.cmake"
  build_cmake expat "$src" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=ON
  cmake --install "$work/build-expat" >> "$work/expat.log" 2>&1
}

build_pcre2() {
  local src; src=$(fetch_source pcre2 "$work/pcre2.log")
  build_cmake pcre2 "$src" -DBUILD_STATIC_LIBS=ON -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=ON \
    -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_SUPPORT_JIT=ON -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF
  cmake --install "$work/build-pcre2" >> "$work/pcre2.log" 2>&1
}

build_ogg_vorbis() {
  local src; src=$(fetch_source libogg "$work/ogg.log")
  build_cmake ogg "$src" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
  cmake --install "$work/build-ogg" >> "$work/ogg.log" 2>&1
  src=$(fetch_source libvorbis "$work/vorbis.log")
  build_cmake vorbis "$src" -DBUILD_TESTING=OFF
  cmake --install "$work/build-vorbis" >> "$work/vorbis.log" 2>&1
}

# miniaudio: Debian 13's header package, unpacked into the prefix, with its
# implementation compiled once into a static library here rather than in
# every build folder of the project.
build_miniaudio() {
  local dir=$work/miniaudio cc flags=(-O2)
  mkdir -p "$dir"
  (cd "$dir" && APT_CONFIG=$trixie_conf apt-get download -qq libminiaudio-dev) >> "$work/miniaudio.log" 2>&1
  dpkg-deb -x "$dir"/libminiaudio-dev_*.deb "$dir/root"
  local header; header=$(find "$dir/root" -name miniaudio.h | head -1)
  [ -n "$header" ] || { log "miniaudio.h missing from libminiaudio-dev"; return 1; }
  mkdir -p "$prefix/include/miniaudio"
  cp "$(dirname "$header")"/*.h "$prefix/include/miniaudio/"
  find "$dir/root" -name 'copyright' -exec cp {} "$prefix/include/miniaudio/COPYRIGHT" \;
  if [ "$what" = miniaudio ]; then cc=gcc; flags+=(-fPIC); else cc=$what-w64-mingw32-gcc-posix; fi
  printf '#define MINIAUDIO_IMPLEMENTATION\n#include "miniaudio/miniaudio.h"\n' > "$dir/miniaudio.c"
  # The library's own warnings are not ours to mend.
  "$cc" "${flags[@]}" -w -I"$prefix/include" -c "$dir/miniaudio.c" -o "$dir/miniaudio.o" >> "$work/miniaudio.log" 2>&1
  ar rcs "$prefix/lib/libminiaudio.a" "$dir/miniaudio.o"
}

# The builds run side by side: most of their time is spent in configure
# checks that use one core each.
pids=()
names=()
run() {  # $1: the name of its log files, $2: function
  "$2" &
  pids+=($!)
  names+=("$1")
}
case $what in
  x86_64)
    run curl build_curl
    run archive build_archive
    run expat build_expat
    run pcre2 build_pcre2
    run "ogg vorbis" build_ogg_vorbis
    run miniaudio build_miniaudio
    ;;
  i686) run curl build_curl ;;
  miniaudio) run miniaudio build_miniaudio ;;
esac
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    log "${names[$i]} failed; the end of its log:"
    for n in ${names[$i]}; do [ -f "$work/$n.log" ] && tail -n 40 "$work/$n.log" >&2; done
    failed=1
  fi
done
[ $failed = 0 ] || exit 1

sort "$work/built-versions" 2>/dev/null > "$prefix/.complete" || true
[ $with_miniaudio = 0 ] || echo "libminiaudio-dev ${versions##*libminiaudio-dev=}" >> "$prefix/.complete"
log "$what: built $(tr '\n' ' ' < "$prefix/.complete")"
log "$what: done in $(( $(date +%s) - started )) s"

# Prefixes of older keys that nothing has used for a week go.
for old in "$cache/$what"-*; do
  [ "$old" != "$prefix" ] && [ -d "$old" ] || continue
  if [ -z "$(find "$old/.complete" -mtime -7 2>/dev/null)" ]; then
    rm -rf "$old" "$old.lock"
  fi
done
echo "$prefix"
