#!/usr/bin/env bash
# Runs one fuzz target for QB_FUZZ_SECONDS (20 unless set) from its
# committed seeds and the corpus it grew in earlier runs.
# Usage: run_target.sh TARGET_BINARY SEED_FOLDER BUILD_FOLDER
# New inputs go to BUILD_FOLDER/corpus/NAME (the seeds stay as committed);
# an input that fails the target is kept in BUILD_FOLDER/crashes/NAME/ and
# fails the run; libFuzzer's whole output is in BUILD_FOLDER/logs/NAME.log.
set -uo pipefail

target="$1"
seeds="$2"
build="$3"
name="$(basename "$target")"
name="${name#fuzz_}"
seconds="${QB_FUZZ_SECONDS:-20}"
mkdir -p "$build/corpus/$name" "$build/crashes/$name" "$build/logs"
log="$build/logs/$name.log"

ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$build/crashes/$name/" "$build/corpus/$name" "$seeds" >"$log" 2>&1
status=$?

runs="$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$log" | tail -n 1)"
corpus="$(find "$build/corpus/$name" -type f | wc -l)"
if [ "$status" -ne 0 ]; then
  tail -n 40 "$log"
  echo "$name: FAILED after ${runs:-?} executions; input kept in $build/crashes/$name/"
  exit 1
fi
echo "$name: ${runs:-?} executions in ${seconds} s, corpus of $corpus inputs"
