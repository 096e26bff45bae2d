#!/usr/bin/env bash
# Makes the prefix of static MinGW-w64 libraries the Windows program and its tests link, in a
# cache folder outside the clone. The prefix's name carries a hash of the source versions, the
# compiler's version and the build files, so a second run on the same machine builds nothing.
# Prints the prefix.
#   zlib           Debian's MinGW package (libz-mingw-w64-dev), copied in
#   libzip         web-bundle extraction; Debian's source package, its own CMake build
#   libsodium      signatures      } Debian's source packages (libsodium, brotli) and the
#   brotli         the page table  } googletest package's sources, compiled as one build
#   googletest     the unit tests  } (tools/windows/deps/CMakeLists.txt)
#   nlohmann-json  header-only; copied from the installed Debian package
# libzip's configure checks run beside the other libraries' compilation, so both cores work.
# HTTPS needs no library: the program uses Windows' WinHTTP.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
TOOLCHAIN="$ROOT/cmake/mingw-w64-x86_64.cmake"
DEPS_PROJECT="$ROOT/tools/windows/deps"
MINGW_ROOT=/usr/x86_64-w64-mingw32
JOBS=${JOBS:-$(nproc)}
CACHE_ROOT="${XDG_CACHE_HOME:-$HOME/.cache}/corvane"
SOURCES=(libzip libsodium brotli)

log() { echo "build-deps: $*" >&2; }

# The source list entry `apt-get source` needs. tools/setup-apt.sh writes it before its own
# update; this covers a machine set up before that (one more update, once).
ensure_deb_src() {
  if apt-get source --print-uris zlib >/dev/null 2>&1; then return; fi
  local sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  bash "$ROOT/tools/windows/deb-src.sh"
  "${sudo[@]}" apt-get update -qq
}

ensure_deb_src
# The .dsc files apt would fetch (their names carry the versions), in one look-up.
uris=$(apt-get source --print-uris "${SOURCES[@]}" 2>/dev/null)
declare -A DSC
for src in "${SOURCES[@]}"; do
  DSC[$src]=$(awk -v p="^${src}_" '$2 ~ p && $2 ~ /\.dsc$/ { print $2; exit }' <<<"$uris")
  [[ -n ${DSC[$src]} ]] || { log "no source package for $src"; exit 1; }
done
key_text=$(
  for src in "${SOURCES[@]}"; do echo "${DSC[$src]}"; done
  dpkg-query -W -f='${Package} ${Version}\n' nlohmann-json3-dev g++-mingw-w64-x86-64-posix \
    libz-mingw-w64-dev googletest
  sha256sum "$0" "$TOOLCHAIN" "$DEPS_PROJECT/CMakeLists.txt" | cut -d' ' -f1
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
start=$SECONDS

# Every source in one download, unpacked side by side.
(cd "$work" && apt-get source -qq --download-only "${SOURCES[@]}" >/dev/null 2>&1) ||
  { log "apt-get source failed"; exit 1; }
for src in "${SOURCES[@]}"; do
  dpkg-source -x "$work/${DSC[$src]}" "$work/src-$src" >/dev/null 2>&1
done
log "sources fetched in $((SECONDS - start)) s"

# zlib: the Debian package's static library.
cp "$MINGW_ROOT/lib/libz.a" "$PREFIX/lib/"
cp "$MINGW_ROOT/include/zlib.h" "$MINGW_ROOT/include/zconf.h" "$PREFIX/include/"

run_logged() { # run_logged <log> <command...>: the log's tail on failure
  local out=$1
  shift
  "$@" >>"$out" 2>&1 || { tail -40 "$out" >&2; return 1; }
}

# libzip: its own CMake build (its configure checks are mostly serial), in the background.
build_libzip() {
  local src="$work/src-libzip" out="$work/libzip.log"
  run_logged "$out" cmake -S "$src" -B "$src/_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DCMAKE_CROSSCOMPILING_EMULATOR= \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DZLIB_LIBRARY="$PREFIX/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$PREFIX/include" &&
    run_logged "$out" cmake --build "$src/_build" -j "$JOBS" --target zip &&
    run_logged "$out" cmake --install "$src/_build"
}
# libsodium, brotli, GoogleTest: one build of straight compilations.
build_direct() {
  local out="$work/direct.log"
  run_logged "$out" cmake -S "$DEPS_PROJECT" -B "$work/direct" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_CROSSCOMPILING_EMULATOR= \
    -DSODIUM_SRC="$work/src-libsodium" -DBROTLI_SRC="$work/src-brotli" \
    -DGTEST_SRC=/usr/src/googletest &&
    run_logged "$out" cmake --build "$work/direct" -j "$JOBS" &&
    run_logged "$out" cmake --install "$work/direct"
}
build_libzip &
libzip_pid=$!
build_direct || { wait "$libzip_pid" || true; log "libsodium, brotli or GoogleTest failed"; exit 1; }
wait "$libzip_pid" || { log "libzip failed"; exit 1; }
log "libraries built in $((SECONDS - start)) s"

cp -r /usr/include/nlohmann "$PREFIX/include/"
printf '%s\n' "$key_text" >"$PREFIX/.complete"
echo "$PREFIX"
