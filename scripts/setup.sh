#!/usr/bin/env bash
# Installs the build tools on Debian when they are missing, then builds the
# server, the settings tool and the tests into build/.
# Usage: bash scripts/setup.sh [extra cmake options]
# QB_BUILD_DIR, QB_BUILD_TYPE and QB_TARGET (one target instead of all)
# choose another build; QB_EXTRA_PACKAGES names further Debian packages to
# install with the rest; QB_SERVER_ONLY installs and configures only what
# the server needs.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES_WHO=setup
# shellcheck source=scripts/packages.sh
source "$repo/scripts/packages.sh"

build_dir="${QB_BUILD_DIR:-$repo/build}"

# nettle-dev: the password store's SHA-1 and Blowfish (the first format);
# libsodium-dev: its key derivation and cipher (format 2); libgtest-dev: the
# tests; libfltk1.3-dev: the settings tool's dialog; fonts-noto-cjk: its
# Japanese captions. With QB_SERVER_ONLY set, only what the server needs
# (the demo): a new build then holds the server alone, optimised for size
# (it compiles in about half the time), and a build made before keeps its
# options and type.
server_packages=(g++ cmake make libc6-dev nettle-dev libsodium-dev)
build_type="${QB_BUILD_TYPE:-RelWithDebInfo}"
if [ -n "${QB_SERVER_ONLY:-}" ]; then
  packages=("${server_packages[@]}")
  if [ -f "$build_dir/CMakeCache.txt" ]; then
    build_type="${QB_BUILD_TYPE:-}"
  else
    build_type="${QB_BUILD_TYPE:-MinSizeRel}"
    set -- -DQB_CONFIG_TOOL=OFF -DQB_TESTS=OFF "$@"
  fi
else
  packages=("${server_packages[@]}" libgtest-dev libfltk1.3-dev fonts-noto-cjk)
  set -- -DQB_CONFIG_TOOL=ON "$@"
fi
# shellcheck disable=SC2086 # QB_EXTRA_PACKAGES is a list of names
install_missing "${packages[@]}" ${QB_EXTRA_PACKAGES:-}

cmake -S "$repo" -B "$build_dir" ${build_type:+-DCMAKE_BUILD_TYPE="$build_type"} "$@" >/dev/null
cmake --build "$build_dir" -j"$(nproc)" ${QB_TARGET:+--target "$QB_TARGET"}
