#!/usr/bin/env bash
# Cross-builds both programs for 64-bit Windows with mingw-w64 and writes
# dist/quintabelle-VERSION-windows-x64.zip. Installs what it needs on Debian and
# builds nettle and libsodium (from Debian's source packages) and GoogleTest (from
# /usr/src/googletest) for Windows once; they are kept in
# build-windows/deps, so later runs only build the programs.
# Usage: bash scripts/build-windows.sh [extra cmake options]
# QB_WINDOWS_BUILD_DIR chooses another build folder.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${QB_WINDOWS_BUILD_DIR:-$repo/build-windows}"
deps="$repo/build-windows/deps"
host=x86_64-w64-mingw32
jobs="$(nproc)"

PACKAGES_WHO=build-windows
# shellcheck source=scripts/packages.sh
source "$repo/scripts/packages.sh"

# wine puts the commands on PATH, wine64 runs 64-bit programs; zip packs
# and unzip the result; m4 and dpkg-dev build nettle from its source package;
# autoconf, automake and libtool make libsodium's configure, which its
# source package does not ship.
install_missing g++-mingw-w64-x86-64 cmake make m4 dpkg-dev zip unzip wine wine64 libgtest-dev \
  autoconf automake libtool

# Source entries for the machine's own package sources (the same mirror or
# proxy that its binary packages come from), for the libraries that have no
# mingw package.
add_source_lists() {
  if ! grep -rqs '^Types:.*deb-src\|^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "build-windows: adding source entries for the configured package sources"
    local list sources
    list="$(bash "$repo/scripts/deb-src-lists.sh" list)"
    sources="$(bash "$repo/scripts/deb-src-lists.sh" sources)"
    if [ -z "$list$sources" ]; then
      echo "build-windows: no package sources configured in /etc/apt" >&2
      return 1
    fi
    if [ -n "$list" ]; then as_root tee /etc/apt/sources.list.d/quintabelle-deb-src.list <<<"$list" >/dev/null; fi
    if [ -n "$sources" ]; then as_root tee /etc/apt/sources.list.d/quintabelle-deb-src.sources <<<"$sources" >/dev/null; fi
    apt_get update
  fi
}

# nettle has no mingw package: Debian's own source, configured for Windows.
build_nettle() {
  [ -f "$deps/lib/libnettle.a" ] && return 0
  add_source_lists
  local work
  work="$(mktemp -d)"
  (
    cd "$work"
    apt-get source nettle >/dev/null 2>&1 || apt-get source nettle
    cd nettle-*/
    # The patches leave configure.ac newer than what it generated: keep
    # make from asking for autoheader, which is not needed here.
    touch aclocal.m4 configure config.h.in stamp-h.in
    ./configure --host="$host" --prefix="$deps" --disable-shared --enable-mini-gmp \
      --disable-public-key --disable-documentation >/dev/null
    # Only the library and its headers: no tools, examples or test suite.
    make -j"$jobs" libnettle.a >/dev/null
    make install-headers install-static >/dev/null
  )
  rm -rf "$work"
}

# libsodium (the store's key derivation and cipher) likewise.
build_sodium() {
  [ -f "$deps/lib/libsodium.a" ] && return 0
  add_source_lists
  local work
  work="$(mktemp -d)"
  (
    cd "$work"
    apt-get source libsodium >/dev/null 2>&1 || apt-get source libsodium
    cd libsodium-*/
    autoreconf -fi >/dev/null 2>&1
    ./configure --host="$host" --prefix="$deps" --disable-shared --enable-static --disable-pie >/dev/null
    make -j"$jobs" >/dev/null
    make install >/dev/null
  )
  rm -rf "$work"
}

# GoogleTest from the sources that Debian's libgtest-dev ships.
build_gtest() {
  [ -f "$deps/lib/libgtest.a" ] && return 0
  local work
  work="$(mktemp -d)"
  cmake -S /usr/src/googletest -B "$work" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_GMOCK=OFF \
    -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$work" -j"$jobs" >/dev/null
  cmake --install "$work" >/dev/null
  rm -rf "$work"
}

mkdir -p "$deps"
build_nettle
build_sodium
build_gtest

export QB_WINDOWS_DEPS="$deps"
cmake -S "$repo" -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQB_WERROR=ON -DGTest_DIR="$deps/lib/cmake/GTest" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$repo/scripts/wine-run.sh" "$@" >/dev/null
cmake --build "$build_dir" -j"$jobs"

# The package: both programs, a sample settings file, the demo portal and
# a read-me, in one folder named like the zip.
dist="$repo/dist"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
pack="$stage/quintabelle"
mkdir -p "$pack"
cp "$build_dir/quintabelle.exe" "$build_dir/quintabelle-config.exe" "$pack/"
cp "$repo/packaging/windows/README-Windows.txt" "$pack/"
# The demo portal as tracked, its icons already in the icon folder, and
# the demo's settings pointing at it, with Windows line ends.
git -C "$repo" ls-files -- demo | while read -r f; do
  mkdir -p "$pack/$(dirname "$f")"
  cp "$repo/$f" "$pack/$f"
done
mkdir -p "$pack/demo/QuintabelleData/Icon"
cp "$repo/demo/icons/"* "$pack/demo/QuintabelleData/Icon/"
sed -e 's/^MY_PORTAL_DIR=.*/MY_PORTAL_DIR=demo/' -e 's/\r\{0,1\}$/\r/' "$repo/demo/Quintabelle.ini" >"$pack/Quintabelle.ini"
mkdir -p "$dist"
zip_name="quintabelle-$(sed -n 's/^project(Quintabelle VERSION \([^ )]*\).*/\1/p' "$repo/CMakeLists.txt")-windows-x64.zip"
rm -f "$dist/$zip_name"
(cd "$stage" && zip -qr "$dist/$zip_name" quintabelle)
echo "build-windows: wrote $dist/$zip_name"
