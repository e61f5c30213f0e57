#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz/ with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer, then runs each for SECONDS (300 unless
# given), two at a time. The test command runs them for 20 s each.
# Usage: bash scripts/fuzz.sh [SECONDS]
# The build is build-fuzz/ (QB_FUZZ_BUILD_DIR chooses another). What the
# targets learn stays in its corpus/ for the next run; an input that fails
# a target is kept in its crashes/NAME/ (replay: build-fuzz/fuzz_NAME FILE),
# and libFuzzer's output in its logs/NAME.log.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-300}"
build_dir="${QB_FUZZ_BUILD_DIR:-$repo/build-fuzz}"

PACKAGES_WHO=fuzz
# shellcheck source=scripts/packages.sh
source "$repo/scripts/packages.sh"
# clang's libFuzzer and sanitizer runtimes are in libclang-rt-14-dev.
install_missing clang libclang-rt-14-dev cmake make

cmake -S "$repo/tests/fuzz" -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

status=0
QB_FUZZ_SECONDS="$seconds" ctest --test-dir "$build_dir" -j2 --output-on-failure || status=$?
# Executions per target, from libFuzzer's closing figures.
for log in "$build_dir"/logs/*.log; do
  runs="$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -n 1)"
  echo "$(basename "$log" .log): ${runs:-?} executions"
done
exit "$status"
