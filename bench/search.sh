#!/usr/bin/env bash
# Search benchmark, run from the repository root:
#
#   bash bench/search.sh
#
# Builds bench/search_bench.cpp (in build/ unless QB_BUILD_DIR names
# another folder) and runs it: ten years of diaries, 1,000 memos of 4 KiB
# and 500 ToDo entries searched with a few kinds of query; it prints the
# median and slowest time of each against the target of 30 ms.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${QB_BUILD_DIR:-$PWD/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    QB_BUILD_DIR=$build bash scripts/setup.sh
fi
cmake --build "$build" --target search_bench -j2 >/dev/null
"$build/search_bench"
