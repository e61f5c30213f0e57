#!/usr/bin/env bash
# Search benchmark, run from the repository root:
#
#   bash bench/search.sh
#
# Builds bench/search_bench.cpp (in build/ unless QB_BUILD_DIR names
# another folder) and runs it on both data sets: the standard one (ten
# years of diaries, 1,000 memos of 4 KiB, 500 ToDo entries) and 2,000
# memos of 4 KiB, each in a fresh process. It prints beside its goal: the
# first search after the start (50 ms), the median of each kind of query
# (10 ms), ripgrep over the same files as the anchor of a plain scan with
# the ratio, what the search keeps against the bytes of the files it
# covers (at most as much), and the peak memory. Installs ripgrep when it
# is missing. QB_SEARCH_PAGES names a folder to keep each results page in
# (to compare two builds' pages byte for byte).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
PACKAGES_WHO=search.sh
# shellcheck source=scripts/packages.sh
source scripts/packages.sh
install_missing ripgrep
build=${QB_BUILD_DIR:-$PWD/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    QB_BUILD_DIR=$build bash scripts/setup.sh
fi
cmake --build "$build" --target search_bench -j2 >/dev/null
pages=()
if [ -n "${QB_SEARCH_PAGES:-}" ]; then
    mkdir -p "$QB_SEARCH_PAGES"
    pages=("$QB_SEARCH_PAGES")
fi
"$build/search_bench" standard "${pages[@]}"
echo
"$build/search_bench" memos "${pages[@]}"
