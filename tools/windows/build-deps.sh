#!/usr/bin/env bash
# Cross-builds the static MinGW-w64 libraries the Windows program and its tests link, from
# Debian's source packages, into a prefix cached outside the clone. The prefix's name carries a
# hash of the source package versions, the compiler's version and this script, so a second run
# on the same machine builds nothing. Only the static libraries are built (no tools, tests or
# documents), each with all cores. HTTPS needs no library: the program uses Windows' WinHTTP.
# Prints the prefix.
#   zlib, libzip   web-bundle extraction
#   libsodium      signatures
#   brotli         the page table (decoding at run time)
#   googletest     the unit tests (GoogleTest alone, no GoogleMock)
#   nlohmann-json  header-only; copied from the installed Debian package
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
HOST=x86_64-w64-mingw32
TOOLCHAIN="$ROOT/cmake/mingw-w64-x86_64.cmake"
JOBS=${JOBS:-$(nproc)}
CACHE_ROOT="${XDG_CACHE_HOME:-$HOME/.cache}/corvane"
SOURCES=(zlib libzip libsodium brotli googletest)

log() { echo "build-deps: $*" >&2; }

# The source list entry `apt-get source` needs, written once (the security archive's sources
# are not served to these machines, so the sources are the release's and its updates').
ensure_deb_src() {
  local list=/etc/apt/sources.list.d/corvane-deb-src.sources
  if apt-get source --print-uris zlib >/dev/null 2>&1; then return; fi
  local sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  log "adding a deb-src entry ($list)"
  "${sudo[@]}" tee "$list" >/dev/null <<'LIST'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
  "${sudo[@]}" apt-get update -qq
}

# The .dsc file name apt would fetch (it carries the version).
dsc_of() {
  apt-get source --print-uris "$1" 2>/dev/null | awk '$2 ~ /\.dsc$/ { print $2; exit }'
}

ensure_deb_src
# One look-up per source package (each costs seconds).
declare -A DSC
for src in "${SOURCES[@]}"; do
  DSC[$src]=$(dsc_of "$src")
  [[ -n ${DSC[$src]} ]] || { log "no source package for $src"; exit 1; }
done
key_text=$(
  for src in "${SOURCES[@]}"; do echo "${DSC[$src]}"; done
  dpkg-query -W -f='${Version}\n' nlohmann-json3-dev g++-mingw-w64-x86-64-posix
  sha256sum "$0" "$TOOLCHAIN" | cut -d' ' -f1
)
KEY=$(sha256sum <<<"$key_text" | cut -c1-16)
PREFIX="$CACHE_ROOT/mingw-deps-$KEY"
if [[ -f $PREFIX/.complete ]]; then
  echo "$PREFIX"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$PREFIX"
mkdir -p "$PREFIX/include" "$PREFIX/lib"
log "building into $PREFIX"

fetch() { # fetch <source package> -> prints its unpacked folder
  (cd "$work" && apt-get source -qq --download-only "$1" >/dev/null 2>&1 &&
      dpkg-source -x "${DSC[$1]}" "src-$1" >/dev/null 2>&1)
  echo "$work/src-$1"
}

cmake_build() { # cmake_build <source dir> <cmake args...>
  local src=$1
  shift
  cmake -S "$src" -B "$src/_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCORVANE_WINDOWS_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DCMAKE_CROSSCOMPILING_EMULATOR= \
    "$@" >"$src/_build.log" 2>&1 || { tail -40 "$src/_build.log" >&2; exit 1; }
  cmake --build "$src/_build" -j "$JOBS" >>"$src/_build.log" 2>&1 || { tail -40 "$src/_build.log" >&2; exit 1; }
  cmake --install "$src/_build" >>"$src/_build.log" 2>&1
}

timed() { # timed <name> <command...>
  local start=$SECONDS
  "$@"
  log "$1 $(($SECONDS - start)) s"
}

build_zlib() {
  local src
  src=$(fetch zlib)
  # Debian's zlib source drops win32/ (the DLL's resource file): build the static library
  # alone and install it by hand.
  cmake -S "$src" -B "$src/_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CROSSCOMPILING_EMULATOR= >"$src/_build.log" 2>&1 &&
    cmake --build "$src/_build" -j "$JOBS" --target zlibstatic >>"$src/_build.log" 2>&1 ||
    { tail -40 "$src/_build.log" >&2; exit 1; }
  cp "$src/_build/libzlibstatic.a" "$PREFIX/lib/libz.a"
  cp "$src/zlib.h" "$src/_build/zconf.h" "$PREFIX/include/"
}

build_libzip() {
  local src
  src=$(fetch libzip)
  cmake_build "$src" -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
}

build_libsodium() {
  local src
  src=$(fetch libsodium)
  # Debian's source is the upstream repository's tree: make the configure script first. The
  # minimal build has what the program uses (signatures, generic hashing, base64, random bytes)
  # and builds in a fraction of the time; `make` in src/ skips the test programs.
  (cd "$src" && DO_NOT_UPDATE_CONFIG_SCRIPTS=1 ./autogen.sh >"$src/_build.log" 2>&1 &&
    ./configure -q --host="$HOST" --prefix="$PREFIX" --disable-shared --enable-static \
      --enable-minimal --disable-dependency-tracking --disable-pie CC="$HOST-gcc-posix" \
      CFLAGS="-O2" >>"$src/_build.log" 2>&1 &&
    make -C src -j "$JOBS" >>"$src/_build.log" 2>&1 &&
    make -C src install >>"$src/_build.log" 2>&1) ||
    { tail -40 "$src/_build.log" >&2; exit 1; }
}

build_brotli() {
  local src
  src=$(fetch brotli)
  cmake_build "$src" -DBROTLI_DISABLE_TESTS=ON -DBROTLI_BUNDLED_MODE=OFF
}

build_googletest() {
  local src
  src=$(fetch googletest)
  cmake_build "$src" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF
}

for src in "${SOURCES[@]}"; do timed "build_$src"; done
cp -r /usr/include/nlohmann "$PREFIX/include/"
printf '%s\n' "$key_text" >"$PREFIX/.complete"
echo "$PREFIX"
