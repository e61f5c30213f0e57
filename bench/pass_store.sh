#!/usr/bin/env bash
# The password store's benchmark (bench/pass_store_bench.cpp), run from the
# repository root:
#
#   bash bench/pass_store.sh [passes memoryKiB]
#
# Builds it into build/ (QB_BUILD_DIR for another) and runs it on one core
# (taskset, core 0). It measures and prints; it is not a test. The machine
# should be idle: other work on the core slows the login and the guesses
# alike, so their ratio holds better than either figure.
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${QB_BUILD_DIR:-$repo/build}"
[ -f "$build_dir/CMakeCache.txt" ] || QB_BUILD_DIR="$build_dir" bash "$repo/scripts/setup.sh"
cmake --build "$build_dir" --target pass_store_bench -j"$(nproc)" >/dev/null
exec taskset -c 0 "$build_dir/pass_store_bench" "$@"
